#pragma once

// Response envelopes and the host's own failures.

#include <optional>
#include <string>
#include <string_view>

#include "document/Document.h"

namespace quillory {

inline constexpr int kDesktopProtocolVersion = 1;

// The `id` of a failure for a request that could not be read.
inline constexpr char kUnknownRequestId[] = "unknown";

namespace hostError {
inline constexpr char kMalformedRequest[] = "MALFORMED_REQUEST";
inline constexpr char kProtocolMismatch[] = "PROTOCOL_MISMATCH";
inline constexpr char kUnauthorized[] = "UNAUTHORIZED";
inline constexpr char kDesktopNotReady[] = "DESKTOP_NOT_READY";
inline constexpr char kDuplicateRequest[] = "DUPLICATE_REQUEST";
inline constexpr char kFrontendUnavailable[] = "FRONTEND_UNAVAILABLE";
inline constexpr char kDesktopResponseTimeout[] = "DESKTOP_RESPONSE_TIMEOUT";

inline constexpr char kEmptyOrTooLarge[] = "Request is empty or too large";
inline constexpr char kProtocolMismatchMessage[] = "Desktop IPC protocol version does not match";
inline constexpr char kInvalidToken[] = "Invalid desktop IPC token";
inline constexpr char kNotReadyMessage[] = "The Quillory editor has not finished starting up yet";
inline constexpr char kDuplicateMessage[] = "Request ID is already active";
inline constexpr char kChannelClosed[] = "Frontend response channel closed";
inline constexpr char kTimeoutMessage[] = "Desktop did not complete the request in time";
}  // namespace hostError

// {"protocolVersion": 1, "id", "ok": false, "error": {"code", "message"[, "details"]}}
// The one writer of failure envelopes: the host's own failures and the
// editor's command failures alike.
Json failureEnvelope(std::string_view id, std::string_view code, std::string_view message,
                     const std::optional<Json>& details = std::nullopt);

// A failure of the host itself, which never carries details.
inline Json hostFailure(std::string_view id, std::string_view code, std::string_view message) {
    return failureEnvelope(id, code, message);
}

// {"protocolVersion": 1, "id", "ok": true, "result"}
Json successEnvelope(std::string_view id, Json result);

// The response line: compact JSON with the members of every object sorted
// by name, then a line feed. Always UTF-8: a byte of a text that belongs to
// no character becomes U+FFFD.
std::string encodeResponseLine(const Json& response);

}  // namespace quillory
