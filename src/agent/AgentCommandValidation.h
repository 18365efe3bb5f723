#pragma once

// The command table of the agent channel: the kinds of command an agent
// may send, each member with its type, limits and default, checked with the
// shared validation layer so that an operation inside a command reports the
// same issue it would report on its own, located from the command's root.

#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "document/Document.h"
#include "document/Schema.h"

namespace quillory {

// Longest accepted path, in UTF-16 code units after trimming.
inline constexpr double kMaxCommandPathLength = 32000;
inline constexpr double kMaxCommandOperations = 1000;
inline constexpr double kMaxCreateNodes = 1000;
inline constexpr double kMaxCreateEdges = 5000;
inline constexpr double kMaxCreateGroups = 1000;
inline constexpr double kMaxRenderScale = 8;
inline constexpr double kMaxRenderSide = 16384;

// Issue message of a preview given both a `document` and a `path`, or neither.
inline constexpr std::string_view kPreviewSourceMessage =
    "Give previewOperations either the document itself or the path of its file, not both";

// Issue message of a `path` or `outputPath` that is not absolute.
inline constexpr std::string_view kRelativePathMessage =
    "An absolute path is needed (such as /home/me/diagram.quillory.json); relative paths are refused";
inline constexpr double kMaxAgentNameLength = 200;
inline constexpr double kMaxIntentLength = 2000;

// The failure of command validation. Agents receive its name as the
// response's error `code` ("CommandValidationError") and its message, the
// issues as JSON indented by two spaces, as `message`.
class CommandValidationError : public std::exception {
public:
    static constexpr std::string_view kName = "CommandValidationError";

    explicit CommandValidationError(std::vector<SchemaIssue> issues);

    std::string_view name() const { return kName; }
    const std::vector<SchemaIssue>& issues() const { return issues_; }
    const std::string& message() const { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::vector<SchemaIssue> issues_;
    std::string message_;
};

// The schema of a command: a union tagged by `type`.
const Schema& agentCommandSchema();

// Validates a request's `command` (any JSON value) and returns the
// normalised command: paths, titles and IDs trimmed, defaults filled in,
// members outside the table dropped, and the preview document normalised by
// the document's rules, cross-references included. Throws
// CommandValidationError listing every issue, paths from the command's root.
Json validateAgentCommand(const Json& command);

}  // namespace quillory
