#pragma once

// The canvas scene: what the canvas draws, as plain records built from a
// document and a resolved theme, with every connector's route. Building it
// depends on the document alone, save for the routes, which are rerouted
// from the routes of the drawing before (SceneRouting.h); the canvas view
// builds it anew when the document's lists change, updates the nodes
// changed in place (SceneDiff.h), and redraws only the items of entries
// that differ.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "canvas/model/ConnectorPath.h"
#include "canvas/model/SceneRouting.h"
#include "canvas/model/ThemePalette.h"
#include "document/Document.h"

namespace quillory {

// Type keys of scene entries.
inline constexpr std::string_view kDiagramNodeEntryType = "diagramNode";
inline constexpr std::string_view kDiagramGroupEntryType = "diagramGroup";
inline constexpr std::string_view kFreeEndpointEntryType = "freeEndpoint";
inline constexpr std::string_view kDiagramEdgeEntryType = "diagramEdge";

// Prefixes of entries that exist only on the canvas.
inline constexpr std::string_view kGroupEntryPrefix = "__group_";
inline constexpr std::string_view kAnchorEntryPrefix = "__edge_endpoint_";

// The handle name of a free connector end.
inline constexpr std::string_view kFreeHandle = "free";

// A node's style with the theme's defaults filled in for the three colours.
struct NodeEntryStyle {
    std::string fill;
    std::string stroke;
    std::string textColor;
    std::optional<double> strokeWidth;
    std::optional<double> fontSize;
};

struct DiagramNodeEntryData {
    std::string label;
    NodeType nodeType = NodeType::Rectangle;  // as stored, roundedRectangle included
    std::optional<std::string> description;
    double cornerRadius = 0;
    int databaseStackCount = 1;
    NodeEntryStyle style;
    // Set by the canvas view only while a connector end is dragged over
    // this node: the side that would receive it.
    std::optional<std::string> endpointDropHandle;
};

struct GroupFrameEntryData {
    std::string label;
    std::string fill;
    std::string stroke;
};

struct FreeEndpointEntryData {
    std::string endpoint;  // "source" or "target"
};

using NodeEntryData = std::variant<DiagramNodeEntryData, GroupFrameEntryData, FreeEndpointEntryData>;

// What a node entry is, read off its data; its `type` is the same as text.
enum class NodeEntryKind { DiagramNode, GroupFrame, FreeEndpoint };

struct NodeEntryBoxStyle {
    double width = 0;
    double height = 0;
    bool pointerEventsNone = false;  // group frames and anchors never take the pointer
    std::optional<double> zIndex;
};

struct CanvasNodeEntry {
    std::string id;
    std::string type;
    Point position;
    double width = 0;
    double height = 0;
    NodeEntryData data;
    NodeEntryBoxStyle style;
    // Unset means allowed; group frames and anchors set them all to false.
    std::optional<bool> draggable;
    std::optional<bool> selectable;
    std::optional<bool> connectable;
    std::optional<bool> deletable;
    std::optional<double> zIndex;
    std::optional<std::string> parentId;
    bool selected = false;
};

// A closed arrowhead in the connector's own stroke colour.
struct ArrowMarker {
    std::string color;
};

// The arrowhead's marker box is 20 × 20 units (−10..10), scaled to this many
// stroke widths; the triangle has corners (−5, −4), (0, 0), (−5, 4).
inline constexpr double kArrowMarkerBox = 20;
inline constexpr double kArrowMarkerStrokeWidths = 12.5;

struct ConnectorEntryStyle {
    std::string stroke;
    double strokeWidth = 2;
    std::optional<std::string> strokeDasharray;
};

struct ConnectorLabelStyle {
    std::string fill;
    double fontSize = 12;
};

struct ConnectorLabelBackgroundStyle {
    std::string fill;
    double fillOpacity = 0.92;
};

struct ConnectorEntryData {
    LineType lineType = LineType::SmoothStep;
    std::vector<Point> controlPoints;
    bool editable = false;
    // Where the router put it (see SceneRouting.h); empty until routed.
    RouterPlacement placed;
};

struct ConnectorEntry {
    std::string id;
    std::string source;
    std::string target;
    // A node end: the chosen side (possibly none, or a name that is no
    // side); a free end: "free".
    std::optional<std::string> sourceHandle;
    std::optional<std::string> targetHandle;
    std::optional<std::string> label;  // absent or empty draws nothing
    std::string type{kDiagramEdgeEntryType};
    ConnectorEntryData data;
    bool reconnectable = false;
    std::optional<ArrowMarker> markerStart;
    std::optional<ArrowMarker> markerEnd;
    ConnectorEntryStyle style;
    ConnectorLabelStyle labelStyle;
    ConnectorLabelBackgroundStyle labelBgStyle;
    Point labelBgPadding{7, 4};  // left and right, above and below
    double labelBgBorderRadius = 5;
    bool selected = false;
};

inline NodeEntryKind kindOf(const CanvasNodeEntry& entry) {
    static_assert(std::variant_size_v<NodeEntryData> == 3);
    return static_cast<NodeEntryKind>(entry.data.index());
}

struct CanvasScene {
    std::vector<CanvasNodeEntry> nodes;
    std::vector<ConnectorEntry> connectors;
    // The routes placed in the connectors, shared by copies of the scene.
    std::shared_ptr<const SceneRouting> routing;
};

struct ConnectorEntryOptions {
    ResolvedTheme theme = ResolvedTheme::Light;
    bool editable = false;
};

struct CanvasSceneOptions {
    ResolvedTheme theme = ResolvedTheme::Light;
    bool editable = false;
    // How big label chips are drawn, for routing around them; unset, they
    // are estimated. Every consumer of one drawing must measure alike.
    LabelChipMeasure labelChip;
    // False for a drawing only tried and never shown (a repair candidate):
    // its routes stay out of the routing memo (SceneRouting.h).
    bool rememberRoutes = true;
    // True while a gesture moves nodes and the drawing changes with every
    // pointer move: the connectors a move would reroute keep their plain
    // step paths until the gesture lands, so a move costs no route search.
    bool draftRoutes = false;
};

// The sides a connector attaches to; either may be absent.
struct SideChoice {
    std::optional<std::string> sourceHandle;
    std::optional<std::string> targetHandle;
    friend bool operator==(const SideChoice&, const SideChoice&) = default;
};

// "__edge_endpoint_{edgeId}_{end}", the id of a free end's anchor.
std::string anchorId(std::string_view edgeId, std::string_view end);

// True for ids of entries that exist only on the canvas (group frames and
// free-end anchors): they never enter the selection or cause an operation.
bool isInternalId(std::string_view entryId);

// `diagramNode` entries, document node order.
std::vector<CanvasNodeEntry> buildNodeEntries(const Document& document, ResolvedTheme theme = ResolvedTheme::Light);

// `diagramGroup` entries for groups with at least one member, group order.
std::vector<CanvasNodeEntry> buildGroupFrames(const Document& document, ResolvedTheme theme = ResolvedTheme::Light);

// `freeEndpoint` anchors, edge order, source end before target end.
std::vector<CanvasNodeEntry> buildFreeEndpointAnchors(const Document& document);

// `diagramEdge` entries, edge order, with parallel connectors spread, before
// routing: every end at its plain side, no placement.
std::vector<ConnectorEntry> buildConnectorEntries(const Document& document, const ConnectorEntryOptions& options = {});

// The key under which parallel connectors are counted: the two node ids in
// ascending order joined by NUL, so A→B and B→A share it; an edge with a
// free end is keyed by its own id.
std::string pairKey(const DiagramEdge& edge);

// The sides for `edge` as the `parallelIndex`-th side-less connector of its
// pair: stored sides win, the rest follow the ends' relative position.
SideChoice chooseSides(const Document& document, const DiagramEdge& edge, int parallelIndex = 0);

// The whole scene in assembly order: group frames, anchors, diagram nodes;
// one connector per edge, routed around the nodes.
CanvasScene buildCanvasScene(const Document& document, const CanvasSceneOptions& options = {});

}  // namespace quillory
