#pragma once

// Diagram-as-code in and out, by format: the one entry for the agent
// commands and the renderer.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "interchange/DiagramGraph.h"

namespace quillory {

enum class DiagramFormat { Mermaid, Dot };

// "mermaid" or "dot".
std::optional<DiagramFormat> parseDiagramFormat(std::string_view text);
std::string_view toString(DiagramFormat format);
// By the file name: .mmd and .mermaid, .dot and .gv.
std::optional<DiagramFormat> diagramFormatOfPath(std::string_view path);

// Throws DiagramSyntaxError.
DiagramGraph readDiagram(DiagramFormat format, std::string_view text);

// The text as a new laid-out document (see importedDocument).
Document importDiagram(DiagramFormat format, std::string_view text, const NewDocumentFields& fields,
                       std::optional<FlowDirection> direction = std::nullopt,
                       std::optional<std::string> timestamp = std::nullopt);

struct ExportedText {
    std::string text;
    std::vector<std::string> omittedEdgeIds;  // edges with a free end
};

ExportedText exportDiagram(DiagramFormat format, const Document& document);

}  // namespace quillory
