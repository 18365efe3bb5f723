#pragma once

// The checks a request line goes through before the editor sees it, and
// what a connection answers once it has stopped waiting. No sockets here:
// a connection feeds in the framed line and acts on the step it gets back.

#include <string>
#include <string_view>
#include <variant>

#include "desktop_ipc/DesktopIpcContext.h"
#include "desktop_ipc/DesktopIpcState.h"
#include "desktop_ipc/ReplySlot.h"
#include "desktop_ipc/RequestLineFramer.h"
#include "document/Document.h"

namespace quillory {

// Close the connection without writing anything.
struct CloseSilently {};

// Write this response and close.
struct RespondNow {
    Json response;
};

// The request was handed to the editor: wait on `receiver` for its answer.
struct AwaitEditor {
    std::string id;
    ReplyReceiver receiver;
};

using RequestStep = std::variant<CloseSilently, RespondNow, AwaitEditor>;

// Runs the checks in their fixed order: size, UTF-8, envelope form,
// protocol version, token, readiness, registration, then hands the request
// event over. `framer` must have finished (good or bad).
RequestStep handleRequestLine(const RequestLineFramer& framer, std::string_view token, DesktopIpcState& state,
                              const DesktopIpcContext& context);

// How a wait on the editor ended.
enum class ReplyWaitEnd { answered, closed, timedOut };

// The response for a finished wait: the editor's value as given, or the
// host failure for a closed slot or a time-out.
Json responseAfterWait(const std::string& id, ReplyWaitEnd end, Json answer);

}  // namespace quillory
