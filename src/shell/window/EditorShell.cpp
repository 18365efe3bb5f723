/*
 * Builds the window's content around one store and one session, and turns toolbar clicks, key
 * presses and menu choices into calls on them. Results come back by another path: the store's
 * stateChanged and the session's observers run refresh() and refreshToolbar(), which copy the new
 * state into the bars, so a command need not update them itself. The constructor settles the theme
 * before it makes any widget and installs the application-wide key filter only once the objects
 * the shortcuts use exist. The destructor takes back that filter and the session observers. Theme
 * changes, whether from the person or the desktop, meet in applyAppTheme().
 */
#include "shell/window/EditorShell.h"

#include <utility>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "canvas/view/AgentChangeFollower.h"
#include "canvas/view/CanvasChrome.h"
#include "canvas/view/CanvasView.h"
#include "canvas/view/CanvasZoomControls.h"
#include "document/FileNames.h"
#include "host_seams/WindowControl.h"
#include "shell/inspector/Inspector.h"
#include "shell/look/ControlStyle.h"
#include "shell/look/PopupTheme.h"
#include "shell/look/ShellPalette.h"
#include "shell/look/ShellWidgets.h"
#include "shell/look/SystemColorScheme.h"
#include "shell/model/ShellShortcuts.h"
#include "shell/model/ViewPreferences.h"
#include "shell/window/ArrangeControls.h"
#include "shell/window/CanvasEditCommands.h"
#include "shell/window/CommandOutcome.h"
#include "shell/window/ConflictBar.h"
#include "shell/window/EditActions.h"
#include "shell/window/NewShapeCommands.h"
#include "shell/window/OpenMenu.h"
#include "shell/window/PersonActionWatch.h"
#include "shell/window/ShapePalette.h"
#include "shell/window/StatusBar.h"
#include "shell/window/TopBar.h"

namespace quillory {
namespace {

// Widths in pixels for the wide and narrow layouts. Canvas minimum and inspector together need 400
// + 280 = 680 in the wide one and 380 + 250 = 630 in the narrow one, so switching frees 50. The
// constructor applies the wide pair, which has to agree with narrow_ starting as false.
constexpr int kCanvasMinWidth = 400;
constexpr int kNarrowCanvasMinWidth = 380;
constexpr int kInspectorWidth = 280;
constexpr int kNarrowInspectorWidth = 250;

// The key as the shortcut rule names it, with Mod taken from the platform.
KeyPress keyPress(const QKeyEvent& event) {
    // A key that matches no branch below leaves press.key as KeyPress initialises it; the
    // modifiers are filled in either way.
    KeyPress press;
    const int key = event.key();
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        press.key = ShortcutKey::Letter;
        // Qt numbers A to Z consecutively, so the offset gives the letter: Key_C is Key_A + 2,
        // hence 'c'. The result is lower case whether or not Shift is held; Shift is reported only
        // in the modifiers.
        press.letter = static_cast<char>('a' + (key - Qt::Key_A));
    } else if (key == Qt::Key_Escape) {
        press.key = ShortcutKey::Escape;
    } else if (key == Qt::Key_Delete) {
        press.key = ShortcutKey::Delete;
    } else if (key == Qt::Key_Backspace) {
        press.key = ShortcutKey::Backspace;
    } else if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        press.key = ShortcutKey::Digit;
        press.letter = static_cast<char>('0' + (key - Qt::Key_0));
    } else if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down) {
        press.key = key == Qt::Key_Left    ? ShortcutKey::Left
                    : key == Qt::Key_Right ? ShortcutKey::Right
                    : key == Qt::Key_Up    ? ShortcutKey::Up
                                           : ShortcutKey::Down;
    } else if (key == Qt::Key_Plus) {
        press.key = ShortcutKey::Plus;
    } else if (key == Qt::Key_Equal) {
        press.key = ShortcutKey::Equal;
    } else if (key == Qt::Key_Minus) {
        press.key = ShortcutKey::Minus;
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

// Chosen at compile time. Key matching and the tooltips both ask here, so the keys shown are those
// of the platform the rule is applied for.
ShortcutPlatform shortcutPlatform() {
#ifdef Q_OS_MACOS
    return ShortcutPlatform::MacOs;
#else
    return ShortcutPlatform::Standard;
#endif
}

// Sorts the focused widget by how it uses keys, so that the shortcut rule can leave typing alone.
// The checks run from specific to general: single-line inputs and combo boxes by their own type,
// then text areas and the canvas by ancestry.
FocusKind focusKind(const QWidget* widget, const QWidget* canvas) {
    if (widget == nullptr) return FocusKind::None;
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget)) {
        return FocusKind::TextInput;
    }
    if (const auto* combo = qobject_cast<const QComboBox*>(widget)) {
        return combo->isEditable() ? FocusKind::TextInput : FocusKind::DropDown;
    }
    // The walk goes up through the parents because focus may sit on a child of the text area or
    // canvas. The nearest match wins: a text editor placed inside the canvas is met before the
    // canvas and counts as TextArea.
    for (const QWidget* item = widget; item != nullptr; item = item->parentWidget()) {
        if (qobject_cast<const QTextEdit*>(item) || qobject_cast<const QPlainTextEdit*>(item)) {
            return FocusKind::TextArea;
        }
        if (item == canvas) return FocusKind::Canvas;
    }
    // Focus on the window itself means that no control has it, so it is treated like no focus at
    // all.
    return widget->isWindow() ? FocusKind::None : FocusKind::OtherControl;
}

}  // namespace

// With a display name of "a", unsaved changes give "a • — Quillory" and a saved document gives "a
// — Quillory".
std::string shellWindowTitle(const std::optional<std::string>& filePath, bool dirty) {
    return shellFileName(filePath, dirty) + " \u2014 Quillory";
}

std::string shellFileName(const std::optional<std::string>& filePath, bool dirty) {
    // The view points into filePath, which lives through the call. A missing path is passed on as
    // an empty optional, so displayFileName chooses the name for it.
    std::string name =
        displayFileName(filePath ? std::optional<std::string_view>(*filePath) : std::optional<std::string_view>());
    if (dirty) name += " \u2022";
    return name;
}

EditorShell::EditorShell(DocumentStore& store, EditorSession& session, HostServices& host, QSettings& settings,
                         SystemColorScheme& systemScheme, QWidget* parent)
    : QWidget(parent), store_(store), session_(session), settings_(settings), systemScheme_(systemScheme) {
    setObjectName(QStringLiteral("editorShell"));
    setAutoFillBackground(true);
    setFont(shellFont(13));
    // Made early because OpenMenu takes it by reference further down.
    fileCommands_ = new ShellFileCommands(store_, host, this);

    // The stored preference decides the first theme, before anything is drawn.
    const QVariant stored = settings_.value(shellText(kAppThemePreferenceKey));
    // A named string, because the string_view handed to the parser points into it; a temporary
    // would be gone before the call. A setting that was never stored is passed as no value rather
    // than as empty text.
    const std::string storedText = stored.toString().toStdString();
    preference_ = parseAppThemePreference(stored.isValid() ? std::optional<std::string_view>(storedText)
                                                           : std::optional<std::string_view>());
    // Set before the canvas and inspector are constructed, since both are given this session and
    // can read the theme from it.
    session_.setAppTheme(quillory::effectiveAppTheme(preference_, systemScheme_.scheme()));
    setPalette(shellPalette(session_.appTheme()));

    // Widgets are made in the order the keyboard focus travels through them.
    auto* workspace = new SurfaceFrame(SurfaceFrame::Fill::Surface2, {}, this);
    workspace->setObjectName(QStringLiteral("workspace"));
    canvas_ = new CanvasView(store_, session_, workspace);
    canvas_->setMinimumWidth(kCanvasMinWidth);
    inspector_ = new SurfaceFrame(SurfaceFrame::Fill::Surface, Qt::LeftEdge, workspace);
    inspector_->setObjectName(QStringLiteral("inspector"));
    inspector_->setFixedWidth(kInspectorWidth);
    inspectorPanel_ = new Inspector(store_, session_, inspector_);
    auto* inspectorLayout = new QVBoxLayout(inspector_);
    // The frame's left border stays visible beside the panel.
    inspectorLayout->setContentsMargins(1, 0, 0, 0);
    inspectorLayout->addWidget(inspectorPanel_);
    palette_ = new ShapePalette(workspace);
    editActions_ = new EditActions(store_, session_, *canvas_, this);
    auto* workspaceLayout = new QHBoxLayout(workspace);
    workspaceLayout->setContentsMargins(0, 0, 0, 0);
    workspaceLayout->setSpacing(0);
    // The order on screen differs from the order of creation: the palette stands leftmost although
    // it was made after the canvas and inspector. Reordering these calls moves the widgets without
    // changing the focus order.
    workspaceLayout->addWidget(palette_);
    // The only stretch in the row, so spare width goes to the canvas.
    workspaceLayout->addWidget(canvas_, 1);
    workspaceLayout->addWidget(inspector_);

    topBar_ = new TopBar(this);
    conflictBar_ = new ConflictBar(this);
    conflictBar_->setPalette(conflictBarPalette(palette()));
    statusBar_ = new StatusBar(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(topBar_);
    layout->addWidget(conflictBar_);
    layout->addWidget(workspace, 1);
    layout->addWidget(statusBar_);
    // Needs the top bar to exist already, as it is handed the Open button.
    openMenu_ =
        new OpenMenu(store_, *fileCommands_, host, settings_, topBar_->toolbarButton(ToolbarAction::Open), this);
    // Made after the top bar, so it outlives the drop-downs it draws.
    applyControlStyle(topBar_->appearanceControls(), new ControlStyle(appearanceControlFrame(), this));

    // The top bar's shadow lies over whatever is below it: the conflict bar
    // or the workspace.
    topBarShadow_ = new EdgeShadow(topBarShadow(), this);
    // Not part of any layout: resizeEvent() gives it its place under the top bar and raises it
    // above its siblings.
    topBarShadow_->setObjectName(QStringLiteral("topBarShadow"));

    connect(topBar_, &TopBar::toolbarActionTriggered, this, [this](ToolbarAction action) { runToolbarAction(action); });
    connect(topBar_, &TopBar::appThemeChosen, this,
            [this](AppThemePreference preference) { setAppThemePreference(preference); });
    connect(topBar_, &TopBar::appearanceChosen, this,
            [this](const Operation& operation) { commitAppearance(operation); });
    connect(palette_, &ShapePalette::connectionToolClicked, this, [this] { toggleConnectionTool(); });
    newShapes_ = new NewShapeCommands(store_, session_, *canvas_, *palette_, this);
    connect(conflictBar_, &ConflictBar::reloadClicked, this, [this] { fileCommands_->reloadFromDisk(); });
    // Only the flag is cleared here. The bar's visibility follows from refresh(), which reads the
    // flag back from the store.
    connect(conflictBar_, &ConflictBar::keepLocalClicked, this, [this] { store_.setConflict(false); });
    // The selection and a half-made connection refer to the document that was just replaced, so
    // neither may carry over to the new one.
    connect(fileCommands_, &ShellFileCommands::documentReplaced, this, [this] {
        setConnectMode(false);
        session_.selection().clear();
    });

    connect(&store_, &DocumentStore::stateChanged, this, [this] { refresh(); });
    connect(canvas_, &CanvasView::editFailed, this,
            [this](const QString& message) { store_.setStatus(message.toStdString(), StatusKind::Failure); });
    connect(canvas_, &CanvasView::statusReported, this,
            [this](const QString& message) { store_.setStatus(message.toStdString()); });
    // Connect mode ends once its connector has been committed, or refused.
    connect(canvas_, &CanvasView::connectionToolCompleted, this, [this] { setConnectMode(false); });
    // The canvas and the inspector follow the session themselves.
    selectionObserver_ = session_.selection().observe([this] { refreshToolbar(); });
    // The palette button is updated from the observer rather than by whoever changes the mode, so
    // Escape, a finished connector and a replaced document all release it. The callback captures
    // this, so the id is kept for the destructor to unobserve.
    connectModeObserver_ = session_.observeConnectMode([this] {
        palette_->setConnectionChecked(session_.connectMode());
        Q_EMIT connectModeChanged(session_.connectMode());
    });
    // Without force, a scheme change that leaves the resolved theme as it was ends at the early
    // return in applyAppTheme().
    connect(&systemScheme_, &SystemColorScheme::schemeChanged, this, [this] { applyAppTheme(false); });
    // The mini-map shows or hides as the person last left it.
    const QVariant miniMap = settings_.value(shellText(kMiniMapPreferenceKey));
    const std::string miniMapText = miniMap.toString().toStdString();
    canvas_->rooms().chrome().setMiniMapShown(miniMapShown(
        miniMap.isValid() ? std::optional<std::string_view>(miniMapText) : std::optional<std::string_view>()));
    // Connected after the stored state has been applied above, so a toggle raised by that restore
    // is not written back as if the person had made it.
    connect(&canvas_->rooms().chrome().miniMapToggle(), &QAbstractButton::toggled, this, [this](bool shown) {
        settings_.setValue(shellText(kMiniMapPreferenceKey), shellText(miniMapPreferenceValue(shown)));
    });
    new PopupTheme(*this);
    // Documents opened into the view are fitted; an agent's change out of
    // sight is announced over the canvas.
    new AgentChangeFollower(store_, *canvas_);

    // Until the canvas edits connector labels in place, the inspector's
    // label field (which shows the selected connector) takes the person.
    const auto editConnectorLabel = [this](const std::string&) {
        // Looked up by object name at each call, so the names "connectorPanel" and "Label" must
        // match those the inspector gives. If either is absent, nothing happens. The connector id
        // passed in is ignored: the field already belongs to the selected connector.
        auto* panel = inspectorPanel_->findChild<QWidget*>(QStringLiteral("connectorPanel"));
        auto* label = panel ? panel->findChild<QLineEdit*>(QStringLiteral("Label")) : nullptr;
        if (!label) return;
        label->setFocus(Qt::ShortcutFocusReason);
        label->selectAll();
    };
    // Receives the shell's own deleteSelection() as a callback, so a delete asked for through it
    // follows the same rule for groups as the key and the toolbar button.
    arrange_ = new ArrangeControls(store_, session_, *canvas_, *this,
                                   {[this] { deleteSelection(); }, editConnectorLabel}, this);

    showShortcutsInTooltips();
    // Filtering on the application lets shortcuts work wherever the focus is in the window, at the
    // price of seeing every widget's events; eventFilter() narrows them down. It comes this late
    // because runShortcut() uses arrange_ and editActions_ without checking for null.
    qApp->installEventFilter(this);
    // Installed after the shell's key filter, so it sees a key first.
    connect(new PersonActionWatch(*this, this), &PersonActionWatch::acted, statusBar_, &StatusBar::personActed);
    // Forced because the session already holds the resolved theme from the start of the
    // constructor. Unforced, themeChanged would be false, and the palettes and the signal would be
    // skipped.
    applyAppTheme(true);
    // Fills the bars once from the store's present state, as no stateChanged need arrive before
    // the window is shown.
    refresh();
}

// The session outlives the shell and its callbacks captured this, so an observer left registered
// would later call into a destroyed object.
EditorShell::~EditorShell() {
    qApp->removeEventFilter(this);
    session_.selection().unobserve(selectionObserver_);
    session_.unobserveConnectMode(connectModeObserver_);
}

// The forced pass is what gives the new window its theme. The constructor has already recorded the
// preference as applied, so an unforced call would return early. It also stores the preference
// again and emits appThemeChanged once more.
void EditorShell::setWindowControl(WindowControl* window) {
    windowControl_ = window;
    applyAppTheme(true);
}

// --- State ----------------------------------------------------------------------

void EditorShell::setConnectMode(bool on) { session_.setConnectMode(on); }

void EditorShell::setAppThemePreference(AppThemePreference preference) {
    if (preference == preference_) return;
    preference_ = preference;
    applyAppTheme(false);
}

// Handles two changes that can come separately. When only the desktop's scheme alters the resolved
// theme, the palettes, session and signal are updated, while the setting and native window are
// left alone. When the preference changes but resolves to the same theme, the setting and window
// are updated and nothing is repainted. `force` does both.
void EditorShell::applyAppTheme(bool force) {
    const ResolvedTheme next = quillory::effectiveAppTheme(preference_, systemScheme_.scheme());
    const bool themeChanged = next != session_.appTheme();
    // appliedPreference_ is empty until the first pass ends, so it compares unequal to any
    // preference and that pass is never cut short here.
    if (!force && !themeChanged && appliedPreference_ == preference_) return;

    if (appliedPreference_ != preference_ || force) {
        settings_.setValue(shellText(kAppThemePreferenceKey), shellText(toString(preference_)));
    }
    if (force || themeChanged) {
        // Must come before the conflict bar's palette, which is derived from the shell's
        // palette().
        setPalette(shellPalette(next));
        // The conflict bar keeps its own colours but follows the fonts.
        conflictBar_->setPalette(conflictBarPalette(palette()));
        // The canvas and the inspector observe the session's theme.
        session_.setAppTheme(next);
        // Emitted after the session has the new theme, so a listener that asks effectiveAppTheme()
        // gets the same answer as the signal's argument.
        Q_EMIT appThemeChanged(next);
    }
    topBar_->showAppThemePreference(preference_);
    if (windowControl_ != nullptr && (force || appliedPreference_ != preference_)) {
        try {
            // No override means that the window follows the system; otherwise it is told dark or
            // light outright. This depends on the preference, not the resolved theme, which is why
            // a scheme change alone does not come here.
            const std::optional<ResolvedTheme> forced = windowThemeOverride(preference_);
            windowControl_->setTheme(!forced                          ? WindowTheme::System
                                     : *forced == ResolvedTheme::Dark ? WindowTheme::Dark
                                                                      : WindowTheme::Light);
        } catch (const std::exception& error) {
            // A native window that refuses the theme only produces a status message; the palettes
            // and session keep the theme set above.
            store_.setStatus(error.what(), StatusKind::Failure);
        }
    }
    // Recorded last, because the tests above compare against the previous value. It is set even
    // when the native window failed, so the window is not tried again until the preference changes
    // or a pass is forced.
    appliedPreference_ = preference_;
}

void EditorShell::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Starts at the top bar's lower edge and spans the full width, keeping its own height. Raising
    // it again keeps it above the widgets it shades.
    topBarShadow_->setGeometry(0, kTopBarHeight, width(), topBarShadow_->height());
    topBarShadow_->raise();
    // The limit itself is narrow: at 1150 the narrow layout applies, at 1151 the wide one.
    applyNarrowLayout(width() <= kNarrowWindowWidth);
}

void EditorShell::applyNarrowLayout(bool narrow) {
    // Resizes that stay on one side of the limit stop here, so the widths are not set again at
    // every step of a drag.
    if (narrow == narrow_) return;
    narrow_ = narrow;
    canvas_->setMinimumWidth(narrow ? kNarrowCanvasMinWidth : kCanvasMinWidth);
    inspector_->setFixedWidth(narrow ? kNarrowInspectorWidth : kInspectorWidth);
    topBar_->setNarrow(narrow);
}

// --- Store → widgets ----------------------------------------------------------

void EditorShell::refresh() {
    const Document& document = store_.document();
    topBar_->setFileName(QString::fromStdString(shellFileName(store_.filePath(), store_.dirty())));
    statusBar_->setState(QString::fromStdString(store_.status()), store_.statusKind(), document);
    conflictBar_->setVisible(store_.conflict());
    // Kept as a method of its own because a selection change has to update the buttons without the
    // store having changed.
    refreshToolbar();
    topBar_->showAppearance(appearanceView(document.appearance));
}

void EditorShell::refreshToolbar() {
    // The values are matched by position: can undo, can redo, selected nodes, selected connectors,
    // nodes in the document. The last three are all counts, so swapping them could go unnoticed by
    // the compiler.
    topBar_->setToolbarInputs({store_.history().canUndo(), store_.history().canRedo(),
                               session_.selection().nodeIds().size(), session_.selection().edgeIds().size(),
                               store_.document().nodes.size()});
}

// --- Keyboard -------------------------------------------------------------------

bool EditorShell::eventFilter(QObject* watched, QEvent* event) {
    // Letting go of an arrow key ends its nudge's step, wherever the focus went.
    if (event->type() == QEvent::KeyRelease) {
        const auto* release = static_cast<QKeyEvent*>(event);
        const int key = release->key();
        // A held key can produce releases marked as auto-repeat; counting those would break one
        // long nudge into many undo steps. The application filter may see one release at several
        // objects, so endNudge() can be called more than once for it.
        if (!release->isAutoRepeat() &&
            (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down)) {
            editActions_->endNudge();
        }
        // Releases are passed on even when they ended a nudge, so the focused control still
        // receives them.
        return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    auto* receiver = qobject_cast<QWidget*>(watched);
    // Key events also reach objects that are not widgets, and dialogs have windows of their own;
    // neither may run the editor's shortcuts. A hidden shell runs none either.
    if (receiver == nullptr || receiver->window() != window() || !isVisible()) return false;
    // Only the first delivery counts: a key a control ignores travels on to
    // its parents, which must not read it as a key of their own.
    QWidget* focus = QApplication::focusWidget();
    // With a focused widget, only the delivery to that widget is read. Without one, the key goes
    // to the window, so only a top-level receiver is accepted. Otherwise a key ignored by a field
    // and then offered to its parents could run its action several times.
    if (focus != nullptr ? receiver != focus : !receiver->isWindow()) return false;

    const ShortcutContext context{focusKind(focus, canvas_), session_.connectMode(), shortcutPlatform()};
    const auto& keyEvent = *static_cast<QKeyEvent*>(event);
    // True consumes the key, so the focused control never sees it; false lets it through as
    // ordinary input.
    return runShortcut(shortcutAction(keyPress(keyEvent), context), keyEvent);
}

bool EditorShell::runShortcut(ShortcutAction action, const QKeyEvent& event) {
    switch (action) {
        case ShortcutAction::None: return false;
        case ShortcutAction::Undo: undo(); break;
        case ShortcutAction::Redo: redo(); break;
        case ShortcutAction::Save: fileCommands_->save(SaveCommand::Save); break;
        case ShortcutAction::SaveAs: fileCommands_->save(SaveCommand::SaveAs); break;
        case ShortcutAction::Open: fileCommands_->openFile(); break;
        case ShortcutAction::LeaveConnectMode: setConnectMode(false); break;
        case ShortcutAction::DeleteSelection: deleteSelection(); break;
        case ShortcutAction::Copy: editActions_->copy(); break;
        case ShortcutAction::Cut: editActions_->cut(); break;
        case ShortcutAction::Paste: editActions_->paste(); break;
        case ShortcutAction::Duplicate: editActions_->duplicate(); break;
        case ShortcutAction::SelectAll: editActions_->selectAll(); break;
        case ShortcutAction::Group: arrange_->commands().group(); break;
        case ShortcutAction::Ungroup: arrange_->commands().ungroup(); break;
        case ShortcutAction::NudgeLeft:
        case ShortcutAction::NudgeRight:
        case ShortcutAction::NudgeUp:
        case ShortcutAction::NudgeDown:
            // Shift selects the grid-sized offset. The repeat flag is passed on so that a held
            // key's moves join the step of its first press; eventFilter() ends that step on
            // release.
            editActions_->nudge(action, event.modifiers().testFlag(Qt::ShiftModifier), event.isAutoRepeat());
            break;
        case ShortcutAction::ZoomIn: canvas_->zoomIn(); break;
        case ShortcutAction::ZoomOut: canvas_->zoomOut(); break;
        case ShortcutAction::FitView: fitView(); break;
        case ShortcutAction::ActualSize:
            // A pinned canvas keeps its zoom, yet the key is still consumed.
            if (!canvas_->pinned()) canvas_->setZoom(1);
            break;
        // The window's close asks the discard question; the editor has one window.
        case ShortcutAction::CloseWindow: window()->close(); break;
        // Closes the windows instead of quitting directly, so each gets its close event and can
        // refuse.
        case ShortcutAction::Quit: QApplication::closeAllWindows(); break;
    }
    // Reached by every action except None, including those that found nothing to do, such as a
    // copy with an empty selection.
    return true;
}

void EditorShell::showShortcutsInTooltips() {
    const ShortcutPlatform platform = shortcutPlatform();
    // A null control is skipped, so a button that does not exist needs no check at the call.
    const auto withKeys = [platform](QWidget* control, const QString& label, ShortcutAction action) {
        if (control == nullptr) return;
        control->setToolTip(QString::fromStdString(shortcutTooltip(label.toStdString(), action, platform)));
    };
    for (const ToolbarButton& button : toolbarButtons()) {
        // The length is passed along with the pointer, so the label need not end in a null
        // character.
        withKeys(topBar_->toolbarButton(button.action), QString::fromUtf8(button.label.data(), button.label.size()),
                 toolbarShortcut(button.action));
    }
    CanvasZoomControls& zoom = canvas_->rooms().chrome().zoomControls();
    withKeys(zoom.zoomInButton(), QStringLiteral("Zoom in"), ShortcutAction::ZoomIn);
    withKeys(zoom.zoomOutButton(), QStringLiteral("Zoom out"), ShortcutAction::ZoomOut);
    withKeys(zoom.fitViewButton(), QStringLiteral("Fit view"), ShortcutAction::FitView);
    withKeys(zoom.zoomLevelButton(), QStringLiteral("Actual size"), ShortcutAction::ActualSize);
}

// --- Editing commands -----------------------------------------------------------

void EditorShell::deleteSelection() {
    // A selected group goes with its members.
    if (!session_.selection().groupIds().empty()) {
        // The arranging commands are used as soon as one group is selected, and then for the whole
        // selection, so the two delete paths never both run for one request.
        arrange_->commands().deleteSelected();
        return;
    }
    editActions_->deleteSelection();
}

void EditorShell::addShape(const PaletteShape& shape) { newShapes_->addShape(shape); }

void EditorShell::toggleConnectionTool() {
    setConnectMode(!session_.connectMode());
    // The button toggles itself on click; the mode is the truth.
    palette_->setConnectionChecked(session_.connectMode());
    // The selection is cleared when the tool is switched off as well as when it is switched on.
    session_.selection().clear();
}

void EditorShell::autoLayout() {
    // The fit is a continuation because commit() only queues the change. Fitting straight away
    // would measure the nodes where they stood before the layout.
    onCommandFinished(store_, store_.commit(std::vector<Operation>{autoLayoutOperation()}), this,
                      [this] { canvas_->fitView(kFitPadding, true); });
}

void EditorShell::fitView() { canvas_->fitView(kFitPadding, true); }

void EditorShell::undo() { store_.undo(); }
void EditorShell::redo() { store_.redo(); }

// Success needs no callback, as the store's change already reaches the controls through refresh().
// After a refusal the document is unchanged while the control still shows the rejected choice, so
// the stored appearance is shown again.
void EditorShell::commitAppearance(const Operation& operation) {
    // A refused change puts the controls back on what is stored.
    onCommandFinished(store_, store_.commit(std::vector<Operation>{operation}), this, {},
                      [this] { topBar_->showAppearance(appearanceView(store_.document().appearance)); });
}

// Shares its targets with runShortcut(): undo, delete, fit and the file commands go through the
// same methods, so a change made there holds for both button and key.
void EditorShell::runToolbarAction(ToolbarAction action) {
    switch (action) {
        case ToolbarAction::New: fileCommands_->newDocument(); break;
        case ToolbarAction::Open: fileCommands_->openFile(); break;
        case ToolbarAction::Save: fileCommands_->save(SaveCommand::Save); break;
        case ToolbarAction::SaveAs: fileCommands_->save(SaveCommand::SaveAs); break;
        case ToolbarAction::Undo: undo(); break;
        case ToolbarAction::Redo: redo(); break;
        case ToolbarAction::Delete: deleteSelection(); break;
        case ToolbarAction::AutoLayout: autoLayout(); break;
        case ToolbarAction::FitView: fitView(); break;
        case ToolbarAction::ExportSvg: fileCommands_->exportImage(ExportFormat::Svg); break;
        case ToolbarAction::ExportPng: fileCommands_->exportImage(ExportFormat::Png); break;
    }
}

// --- For tests ------------------------------------------------------------------

QAbstractButton* EditorShell::toolbarButton(ToolbarAction action) const { return topBar_->toolbarButton(action); }
QAbstractButton* EditorShell::exportMenuButton() const { return topBar_->exportMenuButton(); }
TopBarFit EditorShell::topBarFit() const { return topBar_->fit(); }
QAbstractButton* EditorShell::connectionButton() const { return palette_->connectionButton(); }
QAbstractButton* EditorShell::paletteButton(NodeType type) const { return palette_->shapeButton(type); }
QWidget* EditorShell::conflictBar() const { return conflictBar_; }
// This and the text getters below return what the widgets display, not what the store holds, so
// they reflect the last refresh().
QString EditorShell::fileNameText() const { return topBar_->fileName(); }
QString EditorShell::statusText() const { return statusBar_->statusText(); }
bool EditorShell::statusShowsFailure() const { return statusBar_->showsFailure(); }

void EditorShell::showInStatusBar(QWidget* widget) { statusBar_->addAfterStatus(widget); }
QString EditorShell::revisionText() const { return statusBar_->revisionText(); }
QString EditorShell::nodeCountText() const { return statusBar_->nodeCountText(); }
QString EditorShell::edgeCountText() const { return statusBar_->edgeCountText(); }

}  // namespace quillory
