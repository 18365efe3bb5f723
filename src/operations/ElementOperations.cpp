// The thirteen element operations, applied to the batch's working copy.
//
// Every operation checks everything it can fail on before it touches the
// working copy, so a failure leaves both the copy and the change sets as
// they were. Records are immutable and shared with earlier revisions: a
// change copies the one record, edits the copy and stores a new pointer.

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <variant>

#include "operations/OperationBatch.h"
#include "operations/layout/Layout.h"

namespace quillory {

namespace {

// Applies one element operation at a time to the batch's working document and records which
// element IDs it touched. applyElementOperation visits the operation's variant with an
// ElementApplier, which holds references to the document and the change sets, so successive steps
// build on each other. Adds refuse an ID already in use and append, updates swap in an edited copy
// through replaceRecord, and deletes erase by index. Lookups are linear scans by ID, and an index
// holds only until its vector next changes.
template <typename Ptr>
std::optional<std::size_t> findIndex(const std::vector<Ptr>& records, const std::string& id) {
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i]->id == id) return i;
    }
    return std::nullopt;
}

// Turns a missing ID into an OperationError that names the kind of element, so callers can use the
// index without checking it. Call it before the first change to the document.
template <typename Ptr>
std::size_t lookUp(const std::vector<Ptr>& records, const std::string& id, std::string_view kind) {
    if (auto index = findIndex(records, id)) return *index;
    throw OperationError::notFound(kind, id);
}

// Each key is merged separately: a patch with strokeWidth 3, fill cleared and the rest absent sets
// the width, removes the fill and leaves stroke, textColor and fontSize alone.
void mergeStyle(NodeStyle& style, const NodeStylePatch& patch) {
    patch.fill.applyTo(style.fill);
    patch.stroke.applyTo(style.stroke);
    patch.strokeWidth.applyTo(style.strokeWidth);
    patch.textColor.applyTo(style.textColor);
    patch.fontSize.applyTo(style.fontSize);
}

void mergeStyle(EdgeStyle& style, const EdgeStylePatch& patch) {
    patch.stroke.applyTo(style.stroke);
    patch.strokeWidth.applyTo(style.strokeWidth);
    patch.dashed.applyTo(style.dashed);
}

void mergeStyle(GroupStyle& style, const GroupStylePatch& patch) {
    patch.fill.applyTo(style.fill);
    patch.stroke.applyTo(style.stroke);
}

// The node references of an added or updated edge must name existing nodes.
void checkEdgeEnds(const Document& working, const DiagramEdge& edge) {
    // An end without a node ID passes, since an edge may be detached from nodes. When both ends
    // name missing nodes, the error reports the source, which is checked first.
    if (edge.sourceNodeId && !findIndex(working.nodes, *edge.sourceNodeId)) {
        throw OperationError::sourceNotFound(*edge.sourceNodeId);
    }
    if (edge.targetNodeId && !findIndex(working.nodes, *edge.targetNodeId)) {
        throw OperationError::targetNotFound(*edge.targetNodeId);
    }
}

// Visitor with one overload per element operation. Overload resolution prefers these exact matches
// to the template at the end, which catches the remaining record types.
class ElementApplier {
public:
    ElementApplier(Document& working, ChangeSets& changes) : doc_(working), changes_(changes) {}

    void operator()(const op::AddNode& op) {
        if (findIndex(doc_.nodes, op.node.id)) throw OperationError::duplicateId("node", op.node.id);
        doc_.nodes.push_back(std::make_shared<const DiagramNode>(op.node));
        changes_.nodes.add(op.node.id);
    }

    void operator()(const op::UpdateNode& op) {
        replaceRecord(doc_.nodes, op.nodeId, "node", changes_.nodes, [&](DiagramNode& node) {
            const NodePatch& patch = op.patch;
            if (patch.type) node.type = *patch.type;
            if (patch.label) node.label = *patch.label;
            patch.description.applyTo(node.description);
            patch.parentId.applyTo(node.parentId);
            if (patch.style) mergeStyle(node.style, *patch.style);
            if (patch.data) node.data = *patch.data;
        });
    }

    void operator()(const op::MoveNode& op) {
        replaceRecord(doc_.nodes, op.nodeId, "node", changes_.nodes,
                      [&](DiagramNode& node) { node.position = op.position; });
    }

    void operator()(const op::ResizeNode& op) {
        replaceRecord(doc_.nodes, op.nodeId, "node", changes_.nodes, [&](DiagramNode& node) { node.size = op.size; });
    }

    void operator()(const op::DeleteNode& op) {
        const std::size_t index = lookUp(doc_.nodes, op.nodeId, "node");
        const std::string id = op.nodeId;
        // Erasing shifts later nodes down, so their relative order stays but earlier indexes no
        // longer hold.
        doc_.nodes.erase(doc_.nodes.begin() + static_cast<std::ptrdiff_t>(index));
        changes_.nodes.add(id);

        // Attached edges go with the node rather than being left dangling.
        std::vector<EdgePtr> keptEdges;
        keptEdges.reserve(doc_.edges.size());
        for (EdgePtr& edge : doc_.edges) {
            // An absent end compares unequal to every string, so a detached edge is kept. An edge
            // with both ends on this node is removed and reported once.
            if (edge->sourceNodeId == id || edge->targetNodeId == id) {
                changes_.edges.add(edge->id);
            } else {
                // Moving the pointer out leaves a null behind in doc_.edges, so nothing may read
                // that vector until keptEdges replaces it below.
                keptEdges.push_back(std::move(edge));
            }
        }
        doc_.edges = std::move(keptEdges);

        // A group that loses its last member stays, empty.
        for (GroupPtr& group : doc_.groups) {
            if (std::find(group->nodeIds.begin(), group->nodeIds.end(), id) == group->nodeIds.end()) continue;
            // The stored record is const and may be shared with another revision, hence the copy.
            // Groups without the node were skipped above and keep their pointer, so they are not
            // reported.
            auto changed = std::make_shared<DiagramGroup>(*group);
            std::erase(changed->nodeIds, id);
            changes_.groups.add(changed->id);
            group = std::move(changed);
        }
    }

    void operator()(const op::AddEdge& op) {
        if (findIndex(doc_.edges, op.edge.id)) throw OperationError::duplicateId("edge", op.edge.id);
        // Both checks come before push_back, so a refused edge is neither stored nor reported.
        checkEdgeEnds(doc_, op.edge);
        doc_.edges.push_back(std::make_shared<const DiagramEdge>(op.edge));
        changes_.edges.add(op.edge.id);
    }

    void operator()(const op::UpdateEdge& op) {
        replaceRecord(doc_.edges, op.edgeId, "edge", changes_.edges, [&](DiagramEdge& edge) {
            const EdgePatch& patch = op.patch;
            patch.sourceNodeId.applyTo(edge.sourceNodeId);
            patch.targetNodeId.applyTo(edge.targetNodeId);
            patch.sourceHandle.applyTo(edge.sourceHandle);
            patch.targetHandle.applyTo(edge.targetHandle);
            patch.sourcePoint.applyTo(edge.sourcePoint);
            patch.targetPoint.applyTo(edge.targetPoint);
            patch.label.applyTo(edge.label);
            if (patch.direction) edge.direction = *patch.direction;
            if (patch.lineType) edge.lineType = *patch.lineType;
            patch.controlPoints.applyTo(edge.controlPoints);
            if (patch.style) mergeStyle(edge.style, *patch.style);
            if (patch.data) edge.data = *patch.data;
            // Runs after the patch so that it sees the resulting ends, including one the patch did
            // not mention. A throw here drops only the edited copy, because replaceRecord has not
            // stored it yet.
            checkEdgeEnds(doc_, edge);
        });
    }

    void operator()(const op::DeleteEdge& op) {
        const std::size_t index = lookUp(doc_.edges, op.edgeId, "edge");
        doc_.edges.erase(doc_.edges.begin() + static_cast<std::ptrdiff_t>(index));
        changes_.edges.add(op.edgeId);
    }

    void operator()(const op::AddGroup& op) {
        if (findIndex(doc_.groups, op.group.id)) throw OperationError::duplicateId("group", op.group.id);
        doc_.groups.push_back(std::make_shared<const DiagramGroup>(op.group));
        changes_.groups.add(op.group.id);
    }

    void operator()(const op::UpdateGroup& op) {
        replaceRecord(doc_.groups, op.groupId, "group", changes_.groups, [&](DiagramGroup& group) {
            const GroupPatch& patch = op.patch;
            if (patch.label) group.label = *patch.label;
            // The member list is replaced whole, not merged: members a, b patched with b, c become
            // b, c.
            if (patch.nodeIds) group.nodeIds = *patch.nodeIds;
            if (patch.style) mergeStyle(group.style, *patch.style);
        });
    }

    void operator()(const op::DeleteGroup& op) {
        const std::size_t index = lookUp(doc_.groups, op.groupId, "group");
        doc_.groups.erase(doc_.groups.begin() + static_cast<std::ptrdiff_t>(index));
        changes_.groups.add(op.groupId);
    }

    // These fields belong to the document itself, not to a shared record, so they are edited in
    // place and no change set gets an entry.
    void operator()(const op::SetDocumentMetadata& op) {
        const DocumentMetadataPatch& patch = op.patch;
        if (patch.title) doc_.title = *patch.title;
        patch.description.applyTo(doc_.description);
        // Keys are written over the map; no key can be removed this way.
        if (patch.metadata) {
            for (const auto& [key, value] : patch.metadata->items()) doc_.metadata[key] = value;
        }
        if (patch.appearance) {
            if (patch.appearance->theme) doc_.appearance.theme = *patch.appearance->theme;
            if (patch.appearance->background) doc_.appearance.background = *patch.appearance->background;
        }
        patch.viewport.applyTo(doc_.viewport);
    }

    void operator()(const op::AutoLayout& op) {
        Document laidOut = layoutDocument(doc_, op.options);
        // Old positions are saved before the node list is replaced, because the comparison below
        // needs both.
        std::unordered_map<std::string, Point> before;
        before.reserve(doc_.nodes.size());
        for (const NodePtr& node : doc_.nodes) before.emplace(node->id, node->position);
        doc_.nodes = std::move(laidOut.nodes);
        for (const NodePtr& node : doc_.nodes) {
            auto it = before.find(node->id);
            // Compares positions, not pointers: a node that ends where it started is not reported,
            // even if the layout gave it a new record.
            if (it == before.end() || it->second != node->position) changes_.nodes.add(node->id);
        }
        // Edges between laid-out nodes lose their bends; only those are new records.
        for (std::size_t i = 0; i < doc_.edges.size() && i < laidOut.edges.size(); ++i)
            if (laidOut.edges[i] != doc_.edges[i]) changes_.edges.add(laidOut.edges[i]->id);
        // Must follow the loop above, which compares old and new edge pointers index by index.
        doc_.edges = std::move(laidOut.edges);
    }

    // std::visit needs a callable for every alternative, so this takes the arrangement records.
    // Its logic_error is not an OperationError, so the batch's handler does not catch it.
    template <typename Arrangement>
    void operator()(const Arrangement&) {
        throw std::logic_error("arrangement operations must be expanded before they are applied");
    }

private:
    // Copies the record named `id`, lets `change` edit the copy and puts the
    // copy in the original's place, so the revision passed in keeps its own.
    // A throw from `change` leaves the working copy as it was.
    template <typename Record, typename Change>
    void replaceRecord(std::vector<std::shared_ptr<const Record>>& records, const std::string& id,
                       std::string_view kind, ChangeSet& changed, Change&& change) {
        const std::size_t index = lookUp(records, id, kind);
        auto copy = std::make_shared<Record>(*records[index]);
        change(*copy);
        // Stored only once `change` has returned. Even a patch with every field absent stores a
        // new record and reports the ID.
        records[index] = std::move(copy);
        changed.add(id);
    }

    Document& doc_;
    ChangeSets& changes_;
};

}  // namespace

// Keeps first-touch order without repeats: adding n2, n1, n2 yields n2, n1.
void ChangeSet::add(const std::string& id) {
    if (seen_.insert(id).second) ids_.push_back(id);
}

// A throw undoes nothing from earlier steps; runValidatedBatch relies on discarding its whole
// working copy instead.
void applyElementOperation(Document& working, const Operation& operation, ChangeSets& changes) {
    std::visit(ElementApplier(working, changes), operation.body);
}

}  // namespace quillory
