#pragma once

// The editor shell: the whole content of the main window, laid out and
// wired here. The top bar, the conflict bar, the shape palette, the canvas,
// the inspector's place and the status bar are widgets of their own; the
// file commands and the file watch live in ShellFileCommands, the clipboard,
// select-all, delete and nudge actions in EditActions, import and the
// recent files in OpenMenu, and the ways of making a node (palette, palette
// drag, quick connection) in NewShapeCommands; the shell keeps the
// window-wide shortcuts, the editing commands, the app theme, the narrow
// layout and the one selection the canvas and inspector share.
//
// The decisions live in pure rules (ShellShortcuts, SaveCommands, FileWatch,
// AppTheme, AppearanceControls, Toolbar, ShellCommands); the widgets only
// feed them events and carry out what comes back. Every change to the
// document goes through the store's queue, and no command waits on it: the
// results come back as continuations on the GUI thread.

#include <optional>
#include <string>

#include <QWidget>

#include "session/EditorSession.h"
#include "shell/model/AppTheme.h"
#include "shell/model/SaveCommands.h"
#include "shell/model/ShellCommands.h"
#include "shell/model/ShellShortcuts.h"
#include "shell/model/Toolbar.h"
#include "shell/model/TopBarFit.h"
#include "shell/window/ShellFileCommands.h"
#include "store/DocumentStore.h"

class QAbstractButton;
class QKeyEvent;
class QSettings;

namespace quillory {

class ArrangeControls;
class CanvasView;
class ConflictBar;
class EditActions;
class HostServices;
class OpenMenu;
class Inspector;
class NewShapeCommands;
class ShapePalette;
class StatusBar;
class SystemColorScheme;
class TopBar;
class WindowControl;

// The file name the top bar shows: displayFileName of the path, followed by
// " •" while the document has unsaved changes.
std::string shellFileName(const std::optional<std::string>& filePath, bool dirty);

// The window's title: shellFileName, then " — Quillory".
std::string shellWindowTitle(const std::optional<std::string>& filePath, bool dirty);

// The window width at and below which the narrow layout applies.
inline constexpr int kNarrowWindowWidth = 1150;

class EditorShell : public QWidget {
    Q_OBJECT

public:
    // All arguments must outlive the shell. `session` holds the selection,
    // connect mode and app theme the shell's widgets share; `settings`
    // holds the app theme preference; `systemScheme` reports the desktop's
    // colour scheme.
    EditorShell(DocumentStore& store, EditorSession& session, HostServices& host, QSettings& settings,
                SystemColorScheme& systemScheme, QWidget* parent = nullptr);
    ~EditorShell() override;

    // --- Collaborators set after construction ---------------------------------

    // The native window, for its theme; null leaves the window alone.
    void setWindowControl(WindowControl* window);
    // Puts `widget` in the status bar after the status text; the bar takes it.
    void showInStatusBar(QWidget* widget);

    // --- State ----------------------------------------------------------------

    CanvasView* canvas() const { return canvas_; }
    EditorSession& session() const { return session_; }
    SelectionModel& selection() const { return session_.selection(); }
    // New, open, save, export and the file watch.
    ShellFileCommands& fileCommands() const { return *fileCommands_; }
    // Cut, copy, paste, duplicate, delete, select all and the nudge.
    EditActions& editActions() const { return *editActions_; }
    // The Open button's menu: import and the recent files.
    OpenMenu& openMenu() const { return *openMenu_; }
    bool connectMode() const { return session_.connectMode(); }
    void setConnectMode(bool on);
    AppThemePreference appThemePreference() const { return preference_; }
    void setAppThemePreference(AppThemePreference preference);
    ResolvedTheme effectiveAppTheme() const { return session_.appTheme(); }
    bool narrowLayout() const { return narrow_; }

    // --- Editing commands -----------------------------------------------------

    void deleteSelection();
    // A shape from the palette, in the first clear place from the middle of
    // the view; selected, with its label editor open.
    void addShape(const PaletteShape& shape);
    void toggleConnectionTool();
    void autoLayout();
    void fitView();
    void undo();
    void redo();

    // --- For tests and screenshots -------------------------------------------

    QAbstractButton* toolbarButton(ToolbarAction action) const;
    // Stands in for the export buttons in a window too narrow for them.
    QAbstractButton* exportMenuButton() const;
    // How the top bar's toolbar is arranged for the window's width.
    TopBarFit topBarFit() const;
    QAbstractButton* connectionButton() const;
    QAbstractButton* paletteButton(NodeType type) const;
    QWidget* conflictBar() const;
    Inspector* inspector() const { return inspectorPanel_; }
    // The arranging commands, the context menus and the arrange bar.
    ArrangeControls& arrangeControls() const { return *arrange_; }
    QString fileNameText() const;
    QString statusText() const;
    bool statusShowsFailure() const;
    QString revisionText() const;
    QString nodeCountText() const;
    QString edgeCountText() const;

Q_SIGNALS:
    // The effective app theme, published for the canvas and image export.
    void appThemeChanged(quillory::ResolvedTheme theme);
    void connectModeChanged(bool on);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void refreshToolbar();
    void applyNarrowLayout(bool narrow);
    void applyAppTheme(bool force);
    void runToolbarAction(ToolbarAction action);
    void commitAppearance(const Operation& operation);
    // Carries out a key's action; false when it has none here.
    bool runShortcut(ShortcutAction action, const QKeyEvent& event);
    // Each control with a key names it in its tooltip.
    void showShortcutsInTooltips();

    DocumentStore& store_;
    EditorSession& session_;
    QSettings& settings_;
    SystemColorScheme& systemScheme_;
    WindowControl* windowControl_ = nullptr;

    // The shell's observers of the session's selection and connect mode.
    Observers::Id selectionObserver_ = 0;
    Observers::Id connectModeObserver_ = 0;
    ShellFileCommands* fileCommands_ = nullptr;
    EditActions* editActions_ = nullptr;
    OpenMenu* openMenu_ = nullptr;
    NewShapeCommands* newShapes_ = nullptr;
    AppThemePreference preference_ = AppThemePreference::System;
    std::optional<AppThemePreference> appliedPreference_;
    bool narrow_ = false;

    TopBar* topBar_ = nullptr;
    ConflictBar* conflictBar_ = nullptr;
    ShapePalette* palette_ = nullptr;
    CanvasView* canvas_ = nullptr;
    QWidget* inspector_ = nullptr;
    Inspector* inspectorPanel_ = nullptr;
    StatusBar* statusBar_ = nullptr;
    QWidget* topBarShadow_ = nullptr;
    ArrangeControls* arrange_ = nullptr;
};

}  // namespace quillory
