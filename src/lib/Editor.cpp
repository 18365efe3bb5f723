#include "lib/Editor.h"

#include <exception>

#include <QFuture>
#include <QPointer>

#include "agent/EditorBridge.h"
#include "canvas/view/CanvasView.h"
#include "export/ToolbarExport.h"
#include "shell/EditorShell.h"
#include "shell/SystemColorScheme.h"

namespace quillory {

Editor::Editor(HostServices& files, HostEvents& events, const HostCommands& commands, MainWindow& window)
    : events_(events),
      commands_(commands),
      window_(window),
      store_(files),
      windowControl_(&window),
      handler_(store_, windowControl_),
      systemScheme_(std::make_unique<DesktopColorScheme>()),
      shell_(new EditorShell(store_, files, settings_, *systemScheme_)) {
    window_.setCentralWidget(shell_);
    shell_->setWindowControl(&windowControl_);
    // The shell belongs to the window, which may go first.
    QPointer<EditorShell> shell(shell_);
    exporter_ =
        std::make_unique<ImageExporter>(files, [shell]() -> CanvasView* { return shell ? shell->canvas() : nullptr; });
    renderer_ = std::make_unique<CanvasImageRenderer>(*exporter_);
    handler_.setRenderer(renderer_.get());
    shell_->setImageExport([this](ExportFormat format, const std::string& path) {
        // The shell has asked where to save; the toolbar export reports the
        // outcome in the status line.
        return runToolbarExport(
            *exporter_, store_,
            [path](const std::string&, const std::string&) { return std::optional<std::string>(path); },
            format == ExportFormat::Png ? ImageFormat::Png : ImageFormat::Svg);
    });
}

Editor::~Editor() {
    if (stopListening_) stopListening_();
    handler_.setRenderer(nullptr);
    window_.setCloseRequestHandler(nullptr);
}

void Editor::start() {
    try {
        stopListening_ =
            registerEditorListeners(events_, commands_, handler_, [this](const std::string& path) { openPath(path); });
    } catch (const std::exception& error) {
        store_.setStatus(error.what());
    }

    try {
        const Json initialPath = commands_.invoke(kGetInitialPathCommand);
        if (initialPath.is_string()) openPath(initialPath.get<std::string>());
    } catch (const std::exception&) {
        // Without an initial path the editor starts with the untitled document.
    }

    window_.setCloseRequestHandler([this] { return !store_.dirty() || confirmCloseWithoutSaving(&window_); });
}

void Editor::openPath(const std::string& path) { shell_->openFlow(path, true); }

}  // namespace quillory
