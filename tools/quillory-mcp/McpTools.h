#pragma once

// The MCP tools: one per agent command, named as the command's `type`, each
// with an input schema generated from the editor's own command table, so
// the schema an agent sees and the rules the editor enforces cannot drift
// apart.

#include <string_view>

#include "document/Document.h"

namespace quillory {

// The tool definitions of a tools/list result: `name`, `description` and
// `inputSchema` (a JSON Schema of type object), in command table order.
const Json& mcpToolDefinitions();

// The input schema of one tool; null for a name that is not a tool.
const Json& mcpToolInputSchema(std::string_view name);

// True for the tools that write an image (renderDocument, previewOperations),
// whose `outputPath` may be left out.
bool isImageTool(std::string_view name);

}  // namespace quillory
