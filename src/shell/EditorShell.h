#pragma once

// The editor shell: the whole content of the main window. The top bar
// (brand, the open file's name with its unsaved mark, the toolbar and the
// appearance controls), the conflict bar, the shape palette, the canvas, the
// inspector's place and the status bar; the window-wide shortcuts; the
// person's file and editing commands; the app theme; and the watch on the
// open file.
//
// The decisions live in pure rules (ShellShortcuts, SaveCommands, FileWatch,
// AppTheme, AppearanceControls, Toolbar, ShellCommands); the widgets only
// feed them events and carry out what comes back. Every change to the
// document goes through the store's queue, and no command waits on it: the
// results come back as continuations on the GUI thread.

#include <functional>
#include <optional>
#include <string>

#include <QFuture>
#include <QWidget>

#include "shell/AppTheme.h"
#include "shell/FileWatch.h"
#include "shell/SaveCommands.h"
#include "shell/ShellCommands.h"
#include "shell/Toolbar.h"
#include "store/DocumentStore.h"

class QAbstractButton;
class QComboBox;
class QLabel;
class QSettings;
class QTimer;

namespace quillory {

class CanvasView;
class ColorSwatch;
class HostServices;
class Inspector;
class ShellSelection;
class ShellToolButton;
class SystemColorScheme;
class WindowControl;

// The file name the top bar shows: displayFileName of the path, followed by
// " •" while the document has unsaved changes.
std::string shellFileName(const std::optional<std::string>& filePath, bool dirty);

// Writes the canvas as an image of `format` to `path`; the future fails with
// the export's message.
using ImageExport = std::function<QFuture<void>(ExportFormat format, const std::string& path)>;

// The window width at and below which the narrow layout applies.
inline constexpr int kNarrowWindowWidth = 1150;
// How often the open file is checked for outside changes.
inline constexpr int kFileWatchIntervalMs = 2000;

class EditorShell : public QWidget {
    Q_OBJECT

public:
    // All arguments must outlive the shell. `settings` holds the app theme
    // preference; `systemScheme` reports the desktop's colour scheme.
    EditorShell(DocumentStore& store, HostServices& host, QSettings& settings, SystemColorScheme& systemScheme,
                QWidget* parent = nullptr);
    ~EditorShell() override;

    // --- Collaborators set after construction ---------------------------------

    // The native window, for its theme; null leaves the window alone.
    void setWindowControl(WindowControl* window);
    // The image export behind "Export SVG" and "Export PNG".
    void setImageExport(ImageExport exportImage);
    // Puts `widget` in the status bar after the status text; the bar takes it.
    void showInStatusBar(QWidget* widget);

    // --- State ----------------------------------------------------------------

    CanvasView* canvas() const { return canvas_; }
    ShellSelection& selection() const { return *selection_; }
    bool connectMode() const { return connectMode_; }
    void setConnectMode(bool on);
    bool saving() const { return saving_; }
    AppThemePreference appThemePreference() const { return preference_; }
    void setAppThemePreference(AppThemePreference preference);
    ResolvedTheme effectiveAppTheme() const { return effectiveTheme_; }
    bool narrowLayout() const { return narrow_; }

    // --- Commands -------------------------------------------------------------

    // The open flow: unless `skipQuestion`, asks the discard question first
    // (with Save, the open waits for the save and goes on only when it
    // succeeded); opens `path` through the store; on success turns connect
    // mode off, empties the selection and calls `onOpened`; a failure goes
    // to the status line.
    void openFlow(const std::string& path, bool skipQuestion, std::function<void()> onOpened = {});
    void newDocument();
    // Runs `carryOn` when nothing unsaved is lost: at once when clean,
    // otherwise as the answer to the discard question says.
    void whenDiscardable(std::function<void()> carryOn);
    void openFile();
    // While the conflict bar shows, Save asks before writing over the file.
    // `finished` learns whether the file was written.
    void save(SaveCommand command, std::function<void(bool saved)> finished = {});
    // Reads the open file again as one undoable step; `after` runs once it
    // is shown.
    void reloadFromDisk(std::function<void()> after = {});
    void deleteSelection();
    void addShape(const PaletteShape& shape);
    void toggleConnectionTool();
    void autoLayout();
    void fitView();
    void exportImage(ExportFormat format);
    void undo();
    void redo();
    // One check of the file watch (the timer calls it every two seconds).
    void checkOpenFile();

    // --- For tests and screenshots -------------------------------------------

    QAbstractButton* toolbarButton(ToolbarAction action) const;
    QAbstractButton* connectionButton() const;
    QAbstractButton* paletteButton(NodeType type) const;
    QWidget* conflictBar() const { return conflictBar_; }
    Inspector* inspector() const { return inspectorPanel_; }
    QString fileNameText() const;
    QString statusText() const;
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
    QWidget* buildTopBar();
    QWidget* buildToolbar(QWidget* parent);
    QWidget* buildAppearanceControls(QWidget* parent);
    QWidget* buildConflictBar();
    QWidget* buildPalette();
    QWidget* buildStatusBar();

    void refresh();
    void refreshToolbar();
    void refreshAppearance();
    void applyNarrowLayout(bool narrow);
    void applyAppTheme(bool force);
    void runToolbarAction(ToolbarAction action);
    void finishSave(QFuture<std::string> saved, const std::function<void(bool saved)>& finished);
    void reportFailure(const std::exception_ptr& failure);
    void commitAppearance(Operation operation);

    DocumentStore& store_;
    HostServices& host_;
    QSettings& settings_;
    SystemColorScheme& systemScheme_;
    WindowControl* windowControl_ = nullptr;
    ImageExport exportImage_;

    ShellSelection* selection_ = nullptr;
    bool connectMode_ = false;
    bool saving_ = false;
    AppThemePreference preference_ = AppThemePreference::System;
    ResolvedTheme effectiveTheme_ = ResolvedTheme::Light;
    std::optional<AppThemePreference> appliedPreference_;
    bool narrow_ = false;
    FileWatchState watch_;
    QTimer* watchTimer_ = nullptr;

    QWidget* brand_ = nullptr;
    QLabel* fileName_ = nullptr;
    std::vector<std::pair<ToolbarAction, ShellToolButton*>> toolButtons_;
    std::vector<std::pair<NodeType, ShellToolButton*>> paletteButtons_;
    ShellToolButton* connectionButton_ = nullptr;
    std::vector<QLabel*> appearanceCaptions_;
    QComboBox* appTheme_ = nullptr;
    QComboBox* diagramTheme_ = nullptr;
    QComboBox* background_ = nullptr;
    ColorSwatch* backgroundColor_ = nullptr;
    QWidget* conflictBar_ = nullptr;
    QWidget* topBarShadow_ = nullptr;
    QWidget* appearanceControls_ = nullptr;
    QWidget* inspector_ = nullptr;
    Inspector* inspectorPanel_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* revision_ = nullptr;
    QLabel* nodeCount_ = nullptr;
    QLabel* edgeCount_ = nullptr;
    CanvasView* canvas_ = nullptr;
};

}  // namespace quillory
