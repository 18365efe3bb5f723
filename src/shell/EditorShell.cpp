/*
 * Builds the editor window's widgets and ties them to the document store, the host's dialogs and
 * the saved settings. Edits travel one way: a button, drop-down or shortcut runs a command, the
 * command asks the store to commit, open or save, and the store's stateChanged signal brings
 * refresh() round to redraw the widgets. Selection, connect mode and app theme are kept outside
 * the document, each with one setter path that updates the widgets showing it. Store work finishes
 * later through onFinished(), where failures become status text. A timer separately compares the
 * open file with the disk.
 */
#include "shell/EditorShell.h"

#include <algorithm>
#include <exception>
#include <utility>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSettings>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "canvas/view/CanvasView.h"
#include "document/FileNames.h"
#include "host_seams/HostServices.h"
#include "host_seams/WindowControl.h"
#include "shell/AppearanceControls.h"
#include "shell/ControlStyle.h"
#include "shell/Inspector.h"
#include "shell/ShellPalette.h"
#include "shell/ShellSelection.h"
#include "shell/ShellShortcuts.h"
#include "shell/ShellWidgets.h"
#include "shell/SystemColorScheme.h"
#include "store/FutureWatch.h"

namespace quillory {
namespace {

// Sizes in pixels. The narrow variants replace their counterparts in applyNarrowLayout(): palette,
// canvas and inspector need 56 + 400 + 280 = 736 across normally, and 56 + 380 + 250 = 686 when
// narrow.
constexpr int kTopBarHeight = 72;
constexpr int kStatusBarHeight = 28;
constexpr int kFileNameMaxWidth = 180;
constexpr int kBrandMinWidth = 220;
constexpr int kNarrowBrandMinWidth = 170;
constexpr int kPaletteWidth = 56;
constexpr int kCanvasMinWidth = 400;
constexpr int kNarrowCanvasMinWidth = 380;
constexpr int kInspectorWidth = 280;
constexpr int kNarrowInspectorWidth = 250;
constexpr int kToolButtonMinWidth = 55;
constexpr int kNarrowToolButtonMinWidth = 48;
constexpr int kDropDownWidth = 88;
constexpr int kNarrowDropDownWidth = 76;
constexpr int kDropDownHeight = 28;

// Passes the length explicitly, because a string_view need not end in a zero byte.
QString qs(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// A muted label takes its colour from a palette role and not from a fixed colour, so it follows
// setPalette() when the theme changes.
QLabel* label(const QString& objectName, QWidget* parent, int pixelSize, bool muted = false) {
    auto* widget = new QLabel(parent);
    widget->setObjectName(objectName);
    widget->setFont(shellFont(pixelSize));
    if (muted) widget->setForegroundRole(QPalette::PlaceholderText);
    return widget;
}

// The key as the shortcut rule names it, with Mod taken from the platform.
KeyPress keyPress(const QKeyEvent& event) {
    // A key that matches none of the branches leaves press.key at its default, and the modifiers
    // are still filled in.
    KeyPress press;
    const int key = event.key();
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        press.key = ShortcutKey::Letter;
        // Qt numbers its letter keys in order, so Key_S is 18 past Key_A and gives 's'. Shift does
        // not alter the letter; it is reported only through the modifiers.
        press.letter = static_cast<char>('a' + (key - Qt::Key_A));
    } else if (key == Qt::Key_Escape) {
        press.key = ShortcutKey::Escape;
    } else if (key == Qt::Key_Delete) {
        press.key = ShortcutKey::Delete;
    } else if (key == Qt::Key_Backspace) {
        press.key = ShortcutKey::Backspace;
    }
    const Qt::KeyboardModifiers modifiers = event.modifiers();
#ifdef Q_OS_MACOS
    // Qt reports Command as Control and Control as Meta on macOS.
    press.modifiers.command = modifiers.testFlag(Qt::ControlModifier);
    press.modifiers.control = modifiers.testFlag(Qt::MetaModifier);
#else
    press.modifiers.control = modifiers.testFlag(Qt::ControlModifier);
#endif
    press.modifiers.shift = modifiers.testFlag(Qt::ShiftModifier);
    press.modifiers.alt = modifiers.testFlag(Qt::AltModifier);
    return press;
}

ShortcutPlatform shortcutPlatform() {
#ifdef Q_OS_MACOS
    return ShortcutPlatform::MacOs;
#else
    return ShortcutPlatform::Standard;
#endif
}

// Tells the shortcut rule what kind of widget has the focus. The checks run from the most specific
// to the most general, so a line edit placed inside the canvas counts as text input and not as
// canvas.
FocusKind focusKind(const QWidget* widget, const QWidget* canvas) {
    if (widget == nullptr) return FocusKind::None;
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget)) {
        return FocusKind::TextInput;
    }
    // Only an editable combo box takes typed text; a plain one is told apart, so the shortcut rule
    // can treat it differently.
    if (const auto* combo = qobject_cast<const QComboBox*>(widget)) {
        return combo->isEditable() ? FocusKind::TextInput : FocusKind::DropDown;
    }
    // Climbs the parents because the focus may sit on a child of a text editor or of the canvas,
    // such as a viewport. The nearest match wins: a text editor embedded in the canvas is reached
    // before the canvas itself.
    for (const QWidget* item = widget; item != nullptr; item = item->parentWidget()) {
        if (qobject_cast<const QTextEdit*>(item) || qobject_cast<const QPlainTextEdit*>(item)) {
            return FocusKind::TextArea;
        }
        if (item == canvas) return FocusKind::Canvas;
    }
    // Focus on a bare window means that no control holds it, which is reported in the same way as
    // no focus at all.
    return widget->isWindow() ? FocusKind::None : FocusKind::OtherControl;
}

// Finds the drop-down row that shows a value. The result is a valid row for a non-empty list,
// since an unlisted value falls back to row 0.
template <typename T, std::size_t N>
int choiceIndex(const std::array<ControlChoice<T>, N>& choices, T value) {
    for (std::size_t index = 0; index < N; ++index) {
        if (choices[index].value == value) return static_cast<int>(index);
    }
    return 0;
}

// Adds the rows in array order. The activated handlers depend on this, because they use the row
// number as an index into the same array.
template <typename T, std::size_t N>
QComboBox* dropDown(const std::array<ControlChoice<T>, N>& choices, const QString& objectName, QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(objectName);
    combo->setFont(shellFont(11));
    combo->setFixedSize(kDropDownWidth, kDropDownHeight);
    for (const auto& choice : choices) combo->addItem(qs(choice.text));
    return combo;
}

// The message of a failed future's exception.
std::string failureMessage(const std::exception_ptr& failure) {
    // An exception_ptr can only be read by throwing it again. It must not be null, so call this
    // with a captured exception, as the catch blocks below do.
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "Unknown error";
    }
}

}  // namespace

// Gives the title bar text, with a space and a bullet added while there are unsaved edits. A
// document without a path passes an empty optional, which leaves the choice of name to
// displayFileName().
std::string shellFileName(const std::optional<std::string>& filePath, bool dirty) {
    std::string name =
        displayFileName(filePath ? std::optional<std::string_view>(*filePath) : std::optional<std::string_view>());
    if (dirty) name += " \u2022";
    return name;
}

// The store, host, settings and system scheme are used long after construction, by signals, the
// timer and the key filter, so they must outlive the shell. The order of the steps matters: the
// palette is set before the child widgets are built, and the final applyAppTheme(true) and
// refresh() need all of them to exist.
EditorShell::EditorShell(DocumentStore& store, HostServices& host, QSettings& settings, SystemColorScheme& systemScheme,
                         QWidget* parent)
    : QWidget(parent), store_(store), host_(host), settings_(settings), systemScheme_(systemScheme) {
    setObjectName(QStringLiteral("editorShell"));
    setAutoFillBackground(true);
    setFont(shellFont(13));
    selection_ = new ShellSelection(this);

    // The stored preference decides the first theme, before anything is drawn.
    const QVariant stored = settings_.value(qs(kAppThemePreferenceKey));
    // Kept in a named variable because the string_view made from it must stay valid during
    // parsing. A missing key is passed as an empty optional, which keeps it distinct from a stored
    // empty text.
    const std::string storedText = stored.toString().toStdString();
    preference_ = parseAppThemePreference(stored.isValid() ? std::optional<std::string_view>(storedText)
                                                           : std::optional<std::string_view>());
    effectiveTheme_ = quillory::effectiveAppTheme(preference_, systemScheme_.scheme());
    setPalette(shellPalette(effectiveTheme_));

    auto* workspace = new SurfaceFrame(SurfaceFrame::Fill::Surface2, {}, this);
    workspace->setObjectName(QStringLiteral("workspace"));
    canvas_ = new CanvasView(store_, workspace);
    canvas_->setMinimumWidth(kCanvasMinWidth);
    inspector_ = new SurfaceFrame(SurfaceFrame::Fill::Surface, Qt::LeftEdge, workspace);
    inspector_->setObjectName(QStringLiteral("inspector"));
    inspector_->setFixedWidth(kInspectorWidth);
    inspectorPanel_ = new Inspector(store_, inspector_);
    auto* inspectorLayout = new QVBoxLayout(inspector_);
    // The frame's left border stays visible beside the panel.
    inspectorLayout->setContentsMargins(1, 0, 0, 0);
    inspectorLayout->addWidget(inspectorPanel_);
    auto* workspaceLayout = new QHBoxLayout(workspace);
    workspaceLayout->setContentsMargins(0, 0, 0, 0);
    workspaceLayout->setSpacing(0);
    workspaceLayout->addWidget(buildPalette());
    // The canvas alone has a stretch factor, so it takes the width that the fixed palette and
    // inspector leave over.
    workspaceLayout->addWidget(canvas_, 1);
    workspaceLayout->addWidget(inspector_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildTopBar());
    layout->addWidget(buildConflictBar());
    layout->addWidget(workspace, 1);
    layout->addWidget(buildStatusBar());
    // Made after the top bar, so it outlives the drop-downs it draws.
    applyControlStyle(appearanceControls_, new ControlStyle(appearanceControlFrame(), this));

    // The top bar's shadow lies over whatever is below it: the conflict bar
    // or the workspace.
    topBarShadow_ = new EdgeShadow(topBarShadow(), this);
    topBarShadow_->setObjectName(QStringLiteral("topBarShadow"));

    // Whatever changed in the store, the widgets are redrawn from its current state, so commands
    // need not update labels themselves.
    connect(&store_, &DocumentStore::stateChanged, this, [this] { refresh(); });
    // The watch state is moved out and the updated one put back, so the next timer tick decides
    // with knowledge of the task that has started.
    connect(&store_, &DocumentStore::taskStarted, this, [this] { watch_ = storeTaskStarted(std::move(watch_)); });
    // The canvas's gestures and the shell's commands share one selection.
    connect(canvas_, &CanvasView::selectionChanged, this,
            [this] { selection_->setSelection(canvas_->selectedNodeIds(), canvas_->selectedEdgeIds()); });
    connect(canvas_, &CanvasView::editFailed, this,
            [this](const QString& message) { store_.setStatus(message.toStdString()); });
    connect(canvas_, &CanvasView::statusReported, this,
            [this](const QString& message) { store_.setStatus(message.toStdString()); });
    // Connect mode ends once its connector has been committed, or refused.
    connect(canvas_, &CanvasView::connectionToolCompleted, this, [this] { setConnectMode(false); });
    // Runs for a change from either side. The canvas is written to only when its ids differ: a
    // selection made on the canvas arrives here already equal and is not sent back, while one
    // cleared by a command is passed on. The toolbar and inspector are updated in both cases.
    connect(selection_, &ShellSelection::selectionChanged, this, [this] {
        if (canvas_->selectedNodeIds() != selection_->nodeIds() ||
            canvas_->selectedEdgeIds() != selection_->edgeIds()) {
            canvas_->setSelection(selection_->nodeIds(), selection_->edgeIds());
        }
        refreshToolbar();
        inspectorPanel_->setSelection(inspectorSelection(selection_->nodeIds(), selection_->edgeIds()));
    });
    // Not forced, so when the preference fixes the theme, a change of the system scheme leaves the
    // effective theme as it was and applyAppTheme() returns early.
    connect(&systemScheme_, &SystemColorScheme::schemeChanged, this, [this] { applyAppTheme(false); });

    watchTimer_ = new QTimer(this);
    watchTimer_->setInterval(kFileWatchIntervalMs);
    connect(watchTimer_, &QTimer::timeout, this, [this] { checkOpenFile(); });
    watchTimer_->start();

    // Installed on the application so that shortcuts work whichever child has the focus. The
    // filter therefore sees events for other windows too, and eventFilter() has to sort them out.
    qApp->installEventFilter(this);
    // Forced because effectiveTheme_ already holds the first theme; without it the call would see
    // no theme change and the canvas and inspector would not be told.
    applyAppTheme(true);
    refresh();
}

// Undoes the installation made in the constructor, so the application stops passing events to this
// object once its destruction begins.
EditorShell::~EditorShell() { qApp->removeEventFilter(this); }

// Also creates brand_, fileName_, the toolbar buttons and the appearance controls, which
// applyNarrowLayout(), refresh() and applyAppTheme() use without a null check.
QWidget* EditorShell::buildTopBar() {
    auto* topBar = new SurfaceFrame(SurfaceFrame::Fill::Surface, Qt::BottomEdge, this);
    topBar->setObjectName(QStringLiteral("topBar"));
    topBar->setFixedHeight(kTopBarHeight);

    brand_ = new QWidget(topBar);
    brand_->setObjectName(QStringLiteral("brand"));
    brand_->setMinimumWidth(kBrandMinWidth);
    auto* brandName = label(QStringLiteral("brandName"), brand_, 15);
    brandName->setText(QStringLiteral("Quillory"));
    QFont bold = brandName->font();
    bold.setBold(true);
    brandName->setFont(bold);
    fileName_ = label(QStringLiteral("fileName"), brand_, 11, true);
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

    auto* topLayout = new QHBoxLayout(topBar);
    // The framed strips leave one extra pixel on the edge given to SurfaceFrame, where its border
    // lies: 1 against 0 at the bottom here, 9 against 8 on the left in the appearance group.
    topLayout->setContentsMargins(18, 0, 18, 1);
    topLayout->setSpacing(24);
    topLayout->addWidget(brand_);
    // The toolbar has the stretch, so it absorbs changes in window width and scrolls sideways when
    // its buttons no longer fit.
    topLayout->addWidget(buildToolbar(topBar), 1);
    topLayout->addWidget(buildAppearanceControls(topBar));
    return topBar;
}

QWidget* EditorShell::buildToolbar(QWidget* parent) {
    auto* scroller = new QScrollArea(parent);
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
        auto* button = new ShellToolButton(ShellToolButton::Kind::Toolbar, qs(entry.icon), qs(entry.label), buttons);
        button->setObjectName(qs(entry.label));
        // Copied so that the handler holds the action itself and not a reference to the loop's
        // entry.
        const ToolbarAction action = entry.action;
        connect(button, &QAbstractButton::clicked, this, [this, action] { runToolbarAction(action); });
        // Recorded with its action so that refreshToolbar() can enable it and applyNarrowLayout()
        // can resize it later.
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

QWidget* EditorShell::buildAppearanceControls(QWidget* parent) {
    auto* group = new SurfaceFrame(SurfaceFrame::Fill::Surface, Qt::LeftEdge, parent);
    appearanceControls_ = group;
    group->setObjectName(QStringLiteral("appearanceSettings"));
    group->setAccessibleName(QStringLiteral("Appearance settings"));
    auto* row = new QHBoxLayout(group);
    row->setContentsMargins(9, 8, 8, 8);
    row->setSpacing(6);

    // Stacks a caption over its control, centred by the equal stretches, and appends the pair to
    // the row, so the order of the calls below is the order on screen. Each caption is remembered
    // because the narrow layout hides it.
    const auto captioned = [&](const QString& caption, QWidget* control) {
        auto* column = new QVBoxLayout;
        column->setSpacing(2);
        auto* text = label(QString(), group, 9, true);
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
    // The accessible name is set on the control itself, so it remains when the narrow layout hides
    // the visible caption.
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

    // The activated signal fires on a choice by the user and not on setCurrentIndex(). That is why
    // applyAppTheme() and refreshAppearance() can set the rows without starting another change or
    // commit.
    connect(appTheme_, &QComboBox::activated, this,
            [this](int index) { setAppThemePreference(appThemeChoices().at(static_cast<std::size_t>(index)).value); });
    connect(diagramTheme_, &QComboBox::activated, this, [this](int index) {
        commitAppearance(diagramThemeChange(diagramThemeChoices().at(static_cast<std::size_t>(index)).value));
    });
    connect(background_, &QComboBox::activated, this, [this](int index) {
        commitAppearance(backgroundTypeChange(backgroundChoices().at(static_cast<std::size_t>(index)).value));
    });
    connect(backgroundColor_, &QAbstractButton::clicked, this, [this] {
        const QColor picked = QColorDialog::getColor(backgroundColor_->color(), this);
        // A cancelled dialog returns an invalid colour, and the document is then left alone. A
        // chosen one is passed on as text of the form #rrggbb, without alpha.
        if (picked.isValid()) commitAppearance(backgroundColorChange(picked.name().toStdString()));
    });
    return group;
}

// Built once and hidden; refresh() shows it while the store reports a conflict. Both buttons
// answer that conflict: one reloads the file, the other clears the flag and leaves the document as
// it is.
QWidget* EditorShell::buildConflictBar() {
    auto* bar = new SurfaceFrame(SurfaceFrame::Fill::Window, Qt::BottomEdge, this);
    bar->setObjectName(QStringLiteral("conflictBar"));
    // Derived from the shell's palette at this moment, so applyAppTheme() has to derive it again
    // after each palette change.
    bar->setPalette(conflictBarPalette(palette()));
    bar->setMinimumHeight(40);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(18, 7, 18, 8);
    row->setSpacing(10);
    auto* headline = label(QStringLiteral("conflictHeadline"), bar, 13);
    QFont strong = headline->font();
    strong.setBold(true);
    headline->setFont(strong);
    headline->setText(QStringLiteral("File changed on disk."));
    auto* detail = label(QStringLiteral("conflictDetail"), bar, 13);
    detail->setText(QStringLiteral("Your local edits were kept."));
    auto* reload = new BarButton(QStringLiteral("Reload from disk"), bar);
    reload->setObjectName(QStringLiteral("reloadFromDisk"));
    auto* keep = new BarButton(QStringLiteral("Keep local"), bar);
    keep->setObjectName(QStringLiteral("keepLocal"));
    row->addWidget(headline);
    row->addWidget(detail);
    row->addWidget(reload);
    row->addWidget(keep);
    row->addStretch(1);
    connect(reload, &QAbstractButton::clicked, this, [this] {
        // The question about unsaved changes is skipped because the bar already says that there
        // are local edits, and pressing this button is the decision to drop them.
        if (store_.filePath()) openFlow(*store_.filePath(), true);
    });
    connect(keep, &QAbstractButton::clicked, this, [this] { store_.setConflict(false); });
    bar->hide();
    conflictBar_ = bar;
    return bar;
}

QWidget* EditorShell::buildPalette() {
    auto* scroller = new QScrollArea(this);
    scroller->setObjectName(QStringLiteral("shapePalette"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setFixedWidth(kPaletteWidth);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroller->setWidgetResizable(true);
    auto* column = new SurfaceFrame(SurfaceFrame::Fill::Surface, Qt::RightEdge, scroller);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(7, 8, 8, 8);
    layout->setSpacing(2);

    connectionButton_ = new ShellToolButton(ShellToolButton::Kind::Palette, QString::fromUtf8("\u2197"),
                                            QStringLiteral("Connection"), column);
    connectionButton_->setObjectName(QStringLiteral("Connection"));
    connectionButton_->setCheckable(true);
    connect(connectionButton_, &QAbstractButton::clicked, this, [this] { toggleConnectionTool(); });
    // The connection tool stands apart from the shapes below it.
    connectionButton_->setSeparatedBelow(true);
    layout->addWidget(connectionButton_);
    // The layout puts its own spacing of 2 between the two buttons, so adding 7 - 2 = 5 makes a
    // gap of 7.
    layout->addSpacing(7 - layout->spacing());

    for (const PaletteShape& shape : paletteShapes()) {
        auto* button = new ShellToolButton(ShellToolButton::Kind::Palette, qs(shape.icon), qs(shape.label), column);
        button->setObjectName(qs(shape.label));
        // The handler keeps a reference to the shape, so the entries of paletteShapes() must live
        // as long as the button. Returning a temporary list from there would leave the reference
        // dangling.
        connect(button, &QAbstractButton::clicked, this, [this, &shape] { addShape(shape); });
        paletteButtons_.emplace_back(shape.type, button);
        layout->addWidget(button);
    }
    layout->addStretch(1);
    scroller->setWidget(column);
    return scroller;
}

QWidget* EditorShell::buildStatusBar() {
    auto* statusBar = new SurfaceFrame(SurfaceFrame::Fill::Surface, Qt::TopEdge, this);
    statusBar->setObjectName(QStringLiteral("statusBar"));
    statusBar->setFixedHeight(kStatusBarHeight);
    status_ = label(QStringLiteral("statusText"), statusBar, 10, true);
    revision_ = label(QStringLiteral("revision"), statusBar, 10, true);
    nodeCount_ = label(QStringLiteral("nodeCount"), statusBar, 10, true);
    edgeCount_ = label(QStringLiteral("edgeCount"), statusBar, 10, true);
    auto* layout = new QHBoxLayout(statusBar);
    layout->setContentsMargins(12, 1, 12, 0);
    layout->setSpacing(10);
    layout->addWidget(new StatusDot(statusBar));
    layout->addWidget(status_);
    layout->addStretch(1);
    layout->addWidget(revision_);
    layout->addWidget(nodeCount_);
    layout->addWidget(edgeCount_);
    return statusBar;
}

// Forces the theme through, since the preference itself has not changed and the new window would
// otherwise not be told about it. A null pointer is accepted and means that no window is driven.
void EditorShell::setWindowControl(WindowControl* window) {
    windowControl_ = window;
    applyAppTheme(true);
}

// May be left unset or set to an empty function; exportImage() tests for that and reports it in
// the status text.
void EditorShell::setImageExport(ImageExport exportImage) { exportImage_ = std::move(exportImage); }

// --- State ----------------------------------------------------------------------

void EditorShell::setConnectMode(bool on) {
    if (on == connectMode_) return;
    connectMode_ = on;
    connectionButton_->setChecked(on);
    canvas_->setConnectMode(on);
    Q_EMIT connectModeChanged(on);
}

void EditorShell::setAppThemePreference(AppThemePreference preference) {
    if (preference == preference_) return;
    preference_ = preference;
    applyAppTheme(false);
}

// Brings settings, widgets and window into line with the preference and the system scheme. Two
// changes are tracked separately: the preference, which is stored and sent to the window, and the
// resulting theme, which recolours the widgets. Switching from following a dark system to a fixed
// dark theme changes only the first, so it is saved without repainting. With force, both halves
// run regardless.
void EditorShell::applyAppTheme(bool force) {
    const ResolvedTheme next = quillory::effectiveAppTheme(preference_, systemScheme_.scheme());
    const bool themeChanged = next != effectiveTheme_;
    if (!force && !themeChanged && appliedPreference_ == preference_) return;

    if (appliedPreference_ != preference_ || force) {
        settings_.setValue(qs(kAppThemePreferenceKey), qs(toString(preference_)));
    }
    effectiveTheme_ = next;
    if (force || themeChanged) {
        setPalette(shellPalette(next));
        // The conflict bar keeps its own colours but follows the fonts.
        conflictBar_->setPalette(conflictBarPalette(palette()));
        canvas_->setAppTheme(next);
        // The inspector gets the diagram's theme, which is resolved from the document's own
        // setting and the app theme, so it can differ from the colours around it.
        inspectorPanel_->setDiagramTheme(resolveTheme(store_.document().appearance.theme, next));
        Q_EMIT appThemeChanged(next);
    }
    // Needed when the preference did not come from the drop-down, as at start-up or through a
    // direct call to setAppThemePreference().
    appTheme_->setCurrentIndex(choiceIndex(appThemeChoices(), preference_));
    if (windowControl_ != nullptr && (force || appliedPreference_ != preference_)) {
        try {
            // An empty override means the window follows the system by itself, so a change of
            // scheme alone does not need to reach it.
            const std::optional<ResolvedTheme> forced = windowThemeOverride(preference_);
            windowControl_->setTheme(!forced                          ? WindowTheme::System
                                     : *forced == ResolvedTheme::Dark ? WindowTheme::Dark
                                                                      : WindowTheme::Light);
        } catch (const std::exception& error) {
            // A window that refuses the theme costs only a status message; the widgets have been
            // recoloured by now and the preference still counts as applied.
            store_.setStatus(error.what());
        }
    }
    // Updated last, because the tests above compare against the preference of the previous run.
    appliedPreference_ = preference_;
}

void EditorShell::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The shadow is in no layout, so it is placed by hand just under the top bar, and raised so
    // that its siblings do not cover it.
    topBarShadow_->setGeometry(0, kTopBarHeight, width(), topBarShadow_->height());
    topBarShadow_->raise();
    applyNarrowLayout(width() <= kNarrowWindowWidth);
}

void EditorShell::applyNarrowLayout(bool narrow) {
    // Resizing calls this for each step of a drag; work is done only when the width crosses the
    // limit.
    if (narrow == narrow_) return;
    narrow_ = narrow;
    canvas_->setMinimumWidth(narrow ? kNarrowCanvasMinWidth : kCanvasMinWidth);
    inspector_->setFixedWidth(narrow ? kNarrowInspectorWidth : kInspectorWidth);
    brand_->setMinimumWidth(narrow ? kNarrowBrandMinWidth : kBrandMinWidth);
    for (auto& [action, button] : toolButtons_) {
        button->setMinimumButtonWidth(narrow ? kNarrowToolButtonMinWidth : kToolButtonMinWidth);
    }
    for (QLabel* caption : appearanceCaptions_) caption->setVisible(!narrow);
    for (QComboBox* combo : {appTheme_, diagramTheme_, background_}) {
        combo->setFixedWidth(narrow ? kNarrowDropDownWidth : kDropDownWidth);
    }
}

// --- Store → widgets ----------------------------------------------------------

void EditorShell::refresh() {
    const Document& document = store_.document();
    const QString fileName = QString::fromStdString(shellFileName(store_.filePath(), store_.dirty()));
    // The full name stays available as the tool tip when the label cuts it.
    fileName_->setToolTip(fileName);
    fileName_->setText(fileName_->fontMetrics().elidedText(fileName, Qt::ElideRight, kFileNameMaxWidth));
    status_->setText(QString::fromStdString(store_.status()));
    revision_->setText(QStringLiteral("Revision ") + QString::number(document.revision));
    nodeCount_->setText(QString::number(document.nodes.size()) + QStringLiteral(" nodes"));
    edgeCount_->setText(QString::number(document.edges.size()) + QStringLiteral(" edges"));
    conflictBar_->setVisible(store_.conflict());
    // Repeated here because an edit or a newly opened document can change the diagram theme while
    // the app theme stays the same.
    inspectorPanel_->setDiagramTheme(resolveTheme(document.appearance.theme, effectiveTheme_));
    refreshToolbar();
    refreshAppearance();
}

// Called for store changes and for selection changes, as the enabled states depend on both. The
// inputs are filled by position: undo, redo, selected nodes, selected edges, then the number of
// nodes in the document. A new field must keep this order.
void EditorShell::refreshToolbar() {
    const ToolbarInputs inputs{store_.history().canUndo(), store_.history().canRedo(), selection_->nodeIds().size(),
                               selection_->edgeIds().size(), store_.document().nodes.size()};
    for (auto& [action, button] : toolButtons_) button->setEnabled(toolbarActionEnabled(action, inputs));
}

// Copies the document's appearance into the controls. It also serves to undo a choice on screen
// when its commit fails.
void EditorShell::refreshAppearance() {
    const AppearanceView view = appearanceView(store_.document().appearance);
    diagramTheme_->setCurrentIndex(static_cast<int>(view.diagramThemeIndex));
    background_->setCurrentIndex(static_cast<int>(view.backgroundIndex));
    backgroundColor_->setVisible(view.colorPickerShown);
    // The colour is handed over only when the swatch is shown; otherwise it keeps its last one,
    // out of sight.
    if (view.colorPickerShown) backgroundColor_->setColor(QColor(QString::fromStdString(view.color)));
}

// --- Keyboard -------------------------------------------------------------------

bool EditorShell::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    auto* receiver = qobject_cast<QWidget*>(watched);
    // Dialogs are windows of their own, so typing in the file or colour dialog or the discard
    // question does not trigger commands here.
    if (receiver == nullptr || receiver->window() != window() || !isVisible()) return false;
    // Only the first delivery counts: a key a control ignores travels on to
    // its parents, which must not read it as a key of their own.
    QWidget* focus = QApplication::focusWidget();
    // When nothing has the focus, the key is delivered to the window itself, so that is the
    // receiver to accept.
    if (focus != nullptr ? receiver != focus : !receiver->isWindow()) return false;

    const ShortcutContext context{focusKind(focus, canvas_), connectMode_, shortcutPlatform()};
    const ShortcutAction action = shortcutAction(keyPress(*static_cast<QKeyEvent*>(event)), context);
    switch (action) {
        case ShortcutAction::None: return false;
        case ShortcutAction::Undo: undo(); break;
        case ShortcutAction::Redo: redo(); break;
        case ShortcutAction::Save: save(SaveCommand::Save); break;
        case ShortcutAction::SaveAs: save(SaveCommand::SaveAs); break;
        case ShortcutAction::Open: openFile(); break;
        case ShortcutAction::LeaveConnectMode: setConnectMode(false); break;
        // The key is swallowed even when nothing is selected and deleteSelection() returns without
        // a commit.
        case ShortcutAction::DeleteSelection: deleteSelection(); break;
    }
    return true;
}

// --- Commands -------------------------------------------------------------------

bool EditorShell::confirmDiscard() {
    if (!store_.dirty()) return true;
    QMessageBox box(QMessageBox::Question, QStringLiteral("Quillory"), QStringLiteral("Discard unsaved changes?"),
                    QMessageBox::Ok | QMessageBox::Cancel, this);
    box.setObjectName(QStringLiteral("discardQuestion"));
    box.setDefaultButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

void EditorShell::reportFailure(const std::exception_ptr& failure) { store_.setStatus(failureMessage(failure)); }

// The common path for opening, reloading from the conflict bar and reloading from the watch.
// Nothing is reset until the document has been opened: on failure the selection and connect mode
// stay. On success the old ids are cleared, as they belong to the previous document, and onOpened
// runs last, so a status it sets comes after those steps.
void EditorShell::openFlow(const std::string& path, bool skipQuestion, std::function<void()> onOpened) {
    if (!skipQuestion && !confirmDiscard()) return;
    onFinished(store_.openDocument(path), this, [this, onOpened = std::move(onOpened)](QFuture<Document> opened) {
        try {
            // Rethrows an exception stored in the future, which is how a failed task reaches the
            // catch block. The other completion handlers use the same pattern.
            opened.waitForFinished();
        } catch (...) {
            reportFailure(std::current_exception());
            return;
        }
        setConnectMode(false);
        selection_->clear();
        if (onOpened) onOpened();
    });
}

// Needs no completion handler, since createNew() is called directly and the reset follows at once.
void EditorShell::newDocument() {
    if (!confirmDiscard()) return;
    store_.createNew();
    setConnectMode(false);
    selection_->clear();
}

void EditorShell::openFile() {
    std::optional<std::string> path;
    try {
        path = host_.chooseOpenFile();
    } catch (...) {
        reportFailure(std::current_exception());
        return;
    }
    // An empty path means the dialog was cancelled. Unsaved changes are asked about after a file
    // has been chosen, so cancelling the dialog raises no question.
    if (path) openFlow(*path, false);
}

// Saves to the path planned by planSave(), or asks for one first. Each way out after saving_ is
// set has to clear it again: a cancelled or failed dialog does so here, and a started save does so
// in finishSave(). A new early return must do the same, or later saves would be ignored.
void EditorShell::save(SaveCommand command) {
    SavePlan plan = planSave(command, store_.filePath(), saving_);
    if (plan.step == SavePlan::Step::Ignore) return;
    // Set for the whole command, dialog included, so the watch stands aside
    // and a second save is dropped.
    saving_ = true;
    std::string path = plan.path;
    if (plan.step == SavePlan::Step::AskForPath) {
        std::optional<std::string> chosen;
        try {
            chosen = host_.chooseSaveFile(plan.dialog.suggestedName, plan.dialog.extension);
        } catch (...) {
            // Leaves chosen empty, so a failed dialog goes on through the same exit as a cancelled
            // one.
            reportFailure(std::current_exception());
        }
        if (!chosen) {
            saving_ = false;
            return;
        }
        // Applied only to a path picked in the dialog; a path that comes from the plan is used as
        // it stands.
        path = withDiagramExtension(*chosen);
    }
    onFinished(store_.saveDocument(path), this, [this](QFuture<std::string> saved) { finishSave(std::move(saved)); });
}

// Clears the flag after success and failure alike, so a failed save can be tried again and the
// watch resumes.
void EditorShell::finishSave(QFuture<std::string> saved) {
    try {
        saved.waitForFinished();
    } catch (...) {
        reportFailure(std::current_exception());
    }
    saving_ = false;
}

// Removes the selected nodes and connectors in one commit. The selection is cleared only once the
// commit has succeeded, so after a failure the same items are still selected for another try.
void EditorShell::deleteSelection() {
    std::vector<Operation> batch = deleteSelectionBatch(selection_->nodeIds(), selection_->edgeIds());
    if (batch.empty()) return;
    onFinished(store_.commit(std::move(batch)), this, [this](QFuture<void> committed) {
        try {
            committed.waitForFinished();
        } catch (...) {
            reportFailure(std::current_exception());
            return;
        }
        selection_->clear();
    });
}

void EditorShell::addShape(const PaletteShape& shape) {
    setConnectMode(false);
    // Stays empty when the canvas is hidden or has no area, as there is then no visible middle to
    // aim at, and addShapeOperation() must do without a position.
    std::optional<Point> centre;
    if (canvas_->isVisible() && !canvas_->viewport()->size().isEmpty()) {
        const QPointF middle = canvas_->visibleCanvasRect().center();
        centre = Point{middle.x(), middle.y()};
    }
    onFinished(store_.commit(std::vector<Operation>{addShapeOperation(shape, centre)}), this,
               [this](QFuture<void> done) {
                   try {
                       done.waitForFinished();
                   } catch (...) {
                       reportFailure(std::current_exception());
                   }
               });
}

// Switches the mode and drops the selection in both directions, so neither drawing a connector nor
// leaving the tool starts with items selected.
void EditorShell::toggleConnectionTool() {
    setConnectMode(!connectMode_);
    // The button toggles itself on click; the mode is the truth.
    connectionButton_->setChecked(connectMode_);
    selection_->clear();
}

void EditorShell::autoLayout() {
    onFinished(store_.commit(std::vector<Operation>{autoLayoutOperation()}), this, [this](QFuture<void> done) {
        try {
            done.waitForFinished();
        } catch (...) {
            reportFailure(std::current_exception());
            return;
        }
        // Done after the commit so that the view is fitted to the new positions. If the layout
        // fails, the view is left where it was.
        canvas_->fitView(kFitPadding, true);
    });
}

void EditorShell::fitView() { canvas_->fitView(kFitPadding, true); }

void EditorShell::exportImage(ExportFormat format) {
    // The suggested name is worked out from the format and the current path; the document's own
    // path is not changed by an export.
    const SaveDialogRequest dialog = exportDialogRequest(format, store_.filePath());
    std::optional<std::string> path;
    try {
        path = host_.chooseSaveFile(dialog.suggestedName, dialog.extension);
    } catch (...) {
        reportFailure(std::current_exception());
        return;
    }
    if (!path) return;
    if (!exportImage_) {
        store_.setStatus("Image export is not available");
        return;
    }
    onFinished(exportImage_(format, *path), this, [this](QFuture<void> done) {
        try {
            done.waitForFinished();
        } catch (...) {
            reportFailure(std::current_exception());
        }
    });
}

void EditorShell::undo() { store_.undo(); }
void EditorShell::redo() { store_.redo(); }

// Shared by the diagram theme, the background and the custom colour, each sent as a batch of one
// operation.
void EditorShell::commitAppearance(Operation operation) {
    onFinished(store_.commit(std::vector<Operation>{std::move(operation)}), this, [this](QFuture<void> done) {
        try {
            done.waitForFinished();
        } catch (...) {
            reportFailure(std::current_exception());
            // The drop-down already shows the user's choice, so after a failed commit it is set
            // back to what the document holds.
            refreshAppearance();
        }
    });
}

// Buttons and shortcuts end in the same command methods, so a rule added to save() or openFile()
// holds for both.
void EditorShell::runToolbarAction(ToolbarAction action) {
    switch (action) {
        case ToolbarAction::New: newDocument(); break;
        case ToolbarAction::Open: openFile(); break;
        case ToolbarAction::Save: save(SaveCommand::Save); break;
        case ToolbarAction::SaveAs: save(SaveCommand::SaveAs); break;
        case ToolbarAction::Undo: undo(); break;
        case ToolbarAction::Redo: redo(); break;
        case ToolbarAction::Delete: deleteSelection(); break;
        case ToolbarAction::AutoLayout: autoLayout(); break;
        case ToolbarAction::FitView: fitView(); break;
        case ToolbarAction::ExportSvg: exportImage(ExportFormat::Svg); break;
        case ToolbarAction::ExportPng: exportImage(ExportFormat::Png); break;
    }
}

// --- The file watch -------------------------------------------------------------

void EditorShell::checkOpenFile() {
    // A function and not a stored value, because the state is read twice: once to pick the file,
    // and again after the host has answered, so the decision rests on the store as it is then.
    const auto storeState = [this] {
        return WatchedStore{store_.filePath(), store_.busy(), store_.dirty(), store_.lastSavedModifiedMs()};
    };
    const std::optional<std::string> path = fileToWatch(storeState(), saving_);
    if (!path) return;
    FileInfoAnswer answer;
    try {
        answer = host_.fileInfo(*path);
    } catch (const std::exception& error) {
        // A failed lookup is passed on as an answer holding the message, so the decision can take
        // failures into account and the tick goes on.
        answer = std::string(error.what());
    }
    const WatchDecision decision = decideFileWatch(watch_, storeState(), saving_, *path, answer);
    // Stored before acting, and for Skip as well, so what this tick learned is carried into the
    // next one.
    watch_ = decision.state;
    switch (decision.action) {
        case WatchAction::Skip: return;
        case WatchAction::Record: break;
        // Only raises the flag, which makes refresh() show the conflict bar. The file's time is
        // then recorded below, as it is for Record.
        case WatchAction::Conflict: store_.setConflict(true); break;
        case WatchAction::Reload:
            // Returns without recording the time, since openDocument() is still to finish. The
            // status is set in the callback, so a failed reload shows its error and not the
            // message of success.
            openFlow(*path, true, [this] { store_.setStatus(std::string(kReloadedStatus)); });
            return;
    }
    store_.setLastSavedModifiedMs(decision.lastSavedModifiedMs);
}

// --- For tests ------------------------------------------------------------------

QAbstractButton* EditorShell::toolbarButton(ToolbarAction action) const {
    for (const auto& [candidate, button] : toolButtons_) {
        if (candidate == action) return button;
    }
    // Reached when no toolbar entry has this action, so a caller must be ready for null.
    return nullptr;
}

QAbstractButton* EditorShell::connectionButton() const { return connectionButton_; }

QAbstractButton* EditorShell::paletteButton(NodeType type) const {
    for (const auto& [candidate, button] : paletteButtons_) {
        if (candidate == type) return button;
    }
    return nullptr;
}

// Reads the tool tip because the label itself may hold a shortened name, cut to 180 pixels with an
// ellipsis.
QString EditorShell::fileNameText() const { return fileName_->toolTip(); }
QString EditorShell::statusText() const { return status_->text(); }
QString EditorShell::revisionText() const { return revision_->text(); }
QString EditorShell::nodeCountText() const { return nodeCount_->text(); }
QString EditorShell::edgeCountText() const { return edgeCount_->text(); }

}  // namespace quillory
