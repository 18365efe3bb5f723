/*
 * Turns a document into flat lists of entries to draw: group frames, free-end anchors and diagram
 * nodes in one list, connectors in another that follows the order of the document's edges. A full
 * build makes the entries first, then has them routed and places the routes in the connectors. An
 * update compares two documents instead, patches an existing scene in place and reports the
 * indices it replaced. Both rely on the same layout, with the diagram nodes last, so that a node's
 * place is found by counting back from the end of the list.
 */
#include "canvas/model/CanvasScene.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_map>
#include <unordered_set>

#include "canvas/model/HandleSide.h"
#include "canvas/model/LabelContrast.h"
#include "canvas/model/NodeShapeGeometry.h"
#include "canvas/model/SceneDiff.h"

namespace quillory {

namespace {

// Room around group members; the top gets 20 more for the label chip.
constexpr double kGroupPadding = 28;
constexpr double kGroupLabelRoom = 20;
constexpr double kDefaultConnectorWidth = 2;

using NodeIndex = std::unordered_map<std::string_view, const DiagramNode*>;

// The keys are views of the nodes' own ids, so an index may not outlive the document it was made
// from. Of several nodes with one id, emplace keeps the first.
NodeIndex indexNodes(const Document& document) {
    NodeIndex index;
    index.reserve(document.nodes.size());
    for (const auto& node : document.nodes) index.emplace(node->id, node.get());
    return index;
}

// Null stands both for an end without a node id and for an id that no node has.
const DiagramNode* findNode(const NodeIndex& index, const std::optional<std::string>& id) {
    if (!id) return nullptr;
    const auto it = index.find(*id);
    return it == index.end() ? nullptr : it->second;
}

// A stored side that names no handle counts as none stored, so the end is
// drawn at its default side rather than the connector left out.
std::optional<std::string> storedSide(const std::optional<std::string>& handle) {
    if (!handle) return std::nullopt;
    std::string side = stripHandleSuffix(*handle);
    if (!parseHandleSide(side)) return std::nullopt;
    return side;
}

// A node end is measured from the node's centre. If its node is missing the result is empty, even
// when a point is stored as well; the point counts only for an end without a node id.
std::optional<Point> referencePoint(const NodeIndex& index, const std::optional<std::string>& nodeId,
                                    const std::optional<Point>& point) {
    if (nodeId) {
        const DiagramNode* node = findNode(index, nodeId);
        if (!node) return std::nullopt;
        return Point{node->position.x + node->size.width / 2, node->position.y + node->size.height / 2};
    }
    return point;
}

// Each end keeps its stored side, and just the end without one gets a computed side, so one stored
// and one computed side can meet. A self-loop, or an edge with an end that cannot be located, gets
// the stored sides alone, which may leave both empty.
SideChoice chooseSidesIndexed(const NodeIndex& index, const DiagramEdge& edge, int parallelIndex) {
    SideChoice stored{storedSide(edge.sourceHandle), storedSide(edge.targetHandle)};
    const auto source = referencePoint(index, edge.sourceNodeId, edge.sourcePoint);
    const auto target = referencePoint(index, edge.targetNodeId, edge.targetPoint);
    const bool selfLoop = edge.sourceNodeId && edge.targetNodeId && *edge.sourceNodeId == *edge.targetNodeId;
    if (!source || !target || selfLoop) return stored;

    const double dx = target->x - source->x;
    const double dy = target->y - source->y;
    // A tie counts as vertical.
    const bool horizontal = std::abs(dx) > std::abs(dy);
    HandleSide sourceSide;
    HandleSide targetSide;
    // The first connector of a pair runs between the facing sides: from (0, 0) to (100, 40) it is
    // horizontal, since 100 > 40, and goes right to left. Later ones leave and enter on the same
    // side to keep clear of it: bottom for index 1, top for index 2, then bottom again for index
    // 3.
    if (parallelIndex == 0) {
        if (horizontal) {
            sourceSide = dx >= 0 ? HandleSide::Right : HandleSide::Left;
            targetSide = dx >= 0 ? HandleSide::Left : HandleSide::Right;
        } else {
            sourceSide = dy >= 0 ? HandleSide::Bottom : HandleSide::Top;
            targetSide = dy >= 0 ? HandleSide::Top : HandleSide::Bottom;
        }
    } else if (parallelIndex % 2 == 1) {
        sourceSide = targetSide = horizontal ? HandleSide::Bottom : HandleSide::Right;
    } else {
        sourceSide = targetSide = horizontal ? HandleSide::Top : HandleSide::Left;
    }
    return {stored.sourceHandle ? stored.sourceHandle : std::string(toString(sourceSide)),
            stored.targetHandle ? stored.targetHandle : std::string(toString(targetSide))};
}

NodeEntryBoxStyle boxStyle(double width, double height) { return {width, height, false, std::nullopt}; }

void markInert(CanvasNodeEntry& entry) {
    entry.style.pointerEventsNone = true;
    entry.draggable = false;
    entry.selectable = false;
    entry.connectable = false;
    entry.deletable = false;
}

}  // namespace

// The anchor entry and the connector's free end both take their id from here, so the two match.
// The source end of edge "e1" gives "__edge_endpoint_e1_source".
std::string anchorId(std::string_view edgeId, std::string_view end) {
    std::string id(kAnchorEntryPrefix);
    id += edgeId;
    id += '_';
    id += end;
    return id;
}

bool isInternalId(std::string_view entryId) {
    return entryId.starts_with(kGroupEntryPrefix) || entryId.starts_with(kAnchorEntryPrefix);
}

// Fill, stroke and text colour come out resolved for the theme, while stroke width and font size
// stay unset where the node stores none. The entry is therefore tied to the theme it was built
// with.
CanvasNodeEntry buildNodeEntry(const DiagramNode& node, ResolvedTheme theme) {
    const ThemePalette& palette = themePalette(theme);
    DiagramNodeEntryData data;
    data.label = node.label;
    data.nodeType = node.type;
    data.description = node.description;
    data.cornerRadius = nodeCornerRadius(node);
    // Clamped while still 64 bits wide, so a huge count cannot overflow the int: 0 becomes 1 and 9
    // becomes 5. Without a stored count the default of 1 stays.
    if (node.data.stackCount) {
        data.databaseStackCount = static_cast<int>(std::clamp<std::int64_t>(*node.data.stackCount, 1, 5));
    }
    const std::string_view defaultFill = node.type == NodeType::Note ? palette.noteFill : palette.nodeFill;
    data.style.fill = node.style.fill.value_or(std::string(defaultFill));
    data.style.stroke = node.style.stroke.value_or(std::string(palette.nodeStroke));
    // Takes the stored colours, not the fill resolved above, so that a fill chosen for the node
    // can be told from a theme default.
    data.style.textColor = nodeLabelColor(node.style.fill, node.style.textColor, theme);
    data.style.strokeWidth = node.style.strokeWidth;
    data.style.fontSize = node.style.fontSize;

    CanvasNodeEntry entry;
    entry.id = node.id;
    entry.type = kDiagramNodeEntryType;
    entry.position = node.position;
    entry.width = node.size.width;
    entry.height = node.size.height;
    entry.data = std::move(data);
    // Has to follow the width and height, which it copies into the style.
    entry.style = boxStyle(entry.width, entry.height);
    entry.parentId = node.parentId;
    return entry;
}

// No node is skipped, whatever it holds: placeSceneRoute and updateCanvasSceneNodes reach the
// entry of document node i by its offset.
std::vector<CanvasNodeEntry> buildNodeEntries(const Document& document, ResolvedTheme theme) {
    std::vector<CanvasNodeEntry> entries;
    entries.reserve(document.nodes.size());
    for (const auto& node : document.nodes) {
        entries.push_back(buildNodeEntry(*node, theme));
    }
    return entries;
}

// A frame is the bounding box of the members found, plus padding. A group without any found member
// yields no frame, so frames cannot be matched to groups by index; the group id within the frame's
// id tells them apart.
std::vector<CanvasNodeEntry> buildGroupFrames(const Document& document, ResolvedTheme theme) {
    const ThemePalette& palette = themePalette(theme);
    std::vector<CanvasNodeEntry> frames;
    if (document.groups.empty()) return frames;
    // Members are looked up by id; a member named twice or naming no node
    // changes nothing.
    std::unordered_multimap<std::string_view, const DiagramNode*> nodesById;
    // Unlike in NodeIndex, nodes that share an id are all kept, and each of them widens the frame.
    nodesById.reserve(document.nodes.size());
    for (const auto& node : document.nodes) nodesById.emplace(node->id, node.get());
    std::vector<const DiagramNode*> members;
    for (const auto& group : document.groups) {
        members.clear();
        for (const auto& memberId : group->nodeIds) {
            const auto [first, last] = nodesById.equal_range(memberId);
            for (auto it = first; it != last; ++it) members.push_back(it->second);
        }
        // The order by address has no meaning; it brings repeats together for std::unique, and the
        // box comes out the same in any order.
        std::sort(members.begin(), members.end());
        members.erase(std::unique(members.begin(), members.end()), members.end());
        bool any = false;
        double left = 0, top = 0, right = 0, bottom = 0;
        for (const DiagramNode* node : members) {
            const double nodeRight = node->position.x + node->size.width;
            const double nodeBottom = node->position.y + node->size.height;
            // The first member sets the box. Growing it from the initial zeros would stretch the
            // frame to the origin.
            if (!any) {
                left = node->position.x;
                top = node->position.y;
                right = nodeRight;
                bottom = nodeBottom;
                any = true;
            } else {
                left = std::min(left, node->position.x);
                top = std::min(top, node->position.y);
                right = std::max(right, nodeRight);
                bottom = std::max(bottom, nodeBottom);
            }
        }
        if (!any) continue;
        // A single member at (100, 100) sized 120 × 60 gives left 72, top 52, right 248 and bottom
        // 188, so a frame of 176 × 136.
        left -= kGroupPadding;
        top -= kGroupPadding + kGroupLabelRoom;
        right += kGroupPadding;
        bottom += kGroupPadding;

        CanvasNodeEntry frame;
        frame.id = std::string(kGroupEntryPrefix) + group->id;
        frame.type = kDiagramGroupEntryType;
        frame.position = {left, top};
        frame.width = right - left;
        frame.height = bottom - top;
        frame.data = GroupFrameEntryData{group->label, group->style.fill.value_or(std::string(palette.groupFill)),
                                         group->style.stroke.value_or(std::string(palette.groupStroke))};
        frame.style = boxStyle(frame.width, frame.height);
        frame.style.zIndex = -1;
        frame.zIndex = -1;
        markInert(frame);
        frames.push_back(std::move(frame));
    }
    return frames;
}

std::vector<CanvasNodeEntry> buildFreeEndpointAnchors(const Document& document) {
    std::vector<CanvasNodeEntry> anchors;
    auto addAnchor = [&](const DiagramEdge& edge, std::string_view end, const std::optional<std::string>& nodeId,
                         const std::optional<Point>& point) {
        // An end at a node needs no anchor, and an end with neither node nor point gets none
        // either, so the number of anchors depends on the edges' contents.
        if (nodeId || !point) return;
        CanvasNodeEntry anchor;
        anchor.id = anchorId(edge.id, end);
        anchor.type = kFreeEndpointEntryType;
        // Centred on the point.
        anchor.position = {point->x - 0.5, point->y - 0.5};
        anchor.width = 1;
        anchor.height = 1;
        anchor.data = FreeEndpointEntryData{std::string(end)};
        anchor.style = boxStyle(1, 1);
        markInert(anchor);
        anchors.push_back(std::move(anchor));
    };
    for (const auto& edge : document.edges) {
        addAnchor(*edge, "source", edge->sourceNodeId, edge->sourcePoint);
        addAnchor(*edge, "target", edge->targetNodeId, edge->targetPoint);
    }
    return anchors;
}

std::string pairKey(const DiagramEdge& edge) {
    if (!edge.sourceNodeId || !edge.targetNodeId) return edge.id;
    const std::string& a = *edge.sourceNodeId;
    const std::string& b = *edge.targetNodeId;
    std::string key = a < b ? a : b;
    key += '\0';
    key += a < b ? b : a;
    return key;
}

// Indexes the whole document for a single edge. To get the sides of many edges,
// buildConnectorEntries shares one index among them.
SideChoice chooseSides(const Document& document, const DiagramEdge& edge, int parallelIndex) {
    return chooseSidesIndexed(indexNodes(document), edge, parallelIndex);
}

namespace {

// The parallel index of every edge: the how-manyth side-less connector of
// its pair it is. Pairs are keyed like pairKey, without building strings.
struct PairView {
    // Both are views of ids held by the document's edges, so a map keyed by them must not outlive
    // those edges.
    std::string_view first;
    std::string_view second;
    friend bool operator==(const PairView&, const PairView&) = default;
};

struct PairViewHash {
    // Multiplying one hash before the xor keeps equal ids from cancelling out: with a plain xor,
    // each self-loop pair would hash to 0.
    std::size_t operator()(const PairView& pair) const {
        const std::hash<std::string_view> hash;
        return hash(pair.first) * 1000003 ^ hash(pair.second);
    }
};

// The result runs parallel to document.edges. Three side-less edges A→B, B→A, A→B get 0, 1, 2; if
// the middle one stores a side, they get 0, 0, 1. An index depends on the edges before it, so
// adding or removing one can shift later connectors of the same pair.
std::vector<int> parallelIndices(const Document& document) {
    std::unordered_map<PairView, int, PairViewHash> counters;
    counters.reserve(document.edges.size());
    std::vector<int> indices;
    indices.reserve(document.edges.size());
    for (const auto& edgePtr : document.edges) {
        const DiagramEdge& edge = *edgePtr;
        // Only side-less connectors are spread apart; one with a stored side
        // neither takes an index nor moves the counter.
        if (edge.sourceHandle || edge.targetHandle) {
            indices.push_back(0);
            continue;
        }
        PairView key{edge.id, {}};
        if (edge.sourceNodeId && edge.targetNodeId) {
            const std::string_view a = *edge.sourceNodeId;
            const std::string_view b = *edge.targetNodeId;
            key = a < b ? PairView{a, b} : PairView{b, a};
        } else {
            // A free-ended edge counts alone; the NUL keeps it apart from a
            // node pair whose first id equals the edge's id.
            key.second = std::string_view("\0", 1);
        }
        indices.push_back(counters[key]++);
    }
    return indices;
}

// Makes the entry as it stands before routing, with data.placed left empty for placeSceneRoute to
// fill. The index needs to hold just the nodes this edge names, which lets the update pass a
// partial one.
ConnectorEntry buildConnectorEntry(const NodeIndex& index, const DiagramEdge& edge, int parallelIndex,
                                   const ConnectorEntryOptions& options) {
    const ThemePalette& palette = themePalette(options.theme);
    const SideChoice sides = chooseSidesIndexed(index, edge, parallelIndex);
    ConnectorEntry entry;
    entry.id = edge.id;
    entry.source = edge.sourceNodeId ? *edge.sourceNodeId : anchorId(edge.id, "source");
    entry.target = edge.targetNodeId ? *edge.targetNodeId : anchorId(edge.id, "target");
    // A side computed for a free end is dropped here in favour of the free handle. The free end's
    // point has still had its say in the side chosen for the other end.
    entry.sourceHandle = edge.sourceNodeId ? sides.sourceHandle : std::string(kFreeHandle);
    entry.targetHandle = edge.targetNodeId ? sides.targetHandle : std::string(kFreeHandle);
    entry.label = edge.label;
    entry.data.lineType = edge.lineType;
    entry.data.controlPoints = edge.controlPoints.value_or(std::vector<Point>{});
    entry.data.editable = options.editable;

    entry.style.stroke = edge.style.stroke.value_or(std::string(palette.edge));
    entry.style.strokeWidth = edge.style.strokeWidth.value_or(kDefaultConnectorWidth);
    if (edge.style.dashed.value_or(false)) entry.style.strokeDasharray = "8 6";
    const bool headAtTarget = edge.direction == EdgeDirection::Forward || edge.direction == EdgeDirection::Both;
    const bool headAtSource = edge.direction == EdgeDirection::Backward || edge.direction == EdgeDirection::Both;
    // The arrowheads copy the resolved stroke, so they are made after it is set. A direction that
    // is none of the three tested above leaves both ends bare.
    if (headAtTarget) entry.markerEnd = ArrowMarker{entry.style.stroke};
    if (headAtSource) entry.markerStart = ArrowMarker{entry.style.stroke};
    entry.labelStyle.fill = palette.edgeLabel;
    entry.labelBgStyle.fill = palette.edgeLabelBackground;
    return entry;
}

ConnectorEntryOptions connectorOptions(const CanvasSceneOptions& options) { return {options.theme, options.editable}; }

}  // namespace

namespace {

// Whether two entries of one node draw the same outline in the same box, so
// that routed ends on it stay where they are.
bool sameOutline(const CanvasNodeEntry& a, const CanvasNodeEntry& b) {
    const auto* x = std::get_if<DiagramNodeEntryData>(&a.data);
    const auto* y = std::get_if<DiagramNodeEntryData>(&b.data);
    // Entries that are not diagram nodes have no outline to compare: two of them count as the
    // same, and one beside a diagram node as different. Position and size are not looked at here;
    // the caller tests those first.
    if (!x || !y) return !x && !y;
    return x->nodeType == y->nodeType && x->cornerRadius == y->cornerRadius &&
           x->databaseStackCount == y->databaseStackCount && x->style.strokeWidth == y->style.strokeWidth;
}

// Places the route of scene connector `i` in `entry`, with the entries of
// its end nodes: frames and anchors come first in the scene, then one entry
// per document node, the routing's nodes in the same order.
void placeSceneRoute(const CanvasScene& scene, std::size_t nodeStart, std::size_t i, ConnectorEntry& entry) {
    // Connector i must have a route: the callers rule out kNotRouted beforehand, as it is no
    // index. The number read here serves for both the routing's input and its result.
    const std::size_t c = scene.routing->connectorOf[i];
    const routing::RouteConnector& connector = scene.routing->input.connectors[c];
    const auto node = [&](const routing::RouteEnd& end) -> const CanvasNodeEntry* {
        // A free end, or a node index beyond the scene, hands placeRoute a null entry for that
        // end.
        if (!end.node || nodeStart + *end.node >= scene.nodes.size()) return nullptr;
        return &scene.nodes[nodeStart + *end.node];
    };
    placeRoute(entry, scene.routing->result.routes[c], node(connector.source), node(connector.target));
}

}  // namespace

std::vector<ConnectorEntry> buildConnectorEntries(const Document& document, const ConnectorEntryOptions& options) {
    const NodeIndex index = indexNodes(document);
    // Counted over the whole edge list up front, since one edge alone does not tell how many of
    // its pair came before it.
    const std::vector<int> parallel = parallelIndices(document);
    std::vector<ConnectorEntry> entries;
    entries.reserve(document.edges.size());
    for (std::size_t i = 0; i < document.edges.size(); ++i) {
        entries.push_back(buildConnectorEntry(index, *document.edges[i], parallel[i], options));
    }
    return entries;
}

CanvasScene buildCanvasScene(const Document& document, const CanvasSceneOptions& options) {
    CanvasScene scene;
    scene.nodes = buildGroupFrames(document, options.theme);
    auto anchors = buildFreeEndpointAnchors(document);
    auto nodes = buildNodeEntries(document, options.theme);
    scene.nodes.reserve(scene.nodes.size() + anchors.size() + nodes.size());
    // Frames, then anchors, then nodes: the order is part of the contract, because later steps
    // find the first diagram node by subtraction.
    std::move(anchors.begin(), anchors.end(), std::back_inserter(scene.nodes));
    std::move(nodes.begin(), nodes.end(), std::back_inserter(scene.nodes));
    scene.connectors = buildConnectorEntries(document, connectorOptions(options));
    // Needs the node entries and the plain connectors in the scene already. The null says that
    // there is no earlier drawing to start from.
    scene.routing = sceneRouting(document, scene, options.labelChip, nullptr, options.rememberRoutes);
    // With 1 frame, 2 anchors and 5 nodes the list holds 8 entries, and the diagram nodes start at
    // 8 - 5 = 3.
    const std::size_t nodeStart = scene.nodes.size() - document.nodes.size();
    for (std::size_t i = 0; i < scene.connectors.size(); ++i) {
        // A connector without a route keeps its empty placement.
        if (scene.routing->connectorOf[i] != kNotRouted) placeSceneRoute(scene, nodeStart, i, scene.connectors[i]);
    }
    return scene;
}

// Expects a scene built from `before` with the same theme and editable flag, since entries of
// unchanged nodes and connectors are not rebuilt. Every empty result is returned before the scene
// is touched, so the caller can then still build it anew; past those checks the scene is edited in
// place. A diff with no entries means that nothing drawn has changed.
std::optional<SceneDiff> updateCanvasSceneNodes(CanvasScene& scene, const Document& before, const Document& after,
                                                const CanvasSceneOptions& options) {
    // Only this shape of change is handled in place: the same nodes in the
    // same order, and the very same edges and groups.
    if (before.nodes.size() != after.nodes.size() || before.edges.size() != after.edges.size() ||
        before.groups.size() != after.groups.size() || scene.connectors.size() != after.edges.size() ||
        scene.nodes.size() < after.nodes.size()) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < after.edges.size(); ++i) {
        // Compares the pointers, not the contents: an equal copy of an edge counts as a different
        // one and leads to a full build.
        if (before.edges[i] != after.edges[i]) return std::nullopt;
    }
    for (std::size_t i = 0; i < after.groups.size(); ++i) {
        if (before.groups[i] != after.groups[i]) return std::nullopt;
    }
    std::vector<std::size_t> changedNodes;
    for (std::size_t i = 0; i < after.nodes.size(); ++i) {
        // The same object is taken as unchanged without a look inside, so an edited node has to
        // arrive as a new object.
        if (before.nodes[i] == after.nodes[i]) continue;
        // Another id in the same place means nodes were swapped or reordered, and edges and groups
        // that name nodes by id may then resolve differently.
        if (before.nodes[i]->id != after.nodes[i]->id) return std::nullopt;
        changedNodes.push_back(i);
    }
    // Frames and anchors come first in the scene, then one entry per node.
    const std::size_t nodeStart = scene.nodes.size() - after.nodes.size();
    // All frames are built again, since a moved member changes its group's box though the group
    // itself is the same object.
    std::vector<CanvasNodeEntry> frames = buildGroupFrames(after, options.theme);
    if (frames.size() > nodeStart) return std::nullopt;
    // The frames must be the same ones as before, in the same places.
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (scene.nodes[i].type != kDiagramGroupEntryType || scene.nodes[i].id != frames[i].id) return std::nullopt;
    }
    // With fewer frames than before, the entry just after the matching ones is a leftover frame,
    // which cannot be removed in place without shifting the entries behind it.
    if (frames.size() < nodeStart && scene.nodes[frames.size()].type == kDiagramGroupEntryType) return std::nullopt;

    SceneDiff diff;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (sameEntry(scene.nodes[i], frames[i])) continue;
        scene.nodes[i] = std::move(frames[i]);
        diff.changedNodes.push_back(i);
    }
    // Holds views of ids in `after`, not in the scene's entries, which are overwritten in the loop
    // below.
    std::unordered_set<std::string_view> movedIds;
    // Nodes drawn with another outline in place: routed ends on it move.
    std::unordered_set<std::string_view> reshapedIds;
    for (const std::size_t i : changedNodes) {
        CanvasNodeEntry entry = buildNodeEntry(*after.nodes[i], options.theme);
        CanvasNodeEntry& old = scene.nodes[nodeStart + i];
        // A node can be a new object and still draw the same; it then stays out of the diff and
        // causes no rerouting.
        if (sameEntry(old, entry)) continue;
        if (old.parentId != entry.parentId) diff.stackingChanged = true;
        // Compared while `old` still holds the previous entry. A node that both moved and changed
        // its outline counts as moved alone, which already redraws its connectors.
        if (old.position != entry.position || old.width != entry.width || old.height != entry.height) {
            movedIds.insert(after.nodes[i]->id);
        } else if (!sameOutline(old, entry)) {
            reshapedIds.insert(after.nodes[i]->id);
        }
        old = std::move(entry);
        diff.changedNodes.push_back(nodeStart + i);
    }
    // A new label or colour ends here: neither affects where connectors run, so the routes are
    // kept and no routing is done.
    if (movedIds.empty() && reshapedIds.empty()) return diff;

    // Connectors at a node that moved or changed size: their sides may
    // change and their routes do.
    const auto at = [](const std::unordered_set<std::string_view>& ids, const DiagramEdge& edge) {
        return (edge.sourceNodeId && ids.contains(*edge.sourceNodeId)) ||
               (edge.targetNodeId && ids.contains(*edge.targetNodeId));
    };
    // Filled in edge order, as is `reshaped`, so both are ascending without repeats. The set
    // unions and the binary search below depend on that. An edge at both a moved and a reshaped
    // node goes in here alone.
    std::vector<std::size_t> touched;
    // Connectors at a node reshaped in place: their routed ends on it move.
    std::vector<std::size_t> reshaped;
    bool freeEnded = false;
    for (std::size_t i = 0; i < after.edges.size(); ++i) {
        const DiagramEdge& edge = *after.edges[i];
        if (at(movedIds, edge)) {
            touched.push_back(i);
            freeEnded = freeEnded || !edge.sourceNodeId || !edge.targetNodeId;
        } else if (at(reshapedIds, edge)) {
            reshaped.push_back(i);
        }
    }
    // Moving a node may reroute connectors that do not touch it, and a
    // rerouted connector is drawn anew from its edge.
    std::shared_ptr<const SceneRouting> routing =
        sceneRouting(after, scene, options.labelChip, scene.routing, options.rememberRoutes, options.draftRoutes);
    // The old routing is still needed for this comparison, so the scene takes over the new one
    // only afterwards.
    const std::vector<std::size_t> rerouted = changedRoutes(scene.routing.get(), *routing);
    scene.routing = std::move(routing);
    std::vector<std::size_t> replaced;
    // The union needs ascending input from changedRoutes too. With rerouted {2, 5}, reshaped {5}
    // and touched {1, 2}, `replaced` is {2, 5} and `redrawn` is {1, 2, 5}.
    std::set_union(rerouted.begin(), rerouted.end(), reshaped.begin(), reshaped.end(), std::back_inserter(replaced));
    std::vector<std::size_t> redrawn;
    std::set_union(touched.begin(), touched.end(), replaced.begin(), replaced.end(), std::back_inserter(redrawn));
    if (redrawn.empty()) return diff;
    // A connector between two nodes shares its pair with connectors between
    // the same two nodes alone, and those touch the moved node too: their
    // parallel indices are counted among the touched ones. A free-ended one
    // is counted by its own id, so the whole document is counted then, as
    // it is for rerouted connectors that do not touch a moved node.
    std::vector<int> parallel(redrawn.size(), 0);
    // `redrawn` contains all of `touched`, so a difference in size means that some connector came
    // in by rerouting or reshaping alone.
    if (freeEnded || redrawn.size() != touched.size()) {
        const std::vector<int> all = parallelIndices(after);
        for (std::size_t k = 0; k < redrawn.size(); ++k) parallel[k] = all[redrawn[k]];
    } else {
        std::unordered_map<PairView, int, PairViewHash> counters;
        for (std::size_t k = 0; k < redrawn.size(); ++k) {
            const DiagramEdge& edge = *after.edges[redrawn[k]];
            // Keeps the 0 it was initialised with and leaves the counter alone, the same rule as
            // in parallelIndices.
            if (edge.sourceHandle || edge.targetHandle) continue;
            // Both ids are present: on this branch the redrawn connectors are exactly the touched
            // ones, and none of those has a free end.
            const std::string_view a = *edge.sourceNodeId;
            const std::string_view b = *edge.targetNodeId;
            parallel[k] = counters[a < b ? PairView{a, b} : PairView{b, a}]++;
        }
    }
    // Only the nodes these connectors name are looked up; the first node
    // with an id wins, as in the whole index.
    std::unordered_set<std::string_view> named;
    for (const std::size_t i : redrawn) {
        const DiagramEdge& edge = *after.edges[i];
        if (edge.sourceNodeId) named.insert(*edge.sourceNodeId);
        if (edge.targetNodeId) named.insert(*edge.targetNodeId);
    }
    NodeIndex index;
    for (const auto& node : after.nodes) {
        if (named.contains(node->id)) index.emplace(node->id, node.get());
    }
    const ConnectorEntryOptions connector = connectorOptions(options);
    for (std::size_t k = 0; k < redrawn.size(); ++k) {
        // The same i serves for the edge, the scene connector and connectorOf; the size check at
        // the top ensures that there is one connector per edge.
        const std::size_t i = redrawn[k];
        ConnectorEntry entry = buildConnectorEntry(index, *after.edges[i], parallel[k], connector);
        if (i < scene.routing->connectorOf.size() && scene.routing->connectorOf[i] != kNotRouted)
            placeSceneRoute(scene, nodeStart, i, entry);
        // A connector at a moved node is redrawn even when its entry is the same.
        const bool atMoved = std::binary_search(touched.begin(), touched.end(), i);
        // A connector that was merely rerouted or reshaped is reported only if its drawing
        // differs. Since `redrawn` is ascending, so are the reported connector indices.
        if (!atMoved && sameEntry(scene.connectors[i], entry)) continue;
        scene.connectors[i] = std::move(entry);
        diff.changedConnectors.push_back(i);
    }
    return diff;
}
}  // namespace quillory
