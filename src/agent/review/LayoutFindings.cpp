/*
 * Turns layout metrics into findings that name the elements involved, describe the problem and,
 * for several kinds, carry lists of operations that could repair it. The builder first indexes
 * nodes, connectors and drawn paths by id, then runs one step per kind of problem, each appending
 * to a shared list that is handed over at the end. Cheap candidates are stored at once, while
 * reroutes and resizes wait in a `propose` callback that owns what it needs, so it can run after
 * the builder is gone. Group problems are worked out here from the group frames rather than read
 * from the metrics. A later check tells whether a finding still holds for a document and its
 * metrics, and findings can be written out as JSON.
 */
#include "agent/review/LayoutFindings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "agent/review/GeometryPredicates.h"
#include "canvas/model/CanvasScene.h"

namespace quillory {

namespace {

// Room left between boxes that a repair moves apart.
constexpr double kSeparationGap = 40;

std::string curlyQuoted(std::string_view text) { return "\u201c" + std::string(text) + "\u201d"; }

Box nodeBox(const DiagramNode& node) { return {node.position.x, node.position.y, node.size.width, node.size.height}; }

Json pointJson(double x, double y) { return Json{{"x", x}, {"y", y}}; }

Json moveNode(const DiagramNode& node, double x, double y) {
    return Json{{"type", "moveNode"}, {"nodeId", node.id}, {"position", pointJson(x, y)}};
}

// A move of several boxes, as the offset that moves them and its length.
struct Shift {
    double dx = 0;
    double dy = 0;
    double length() const { return std::hypot(dx, dy); }
};

// The four shifts that take box `moved` clear of `fixed` with the gap
// between, shortest first (ties keep right, down, left, up).
std::vector<Shift> clearingShifts(const Box& fixed, const Box& moved) {
    // Each shift is along one axis only, measured from where `moved` stands now. With `fixed` at
    // (0, 0) sized 100 x 50 and `moved` at (80, 0) of the same size, they are right 0 + 100 + 40 -
    // 80 = 60, down 90, left -220 and up -90. Sorted by length that gives right, down, up, left,
    // with down ahead of up because the sort is stable.
    std::vector<Shift> shifts{
        {fixed.x + fixed.width + kSeparationGap - moved.x, 0},
        {0, fixed.y + fixed.height + kSeparationGap - moved.y},
        {fixed.x - kSeparationGap - moved.width - moved.x, 0},
        {0, fixed.y - kSeparationGap - moved.height - moved.y},
    };
    std::stable_sort(shifts.begin(), shifts.end(),
                     [](const Shift& a, const Shift& b) { return a.length() < b.length(); });
    return shifts;
}

// Builds one candidate: a list of moves that belong together, since all nodes take the same offset
// and so keep their arrangement. The positions are absolute, worked out from where the nodes stand
// now, so the list fits only a document in which they have not moved since.
Json shiftNodes(const std::vector<const DiagramNode*>& nodes, const Shift& shift) {
    Json operations = Json::array();
    for (const DiagramNode* node : nodes) {
        operations.push_back(moveNode(*node, node->position.x + shift.dx, node->position.y + shift.dy));
    }
    return operations;
}

// Node boxes by grid cell, for finding the nodes a point lies in. A box
// too large for its cells is kept apart and read for every point.
class NodeGrid {
public:
    // Stores indices into `document.nodes`, not pointers, so the grid is valid only while that
    // list keeps its order.
    explicit NodeGrid(const Document& document) {
        for (std::size_t i = 0; i < document.nodes.size(); ++i) {
            const DiagramNode& node = *document.nodes[i];
            const double right = node.position.x + node.size.width;
            const double bottom = node.position.y + node.size.height;
            // The far corner is tested too, because a finite position plus a finite size can still
            // overflow to infinity. Such a node is never visited, and no point could be placed in
            // its cells.
            const bool finite = std::isfinite(node.position.x) && std::isfinite(node.position.y) &&
                                std::isfinite(right) && std::isfinite(bottom);
            if (!finite) continue;
            // An upper bound on the cells the box touches: a span of w can reach w / 128 + 2 cells
            // when it starts just before a cell border. A 1792 x 1792 node gives 16 * 16 = 256 and
            // still goes into cells, while 1920 x 1920 gives 17 * 17 = 289 and is kept apart.
            const double cells = (node.size.width / kCell + 2) * (node.size.height / kCell + 2);
            if (cells > kMostCellsPerNode) {
                large_.push_back(i);
                continue;
            }
            // Both ends are included, so a box is listed in every cell it touches. A node at x =
            // 100 and 60 wide ends at 160 and lands in columns 0 and 1, so a point at x = 150, in
            // column 1, still finds it.
            for (std::int64_t cx = cellOf(node.position.x); cx <= cellOf(right); ++cx) {
                for (std::int64_t cy = cellOf(node.position.y); cy <= cellOf(bottom); ++cy) {
                    cells_[key(cx, cy)].push_back(i);
                }
            }
        }
    }

    // Calls `visit` with the index of each node whose cells hold `p`, and of each large one.
    template <typename Visit>
    void forEachNear(Point p, Visit visit) const {
        // Large nodes come first and without any test of position, so a visit only means the node
        // may hold the point. The caller has to test the box itself.
        for (const std::size_t index : large_) visit(index);
        const auto cell = cells_.find(key(cellOf(p.x), cellOf(p.y)));
        if (cell == cells_.end()) return;
        for (const std::size_t index : cell->second) visit(index);
    }

private:
    static constexpr double kCell = 128;
    static constexpr double kMostCellsPerNode = 256;
    // Rounds down rather than towards zero, so that -1 falls in cell -1 and not in cell 0 with the
    // small positive coordinates. The value must be finite, as converting NaN or infinity to an
    // integer is undefined.
    static std::int64_t cellOf(double v) { return static_cast<std::int64_t>(std::floor(v / kCell)); }
    // Different cells can share a key: (1, 0) and (0, 1000003) both give 1000003. Their lists then
    // merge, which only adds nodes to visit and never hides one.
    static std::int64_t key(std::int64_t cx, std::int64_t cy) { return cx * 1000003 + cy; }

    std::unordered_map<std::int64_t, std::vector<std::size_t>> cells_;
    std::vector<std::size_t> large_;
};

class FindingBuilder {
public:
    // Keeps references to the document, metrics and fit, and views of ids owned by the document
    // and the geometry, so all four must outlive the builder and stay unchanged while it works.
    // Where an id occurs twice, `emplace` keeps the first entry.
    FindingBuilder(const Document& document, const RenderedGeometry& geometry, const LayoutMetrics& metrics,
                   const LabelFit& fit)
        : document_(document), metrics_(metrics), fit_(fit) {
        for (const NodePtr& node : document.nodes) nodes_.emplace(node->id, node.get());
        for (const EdgePtr& edge : document.edges) edges_.emplace(edge->id, &edge);
        for (const RenderedEdge& drawn : geometry.edges) drawn_.emplace(drawn.id, &drawn);
    }

    // Runs the group step alone. It reads only the document, so the builder may be given an empty
    // geometry and no fit for this.
    std::vector<LayoutFinding> buildGroupFindings() {
        groupFrames();
        return std::move(findings_);
    }

    // The order of the steps is the order of the findings in the result. The list is moved out at
    // the end, so a builder serves for one build.
    std::vector<LayoutFinding> build() {
        overlappingNodes();
        crowdedLabels();
        connectorsThroughNodes();
        overlappingConnectors();
        detours();
        labelOverflows();
        isolatedNodes();
        groupFrames();
        return std::move(findings_);
    }

private:
    // Null for an id the document does not have; the metrics' ids are looked up rather than
    // assumed to exist.
    const DiagramNode* node(const std::string& id) const {
        const auto found = nodes_.find(id);
        return found == nodes_.end() ? nullptr : found->second;
    }
    const DiagramEdge* edge(const std::string& id) const {
        const auto found = edges_.find(id);
        return found == edges_.end() ? nullptr : found->second->get();
    }
    // The shared record, for proposals made later.
    EdgePtr sharedEdge(const std::string& id) const {
        const auto found = edges_.find(id);
        return found == edges_.end() ? nullptr : *found->second;
    }

    // Falls back to the id itself when the node is unknown, so a message can always be put
    // together.
    std::string nodeLabel(const std::string& id) const {
        const DiagramNode* found = node(id);
        return curlyQuoted(found ? found->label : id);
    }
    std::string endLabel(const std::optional<std::string>& nodeId) const {
        return nodeId ? nodeLabel(*nodeId) : std::string("a free end");
    }
    // Reads like “Start” → “Check” (yes), with the connector's own label added only when it has
    // text. An end without a node becomes "a free end", and an unknown connector is shown by its
    // quoted id.
    std::string edgeLabel(const std::string& id) const {
        const DiagramEdge* found = edge(id);
        if (!found) return curlyQuoted(id);
        std::string text = endLabel(found->sourceNodeId) + " \u2192 " + endLabel(found->targetNodeId);
        if (found->label && !found->label->empty()) text += " (" + *found->label + ")";
        return text;
    }

    // The returned reference points into `findings_` and is good only until the next call, which
    // may move the vector's storage. Callers finish filling in one finding before adding another.
    LayoutFinding& add(const char* kind, std::vector<std::string> ids, std::vector<std::string> labels,
                       std::string message) {
        findings_.push_back({kind, std::move(ids), std::move(labels), std::move(message), {}, {}, std::nullopt});
        return findings_.back();
    }

    void overlappingNodes() {
        // A pair is skipped when either node is not in the document, since both boxes are needed
        // to work out the moves.
        for (const OverlappingNodePair& pair : metrics_.overlappingNodes) {
            const DiagramNode* first = node(pair.nodeIds[0]);
            const DiagramNode* second = node(pair.nodeIds[1]);
            if (!first || !second) continue;
            const std::string a = nodeLabel(first->id);
            const std::string b = nodeLabel(second->id);
            LayoutFinding& finding =
                add(kOverlappingNodesFinding, {first->id, second->id}, {a, b}, a + " and " + b + " overlap.");
            // The later node moves, then the earlier one, each the shortest way out.
            for (const auto& [fixed, moved] : {std::pair{first, second}, std::pair{second, first}}) {
                // Four shifts for each of the two boxes give eight candidates. The order is by box
                // first and length second, so a long move of the later node still comes before a
                // short move of the earlier one.
                for (const Shift& shift : clearingShifts(nodeBox(*fixed), nodeBox(*moved))) {
                    finding.candidates.push_back(shiftNodes({moved}, shift));
                }
            }
        }
    }

    // Ways to draw a connector anew: without its bends, then on each pair of
    // facing or parallel sides (a stored side cannot be cleared, only chosen).
    static std::vector<Json> rerouteCandidates(const DiagramEdge& edge) {
        std::vector<Json> candidates;
        // Each candidate is a list holding a single operation, in the same form as the lists of
        // moves.
        const auto patch = [&edge](Json changes) {
            return Json::array({Json{{"type", "updateEdge"}, {"edgeId", edge.id}, {"patch", std::move(changes)}}});
        };
        const bool bent = edge.controlPoints && !edge.controlPoints->empty();
        if (bent) candidates.push_back(patch({{"controlPoints", Json::array()}}));
        // A connector with a free end gets no side choices: at most the removal of its bends is
        // offered, and nothing at all if it is already straight.
        if (!edge.sourceNodeId || !edge.targetNodeId) return candidates;
        static constexpr std::pair<const char*, const char*> kSides[] = {
            {"bottom", "top"},    {"top", "bottom"}, {"right", "left"},  {"left", "right"},
            {"bottom", "bottom"}, {"top", "top"},    {"right", "right"}, {"left", "left"},
        };
        for (const auto& [source, target] : kSides) {
            // The pair of sides already in use is left out, as choosing it would change no side. A
            // bent connector with two nodes thus gets nine candidates, or eight when its present
            // sides are one of the pairs.
            if (edge.sourceHandle == source && edge.targetHandle == target) continue;
            Json changes = {{"sourceHandle", source}, {"targetHandle", target}};
            // Bends placed for the old sides are cleared in the same patch, so the new sides are
            // tried without them.
            if (bent) changes["controlPoints"] = Json::array();
            candidates.push_back(patch(std::move(changes)));
        }
        return candidates;
    }

    void connectorsThroughNodes() {
        for (const std::string& id : metrics_.edgeNodeIntersectionIds) {
            const DiagramEdge* found = edge(id);
            if (!found) continue;
            std::vector<std::string> crossed;
            if (const auto drawn = drawn_.find(id); drawn != drawn_.end()) {
                const std::vector<Point>& points = drawn->second->points;
                const DiagramNode* source = found->sourceNodeId ? node(*found->sourceNodeId) : nullptr;
                const DiagramNode* target = found->targetNodeId ? node(*found->targetNodeId) : nullptr;
                std::vector<std::size_t> inside;
                // The first two and last two points are not tested; a path of five points has only
                // point 2 tested. Writing the bound as `i + 2 < size` keeps it right for shorter
                // paths, where `size - 2` would wrap round in unsigned arithmetic.
                for (std::size_t i = 2; i + 2 < points.size(); ++i) {
                    const Point p = points[i];
                    // Must come before the grid lookup, which turns the coordinates into integers.
                    if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
                    nodeGrid().forEachNear(p, [&](std::size_t index) {
                        const DiagramNode& other = *document_.nodes[index];
                        // The connector's own end nodes are told apart by address, which works
                        // because both pointers lead to the document's node objects.
                        if (&other == source || &other == target) return;
                        // Many points of a path may fall in one node, which should be named once.
                        // The list stays short, so a plain search does.
                        if (std::find(inside.begin(), inside.end(), index) != inside.end()) return;
                        if (isInsideShrunkNode(p, other)) inside.push_back(index);
                    });
                }
                // Named in document order.
                std::sort(inside.begin(), inside.end());
                for (const std::size_t index : inside) crossed.push_back(nodeLabel(document_.nodes[index]->id));
            }
            std::string through;
            for (std::size_t i = 0; i < crossed.size(); ++i) through += (i == 0 ? "" : ", ") + crossed[i];
            LayoutFinding& finding =
                add(kConnectorThroughNodeFinding, {id}, {edgeLabel(id)},
                    edgeLabel(id) + " passes through " + (through.empty() ? "an unrelated node" : through) + ".");
            // The callback shares ownership of the connector, so it does not depend on the builder
            // or the document still being there. The pointer is not null, as `edge(id)` found the
            // same entry above.
            finding.propose = [connector = sharedEdge(id)] { return rerouteCandidates(*connector); };
        }
    }

    void overlappingConnectors() {
        for (const auto& pair : metrics_.overlappingEdgePairs) {
            const std::string a = edgeLabel(pair[0]);
            const std::string b = edgeLabel(pair[1]);
            LayoutFinding& finding =
                add(kOverlappingConnectorsFinding, {pair[0], pair[1]}, {a, b}, a + " runs along " + b + ".");
            std::vector<EdgePtr> both;
            for (const std::string& id : pair) {
                // A connector that is not in the document is left out, and the other one still
                // yields reroutes.
                if (EdgePtr found = sharedEdge(id)) both.push_back(std::move(found));
            }
            finding.propose = [both = std::move(both)] {
                std::vector<Json> candidates;
                for (const EdgePtr& one : both) {
                    for (Json& candidate : rerouteCandidates(*one)) candidates.push_back(std::move(candidate));
                }
                return candidates;
            };
        }
    }

    void detours() {
        for (const std::string& id : metrics_.excessiveDetourEdgeIds) {
            LayoutFinding& finding =
                add(kDetourFinding, {id}, {edgeLabel(id)}, edgeLabel(id) + " takes a long way round between its ends.");
            // The finding is reported even when the connector is unknown; it then just has no
            // `propose`.
            if (EdgePtr found = sharedEdge(id)) {
                finding.propose = [connector = std::move(found)] { return rerouteCandidates(*connector); };
            }
        }
    }

    void labelOverflows() {
        for (const std::string& id : metrics_.nodeContentIssueIds) {
            const DiagramNode* found = node(id);
            if (!found) continue;
            LayoutFinding& finding =
                add(kLabelOverflowFinding, {id}, {nodeLabel(id)},
                    "The label of " + nodeLabel(id) + " overflows its node or collides with its shape's lines.");
            // Without a fit function the overflow is still reported, only with no resize to offer.
            if (!fit_) continue;
            // Both the fit function and the node are copied, so the callback works on the node as
            // it was when the finding was made.
            finding.propose = [fit = fit_, node = *found]() -> std::vector<Json> {
                const std::optional<Size> size = fit(node);
                // No size, or the size the node already has, means a resize would change nothing,
                // so no candidate is given.
                if (!size || *size == node.size) return {};
                return {Json::array({Json{{"type", "resizeNode"},
                                          {"nodeId", node.id},
                                          {"size", {{"width", size->width}, {"height", size->height}}}}})};
            };
        }
    }

    void crowdedLabels() {
        for (const std::string& id : metrics_.crowdedEdgeLabelIds) {
            add(kCrowdedLabelFinding, {id}, {edgeLabel(id)},
                "The label of " + edgeLabel(id) + " overlaps a node or another connector's label.");
        }
    }

    void isolatedNodes() {
        // A lone node has nothing to connect to, so its lack of connectors is no problem.
        // `stillFound` applies the same condition and the two must stay in step.
        if (metrics_.nodeCount <= 1) return;
        for (const std::string& id : metrics_.isolatedNodeIds) {
            add(kIsolatedNodeFinding, {id}, {nodeLabel(id)}, nodeLabel(id) + " has no connectors.");
        }
    }

    void groupFrames() {
        const std::vector<CanvasNodeEntry> frames = buildGroupFrames(document_);
        if (frames.empty()) return;
        struct Frame {
            const DiagramGroup* group;
            Box box;
            std::vector<const DiagramNode*> members;
            std::unordered_set<std::string_view> memberIds;
        };
        std::unordered_map<std::string_view, const DiagramGroup*> groups;
        for (const GroupPtr& group : document_.groups) groups.emplace(group->id, group.get());
        std::vector<Frame> drawn;
        for (const CanvasNodeEntry& entry : frames) {
            // Frame entries carry the group's id behind a fixed prefix, which is cut off to get
            // back to the group.
            const auto group = groups.find(std::string_view(entry.id).substr(kGroupEntryPrefix.size()));
            if (group == groups.end()) continue;
            Frame frame{group->second, {entry.position.x, entry.position.y, entry.width, entry.height}, {}, {}};
            for (const std::string& memberId : group->second->nodeIds) {
                const DiagramNode* member = node(memberId);
                // Ids of nodes that do not exist are passed over, and a node listed twice is kept
                // once, so that a shift does not move it twice in one candidate. The stored views
                // point into the document's ids, so they stay valid when the frame is moved into
                // `drawn`.
                if (member && frame.memberIds.insert(member->id).second) frame.members.push_back(member);
            }
            drawn.push_back(std::move(frame));
        }
        const auto layoutMembers = [](const Frame& frame) {
            Json ids = Json::array();
            for (const DiagramNode* member : frame.members) ids.push_back(member->id);
            return Json::array({Json{{"type", "layoutSelection"}, {"nodeIds", std::move(ids)}}});
        };
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            for (std::size_t j = i + 1; j < drawn.size(); ++j) {
                const Frame& first = drawn[i];
                const Frame& second = drawn[j];
                // Groups that share members are drawn over each other on purpose.
                const bool shared = std::any_of(first.members.begin(), first.members.end(), [&](const DiagramNode* n) {
                    return second.memberIds.count(n->id) > 0;
                });
                if (shared || !boxesOverlap(first.box, second.box)) continue;
                const std::string a = curlyQuoted(first.group->label);
                const std::string b = curlyQuoted(second.group->label);
                LayoutFinding& finding = add(kOverlappingGroupsFinding, {first.group->id, second.group->id}, {a, b},
                                             "The frames of groups " + a + " and " + b + " overlap.");
                // Only the second group is moved, all its members by one offset. The shifts are
                // measured between the frames, not between single nodes.
                for (const Shift& shift : clearingShifts(first.box, second.box)) {
                    finding.candidates.push_back(shiftNodes(second.members, shift));
                }
            }
        }
        for (const Frame& frame : drawn) {
            for (const NodePtr& other : document_.nodes) {
                // Any strict overlap counts, not just a node lying wholly under the frame; a node
                // that only touches the border is not reported.
                if (frame.memberIds.count(other->id) > 0 || !boxesOverlap(frame.box, nodeBox(*other))) continue;
                const std::string a = curlyQuoted(frame.group->label);
                const std::string b = nodeLabel(other->id);
                LayoutFinding& finding = add(kGroupCoversNodeFinding, {frame.group->id, other->id}, {a, b},
                                             "The frame of group " + a + " covers " + b + ", which is not a member.");
                // Laying out the members anew is offered first, followed by the four ways to move
                // the outside node clear of the frame.
                finding.candidates.push_back(layoutMembers(frame));
                for (const Shift& shift : clearingShifts(frame.box, nodeBox(*other))) {
                    finding.candidates.push_back(shiftNodes({other.get()}, shift));
                }
            }
        }
    }

    // Built on first use, when a connector has a point to test, and then shared by the connectors
    // that follow. Documents without such connectors never pay for it.
    const NodeGrid& nodeGrid() {
        if (!nodeGrid_) nodeGrid_.emplace(document_);
        return *nodeGrid_;
    }

    const Document& document_;
    std::optional<NodeGrid> nodeGrid_;
    const LayoutMetrics& metrics_;
    const LabelFit& fit_;
    std::unordered_map<std::string_view, const DiagramNode*> nodes_;
    std::unordered_map<std::string_view, const EdgePtr*> edges_;
    std::unordered_map<std::string_view, const RenderedEdge*> drawn_;
    std::vector<LayoutFinding> findings_;
};

}  // namespace

std::vector<LayoutFinding> findLayoutProblems(const Document& document, const RenderedGeometry& geometry,
                                              const LayoutMetrics& metrics, const LabelFit& fit) {
    return FindingBuilder(document, geometry, metrics, fit).build();
}

bool stillFound(const Document& document, const LayoutMetrics& metrics, const LayoutFinding& finding) {
    // Looks for the first id only, which suits the kinds below that concern a single element. A
    // finding without ids is never listed.
    const auto listed = [&finding](const std::vector<std::string>& ids) {
        return !finding.ids.empty() && std::find(ids.begin(), ids.end(), finding.ids.front()) != ids.end();
    };
    const std::string& kind = finding.kind;
    if (kind == kOverlappingNodesFinding) {
        return std::any_of(metrics.overlappingNodes.begin(), metrics.overlappingNodes.end(),
                           [&](const OverlappingNodePair& pair) {
                               // The ids are compared in order, so a pair reported as (B, A) does
                               // not match a finding for (A, B).
                               return std::vector<std::string>(pair.nodeIds.begin(), pair.nodeIds.end()) == finding.ids;
                           });
    }
    if (kind == kOverlappingConnectorsFinding) {
        return std::any_of(metrics.overlappingEdgePairs.begin(), metrics.overlappingEdgePairs.end(),
                           [&](const std::array<std::string, 2>& pair) {
                               return std::vector<std::string>(pair.begin(), pair.end()) == finding.ids;
                           });
    }
    if (kind == kConnectorThroughNodeFinding) return listed(metrics.edgeNodeIntersectionIds);
    if (kind == kDetourFinding) return listed(metrics.excessiveDetourEdgeIds);
    if (kind == kLabelOverflowFinding) return listed(metrics.nodeContentIssueIds);
    if (kind == kCrowdedLabelFinding) return listed(metrics.crowdedEdgeLabelIds);
    if (kind == kIsolatedNodeFinding) return metrics.nodeCount > 1 && listed(metrics.isolatedNodeIds);
    const RenderedGeometry none;
    // The remaining kinds are about groups, which the metrics do not list, so the group findings
    // are built again from the document. The empty fit is a temporary that lives until the end of
    // this statement, long enough for the builder that refers to it.
    const std::vector<LayoutFinding> groups = FindingBuilder(document, none, metrics, {}).buildGroupFindings();
    return std::any_of(groups.begin(), groups.end(),
                       [&](const LayoutFinding& other) { return other.sameProblem(finding); });
}

// Candidates and the `propose` callback are not written; a repair appears only once one has been
// set on the finding.
Json toJson(const LayoutFinding& finding) {
    Json out = Json::object();
    out["kind"] = finding.kind;
    out["ids"] = finding.ids;
    out["labels"] = finding.labels;
    out["message"] = finding.message;
    if (finding.repair) out["repair"] = *finding.repair;
    return out;
}

Json toJson(const std::vector<LayoutFinding>& findings) {
    Json out = Json::array();
    for (const LayoutFinding& finding : findings) out.push_back(toJson(finding));
    return out;
}

}  // namespace quillory
