#pragma once

// From whatever a command raised to the `error` of a failure envelope.
//
//   OperationError           its code and message; details {operationIndex, details}, each when present,
//                            and for a LocatedOperationError its `path`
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
#include "operations/OperationError.h"

namespace quillory {

inline constexpr std::string_view kJsonParseErrorName = "JsonParseError";
inline constexpr std::string_view kPlainErrorName = "Error";
inline constexpr std::string_view kDesktopErrorCode = "DESKTOP_ERROR";

struct MappedError {
    std::string code;
    std::string message;
    std::optional<Json> details;
};

// An operation error of a batch that a command made from its own records
// (createDocument's nodes, edges and groups), with the record's path in the
// command, "edges.3.targetNodeId", so the agent need not count.
class LocatedOperationError : public OperationError {
public:
    LocatedOperationError(const OperationError& error, std::string path)
        : OperationError(error), path_(std::move(path)) {}
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

MappedError mapAgentError(const std::exception_ptr& error);

// {"protocolVersion": 1, "id", "ok": false, "error": {"code", "message"[, "details"]}}
Json commandFailureEnvelope(std::string_view id, const MappedError& error);

}  // namespace quillory
