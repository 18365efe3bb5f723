#include "lib/Editor.h"

#include <exception>

#include <QFuture>
#include <QPointer>

#include "agent/EditorBridge.h"
#include "canvas/view/CanvasView.h"
#include "export/DocumentGeometry.h"
#include "export/ToolbarExport.h"
#include "recovery/CrashRecovery.h"
#include "recovery/RecoveryOffer.h"
#include "shell/look/SystemColorScheme.h"
#include "shell/window/EditorShell.h"
#include "shell/window/OpenMenu.h"
#include "shell/window/UnsavedQuestions.h"

namespace quillory {

Editor::Editor(HostServices& files, HostEvents& events, const HostCommands& commands, MainWindow& window,
               std::optional<std::filesystem::path> recoveryFile)
    : events_(events),
      commands_(commands),
      window_(window),
      store_(files),
      windowControl_(&window),
      handler_(store_, windowControl_),
      systemScheme_(std::make_unique<DesktopColorScheme>()),
      shell_(new EditorShell(store_, session_, files, settings_, *systemScheme_)) {
    window_.setCentralWidget(shell_);
    shell_->setWindowControl(&windowControl_);
    // The shell belongs to the window, which may go first.
    QPointer<EditorShell> shell(shell_);
    exporter_ =
        std::make_unique<ImageExporter>(files, [shell]() -> CanvasView* { return shell ? shell->canvas() : nullptr; });
    renderer_ = std::make_unique<CanvasImageRenderer>(*exporter_);
    handler_.setRenderer(renderer_.get());
    handler_.setGeometryMeasurer({measureDocumentGeometry, fittingNodeSize, measureChangedGeometry});
    shell_->fileCommands().setImageExport([this](ExportFormat format, const std::string& path) {
        // The shell has asked where to save; the toolbar export reports the
        // outcome in the status line.
        return runToolbarExport(
            *exporter_, store_,
            [path](const std::string&, const std::string&) { return std::optional<std::string>(path); },
            format == ExportFormat::Png ? ImageFormat::Png : ImageFormat::Svg);
    });
    if (recoveryFile) recovery_ = std::make_unique<CrashRecovery>(store_, std::move(*recoveryFile));
    // The window's title names the open file and its unsaved mark.
    const auto showTitle = [this] {
        window_.setWindowTitle(QString::fromStdString(shellWindowTitle(store_.filePath(), store_.dirty())));
    };
    QObject::connect(&store_, &DocumentStore::stateChanged, &window_, showTitle);
    showTitle();
}

Editor::~Editor() {
    // The offer's buttons call the recovery, which goes with the editor.
    delete recoveryOffer_.data();
    if (stopListening_) stopListening_();
    handler_.setRenderer(nullptr);
    window_.setCloseRequestHandler(nullptr);
    // The shell's widgets read the store and observe the session, which go
    // with the editor.
    delete shell_.data();
}

void Editor::start() {
    try {
        stopListening_ =
            registerEditorListeners(events_, commands_, handler_, [this](const std::string& path) { openPath(path); });
    } catch (const std::exception& error) {
        store_.setStatus(error.what(), StatusKind::Failure);
    }

    bool launchNamedFile = false;
    try {
        const Json initialPath = commands_.invoke(kGetInitialPathCommand);
        if (initialPath.is_string()) {
            launchNamedFile = true;
            openPath(initialPath.get<std::string>());
        }
    } catch (const std::exception&) {
        // Without an initial path the editor starts with the last document, or the untitled one.
    }

    window_.setCloseRequestHandler([this] { return closeRequested(); });
    if (recovery_ && recovery_->offer()) {
        recoveryOffer_ =
            new RecoveryOffer(*recovery_, [shell = QPointer<EditorShell>(shell_)](std::function<void()> carryOn) {
                if (shell) shell->fileCommands().whenDiscardable(std::move(carryOn));
            });
        shell_->showInStatusBar(recoveryOffer_);
    }
    // Unsaved work offered for restoring comes before the last document.
    shell_->openMenu().reopenLast(launchNamedFile, recoveryOffer_ != nullptr);
}

bool Editor::closeRequested() {
    std::optional<UnsavedAnswer> answer;
    if (store_.dirty()) answer = askAboutUnsavedChanges(&window_, kCloseQuestion, QStringLiteral("closeQuestion"));
    switch (unsavedStep(store_.dirty(), answer)) {
        case UnsavedStep::CarryOn:
            if (answer && recovery_) recovery_->changesDiscarded();
            return true;
        case UnsavedStep::Stop: return false;
        case UnsavedStep::SaveFirst:
            // The window closes once the save has written the file.
            shell_->fileCommands().save(SaveCommand::Save, [window = QPointer<MainWindow>(&window_)](bool saved) {
                if (carriesOnAfterSave(saved) && window) window->close();
            });
            return false;
    }
    return false;
}

void Editor::openPath(const std::string& path) { shell_->fileCommands().openFlow(path, false); }

}  // namespace quillory
