/*
 * Picks the reader or writer for a format and joins it to the graph conversions. Import goes from
 * text to DiagramGraph to laid-out document; export goes from document to DiagramGraph to text. No
 * state is kept between calls.
 */
#include "interchange/DiagramText.h"

#include "interchange/DiagramWriters.h"
#include "interchange/DotReader.h"
#include "interchange/MermaidReader.h"

namespace quillory {

std::optional<DiagramFormat> parseDiagramFormat(std::string_view text) {
    if (text == "mermaid") return DiagramFormat::Mermaid;
    if (text == "dot") return DiagramFormat::Dot;
    return std::nullopt;
}

std::string_view toString(DiagramFormat format) { return format == DiagramFormat::Mermaid ? "mermaid" : "dot"; }

// The match is case-sensitive and looks only at the end of the path, so "flow.MMD" gives nothing.
std::optional<DiagramFormat> diagramFormatOfPath(std::string_view path) {
    for (const std::string_view suffix : {".mmd", ".mermaid"}) {
        if (path.ends_with(suffix)) return DiagramFormat::Mermaid;
    }
    for (const std::string_view suffix : {".dot", ".gv"}) {
        if (path.ends_with(suffix)) return DiagramFormat::Dot;
    }
    return std::nullopt;
}

DiagramGraph readDiagram(DiagramFormat format, std::string_view text) {
    return format == DiagramFormat::Mermaid ? readMermaid(text) : readDot(text);
}

Document importDiagram(DiagramFormat format, std::string_view text, const NewDocumentFields& fields,
                       std::optional<FlowDirection> direction, std::optional<std::string> timestamp) {
    return importedDocument(readDiagram(format, text), fields, direction, std::move(timestamp));
}

ExportedText exportDiagram(DiagramFormat format, const Document& document) {
    ExportedGraph exported = graphOfDocument(document);
    ExportedText out;
    // The title goes only into the DOT text, as the graph's name.
    out.text =
        format == DiagramFormat::Mermaid ? writeMermaid(exported.graph) : writeDot(exported.graph, document.title);
    out.omittedEdgeIds = std::move(exported.omittedEdgeIds);
    return out;
}

}  // namespace quillory
