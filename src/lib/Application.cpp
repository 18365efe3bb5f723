#include "lib/Application.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#if defined(__unix__) || defined(__APPLE__)
#include <sys/resource.h>
#endif

#include <QApplication>
#include <QDir>
#include <QTimer>

#include "agent/HostCommands.h"
#include "agent/HostEvents.h"
#include "desktop_ipc/DesktopDescriptor.h"
#include "desktop_ipc/DesktopIpcServer.h"
#include "desktop_ipc/DesktopIpcState.h"
#include "document/AppIdentity.h"
#include "files/DesktopHostServices.h"
#include "files/FileHostCommands.h"
#include "host/WidgetWindowControl.h"
#include "lib/Editor.h"
#include "lib/MainWindow.h"
#include "lib/SingleInstanceGuard.h"
#include "recovery/RecoveryFile.h"

namespace quillory {
namespace {

std::atomic<bool> terminationRequested{false};

extern "C" void onTerminationSignal(int) { terminationRequested.store(true); }

// SIGTERM and SIGINT end the event loop normally, so the exit clean-up
// (the discovery file) runs as after closing the window. Nobody is there to
// answer the close question, so none is asked: unsaved changes stay in
// their recovery copy for the next start.
void quitOnTerminationSignals(QTimer& poll) {
    std::signal(SIGTERM, onTerminationSignal);
    std::signal(SIGINT, onTerminationSignal);
    QObject::connect(&poll, &QTimer::timeout, [] {
        if (terminationRequested.load()) QCoreApplication::exit(0);
    });
    poll.start(100);
}

// The nine host commands: the file services and the two of the request bridge.
void registerHostCommands(HostCommands& commands, HostServices& files, const std::shared_ptr<DesktopIpcState>& state) {
    for (std::string_view name : kFileHostCommandNames) {
        commands.add(std::string(name),
                     [&files, name](const Json& arguments) { return runFileHostCommand(files, name, arguments); });
    }
    commands.add(kDesktopIpcReadyCommand, [state](const Json&) {
        state->desktopIpcReady();
        return Json();
    });
    commands.add(kCompleteDesktopIpcRequestCommand, [state](const Json& arguments) {
        const auto id = arguments.find("id");
        const auto response = arguments.find("response");
        if (id == arguments.end() || !id->is_string()) {
            throw HostError("invalid args `id` for command `complete_desktop_ipc_request`");
        }
        if (response == arguments.end()) {
            throw HostError("invalid args `response` for command `complete_desktop_ipc_request`");
        }
        if (auto refusal = state->completeDesktopIpcRequest(id->get<std::string>(), *response)) {
            throw HostError(*refusal);
        }
        return Json();
    });
}

// A later launch: bring the window to the front and open the file it named.
void onLaunchForwarded(const ForwardedLaunch& launch, WindowControl& window, HostEvents& events) {
    // Each step is tried on its own; one that fails does not stop the others.
    try {
        window.show();
    } catch (const std::exception&) {
    }
    try {
        window.restore();
    } catch (const std::exception&) {
    }
    try {
        window.focus();
    } catch (const std::exception&) {
    }
    if (auto path = launchPathToOpen(launch.arguments, launch.workingDirectory)) {
        events.emitEvent(kOpenPathEvent, path->toStdString());
    }
}

}  // namespace

namespace {

// Every agent connection holds a descriptor while it waits. Many systems
// start programs with a soft limit of 1024 under a far higher hard one, so
// a burst of idle agents could starve the listener; take what the system
// allows.
void raiseOpenFileLimit() {
#if defined(__unix__) || defined(__APPLE__)
    rlimit limit{};
    constexpr rlim_t kEnough = 65536;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max || limit.rlim_cur >= kEnough) {
        return;
    }
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? kEnough : std::min(limit.rlim_max, kEnough);
    ::setrlimit(RLIMIT_NOFILE, &limit);
#endif
}

}  // namespace

int runApplication(int argc, char** argv, const std::function<void(Editor&, MainWindow&)>& started) {
    const std::string appIdentifier(kAppIdentifier);
    raiseOpenFileLimit();

    // 1. The state shared by the agent server and the bridge's host commands.
    auto ipcState = std::make_shared<DesktopIpcState>();

    // The full command line as given, before Qt takes its own options out.
    QStringList arguments;
    std::vector<std::string> argumentTexts;
    for (int index = 0; index < argc; ++index) {
        arguments.append(QString::fromLocal8Bit(argv[index]));
        argumentTexts.push_back(arguments.last().toStdString());
    }

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // Without a display the real editor still starts, on Qt's offscreen
    // platform, and keeps serving agents.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
#endif
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(kProductName));
    QApplication::setApplicationVersion(QString::fromUtf8(kAppVersion));
    QApplication::setOrganizationDomain(QStringLiteral("quillory.com"));

    // 2. The single-instance guard, scoped like the discovery file.
    const QString scopeFolder = QString::fromStdString(desktopDescriptorPath(appIdentifier).parent_path().string());
    SingleInstanceGuard guard(QString::fromStdString(appIdentifier), scopeFolder);
    bool unguarded = false;
    switch (guard.claim({arguments, QDir::currentPath()})) {
        case SingleInstanceGuard::Outcome::HandedOver: return 0;
        case SingleInstanceGuard::Outcome::Failed:
            std::fprintf(stderr, "error while building Quillory: %s\n", guard.errorString().toLocal8Bit().constData());
            return 1;
        case SingleInstanceGuard::Outcome::Unguarded:
            unguarded = true;
            std::fprintf(stderr, "warning: %s; Quillory runs without it\n",
                         guard.errorString().toLocal8Bit().constData());
            break;
        case SingleInstanceGuard::Outcome::Primary: break;
    }

    // 3 to 5. Events, host commands and their services.
    HostEvents events;
    DesktopHostServices files(argumentTexts);
    HostCommands commands;
    registerHostCommands(commands, files, ipcState);

    // 6. The window.
    MainWindow window;
    files.setDialogParent(&window);
    WidgetWindowControl windowControl(&window);
    QObject::connect(
        &guard, &SingleInstanceGuard::launchForwarded, &window,
        [&windowControl, &events](const ForwardedLaunch& launch) { onLaunchForwarded(launch, windowControl, events); });
    Editor editor(files, events, commands, window, recoveryFilePath(appIdentifier));
    files.setDocumentPath([&editor] { return editor.store().filePath(); });
    window.show();
    editor.start();
    if (unguarded) editor.store().setStatus(std::string(kUnguardedStatus));

    // 7. The agent server runs on its own threads; a failure only disables it.
    DesktopIpcContext context{appIdentifier, [&events](std::string_view name, const Json& payload) {
                                  return events.emitEvent(name, payload);
                              }};
    DesktopIpcServer server(std::move(context), ipcState);
    server.start();
    if (started) started(editor, window);

    QTimer terminationPoll;
    quitOnTerminationSignals(terminationPoll);
    const int status = QApplication::exec();

    events.close();
    server.stop();
    removeDesktopDescriptor(appIdentifier);
    return status;
}

}  // namespace quillory
