#pragma once

// One tools/call: the tool's arguments become the agent command of the same
// name, the editor's answer becomes the tool result. Failures of the
// command are tool results too (isError true, text starting with the error
// code), so the agent can read them and try again.

#include <string>
#include <string_view>

#include "EditorLink.h"
#include "document/Document.h"

namespace quillory {

// Images larger than this are written but not returned inline.
inline constexpr std::size_t kMaxInlineImageBytes = 32 * 1024 * 1024;

// A PNG asked for with neither a scale nor a size is fitted into a square
// of this side, about the most a model's viewer shows.
inline constexpr int kInlineImageSide = 1568;

// The text of a tool result when no editor answers.
inline constexpr std::string_view kEditorNotRunning = "The Quillory editor is not running";

// Runs tool `name` (a command type) with `arguments` (an object) and returns
// the CallToolResult: `content` blocks and `isError`. For renderDocument and
// previewOperations without an `outputPath` the image is written to a fresh
// owner-only temporary folder that is removed before returning.
Json callTool(EditorLink& editor, std::string_view name, const Json& arguments);

// Standard base64 with padding.
std::string base64(std::string_view bytes);

}  // namespace quillory
