#pragma once

// The editor half, put together inside the host: the Document store, the
// agent command handler, the shell as the window's content, and the three
// start-up actions (event listeners then readiness, the initial file, the
// close question).

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QPointer>
#include <QSettings>
#include <QWidget>

#include "agent/AgentCommandHandler.h"
#include "agent/HostCommands.h"
#include "agent/HostEvents.h"
#include "export/ImageExport.h"
#include "host/CanvasImageRenderer.h"
#include "host/WidgetWindowControl.h"
#include "host_seams/HostServices.h"
#include "lib/MainWindow.h"
#include "session/EditorSession.h"
#include "shell/window/EditorShell.h"
#include "store/DocumentStore.h"

namespace quillory {

class CrashRecovery;
class SystemColorScheme;

class Editor {
public:
    // Builds the store and the shell and puts the shell into `window`. All
    // arguments must outlive the editor. With `recoveryFile` the unsaved
    // changes are kept there against a crash, and a copy an earlier run
    // left is offered in the status bar.
    Editor(HostServices& files, HostEvents& events, const HostCommands& commands, MainWindow& window,
           std::optional<std::filesystem::path> recoveryFile = std::nullopt);
    // Removes the event listeners and the close hook.
    ~Editor();
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    // Starts listening for agent requests and forwarded opens and then
    // declares the editor ready; asks for the initial path and opens it;
    // hooks the close question. A failure of the first goes to the status
    // line and leaves the host not ready.
    void start();

    // Opens `path` through the shell's open flow, which asks the discard
    // question first while there are unsaved changes; a failure's message
    // goes to the status line and the open document stays.
    void openPath(const std::string& path);

    DocumentStore& store() { return store_; }
    AgentCommandHandler& handler() { return handler_; }
    EditorShell& shell() { return *shell_; }
    // Exports from the canvas one at a time, for the toolbar and the agents.
    ImageExporter& exporter() { return *exporter_; }
    // Null without a recovery file.
    CrashRecovery* recovery() { return recovery_.get(); }

private:
    // The close question: true lets the window close.
    bool closeRequested();

    HostEvents& events_;
    const HostCommands& commands_;
    MainWindow& window_;
    DocumentStore store_;
    WidgetWindowControl windowControl_;
    AgentCommandHandler handler_;
    // The per-user preference store and the desktop's colour scheme, for
    // the app theme.
    QSettings settings_;
    std::unique_ptr<SystemColorScheme> systemScheme_;
    // The selection, connect mode and app theme the shell's widgets share;
    // it outlives them.
    EditorSession session_;
    // Deleted with the editor if the window has not taken it down first.
    QPointer<EditorShell> shell_;
    std::unique_ptr<ImageExporter> exporter_;
    std::unique_ptr<CanvasImageRenderer> renderer_;
    std::function<void()> stopListening_;
    std::unique_ptr<CrashRecovery> recovery_;
    QPointer<QWidget> recoveryOffer_;
};

}  // namespace quillory
