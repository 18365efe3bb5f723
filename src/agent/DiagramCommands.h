#pragma once

// The agents' diagram-as-code commands, run through the handler's own
// steps: "importDiagram" reads Mermaid or DOT text (off the GUI thread),
// lays it out and creates the document at `path` as createDocument does,
// one persisted batch on a new document; "exportDiagram" answers the
// document at `path` as text. A syntax error fails as a
// DiagramValidationError at "text", naming the line and column.

#include "agent/AgentCommandHandler.h"
#include "store/DocumentStore.h"

namespace quillory {

inline constexpr bool isDiagramCommand(std::string_view type) {
    return type == "importDiagram" || type == "exportDiagram";
}

// Runs a validated importDiagram or exportDiagram command.
void runDiagramCommand(AgentCommandHandler& handler, DocumentStore& store, const Json& command, CommandCallback done);

}  // namespace quillory
