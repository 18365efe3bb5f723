/*
 * Turns one framed line into the connection's next step: close, answer at once, or wait for the
 * editor. The first check that fails decides the step, so later checks can rely on earlier ones. A
 * request that passes them enters the table in DesktopIpcState and goes to the editor;
 * responseAfterWait then picks what to answer when the wait ends.
 */
#include "desktop_ipc/RequestHandler.h"

#include "desktop_ipc/DesktopDescriptor.h"
#include "desktop_ipc/ResponseEnvelope.h"
#include "desktop_ipc/WireRequest.h"

namespace quillory {

RequestStep handleRequestLine(const RequestLineFramer& framer, std::string_view token, DesktopIpcState& state,
                              const DesktopIpcContext& context) {
    using namespace hostError;
    if (framer.status() != RequestLineFramer::Status::good) {
        return RespondNow{hostFailure(kUnknownRequestId, kMalformedRequest, kEmptyOrTooLarge)};
    }
    const std::string& line = framer.line();
    if (!isValidUtf8(line)) return CloseSilently{};

    WireRequestParse parsed = parseWireRequest(line);
    // A failed parse yields no partial request, so the answer carries the placeholder ID even if
    // the line held a readable one.
    if (!parsed.request) return RespondNow{hostFailure(kUnknownRequestId, kMalformedRequest, parsed.error)};
    WireRequest& request = *parsed.request;

    if (request.protocolVersion != kDesktopProtocolVersion) {
        return RespondNow{hostFailure(request.id, kProtocolMismatch, kProtocolMismatchMessage)};
    }
    if (!tokensEqual(token, request.token)) return RespondNow{hostFailure(request.id, kUnauthorized, kInvalidToken)};
    if (!state.isReady()) return RespondNow{hostFailure(request.id, kDesktopNotReady, kNotReadyMessage)};

    // Registration comes before the event because the editor may answer before emitRequestEvent
    // returns; its completion would otherwise find no entry.
    std::optional<ReplyReceiver> receiver = state.registerRequest(request.id);
    if (!receiver) return RespondNow{hostFailure(request.id, kDuplicateRequest, kDuplicateMessage)};

    if (auto refusal = emitRequestEvent(context, request.id, std::move(request.command))) {
        state.withdraw(request.id, *receiver);
        return RespondNow{hostFailure(request.id, kFrontendUnavailable, *refusal)};
    }
    return AwaitEditor{std::move(request.id), std::move(*receiver)};
}

// `answer` is used only when the wait ended as answered; otherwise it is ignored.
Json responseAfterWait(const std::string& id, ReplyWaitEnd end, Json answer) {
    using namespace hostError;
    switch (end) {
        case ReplyWaitEnd::answered: return answer;
        case ReplyWaitEnd::closed: return hostFailure(id, kFrontendUnavailable, kChannelClosed);
        case ReplyWaitEnd::timedOut: break;
    }
    return hostFailure(id, kDesktopResponseTimeout, kTimeoutMessage);
}

}  // namespace quillory
