#pragma once

// From whatever a command raised to the `error` of a failure envelope.
//
//   OperationError           its code and message; details {operationIndex, details}, each when present
//   CommandValidationError   "CommandValidationError", the issues as indented JSON
//   DiagramValidationError   "DiagramValidationError", its message
//   JsonParseError           "JsonParseError", the parser's description (a file that is not JSON)
//   HostError                "DESKTOP_ERROR", the host's text
//   any other std::exception "Error", its message (layout, store and export failures)
//   anything else            "DESKTOP_ERROR", "Unknown error"

#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "document/Document.h"

namespace quillory {

inline constexpr std::string_view kJsonParseErrorName = "JsonParseError";
inline constexpr std::string_view kPlainErrorName = "Error";
inline constexpr std::string_view kDesktopErrorCode = "DESKTOP_ERROR";

struct MappedError {
    std::string code;
    std::string message;
    std::optional<Json> details;
};

MappedError mapAgentError(const std::exception_ptr& error);

// {"protocolVersion": 1, "id", "ok": false, "error": {"code", "message"[, "details"]}}
Json commandFailureEnvelope(std::string_view id, const MappedError& error);

}  // namespace quillory
