/*
 * Connects host events to the command runner and carries each outcome back to the host as a
 * response envelope. The runner may answer long after the event handler has returned, so the
 * runner and the host commands, both held by reference, must outlive the listeners and any pending
 * command.
 */
#include "agent/EditorBridge.h"

#include <exception>
#include <utility>

#include "agent/AgentErrorMapping.h"
#include "desktop_ipc/DesktopIpcState.h"
#include "desktop_ipc/ResponseEnvelope.h"

namespace quillory {

void handleIpcRequestEvent(const Json& payload, AgentCommandRunner& runner, const HostCommands& commands) {
    std::string id;
    if (payload.is_object()) {
        const auto member = payload.find("id");
        if (member != payload.end() && member->is_string()) id = member->get<std::string>();
    }
    // A payload without a command becomes null and still goes to the runner, so the waiting
    // request gets a validation failure instead of silence.
    const Json command = payload.is_object() && payload.contains("command") ? payload["command"] : Json();
    // `id` is copied because the callback can run after this function has ended.
    runner.execute(command, [id, &commands](CommandOutcome outcome) {
        Json response = outcome.error ? commandFailureEnvelope(id, mapAgentError(outcome.error))
                                      : successEnvelope(id, std::move(*outcome.result));
        try {
            commands.invoke(kCompleteDesktopIpcRequestCommand, Json{{"id", id}, {"response", std::move(response)}});
        } catch (const std::exception&) {
            // The connection stopped waiting (time-out or disconnect); nobody is left to tell.
        }
    });
}

std::function<void()> registerEditorListeners(HostEvents& events, const HostCommands& commands,
                                              AgentCommandRunner& runner,
                                              std::function<void(const std::string& path)> openPath) {
    auto stopRequests = events.listen(kIpcRequestEvent, [&runner, &commands](const Json& payload) {
        handleIpcRequestEvent(payload, runner, commands);
    });
    auto stopOpenPath = events.listen(kOpenPathEvent, [openPath = std::move(openPath)](const Json& payload) {
        if (payload.is_string()) openPath(payload.get<std::string>());
    });
    // Used both for the failure path and as the returned remover. Each half removes by listener
    // id, so a second call finds nothing and does no harm.
    auto stopBoth = [stopRequests, stopOpenPath] {
        stopRequests();
        stopOpenPath();
    };
    try {
        commands.invoke(kDesktopIpcReadyCommand);
    } catch (...) {
        // Without this, the listeners would keep their references to the runner and commands after
        // a failed start.
        stopBoth();
        throw;
    }
    return stopBoth;
}

}  // namespace quillory
