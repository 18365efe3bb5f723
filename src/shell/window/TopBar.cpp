#include "shell/window/TopBar.h"

#include <array>
#include <cstddef>

#include <QColorDialog>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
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

template <typename T, std::size_t N>
int choiceIndex(const std::array<ControlChoice<T>, N>& choices, T value) {
    for (std::size_t index = 0; index < N; ++index) {
        if (choices[index].value == value) return static_cast<int>(index);
    }
    return 0;
}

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

QWidget* TopBar::buildBrand() {
    brand_ = new QWidget(this);
    brand_->setObjectName(QStringLiteral("brand"));
    brand_->setMinimumWidth(kBrandMinWidth);
    auto* brandName = shellLabel(QStringLiteral("brandName"), brand_, 15);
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
    brandLayout->setSpacing(10);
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
        if (entry.separatorBefore) {
            row->addSpacing(5);
            auto* line = new SurfaceFrame(SurfaceFrame::Fill::Surface, Qt::LeftEdge, buttons);
            line->setFixedSize(1, 36);
            row->addWidget(line);
            row->addSpacing(5);
        }
        auto* button =
            new ShellToolButton(ShellToolButton::Kind::Toolbar, shellText(entry.icon), shellText(entry.label), buttons);
        button->setObjectName(shellText(entry.label));
        const ToolbarAction action = entry.action;
        connect(button, &QAbstractButton::clicked, this, [this, action] { Q_EMIT toolbarActionTriggered(action); });
        toolButtons_.emplace_back(action, button);
        row->addWidget(button);
    }
    row->addStretch(1);
    scroller->setWidget(buttons);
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

    connect(appTheme_, &QComboBox::activated, this,
            [this](int index) { Q_EMIT appThemeChosen(appThemeChoices().at(static_cast<std::size_t>(index)).value); });
    connect(diagramTheme_, &QComboBox::activated, this, [this](int index) {
        Q_EMIT appearanceChosen(diagramThemeChange(diagramThemeChoices().at(static_cast<std::size_t>(index)).value));
    });
    connect(background_, &QComboBox::activated, this, [this](int index) {
        Q_EMIT appearanceChosen(backgroundTypeChange(backgroundChoices().at(static_cast<std::size_t>(index)).value));
    });
    connect(backgroundColor_, &QAbstractButton::clicked, this, [this] {
        const QColor picked = QColorDialog::getColor(backgroundColor_->color(), parentWidget());
        if (picked.isValid()) Q_EMIT appearanceChosen(backgroundColorChange(picked.name().toStdString()));
    });
    return group;
}

void TopBar::setFileName(const QString& name) {
    // The full name stays available as the tool tip when the label cuts it.
    fileName_->setToolTip(name);
    fileName_->setText(fileName_->fontMetrics().elidedText(name, Qt::ElideRight, kFileNameMaxWidth));
}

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

void TopBar::setNarrow(bool narrow) {
    brand_->setMinimumWidth(narrow ? kNarrowBrandMinWidth : kBrandMinWidth);
    for (auto& [action, button] : toolButtons_) {
        button->setMinimumButtonWidth(narrow ? kNarrowToolButtonMinWidth : kToolButtonMinWidth);
    }
    for (QLabel* caption : appearanceCaptions_) caption->setVisible(!narrow);
    for (QComboBox* combo : {appTheme_, diagramTheme_, background_}) {
        combo->setFixedWidth(narrow ? kNarrowDropDownWidth : kDropDownWidth);
    }
}

QAbstractButton* TopBar::toolbarButton(ToolbarAction action) const {
    for (const auto& [candidate, button] : toolButtons_) {
        if (candidate == action) return button;
    }
    return nullptr;
}

}  // namespace quillory
