/*
 * Sends commands to the editor and, when the first try finds none running and an executable is
 * configured, starts one and sends again. The start returns only after an editor has answered a
 * status request, so the second try has a live peer. The child's process ID outlives the call so
 * that a later send can collect its exit status.
 */
#include "EditorConnection.h"

#include <sys/types.h>

#include <iostream>
#include <thread>

#include "EditorLauncher.h"
#include "desktop_ipc/DesktopIpcClient.h"

extern char** environ;

namespace quillory {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kPollInterval{20};

}  // namespace

EditorConnection::EditorConnection(EditorConnectionOptions options)
    : options_(std::move(options)), client_(options_.descriptorPath) {}

Json EditorConnection::send(const Json& command) {
    if (child_ > 0 && reapChild(child_)) child_ = -1;
    try {
        return client_.send(command, makeRequestId(), options_.requestTimeout);
    } catch (const AgentClientError& error) {
        // Only NotRunning leads to a start and a second send; other failures go to the caller, so
        // the command is not repeated after them.
        if (error.failure() != AgentFailure::NotRunning || !options_.editorExecutable) throw;
    }
    startEditor();
    return client_.send(command, makeRequestId(), options_.requestTimeout);
}

void EditorConnection::startEditor() {
    const auto& executable = *options_.editorExecutable;
    std::cerr << "quillory-mcp: starting " << executable.string() << '\n';
    const LaunchResult launched = spawnEditor(executable, editorEnvironment(environ));
    if (launched.pid < 0) {
        throw AgentClientError(AgentFailure::NotRunning,
                               "Could not start " + executable.string() + ": " + launched.error);
    }
    child_ = launched.pid;
    const auto deadline = Clock::now() + options_.startTimeout;
    const auto answers = [&] {
        try {
            const Json response = client_.send(Json{{"type", "getStatus"}}, makeRequestId(), options_.requestTimeout);
            return response.is_object() && response.contains("ok") && response.at("ok") == true;
        } catch (const AgentClientError&) {
            return false;
        }
    };
    // A second copy hands its launch to a running one and ends at once, so
    // the discovery file may name either.
    bool childEnded = false;
    while (Clock::now() < deadline) {
        if (!childEnded && reapChild(child_)) {
            childEnded = true;
            child_ = -1;
        }
        const auto descriptor = client_.descriptor();
        // While the child lives, only a file naming its own process ID counts, which passes over
        // one left by an earlier run. Once the child has ended, the file may name another copy,
        // and the status request decides whether that copy is alive.
        if (descriptor && (childEnded || static_cast<pid_t>(descriptor->pid) == launched.pid) && answers()) return;
        if (childEnded) {
            throw AgentClientError(AgentFailure::NotRunning,
                                   "The editor " + executable.string() + " ended before it answered");
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    throw AgentClientError(AgentFailure::NotRunning, "The editor did not publish its discovery file within " +
                                                         std::to_string(options_.startTimeout.count() / 1000) + " s");
}

}  // namespace quillory
