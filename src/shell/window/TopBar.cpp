/*
 * Builds the brand, the scrolling toolbar and the appearance controls side by side, reports
 * choices as signals, and fits the toolbar to the window's width. For the fit, measure() adds up
 * the widths, fitTopBar() chooses whether captions show and whether the exports are grouped, and
 * arrange() applies the choice. A resize, a new file name and setNarrow() each lead to arrange().
 * The outside state is shown through the setters and show methods, which do not emit the choice
 * signals.
 */
#include "shell/window/TopBar.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include <QColorDialog>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quillory {
namespace {

constexpr int kFileNameMaxWidth = 180;
constexpr int kBrandMinWidth = 220;
constexpr int kNarrowBrandMinWidth = 170;
constexpr int kToolButtonMinWidth = 55;
constexpr int kNarrowToolButtonMinWidth = 48;
constexpr int kDropDownWidth = 88;
constexpr int kNarrowDropDownWidth = 76;
constexpr int kDropDownHeight = 28;
// measure() adds this number and does not ask the BrandMark, so it has to match that widget's
// width.
constexpr int kBrandMarkSize = 34;
constexpr int kBrandGap = 10;

// With no default case, a compiler that checks enum switches can point out an action without an
// icon. The last return only serves values outside the cases.
InterfaceIcon toolbarIcon(ToolbarAction action) {
    switch (action) {
        case ToolbarAction::New: return InterfaceIcon::New;
        case ToolbarAction::Open: return InterfaceIcon::Open;
        case ToolbarAction::Save: return InterfaceIcon::Save;
        case ToolbarAction::SaveAs: return InterfaceIcon::SaveAs;
        case ToolbarAction::Undo: return InterfaceIcon::Undo;
        case ToolbarAction::Redo: return InterfaceIcon::Redo;
        case ToolbarAction::Delete: return InterfaceIcon::Delete;
        case ToolbarAction::AutoLayout: return InterfaceIcon::AutoLayout;
        case ToolbarAction::FitView: return InterfaceIcon::FitView;
        case ToolbarAction::ExportSvg: return InterfaceIcon::ExportSvg;
        case ToolbarAction::ExportPng: return InterfaceIcon::ExportPng;
    }
    return InterfaceIcon::New;
}

bool isExport(ToolbarAction action) { return action == ToolbarAction::ExportSvg || action == ToolbarAction::ExportPng; }

// A value missing from the list gives 0, so the first choice is shown.
template <typename T, std::size_t N>
int choiceIndex(const std::array<ControlChoice<T>, N>& choices, T value) {
    for (std::size_t index = 0; index < N; ++index) {
        if (choices[index].value == value) return static_cast<int>(index);
    }
    return 0;
}

// Items are added in the order of `choices`, so a row's index is also its index in the array; the
// activated handlers look the value up that way.
template <typename T, std::size_t N>
QComboBox* dropDown(const std::array<ControlChoice<T>, N>& choices, const QString& objectName, QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(objectName);
    combo->setFont(shellFont(11));
    combo->setFixedSize(kDropDownWidth, kDropDownHeight);
    for (const auto& choice : choices) combo->addItem(shellText(choice.text));
    return combo;
}

}  // namespace

// The stretch of 1 gives the toolbar the width the other two leave over. Three widgets make two
// gaps, so margins and gaps take 18 + 18 + 2 * 24 = 84 px, which measure() reads from this layout.
TopBar::TopBar(QWidget* parent) : SurfaceFrame(SurfaceFrame::Fill::Surface, Qt::BottomEdge, parent) {
    setObjectName(QStringLiteral("topBar"));
    setFixedHeight(kTopBarHeight);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(18, 0, 18, 1);
    layout->setSpacing(24);
    layout->addWidget(buildBrand());
    layout->addWidget(buildToolbar(), 1);
    layout->addWidget(buildAppearanceControls());
}

// The minimum width only sets a floor: a long file name can push the brand beyond it.
QWidget* TopBar::buildBrand() {
    brand_ = new QWidget(this);
    brand_->setObjectName(QStringLiteral("brand"));
    brand_->setMinimumWidth(kBrandMinWidth);
    auto* brandName = shellLabel(QStringLiteral("brandName"), brand_, 15);
    brandName_ = brandName;
    brandName->setText(QStringLiteral("Quillory"));
    QFont bold = brandName->font();
    bold.setBold(true);
    brandName->setFont(bold);
    fileName_ = shellLabel(QStringLiteral("fileName"), brand_, 11, true);
    auto* brandText = new QVBoxLayout;
    brandText->setSpacing(0);
    brandText->addStretch(1);
    brandText->addWidget(brandName);
    brandText->addWidget(fileName_);
    brandText->addStretch(1);
    auto* brandLayout = new QHBoxLayout(brand_);
    brandLayout->setContentsMargins(0, 0, 0, 0);
    brandLayout->setSpacing(kBrandGap);
    brandLayout->addWidget(new BrandMark(brand_));
    brandLayout->addLayout(brandText, 1);
    return brand_;
}

QWidget* TopBar::buildToolbar() {
    auto* scroller = new QScrollArea(this);
    scroller->setObjectName(QStringLiteral("toolbar"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroller->viewport()->setAutoFillBackground(false);
    auto* buttons = new QWidget(scroller);
    buttons->setAutoFillBackground(false);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    for (const ToolbarButton& entry : toolbarButtons()) {
        // measure() allows for two separators of exactly this make-up, so a change to their
        // number, width or spacing needs the same change there.
        if (entry.separatorBefore) {
            row->addSpacing(5);
            auto* line = new SurfaceFrame(SurfaceFrame::Fill::Surface, Qt::LeftEdge, buttons);
            line->setFixedSize(1, 36);
            row->addWidget(line);
            row->addSpacing(5);
        }
        // Made once, at the first export entry, so that it takes the place of the export buttons
        // in the row. measure() and arrange() use the menu without a null check, so
        // toolbarButtons() has to hold at least one export.
        if (isExport(entry.action) && exportMenu_ == nullptr) {
            // Stands in for the export buttons when the window is too
            // narrow for them (see arrange()).
            exportMenu_ = new ShellToolButton(ShellToolButton::Kind::Toolbar, InterfaceIcon::Export,
                                              QStringLiteral("Export"), buttons);
            exportMenu_->setObjectName(QStringLiteral("Export"));
            exportMenu_->hide();
            connect(exportMenu_, &QAbstractButton::clicked, this, [this] { showExportMenu(); });
            row->addWidget(exportMenu_);
        }
        auto* button = new ShellToolButton(ShellToolButton::Kind::Toolbar, toolbarIcon(entry.action),
                                           shellText(entry.label), buttons);
        button->setObjectName(shellText(entry.label));
        // The lambda outlives the loop, so it takes a copy of the action and not a reference to
        // the entry.
        const ToolbarAction action = entry.action;
        connect(button, &QAbstractButton::clicked, this, [this, action] { Q_EMIT toolbarActionTriggered(action); });
        toolButtons_.emplace_back(action, button);
        row->addWidget(button);
    }
    row->addStretch(1);
    scroller->setWidget(buttons);
    toolbar_ = scroller;
    // The scroll area fills its widget with the window colour; the toolbar
    // shows the top bar's surface through it instead.
    buttons->setAutoFillBackground(false);
    return scroller;
}

QWidget* TopBar::buildAppearanceControls() {
    auto* group = new SurfaceFrame(SurfaceFrame::Fill::Surface, Qt::LeftEdge, this);
    appearanceControls_ = group;
    group->setObjectName(QStringLiteral("appearanceSettings"));
    group->setAccessibleName(QStringLiteral("Appearance settings"));
    auto* row = new QHBoxLayout(group);
    row->setContentsMargins(9, 8, 8, 8);
    row->setSpacing(6);

    // Puts a small capital caption above a control and adds both to the row. The caption is also
    // kept in appearanceCaptions_, so that setNarrow() can hide it.
    const auto captioned = [&](const QString& caption, QWidget* control) {
        auto* column = new QVBoxLayout;
        column->setSpacing(2);
        auto* text = shellLabel(QString(), group, 9, true);
        QFont font = text->font();
        font.setLetterSpacing(QFont::PercentageSpacing, 104);
        text->setFont(font);
        text->setText(caption.toUpper());
        appearanceCaptions_.push_back(text);
        column->addStretch(1);
        column->addWidget(text);
        column->addWidget(control);
        column->addStretch(1);
        row->addLayout(column);
    };
    appTheme_ = dropDown(appThemeChoices(), QStringLiteral("appTheme"), group);
    // The names sit on the controls themselves, so assistive tools still have them when the
    // captions are hidden.
    appTheme_->setAccessibleName(QStringLiteral("App"));
    diagramTheme_ = dropDown(diagramThemeChoices(), QStringLiteral("diagramTheme"), group);
    diagramTheme_->setAccessibleName(QStringLiteral("Diagram"));
    background_ = dropDown(backgroundChoices(), QStringLiteral("background"), group);
    background_->setAccessibleName(QStringLiteral("Background"));
    captioned(QStringLiteral("App"), appTheme_);
    captioned(QStringLiteral("Diagram"), diagramTheme_);
    captioned(QStringLiteral("Background"), background_);
    backgroundColor_ = new ColorSwatch(group);
    backgroundColor_->setObjectName(QStringLiteral("backgroundColor"));
    backgroundColor_->setAccessibleName(QStringLiteral("Custom diagram background"));
    row->addWidget(backgroundColor_, 0, Qt::AlignTop);

    // activated comes only from the person's choice, not from setCurrentIndex, so showAppearance()
    // and showAppThemePreference() can set the boxes without sending the choice back.
    connect(appTheme_, &QComboBox::activated, this,
            [this](int index) { Q_EMIT appThemeChosen(appThemeChoices().at(static_cast<std::size_t>(index)).value); });
    connect(diagramTheme_, &QComboBox::activated, this, [this](int index) {
        Q_EMIT appearanceChosen(diagramThemeChange(diagramThemeChoices().at(static_cast<std::size_t>(index)).value));
    });
    connect(background_, &QComboBox::activated, this, [this](int index) {
        Q_EMIT appearanceChosen(backgroundTypeChange(backgroundChoices().at(static_cast<std::size_t>(index)).value));
    });
    // A cancelled dialog returns an invalid colour, and then nothing is emitted. name() gives the
    // form #rrggbb, without alpha. The swatch itself changes only when showAppearance() is called.
    connect(backgroundColor_, &QAbstractButton::clicked, this, [this] {
        const QColor picked = QColorDialog::getColor(backgroundColor_->color(), parentWidget());
        if (picked.isValid()) Q_EMIT appearanceChosen(backgroundColorChange(picked.name().toStdString()));
    });
    return group;
}

void TopBar::setFileName(const QString& name) {
    // The full name stays available as the tool tip when the label cuts it.
    fileName_->setToolTip(name);
    // The cut is made in pixels of the label's own font, so it depends on the name's letters and
    // not on their count.
    fileName_->setText(fileName_->fontMetrics().elidedText(name, Qt::ElideRight, kFileNameMaxWidth));
    // A longer name widens the brand, which may leave the toolbar less room.
    arrange();
}

// Read from the tool tip because the label may hold only the shortened text.
QString TopBar::fileName() const { return fileName_->toolTip(); }

void TopBar::setToolbarInputs(const ToolbarInputs& inputs) {
    for (auto& [action, button] : toolButtons_) button->setEnabled(toolbarActionEnabled(action, inputs));
}

void TopBar::showAppearance(const AppearanceView& view) {
    diagramTheme_->setCurrentIndex(static_cast<int>(view.diagramThemeIndex));
    background_->setCurrentIndex(static_cast<int>(view.backgroundIndex));
    backgroundColor_->setVisible(view.colorPickerShown);
    if (view.colorPickerShown) backgroundColor_->setColor(QColor(QString::fromStdString(view.color)));
}

void TopBar::showAppThemePreference(AppThemePreference preference) {
    appTheme_->setCurrentIndex(choiceIndex(appThemeChoices(), preference));
}

// Built afresh at each click, so the icons take the current theme's text colour. exec() returns
// only after the menu has closed, which lets the menu live on the stack.
void TopBar::showExportMenu() {
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("exportMenu"));
    for (const ToolbarButton& entry : toolbarButtons()) {
        if (!isExport(entry.action)) continue;
        QAction* item =
            menu.addAction(interfaceIcon(toolbarIcon(entry.action), textColor(palette())), shellText(entry.label));
        const ToolbarAction action = entry.action;
        connect(item, &QAction::triggered, this, [this, action] { Q_EMIT toolbarActionTriggered(action); });
    }
    menu.exec(exportMenu_->mapToGlobal(QPoint(0, exportMenu_->height())));
}

// Gathers the widths fitTopBar() needs. Hidden buttons are measured too, so the result does not
// depend on which of the export buttons or their menu is showing.
TopBarMeasure TopBar::measure() const {
    TopBarMeasure measure;
    const QMargins margins = layout()->contentsMargins();
    const int gaps = 2 * layout()->spacing();
    // Added up from the labels rather than read off the layouts, which keep
    // their sizes until the event loop comes back to them: a file name just
    // set counts at once.
    const int brandText = std::max(brandName_->sizeHint().width(), fileName_->sizeHint().width());
    // With text 180 px wide this is 34 + 10 + 180 = 224, just over the normal minimum of 220, so
    // the text decides. With 120 px it is 164, and the minimum wins even in the narrow form, at
    // 170.
    const int brand = kBrandMarkSize + kBrandGap + brandText;
    // Drops the layout's cached size, so that captions just hidden or boxes just resized count in
    // the sizeHint below.
    appearanceControls_->layout()->invalidate();
    measure.besideToolbar = margins.left() + margins.right() + gaps + std::max(brand_->minimumWidth(), brand) +
                            appearanceControls_->layout()->sizeHint().width();
    measure.exportButtons = 0;
    for (const auto& [action, button] : toolButtons_) {
        measure.captionedButtons.push_back(button->captionedWidth());
        if (isExport(action)) ++measure.exportButtons;
    }
    measure.captionedExportMenu = exportMenu_->captionedWidth();
    measure.compactButton = exportMenu_->compactWidth();
    // Has to equal the spacing buildToolbar() gives the row. The separators below come to 2 * (1 +
    // 10 + 2) = 26 px.
    measure.buttonSpacing = 2;
    // Two separator lines, each 1 px with 5 px on either side, and the one
    // more gap the row puts between a separator's parts.
    measure.separators = 2 * (1 + 2 * 5 + 2);
    return measure;
}

void TopBar::arrange() {
    const TopBarFit fit = fitTopBar(measure(), width());
    // Resizing calls this often, so an unchanged fit leaves the buttons alone. An empty fit_
    // equals no fit, so the first call and the one after a reset do the full work.
    if (fit == fit_) return;
    fit_ = fit;
    for (auto& [action, button] : toolButtons_) {
        button->setCaptionShown(fit.captionsShown);
        // The export buttons and their menu get opposite values from the same flag, so one or the
        // other shows, not both.
        if (isExport(action)) button->setVisible(!fit.exportsGrouped);
    }
    exportMenu_->setCaptionShown(fit.captionsShown);
    exportMenu_->setVisible(fit.exportsGrouped);
}

void TopBar::resizeEvent(QResizeEvent* event) {
    SurfaceFrame::resizeEvent(event);
    arrange();
}

// The widths are changed before arrange() measures them; in the other order the toolbar would be
// fitted to the old ones. Going narrow takes 3 * (88 - 76) = 36 px off the boxes' set widths and
// lowers the brand's minimum by 50 px.
void TopBar::setNarrow(bool narrow) {
    brand_->setMinimumWidth(narrow ? kNarrowBrandMinWidth : kBrandMinWidth);
    for (auto& [action, button] : toolButtons_) {
        button->setMinimumButtonWidth(narrow ? kNarrowToolButtonMinWidth : kToolButtonMinWidth);
    }
    for (QLabel* caption : appearanceCaptions_) caption->setVisible(!narrow);
    for (QComboBox* combo : {appTheme_, diagramTheme_, background_}) {
        combo->setFixedWidth(narrow ? kNarrowDropDownWidth : kDropDownWidth);
    }
    appearanceControls_->adjustSize();
    // What fits has changed with the widths; measured anew.
    fit_.reset();
    arrange();
}

// An export button is returned even while it is hidden behind the export menu; null means that the
// toolbar has no button for the action.
QAbstractButton* TopBar::toolbarButton(ToolbarAction action) const {
    for (const auto& [candidate, button] : toolButtons_) {
        if (candidate == action) return button;
    }
    return nullptr;
}

}  // namespace quillory
