/*
 * Copies a selection into a small document, builds the batch that removes it for a cut, and builds
 * the batch that adds it to a target for a paste. copiedFragment decides what travels; cutBatch
 * takes its result along with the same selection, so that it names only what was taken for
 * deletion. pasteFragment picks one offset for everything, gives new ids, and rewrites the
 * references between the copies. The functions return new values and leave the documents they read
 * unchanged.
 */
#include "shell/model/ClipboardFragment.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "canvas/model/CanvasGrid.h"
#include "canvas/model/CanvasScene.h"

namespace quillory {

namespace {

// The furthest a cascading paste steps before it settles for a taken place.
constexpr int kMaxCascadeSteps = 1000;

// Starts inside out, so the first add sets all four sides and empty() needs no flag. A single
// point gives left == right and counts as not empty. The centre of an empty box would be NaN, so
// test empty() first.
struct Box {
    double left = std::numeric_limits<double>::infinity();
    double top = std::numeric_limits<double>::infinity();
    double right = -std::numeric_limits<double>::infinity();
    double bottom = -std::numeric_limits<double>::infinity();

    void add(Point point) { add(point, {0, 0}); }
    void add(Point point, Size size) {
        left = std::min(left, point.x);
        top = std::min(top, point.y);
        right = std::max(right, point.x + size.width);
        bottom = std::max(bottom, point.y + size.height);
    }
    bool empty() const { return left > right; }
    Point centre() const { return {(left + right) / 2, (top + bottom) / 2}; }
};

Box fragmentBox(const Document& fragment) {
    Box box;
    for (const NodePtr& node : fragment.nodes) box.add(node->position, node->size);
    // Connector points count only when there are no nodes, so a connector bending far out does not
    // shift the centre of copied nodes.
    if (!box.empty()) return box;
    for (const EdgePtr& edge : fragment.edges) {
        if (edge->sourcePoint) box.add(*edge->sourcePoint);
        if (edge->targetPoint) box.add(*edge->targetPoint);
        for (const Point& point : edge->controlPoints.value_or(std::vector<Point>{})) box.add(point);
    }
    return box;
}

Point shifted(Point point, Point by) { return {point.x + by.x, point.y + by.y}; }

// The cascade step: the first multiple of the offset at which no pasted
// node sits exactly on a node of the target.
Point cascadeOffset(const Document& fragment, const Document& target) {
    std::set<std::pair<double, double>> taken;
    for (const NodePtr& node : target.nodes) taken.emplace(node->position.x, node->position.y);
    // Steps start at 1, so the cascade never tries offset 0. If the copied node is still in place
    // and an earlier paste took step 1, step 2 is tried next. Positions must match exactly to
    // clash, and a fragment without nodes takes the first step.
    for (int step = 1; step < kMaxCascadeSteps; ++step) {
        const double offset = kPasteOffset * step;
        const bool clashes = std::any_of(fragment.nodes.begin(), fragment.nodes.end(), [&](const NodePtr& node) {
            return taken.contains({node->position.x + offset, node->position.y + offset});
        });
        if (!clashes) return {offset, offset};
    }
    return {kPasteOffset * kMaxCascadeSteps, kPasteOffset * kMaxCascadeSteps};
}

Point pasteOffset(const Document& fragment, const Document& target, std::optional<Point> pointer) {
    if (!pointer) return cascadeOffset(fragment, target);
    const Box box = fragmentBox(fragment);
    if (box.empty()) return {0, 0};
    const Point middle = box.centre();
    // The offset is snapped, not each item, so the pasted items keep their distances from one
    // another.
    return {snapToGrid(pointer->x - middle.x), snapToGrid(pointer->y - middle.y)};
}

}  // namespace

Document copiedFragment(const Document& document, const std::vector<std::string>& nodeIds,
                        const std::vector<std::string>& edgeIds) {
    Document fragment;
    fragment.id = document.id;
    fragment.title = document.title;
    fragment.description = document.description;
    fragment.createdAt = document.createdAt;
    fragment.updatedAt = document.updatedAt;
    fragment.appearance = document.appearance;

    std::unordered_set<std::string_view> selectedNodes;
    for (const std::string& id : nodeIds) {
        if (!isInternalId(id)) selectedNodes.insert(id);
    }
    const std::unordered_set<std::string_view> selectedEdges(edgeIds.begin(), edgeIds.end());

    std::unordered_set<std::string_view> kept;
    // `kept` is completed before any node is copied, because a child can stand before its parent
    // in the list and the parent test below needs the full set.
    for (const NodePtr& node : document.nodes) {
        if (selectedNodes.contains(node->id)) kept.insert(node->id);
    }
    for (const NodePtr& node : document.nodes) {
        if (!kept.contains(node->id)) continue;
        if (node->parentId && !kept.contains(*node->parentId)) {
            // Document nodes are shared and constant, so the link to a parent left behind is
            // dropped on a copy; other nodes share the pointer.
            DiagramNode copy = *node;
            copy.parentId.reset();
            fragment.nodes.push_back(std::make_shared<const DiagramNode>(std::move(copy)));
        } else {
            fragment.nodes.push_back(node);
        }
    }
    // A free end counts as kept. A connector between two copied nodes comes along even unselected,
    // one with a free end only when selected, and one tied to a node left behind not at all.
    const auto endKept = [&](const std::optional<std::string>& nodeId) { return !nodeId || kept.contains(*nodeId); };
    for (const EdgePtr& edge : document.edges) {
        if (!endKept(edge->sourceNodeId) || !endKept(edge->targetNodeId)) continue;
        const bool between = edge->sourceNodeId && edge->targetNodeId;
        if (between || selectedEdges.contains(edge->id)) fragment.edges.push_back(edge);
    }
    for (const GroupPtr& group : document.groups) {
        // all_of is true for an empty list, so a group without members needs this test to stay
        // out.
        if (group->nodeIds.empty()) continue;
        if (std::all_of(group->nodeIds.begin(), group->nodeIds.end(),
                        [&](const std::string& id) { return kept.contains(id); })) {
            fragment.groups.push_back(group);
        }
    }
    return fragment;
}

bool emptyFragment(const Document& fragment) { return fragment.nodes.empty() && fragment.edges.empty(); }

std::vector<Operation> cutBatch(const Document& document, const Document& fragment,
                                const std::vector<std::string>& nodeIds, const std::vector<std::string>& edgeIds) {
    std::unordered_set<std::string_view> inFragmentNodes;
    for (const NodePtr& node : fragment.nodes) inFragmentNodes.insert(node->id);
    std::unordered_set<std::string_view> inFragmentEdges;
    for (const EdgePtr& edge : fragment.edges) inFragmentEdges.insert(edge->id);

    std::vector<Operation> batch;
    for (const GroupPtr& group : fragment.groups) batch.emplace_back(op::DeleteGroup{group->id});
    // Only what the fragment took goes: a connector it left out (its other
    // end outside the selection) is not carried anywhere, so it stays.
    for (const std::string& id : edgeIds) {
        if (inFragmentEdges.contains(id)) batch.emplace_back(op::DeleteEdge{id});
    }
    // Children that stay behind lose their parent link before the parent is deleted below, so that
    // deletion finds no remaining child tied to it.
    for (const NodePtr& node : document.nodes) {
        if (node->parentId && inFragmentNodes.contains(*node->parentId) && !inFragmentNodes.contains(node->id)) {
            NodePatch patch;
            patch.parentId = cleared;
            batch.emplace_back(op::UpdateNode{node->id, std::move(patch)});
        }
    }
    for (const std::string& id : nodeIds) {
        if (inFragmentNodes.contains(id)) batch.emplace_back(op::DeleteNode{id});
    }
    return batch;
}

PastedFragment pasteFragment(const Document& fragment, const Document& target, std::optional<Point> pointer,
                             const IdMaker& makeId) {
    PastedFragment out;
    if (emptyFragment(fragment)) return out;

    std::unordered_set<std::string> used;
    for (const NodePtr& node : target.nodes) used.insert(node->id);
    for (const EdgePtr& edge : target.edges) used.insert(edge->id);
    for (const GroupPtr& group : target.groups) used.insert(group->id);
    // Nodes, connectors and groups draw from one pool of used ids, and each new id joins it at
    // once, so two copies cannot share one. makeId has to vary its result, since a taken id is
    // answered by asking again.
    const auto freshId = [&](std::string_view prefix) {
        std::string id = makeId(prefix);
        while (used.contains(id)) id = makeId(prefix);
        used.insert(id);
        return id;
    };

    const Point offset = pasteOffset(fragment, target, pointer);
    std::unordered_map<std::string, std::string> newNodeIds;
    // All node ids are assigned first, so that `relinked` can resolve a parent that comes later in
    // the list.
    for (const NodePtr& node : fragment.nodes) newNodeIds.emplace(node->id, freshId("node"));
    const auto relinked = [&](const std::optional<std::string>& id) -> std::optional<std::string> {
        if (!id) return std::nullopt;
        const auto found = newNodeIds.find(*id);
        // A reference to a node outside the fragment becomes none, so it cannot attach to an
        // unrelated target node that has the same id.
        return found == newNodeIds.end() ? std::nullopt : std::optional<std::string>(found->second);
    };

    out.batch.reserve(fragment.nodes.size() + fragment.edges.size() + fragment.groups.size());
    for (const NodePtr& node : fragment.nodes) {
        DiagramNode copy = *node;
        copy.id = newNodeIds.at(node->id);
        copy.position = shifted(node->position, offset);
        copy.parentId = relinked(node->parentId);
        // The id is recorded before the copy is moved into the batch and can no longer be read.
        out.nodeIds.push_back(copy.id);
        out.batch.emplace_back(op::AddNode{std::move(copy)});
    }
    for (const EdgePtr& edge : fragment.edges) {
        DiagramEdge copy = *edge;
        copy.id = freshId("edge");
        copy.sourceNodeId = relinked(edge->sourceNodeId);
        copy.targetNodeId = relinked(edge->targetNodeId);
        if (copy.sourcePoint) copy.sourcePoint = shifted(*copy.sourcePoint, offset);
        if (copy.targetPoint) copy.targetPoint = shifted(*copy.targetPoint, offset);
        if (copy.controlPoints) {
            for (Point& point : *copy.controlPoints) point = shifted(point, offset);
        }
        out.edgeIds.push_back(copy.id);
        out.batch.emplace_back(op::AddEdge{std::move(copy)});
    }
    for (const GroupPtr& group : fragment.groups) {
        DiagramGroup copy = *group;
        copy.id = freshId("group");
        copy.nodeIds.clear();
        for (const std::string& member : group->nodeIds) {
            if (auto id = relinked(member)) copy.nodeIds.push_back(std::move(*id));
        }
        out.batch.emplace_back(op::AddGroup{std::move(copy)});
    }
    return out;
}

}  // namespace quillory
