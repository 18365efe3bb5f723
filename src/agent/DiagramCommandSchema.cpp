/*
 * Builds the record schemas of the two diagram text commands, taking the path rule from the caller
 * so that it matches the other commands.
 */
#include "agent/DiagramCommandSchema.h"

#include "document/DocumentSchema.h"

namespace quillory {

namespace {

// Each name here must also be known to parseDiagramFormat, whose result is dereferenced without a
// test when the command runs.
Schema diagramFormat() { return oneOf({"mermaid", "dot"}); }

}  // namespace

// An absent layoutDirection gets no default, so the import can tell it from a chosen one.
Schema importDiagramCommandSchema(Schema path) {
    return object({
        field("type", literal("importDiagram")),
        field("path", std::move(path)),
        field("format", diagramFormat()),
        field("text", text().max(kMaxDiagramTextLength)),
        optionalField("layoutDirection", oneOf({"RIGHT", "DOWN", "LEFT", "UP"})),
        optionalField("title", trimmedText().min(1).max(kMaxTitleLength)),
    });
}

Schema exportDiagramCommandSchema(Schema path) {
    return object({
        field("type", literal("exportDiagram")),
        field("path", std::move(path)),
        field("format", diagramFormat()),
    });
}

}  // namespace quillory
