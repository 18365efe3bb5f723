/*
 * Builds lists of operations from a document and the selected ids; the document is read and never
 * changed. The align, distribute, order, group and delete functions pass node ids through
 * existingNodeIds, so unknown and repeated ids are gone before anything is counted. The order
 * inside a batch matters, as later operations rely on what earlier ones removed or added. Lookups
 * hold views and pointers into the document and the id lists, so those must stay alive and
 * unchanged during a call.
 */
#include "shell/model/ArrangeCommands.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace quillory {

namespace {

// The keys are views of the nodes' own ids and the values are plain pointers, so the map is usable
// only while the document lives. If an id occurred twice, emplace would keep the first node.
std::unordered_map<std::string_view, const DiagramNode*> nodesById(const Document& document) {
    std::unordered_map<std::string_view, const DiagramNode*> nodes;
    nodes.reserve(document.nodes.size());
    for (const NodePtr& node : document.nodes) nodes.emplace(node->id, node.get());
    return nodes;
}

// The value of the edge `edge` names on a node, larger meaning further out
// for right and bottom.
double edgeValue(const DiagramNode& node, AlignEdge edge) {
    // Left and top are negated so that one greater-than test finds the outermost node: left edges
    // at 40 and 10 give -40 and -10, and the node at 10 wins. Centre and middle give 0 for every
    // node, so none beats another.
    switch (edge) {
        case AlignEdge::Left: return -node.position.x;
        case AlignEdge::Right: return node.position.x + node.size.width;
        case AlignEdge::Top: return -node.position.y;
        case AlignEdge::Bottom: return node.position.y + node.size.height;
        case AlignEdge::Centre:
        case AlignEdge::Middle: return 0;
    }
    return 0;
}

// Moves `last` (the ids that must be drawn last, in the order wanted) to
// the end of the node list.
std::vector<Operation> reorderBatch(const Document& document, const std::vector<std::string>& last) {
    // Either nothing moves, or everything moves and keeps its order: both leave the drawing order
    // as it is. The second case relies on the callers, which list ids in document order.
    if (last.empty() || last.size() == document.nodes.size()) return {};
    // Already the tail of the list, in this order: nothing to do.
    const std::size_t tail = document.nodes.size() - last.size();
    bool inPlace = true;
    // For nodes A, B, C and last = {A}, tail is 2 and C is compared with A, so the batch goes on
    // to make B, C, A. With last = {B, C}, tail is 1, both match and no operation is made.
    for (std::size_t i = 0; i < last.size() && inPlace; ++i) inPlace = document.nodes[tail + i]->id == last[i];
    if (inPlace) return {};

    const std::unordered_set<std::string_view> moved(last.begin(), last.end());
    const auto nodes = nodesById(document);
    std::vector<Operation> batch;
    // All deletions come before the additions, so an id is free again when its node is added back.
    // The copies come from the unchanged document, so each id in `last` must exist there: at()
    // throws on an unknown one.
    for (const std::string& id : last) batch.emplace_back(op::DeleteNode{id});
    for (const std::string& id : last) batch.emplace_back(op::AddNode{*nodes.at(id)});
    // Connectors follow the nodes, so their ends exist again by then. Walking the document's
    // connectors, not the moved nodes, adds one with both ends moved just once.
    for (const EdgePtr& edge : document.edges) {
        const bool touches = (edge->sourceNodeId && moved.contains(*edge->sourceNodeId)) ||
                             (edge->targetNodeId && moved.contains(*edge->targetNodeId));
        if (touches) batch.emplace_back(op::AddEdge{*edge});
    }
    for (const GroupPtr& group : document.groups) {
        const bool touches = std::any_of(group->nodeIds.begin(), group->nodeIds.end(),
                                         [&](const std::string& id) { return moved.contains(id); });
        if (!touches) continue;
        GroupPatch patch;
        // The patch carries the whole member list, so members that did not move keep their places
        // in it as well.
        patch.nodeIds = group->nodeIds;
        batch.emplace_back(op::UpdateGroup{group->id, std::move(patch)});
    }
    return batch;
}

}  // namespace

std::string_view alignLabel(AlignEdge edge) {
    switch (edge) {
        case AlignEdge::Left: return "Align left";
        case AlignEdge::Centre: return "Align centre";
        case AlignEdge::Right: return "Align right";
        case AlignEdge::Top: return "Align top";
        case AlignEdge::Middle: return "Align middle";
        case AlignEdge::Bottom: return "Align bottom";
    }
    return "";
}

std::vector<std::string> existingNodeIds(const Document& document, const std::vector<std::string>& nodeIds) {
    const auto nodes = nodesById(document);
    std::vector<std::string> existing;
    std::unordered_set<std::string_view> seen;
    // The walk follows `nodeIds`, not the document, to keep the selection order that alignBatch
    // needs to pick its anchor. Selecting {b, x, a, b} with only a and b in the document gives {b,
    // a}.
    for (const std::string& id : nodeIds) {
        if (nodes.contains(id) && seen.insert(id).second) existing.push_back(id);
    }
    return existing;
}

std::vector<Operation> alignBatch(const Document& document, const std::vector<std::string>& nodeIds, AlignEdge edge) {
    std::vector<std::string> ids = existingNodeIds(document, nodeIds);
    if (ids.size() < kMinAlignNodes) return {};
    const auto nodes = nodesById(document);
    // A copy, not a reference, because `ids` is moved into the operation below while the anchor is
    // still needed.
    std::string anchor = ids.front();
    for (const std::string& id : ids) {
        // Strictly greater, so the first selected node stays the anchor on a tie; centre and
        // middle tie throughout and so keep ids.front().
        if (edgeValue(*nodes.at(id), edge) > edgeValue(*nodes.at(anchor), edge)) anchor = id;
    }
    switch (edge) {
        case AlignEdge::Left:
        case AlignEdge::Centre:
        case AlignEdge::Right: {
            // Lining up left, centre or right edges puts them on a vertical line, hence
            // AlignVertical; top, middle and bottom use AlignHorizontal.
            const auto alignment = edge == AlignEdge::Left    ? op::AlignVertical::Alignment::Left
                                   : edge == AlignEdge::Right ? op::AlignVertical::Alignment::Right
                                                              : op::AlignVertical::Alignment::Center;
            return {op::AlignVertical{std::move(ids), alignment, anchor}};
        }
        case AlignEdge::Top:
        case AlignEdge::Middle:
        case AlignEdge::Bottom: {
            const auto alignment = edge == AlignEdge::Top      ? op::AlignHorizontal::Alignment::Top
                                   : edge == AlignEdge::Bottom ? op::AlignHorizontal::Alignment::Bottom
                                                               : op::AlignHorizontal::Alignment::Center;
            return {op::AlignHorizontal{std::move(ids), alignment, anchor}};
        }
    }
    return {};
}

std::vector<Operation> distributeBatch(const Document& document, const std::vector<std::string>& nodeIds,
                                       bool horizontal) {
    std::vector<std::string> ids = existingNodeIds(document, nodeIds);
    if (ids.size() < kMinDistributeNodes) return {};
    if (horizontal) return {op::DistributeHorizontally{std::move(ids), std::nullopt}};
    return {op::DistributeVertically{std::move(ids), std::nullopt}};
}

std::vector<Operation> bringToFrontBatch(const Document& document, const std::vector<std::string>& nodeIds) {
    const std::vector<std::string> ids = existingNodeIds(document, nodeIds);
    const std::unordered_set<std::string_view> selected(ids.begin(), ids.end());
    std::vector<std::string> last;
    // Collected by walking the document, not the selection, so the moved nodes keep their relative
    // order: with A, B, C, D and a selection of {D, B}, `last` is {B, D} and the result A, C, B,
    // D.
    for (const NodePtr& node : document.nodes) {
        if (selected.contains(node->id)) last.push_back(node->id);
    }
    return reorderBatch(document, last);
}

std::vector<Operation> sendToBackBatch(const Document& document, const std::vector<std::string>& nodeIds) {
    const std::vector<std::string> ids = existingNodeIds(document, nodeIds);
    if (ids.empty()) return {};
    const std::unordered_set<std::string_view> selected(ids.begin(), ids.end());
    std::vector<std::string> last;
    // Moving everything else to the end leaves the selection at the start of the list: with A, B,
    // C, D and C selected, A, B and D are added again and the result is C, A, B, D.
    for (const NodePtr& node : document.nodes) {
        if (!selected.contains(node->id)) last.push_back(node->id);
    }
    return reorderBatch(document, last);
}

std::vector<Operation> groupBatch(const Document& document, const std::vector<std::string>& nodeIds,
                                  std::string groupId) {
    const std::vector<std::string> ids = existingNodeIds(document, nodeIds);
    if (ids.size() < kMinGroupNodes) return {};
    const std::unordered_set<std::string_view> selected(ids.begin(), ids.end());
    DiagramGroup group;
    group.id = std::move(groupId);
    group.label = std::string(kNewGroupLabel);
    for (const NodePtr& node : document.nodes) {
        if (selected.contains(node->id)) group.nodeIds.push_back(node->id);
    }
    return {op::AddGroup{std::move(group)}};
}

std::vector<std::string> ungroupTargets(const Document& document, const std::vector<std::string>& nodeIds,
                                        const std::vector<std::string>& groupIds) {
    std::vector<std::string> targets;
    std::unordered_set<std::string_view> seen;
    for (const std::string& id : groupIds) {
        const bool exists = std::any_of(document.groups.begin(), document.groups.end(),
                                        [&](const GroupPtr& group) { return group->id == id; });
        if (exists && seen.insert(id).second) targets.push_back(id);
    }
    // The second pass adds groups reached through a selected node. With G1 holding a, G2 holding
    // b, and node a and group G2 selected, the result is {G2, G1}; `seen` keeps a group that
    // qualifies both ways from being listed twice.
    const std::unordered_set<std::string_view> selected(nodeIds.begin(), nodeIds.end());
    for (const GroupPtr& group : document.groups) {
        if (seen.contains(group->id)) continue;
        const bool holds = std::any_of(group->nodeIds.begin(), group->nodeIds.end(),
                                       [&](const std::string& id) { return selected.contains(id); });
        if (holds) {
            seen.insert(group->id);
            targets.push_back(group->id);
        }
    }
    return targets;
}

std::vector<Operation> deleteWithGroupsBatch(const Document& document, const std::vector<std::string>& nodeIds,
                                             const std::vector<std::string>& edgeIds,
                                             const std::vector<std::string>& groupIds) {
    std::vector<Operation> batch;
    std::vector<std::string> nodes = nodeIds;
    std::unordered_set<std::string_view> seenGroups;
    for (const std::string& id : groupIds) {
        for (const GroupPtr& group : document.groups) {
            // The id is marked as seen only when a group has it; a repeat then fails the insert,
            // so its deletion and its members are not added again.
            if (group->id != id || !seenGroups.insert(id).second) continue;
            batch.emplace_back(op::DeleteGroup{id});
            // Members join the selected nodes here and may repeat them; existingNodeIds below lets
            // each through once.
            nodes.insert(nodes.end(), group->nodeIds.begin(), group->nodeIds.end());
        }
    }
    std::unordered_set<std::string_view> seenEdges;
    for (const std::string& id : edgeIds) {
        if (seenEdges.insert(id).second) batch.emplace_back(op::DeleteEdge{id});
    }
    // Deleting a node takes its connectors along: a selected connector of a
    // deleted node is deleted first, above, so the batch never names a gone one.
    for (const std::string& id : existingNodeIds(document, nodes)) batch.emplace_back(op::DeleteNode{id});
    return batch;
}

std::vector<Operation> ungroupBatch(const std::vector<std::string>& groupIds) {
    std::vector<Operation> batch;
    // Ids are taken as given, one deletion each, so the caller passes a list without repeats or
    // unknown groups, as ungroupTargets returns.
    for (const std::string& id : groupIds) batch.emplace_back(op::DeleteGroup{id});
    return batch;
}

namespace {

// Shared by the line type and direction batches: `get` reads the member to compare and `patch`
// sets a member in an otherwise empty patch. Both must name the same member, or the comparison
// would skip the wrong connectors.
template <typename Value, typename Get, typename Patch>
std::vector<Operation> edgeBatch(const Document& document, const std::vector<std::string>& edgeIds, Value value,
                                 Get get, Patch patch) {
    std::vector<Operation> batch;
    std::unordered_set<std::string_view> seen;
    for (const std::string& id : edgeIds) {
        if (!seen.insert(id).second) continue;
        for (const EdgePtr& edge : document.edges) {
            if (edge->id != id || get(*edge) == value) continue;
            EdgePatch change;
            patch(change, value);
            batch.emplace_back(op::UpdateEdge{id, std::move(change)});
        }
    }
    return batch;
}

// The first connector found sets the value and a different one ends the search. Straight and
// Straight give Straight; Straight and Bezier give nullopt, the same as when no id is found. The
// return type follows whatever `get` returns.
template <typename Get>
auto sharedValue(const Document& document, const std::vector<std::string>& edgeIds, Get get)
    -> std::optional<decltype(get(std::declval<const DiagramEdge&>()))> {
    std::optional<decltype(get(std::declval<const DiagramEdge&>()))> shared;
    for (const std::string& id : edgeIds) {
        for (const EdgePtr& edge : document.edges) {
            if (edge->id != id) continue;
            if (shared && *shared != get(*edge)) return std::nullopt;
            shared = get(*edge);
        }
    }
    return shared;
}

}  // namespace

const std::vector<std::pair<LineType, std::string_view>>& lineTypeChoices() {
    static const std::vector<std::pair<LineType, std::string_view>> choices{
        {LineType::Straight, "Straight"}, {LineType::SmoothStep, "Smooth step"}, {LineType::Bezier, "Curved"}};
    return choices;
}

const std::vector<std::pair<EdgeDirection, std::string_view>>& directionChoices() {
    static const std::vector<std::pair<EdgeDirection, std::string_view>> choices{{EdgeDirection::Forward, "Forward"},
                                                                                 {EdgeDirection::Backward, "Backward"},
                                                                                 {EdgeDirection::Both, "Both ways"},
                                                                                 {EdgeDirection::None, "No arrows"}};
    return choices;
}

std::vector<Operation> lineTypeBatch(const Document& document, const std::vector<std::string>& edgeIds,
                                     LineType lineType) {
    return edgeBatch(
        document, edgeIds, lineType, [](const DiagramEdge& edge) { return edge.lineType; },
        [](EdgePatch& patch, LineType value) { patch.lineType = value; });
}

std::vector<Operation> directionBatch(const Document& document, const std::vector<std::string>& edgeIds,
                                      EdgeDirection direction) {
    return edgeBatch(
        document, edgeIds, direction, [](const DiagramEdge& edge) { return edge.direction; },
        [](EdgePatch& patch, EdgeDirection value) { patch.direction = value; });
}

std::optional<LineType> sharedLineType(const Document& document, const std::vector<std::string>& edgeIds) {
    return sharedValue(document, edgeIds, [](const DiagramEdge& edge) { return edge.lineType; });
}

std::optional<EdgeDirection> sharedDirection(const Document& document, const std::vector<std::string>& edgeIds) {
    return sharedValue(document, edgeIds, [](const DiagramEdge& edge) { return edge.direction; });
}

}  // namespace quillory
