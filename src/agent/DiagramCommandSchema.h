#pragma once

// The command records of diagram-as-code for the agent channel:
//
//   importDiagram  path, format "mermaid" | "dot", text, layoutDirection
//                  (the source's own when left out), title (the file's
//                  base name when left out)
//   exportDiagram  path, format

#include "document/Schema.h"

namespace quillory {

// Longest accepted diagram text, in UTF-16 code units.
inline constexpr double kMaxDiagramTextLength = 4'000'000;

Schema importDiagramCommandSchema(Schema path);
Schema exportDiagramCommandSchema(Schema path);

}  // namespace quillory
