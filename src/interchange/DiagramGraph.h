#pragma once

// A diagram as diagram-as-code languages see it: nodes with a label, a shape
// and colours, edges between them, groups, and the direction the whole flows
// in, without positions. Mermaid and DOT are read into it and written from
// it; it becomes a laid-out document and is taken from one.

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "document/Document.h"
#include "document/DocumentFactory.h"

namespace quillory {

enum class FlowDirection { Down, Up, Right, Left };

// What one text may bring: beyond these an import is refused rather than
// left to run for minutes ("A & B & ... --> C & D & ..." multiplies).
inline constexpr std::size_t kMaxImportedNodes = 10000;
inline constexpr std::size_t kMaxImportedEdges = 50000;
inline constexpr std::size_t kMaxSubgraphDepth = 64;

// Where a construct starts in the source text: 1-based, the column counting
// characters.
struct SourceLocation {
    std::size_t line = 1;
    std::size_t column = 1;
    friend bool operator==(const SourceLocation&, const SourceLocation&) = default;
};

struct GraphNode {
    std::string id;
    std::string label;
    NodeType type = NodeType::Rectangle;
    NodeStyle style;
    SourceLocation where;
};

struct GraphEdge {
    std::string source;
    std::string target;
    std::optional<std::string> label;
    EdgeDirection direction = EdgeDirection::Forward;
    EdgeStyle style;
    SourceLocation where;
};

struct GraphGroup {
    std::string id;
    std::string label;
    std::vector<std::string> nodeIds;
    GroupStyle style;
    SourceLocation where;
};

struct DiagramGraph {
    FlowDirection direction = FlowDirection::Down;
    std::vector<GraphNode> nodes;
    std::vector<GraphEdge> edges;
    std::vector<GraphGroup> groups;
};

// Text that is not the language it claims to be, or a construct that cannot
// be imported: "line L, column C: message".
class DiagramSyntaxError : public std::runtime_error {
public:
    DiagramSyntaxError(SourceLocation where, const std::string& message);
    SourceLocation where() const { return where_; }
    // The message without the location.
    const std::string& reason() const { return reason_; }

private:
    SourceLocation where_;
    std::string reason_;
};

// The graph as a new document at revision 0: nodes, then edges ("e1", "e2",
// ... in order), then groups, laid out by the auto-layout in `direction`
// (the graph's own when absent). Up and Left are the layout downwards or to
// the right, mirrored. A field the document refuses (a label too long, say)
// is a DiagramSyntaxError at the construct that brought it.
Document importedDocument(const DiagramGraph& graph, const NewDocumentFields& fields,
                          std::optional<FlowDirection> direction = std::nullopt,
                          std::optional<std::string> timestamp = std::nullopt);

struct ExportedGraph {
    DiagramGraph graph;
    // Edges with a free end: diagram-as-code has no way to write them.
    std::vector<std::string> omittedEdgeIds;
};

// The document's nodes, edges and groups as a graph. The direction is the
// one most of its edges run in (Down when it has none).
ExportedGraph graphOfDocument(const Document& document);

// The layout direction of a text: "DOWN", "UP", "RIGHT", "LEFT".
std::optional<FlowDirection> parseFlowDirection(std::string_view text);
std::string_view toString(FlowDirection direction);

}  // namespace quillory
