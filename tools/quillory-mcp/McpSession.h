#pragma once

// The MCP server without its streams: one JSON-RPC 2.0 message in, at most
// one message out. Protocol faults (not JSON, not a request, unknown method,
// bad params, unknown tool) are JSON-RPC errors; everything a tool does,
// failures included, is a tool result.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "EditorLink.h"
#include "document/Document.h"

namespace quillory {

inline constexpr std::string_view kServerName = "quillory";
inline constexpr std::string_view kNewestProtocolVersion = "2025-06-18";

// A line holds one message; longer ones are refused unread. Room for the
// editor's largest request (a preview document) with its JSON-RPC envelope.
inline constexpr std::size_t kMaxMessageBytes = 4 * 1024 * 1024;

// JSON-RPC error codes.
inline constexpr int kParseError = -32700;
inline constexpr int kInvalidRequest = -32600;
inline constexpr int kMethodNotFound = -32601;
inline constexpr int kInvalidParams = -32602;

class McpSession {
public:
    McpSession(EditorLink& editor, std::string version) : editor_(editor), version_(std::move(version)) {}

    // Handles one line; returns the answer, or nothing for notifications
    // and for responses the client sends.
    std::optional<Json> handle(std::string_view line);

    // The answer to a line longer than kMaxMessageBytes.
    static Json tooLarge();

private:
    Json dispatch(const std::string& method, const Json& params);
    Json initialize(const Json& params) const;

    EditorLink& editor_;
    std::string version_;
    // The client's clientInfo.name from initialize: the agent's name on the
    // batches it sends without one of its own.
    std::optional<std::string> clientName_;
};

// The line written for `message`: compact JSON, broken UTF-8 in a text
// replaced, then a line feed.
std::string encodeMcpLine(const Json& message);

// The error response for `id` (null when it could not be read).
Json jsonRpcError(const Json& id, int code, std::string message, const Json& data = Json());

}  // namespace quillory
