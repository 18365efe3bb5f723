#include "canvas/model/SceneRouting.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "canvas/model/CanvasScene.h"
#include "canvas/model/HandleSide.h"
#include "canvas/model/ShapeOutline.h"

namespace quillory {

namespace {

// Letters of the canvas's label font average a little over half the font
// size; the chip adds 7 left and right and 4 above and below.
constexpr double kLetterWidth = 0.55;
constexpr double kLineHeight = 1.2;
constexpr double kChipPaddingX = 14;
constexpr double kChipPaddingY = 8;
// When more than this share of the connectors is to be rerouted, all are
// routed afresh: a reroute pays for keeping the rest only when they are many.
constexpr double kMostRerouted = 0.5;

// A stored side that names no side counts as none, as the scene draws it.
std::optional<routing::Side> storedSide(const std::optional<std::string>& handle) {
    if (!handle) return std::nullopt;
    const auto side = parseHandleSide(stripHandleSuffix(*handle));
    if (!side) return std::nullopt;
    return toRoutingSide(*side);
}

bool sameRoute(const routing::ConnectorRoute& a, const routing::ConnectorRoute& b) {
    return a.kind == b.kind && a.sourceSide == b.sourceSide && a.targetSide == b.targetSide && a.points == b.points &&
           a.labelCentre == b.labelCentre;
}

}  // namespace

Size estimatedLabelChip(std::string_view text, double fontSize) {
    std::size_t lines = 1;
    std::size_t longest = 0;
    std::size_t letters = 0;
    for (const char c : text) {
        if (c == '\n') {
            ++lines;
            letters = 0;
            continue;
        }
        // One letter per code point: continuation bytes add none.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) longest = std::max(longest, ++letters);
    }
    return {static_cast<double>(longest) * fontSize * kLetterWidth + kChipPaddingX,
            static_cast<double>(lines) * fontSize * kLineHeight + kChipPaddingY};
}

namespace {

std::shared_ptr<SceneRouting> routingInput(const Document& document, const CanvasScene& scene,
                                           const LabelChipMeasure& measure) {
    auto routing = std::make_shared<SceneRouting>();
    std::unordered_map<std::string_view, std::size_t> nodeIndex;
    nodeIndex.reserve(document.nodes.size());
    routing->input.nodes.reserve(document.nodes.size());
    for (const NodePtr& node : document.nodes) {
        // The first node with an id is the one connectors attach to.
        nodeIndex.emplace(node->id, routing->input.nodes.size());
        routing->input.nodes.push_back({node->position, node->size});
    }
    routing->connectorOf.assign(scene.connectors.size(), kNotRouted);
    routing->input.connectors.reserve(scene.connectors.size());
    for (std::size_t i = 0; i < scene.connectors.size() && i < document.edges.size(); ++i) {
        const DiagramEdge& edge = *document.edges[i];
        const ConnectorEntry& entry = scene.connectors[i];
        bool drawn = true;
        const auto readEnd = [&](const std::optional<std::string>& nodeId, const std::optional<Point>& point,
                                 const std::optional<std::string>& handle) {
            routing::RouteEnd end;
            if (nodeId) {
                const auto found = nodeIndex.find(*nodeId);
                if (found == nodeIndex.end()) {
                    drawn = false;
                } else {
                    end.node = found->second;
                    end.storedSide = storedSide(handle);
                }
            } else if (point) {
                end.point = *point;
            } else {
                drawn = false;
            }
            return end;
        };
        routing::RouteConnector connector;
        connector.source = readEnd(edge.sourceNodeId, edge.sourcePoint, edge.sourceHandle);
        connector.target = readEnd(edge.targetNodeId, edge.targetPoint, edge.targetHandle);
        if (!drawn) continue;
        connector.lineType = entry.data.lineType;
        connector.controlPoints = entry.data.controlPoints;
        if (entry.label && !entry.label->empty()) {
            connector.labelSize = measure ? measure(*entry.label, entry.labelStyle.fontSize)
                                          : estimatedLabelChip(*entry.label, entry.labelStyle.fontSize);
        }
        routing->connectorOf[i] = routing->input.connectors.size();
        routing->input.connectors.push_back(std::move(connector));
    }
    return routing;
}

// The routing of `previous` after the nodes `moved` (indices, with their
// boxes before) changed in place to their boxes in `document`.
std::shared_ptr<SceneRouting> reroute(const Document& document, const SceneRouting& previous,
                                      const std::vector<std::pair<std::size_t, routing::Box>>& moved, bool draft) {
    auto routing = std::make_shared<SceneRouting>();
    routing->input = previous.input;
    routing->connectorOf = previous.connectorOf;
    for (const auto& [node, before] : moved)
        routing->input.nodes[node] = {document.nodes[node]->position, document.nodes[node]->size};
    // What a draft drew plainly is routed again as soon as routing resumes.
    std::vector<std::size_t> which = previous.drafted;
    for (const auto& [node, before] : moved) {
        const auto touched = routing::connectorsToReroute(routing->input, previous.result, node, before);
        which.insert(which.end(), touched.begin(), touched.end());
    }
    std::sort(which.begin(), which.end());
    which.erase(std::unique(which.begin(), which.end()), which.end());
    if (draft) {
        routing->result = previous.result;
        for (const std::size_t c : which) routing->result.routes[c] = routing::ConnectorRoute{};
        routing->drafted = std::move(which);
        return routing;
    }
    const double share = static_cast<double>(which.size()) /
                         static_cast<double>(std::max<std::size_t>(1, routing->input.connectors.size()));
    routing->result = share > kMostRerouted ? routing::routeConnectors(routing->input)
                                            : routing::rerouteConnectors(routing->input, previous.result, which);
    return routing;
}

// The latest routings, newest last, with the records they were made for:
// they are held, so no later record can take the address of one of them.
struct MemoEntry {
    std::vector<NodePtr> nodes;
    std::vector<EdgePtr> edges;
    std::uintptr_t measure = 0;
    std::shared_ptr<const SceneRouting> routing;
};

constexpr std::size_t kMemoEntries = 8;

struct RoutingMemo {
    std::mutex mutex;
    std::vector<std::shared_ptr<const MemoEntry>> entries;
};

RoutingMemo& memo() {
    static RoutingMemo instance;
    return instance;
}

// Which measure routed: a plain function is known by its address; any
// other callable is never taken as the same measure (0 stands for it).
std::optional<std::uintptr_t> measureKey(const LabelChipMeasure& measure) {
    if (!measure) return 1;
    using Plain = Size (*)(std::string_view, double);
    const Plain* plain = measure.target<Plain>();
    if (!plain || !*plain) return std::nullopt;
    return reinterpret_cast<std::uintptr_t>(*plain);
}

// The routing of `previous` after edges were added, removed or changed
// between the same node records: the connectors of edge records routed
// before keep their routes, except those near the nodes the changed edges
// attach to, which are routed again with the new and changed ones.
std::shared_ptr<SceneRouting> rerouteEdges(const Document& document, const CanvasScene& scene,
                                           const LabelChipMeasure& measure, const MemoEntry& previous) {
    auto routing = routingInput(document, scene, measure);
    const SceneRouting& before = *previous.routing;
    std::unordered_map<const DiagramEdge*, std::size_t> kept;
    kept.reserve(previous.edges.size());
    for (std::size_t i = 0; i < previous.edges.size() && i < before.connectorOf.size(); ++i)
        if (before.connectorOf[i] != kNotRouted) kept.emplace(previous.edges[i].get(), before.connectorOf[i]);
    routing::RoutingResult aligned;
    aligned.routes.resize(routing->input.connectors.size());
    std::vector<bool> changed(routing->input.connectors.size(), false);
    std::vector<std::size_t> ends;
    const auto endsOf = [&ends](const routing::RouteConnector& connector) {
        if (connector.source.node) ends.push_back(*connector.source.node);
        if (connector.target.node) ends.push_back(*connector.target.node);
    };
    for (std::size_t i = 0; i < routing->connectorOf.size(); ++i) {
        const std::size_t c = routing->connectorOf[i];
        if (c == kNotRouted) continue;
        const auto found = kept.find(document.edges[i].get());
        if (found == kept.end()) {
            changed[c] = true;
            endsOf(routing->input.connectors[c]);
            continue;
        }
        aligned.routes[c] = before.result.routes[found->second];
        kept.erase(found);
    }
    // Edges gone free the sides they took.
    for (const auto& [edge, connector] : kept) endsOf(before.input.connectors[connector]);
    std::sort(ends.begin(), ends.end());
    ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
    std::vector<std::size_t> which;
    for (std::size_t c = 0; c < changed.size(); ++c)
        if (changed[c]) which.push_back(c);
    for (const std::size_t node : ends) {
        if (node >= routing->input.nodes.size()) continue;
        const routing::RouteNode& box = routing->input.nodes[node];
        const auto touched =
            routing::connectorsToReroute(routing->input, aligned, node, routing::Box::of(box.position, box.size));
        which.insert(which.end(), touched.begin(), touched.end());
    }
    std::sort(which.begin(), which.end());
    which.erase(std::unique(which.begin(), which.end()), which.end());
    const double share = static_cast<double>(which.size()) /
                         static_cast<double>(std::max<std::size_t>(1, routing->input.connectors.size()));
    routing->result = share > kMostRerouted ? routing::routeConnectors(routing->input)
                                            : routing::rerouteConnectors(routing->input, aligned, which);
    return routing;
}

}  // namespace

std::shared_ptr<const SceneRouting> sceneRouting(const Document& document, const CanvasScene& scene,
                                                 const LabelChipMeasure& measure,
                                                 std::shared_ptr<const SceneRouting> previous, bool remember,
                                                 bool draft) {
    draft = draft && previous;
    remember = remember && !draft;
    const std::optional<std::uintptr_t> key = measureKey(measure);
    if (!key) {
        auto routing = routingInput(document, scene, measure);
        routing->result = routing::routeConnectors(routing->input);
        return routing;
    }
    RoutingMemo& kept = memo();
    // Found under the lock, routed outside it (a routing may take a while,
    // and the canvas waits on none but its own), kept under it again.
    const auto exact = [&]() -> std::shared_ptr<const SceneRouting> {
        for (auto entry = kept.entries.rbegin(); entry != kept.entries.rend(); ++entry)
            if ((*entry)->measure == *key && (*entry)->edges == document.edges && (*entry)->nodes == document.nodes)
                return (*entry)->routing;
        return nullptr;
    };
    std::shared_ptr<const SceneRouting> base;
    std::shared_ptr<const MemoEntry> sameNodes;
    {
        const std::lock_guard lock(kept.mutex);
        if (auto found = exact()) return found;
        for (auto entry = kept.entries.rbegin(); entry != kept.entries.rend() && !previous && !base; ++entry) {
            const MemoEntry& candidate = **entry;
            if (candidate.measure != *key) continue;
            if (candidate.edges != document.edges) {
                if (!sameNodes && candidate.nodes == document.nodes) sameNodes = *entry;
                continue;
            }
            if (candidate.nodes.size() != document.nodes.size() ||
                candidate.routing->connectorOf.size() != scene.connectors.size())
                continue;
            bool inPlace = true;
            for (std::size_t i = 0; i < document.nodes.size() && inPlace; ++i)
                inPlace = candidate.nodes[i] == document.nodes[i] || candidate.nodes[i]->id == document.nodes[i]->id;
            if (inPlace) base = candidate.routing;
        }
    }
    const std::shared_ptr<const SceneRouting> from = previous ? previous : base;
    std::shared_ptr<const SceneRouting> routing;
    if (from && from->input.nodes.size() == document.nodes.size()) {
        std::vector<std::pair<std::size_t, routing::Box>> moved;
        for (std::size_t i = 0; i < document.nodes.size(); ++i) {
            const routing::RouteNode& was = from->input.nodes[i];
            if (was.position != document.nodes[i]->position || was.size != document.nodes[i]->size)
                moved.push_back({i, routing::Box::of(was.position, was.size)});
        }
        // Nothing moved (a relabel, a restyle): the routes stay, shared.
        routing = moved.empty() && (draft || from->drafted.empty()) ? from : reroute(document, *from, moved, draft);
    } else if (sameNodes) {
        routing = rerouteEdges(document, scene, measure, *sameNodes);
    } else {
        auto fresh = routingInput(document, scene, measure);
        fresh->result = routing::routeConnectors(fresh->input);
        routing = std::move(fresh);
    }
    if (!remember) return routing;
    const std::lock_guard lock(kept.mutex);
    // Routed meanwhile by another view: every view draws the first routes kept.
    if (auto found = exact()) return found;
    if (kept.entries.size() >= kMemoEntries) kept.entries.erase(kept.entries.begin());
    kept.entries.push_back(std::make_shared<const MemoEntry>(MemoEntry{document.nodes, document.edges, *key, routing}));
    return routing;
}

std::vector<std::size_t> changedRoutes(const SceneRouting* before, const SceneRouting& after) {
    std::vector<std::size_t> changed;
    if (before == &after) return changed;
    for (std::size_t i = 0; i < after.connectorOf.size(); ++i) {
        const std::size_t c = after.connectorOf[i];
        if (c == kNotRouted) continue;
        const bool same = before && i < before->connectorOf.size() && before->connectorOf[i] == c &&
                          c < before->result.routes.size() &&
                          sameRoute(before->result.routes[c], after.result.routes[c]);
        if (!same) changed.push_back(i);
    }
    return changed;
}

namespace {

// Moves the routed end `points[end]` onto the drawn outline of `node`,
// lengthening the run out of it, which leaves the side along its normal.
void meetOutline(std::vector<Point>& points, std::size_t end, std::size_t next, const CanvasNodeEntry* node,
                 routing::Side side) {
    if (!node) return;
    const Point out = routing::outward(side);
    const Point port = points[end], after = points[next];
    // A run across the side (never made by the router) is left as it is.
    const double across = out.x != 0 ? after.y - port.y : after.x - port.x;
    if (across != 0) return;
    points[end] = routedEndOnOutline(*node, toHandleSide(side), port);
}

}  // namespace

void placeRoute(ConnectorEntry& entry, const routing::ConnectorRoute& route, const CanvasNodeEntry* source,
                const CanvasNodeEntry* target) {
    entry.data.placed = {};
    if (route.kind == routing::RouteKind::Fixed) return;
    entry.data.placed.labelCentre = route.labelCentre;
    if (route.kind != routing::RouteKind::Routed) return;
    std::vector<Point>& points = entry.data.placed.points;
    points = route.points;
    if (points.size() >= 2) {
        if (entry.sourceHandle != kFreeHandle) meetOutline(points, 0, 1, source, route.sourceSide);
        if (entry.targetHandle != kFreeHandle)
            meetOutline(points, points.size() - 1, points.size() - 2, target, route.targetSide);
    }
    if (entry.sourceHandle != kFreeHandle) entry.sourceHandle = std::string(toString(toHandleSide(route.sourceSide)));
    if (entry.targetHandle != kFreeHandle) entry.targetHandle = std::string(toString(toHandleSide(route.targetSide)));
}

}  // namespace quillory
