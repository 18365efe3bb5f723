#pragma once

// What a change of one inspector field commits: one builder per field,
// each turning the control's new value into the one typed operation the
// field stands for. The builders check nothing the operation engine checks;
// the engine accepts or rejects what they build.

#include <optional>
#include <string>
#include <string_view>

#include "document/Document.h"
#include "operations/Operation.h"

namespace quillory {

// The outcome of one field change: the operation to commit, nothing when
// the new value is the one already shown, or, for a value no typed
// operation can carry, the engine's own rejection message for the status
// line.
struct FieldCommit {
    std::optional<Operation> operation;
    std::optional<std::string> rejection;

    bool commitsNothing() const { return !operation && !rejection; }
    friend bool operator==(const FieldCommit&, const FieldCommit&) = default;
};

inline constexpr std::string_view kUntitledDiagram = "Untitled diagram";

// Node panel.
FieldCommit nodeLabelChange(const DiagramNode& node, const std::string& text);
FieldCommit nodeDescriptionChange(const DiagramNode& node, const std::string& text);
// A legacy roundedRectangle shows as a rectangle, so choosing rectangle for
// it changes nothing.
FieldCommit nodeTypeChange(const DiagramNode& node, NodeType type);
// Rectangles, roundedRectangles and diamonds only; the radius is at least 0
// and a roundedRectangle becomes a rectangle that keeps it.
FieldCommit cornerRadiusChange(const DiagramNode& node, double radius);
// Databases only; the count is clamped to 1..5.
FieldCommit stackCountChange(const DiagramNode& node, double count);
FieldCommit widthChange(const DiagramNode& node, double width);
FieldCommit heightChange(const DiagramNode& node, double height);
FieldCommit nodeFillChange(const DiagramNode& node, const std::string& color);
FieldCommit nodeStrokeChange(const DiagramNode& node, const std::string& color);
FieldCommit nodeTextColorChange(const DiagramNode& node, const std::string& color);
FieldCommit fontSizeChange(const DiagramNode& node, double fontSize);

// Connector panel.
enum class EdgeEnd { Source, Target };

FieldCommit edgeLabelChange(const DiagramEdge& edge, const std::string& text);
// `nodeId` is the chosen option's value: a node's id, or empty for "Free".
// Choosing a node attaches the end to it with no side, so the canvas picks
// one, and keeps any stored point. "Free" detaches the end where it is
// drawn (see endPosition).
FieldCommit edgeEndChange(const Document& document, const DiagramEdge& edge, EdgeEnd end, const std::string& nodeId);
FieldCommit directionChange(const DiagramEdge& edge, EdgeDirection direction);
FieldCommit lineTypeChange(const DiagramEdge& edge, LineType lineType);
FieldCommit edgeStrokeChange(const DiagramEdge& edge, const std::string& color);
FieldCommit strokeWidthChange(const DiagramEdge& edge, double width);
FieldCommit dashedChange(const DiagramEdge& edge, bool dashed);

// Where the canvas draws one end of `edge`: on an existing node, the middle
// of the side the end is drawn on (its stored side, or the side the scene
// chooses for it, parallel connectors included), or the node's centre when
// it has no side; a free end (or one whose node is gone) at its stored
// point, or (0, 0) without one.
Point endPosition(const Document& document, const DiagramEdge& edge, EdgeEnd end);

// Document panel. An empty title commits "Untitled diagram".
FieldCommit titleChange(const Document& document, const std::string& text);
FieldCommit documentDescriptionChange(const Document& document, const std::string& text);

}  // namespace quillory
