#pragma once

// The editor side of the request bridge: at start-up the two event
// listeners are put in place and only then is the host told that the editor
// is ready; each request event is validated and run by the command handler
// and its outcome, success or failure, goes back to the waiting connection
// through "complete_desktop_ipc_request".

#include <functional>
#include <string>

#include "agent/AgentCommandRunner.h"
#include "agent/HostCommands.h"
#include "agent/HostEvents.h"
#include "desktop_ipc/HostNames.h"

namespace quillory {

// Handles one "quillory://ipc-request" payload ({id, command}): runs the
// command and completes the request with the success or failure envelope.
// A refusal of the completion is dropped: the connection is gone.
void handleIpcRequestEvent(const Json& payload, AgentCommandRunner& runner, const HostCommands& commands);

// Starts listening for "quillory://ipc-request" (handled by `runner`) and
// "quillory://open-path" (handed to `openPath`), then calls
// "desktop_ipc_ready". Returns a function that removes both listeners.
// When a step fails the exception propagates (the caller shows its message
// in the status line), the listeners already added are removed and the host
// stays not ready.
std::function<void()> registerEditorListeners(HostEvents& events, const HostCommands& commands,
                                              AgentCommandRunner& runner,
                                              std::function<void(const std::string& path)> openPath);

}  // namespace quillory
