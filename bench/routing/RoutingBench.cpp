// Routing every connector of a drawing: the 1000-node / 5000-edge sample
// every subsystem measures, and laid-out forests, flowcharts, state
// machines and tiered service diagrams. With --report, prints the drawn
// quality of each laid-out drawing as a table instead; with --report --plain,
// the same for the drawing without routing (plain sides and step paths).

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include <benchmark/benchmark.h>

#include "agent/review/LayoutReview.h"
#include "bench/routing/RealisticDiagrams.h"
#include "bench/routing/RouteQuality.h"
#include "bench/routing/RoutingGraphs.h"
#include "document/testing/SampleDocument.h"

namespace quillory::bench {

namespace {

// Builds the 1000-node, 5000-edge sample on the first call and hands out the same object
// afterwards. The document dies with the lambda, so callers get the routing input and not the
// drawing itself.
const routing::DocumentRouting& sampleRouting() {
    static const routing::DocumentRouting routing = [] {
        const Document document = testing::makeSampleDocument({.nodeCount = 1000, .edgeCount = 5000, .groupCount = 4});
        return routingOf(document);
    }();
    return routing;
}

// One generated drawing after layout, kept with the routing input made from it. The two belong
// together because edgeIndex in the routing points into document.edges. layoutMs is the wall time
// of the whole layoutCase call, so generating the graph, labelling its edges and adding its groups
// count towards it as well as the layout.
struct LaidOutCase {
    Document document;
    routing::DocumentRouting routing;
    double layoutMs = 0;
};

// Lays a drawing out once per family, size and direction and keeps it for the life of the process,
// so a repeated call costs a lookup and reports the time of the first layout. The returned
// reference stays good while other cases are added, since std::map does not move its elements. The
// cache has no lock, so calls must come from one thread at a time.
const LaidOutCase& laidOutCase(const std::string& family, int size, LayoutDirection direction) {
    static std::map<std::tuple<std::string, int, LayoutDirection>, LaidOutCase> cache;
    const auto key = std::tuple{family, size, direction};
    auto found = cache.find(key);
    if (found == cache.end()) {
        const auto start = std::chrono::steady_clock::now();
        RoutingCase laidOut = layoutCase(family, size, direction);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // Has to come before the emplace below, which moves the document out of laidOut.
        routing::DocumentRouting routing = routingOf(laidOut.document);
        found = cache.emplace(key, LaidOutCase{std::move(laidOut.document), std::move(routing), ms}).first;
    }
    return found->second;
}

// The routing input alone, for benchmarks that have no use for the document. The first call for a
// case also pays for its layout, so it belongs ahead of a timed loop.
const routing::DocumentRouting& caseRouting(const std::string& family, int size, LayoutDirection direction) {
    return laidOutCase(family, size, direction).routing;
}

// Routes the whole sample from scratch in each iteration. The input is fetched before the loop,
// which keeps building the sample out of the measured time, and DoNotOptimize keeps the unused
// result from being optimised away.
void BM_RouteSample(benchmark::State& state) {
    const auto& routing = sampleRouting();
    for (auto _ : state) benchmark::DoNotOptimize(routing::routeConnectors(routing.input));
    state.counters["connectors"] = static_cast<double>(routing.input.connectors.size());
}
BENCHMARK(BM_RouteSample)->Unit(benchmark::kMillisecond);

// One node of the sample moved: the connectors it touches found and rerouted.
void BM_MoveOneNodeSample(benchmark::State& state) {
    const auto& routing = sampleRouting();
    // Static because the library may call this function several times while it settles on an
    // iteration count; the full routing that the moves start from is then computed once.
    static const routing::RoutingResult before = routing::routeConnectors(routing.input);
    // A private copy to move nodes in; the shared sample has to stay as it was for the other
    // benchmarks and for the reset at the end of the loop.
    routing::RoutingInput moved = routing.input;
    std::size_t node = 0;
    std::size_t rerouted = 0;
    for (auto _ : state) {
        // Steps through the nodes in a scattered but repeatable order: 37, 74, 111 and so on. As
        // 37 and 1000 share no factor, a sample of 1000 nodes is gone through completely before a
        // node comes round again.
        node = (node + 37) % moved.nodes.size();
        // The box has to be taken before the shift below, as connectorsToReroute is given both the
        // place the node left and, through moved, the place it went to.
        const routing::Box old = routing::Box::of(moved.nodes[node].position, moved.nodes[node].size);
        moved.nodes[node].position.x += 40;
        moved.nodes[node].position.y += 30;
        const auto which = routing::connectorsToReroute(moved, before, node, old);
        benchmark::DoNotOptimize(routing::rerouteConnectors(moved, before, which));
        rerouted += which.size();
        // Puts the node back, so the next iteration again differs from the input behind `before`
        // by a single node. Without this the shifts would pile up and the old routes would no
        // longer fit the input.
        moved.nodes[node] = routing.input.nodes[node];
    }
    // Average number of connectors rerouted per move, which helps to explain the time measured.
    // The max keeps the divisor from being zero.
    state.counters["rerouted"] =
        static_cast<double>(rerouted) / static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
}
BENCHMARK(BM_MoveOneNodeSample)->Unit(benchmark::kMillisecond);

// The first argument is an index into families(), the second the node count; the direction is
// fixed to Right. Layout happens in caseRouting before the loop, so the time is that of routing
// alone.
void BM_RouteLaidOut(benchmark::State& state) {
    const std::string& family = families()[static_cast<std::size_t>(state.range(0))];
    const auto& routing = caseRouting(family, static_cast<int>(state.range(1)), LayoutDirection::Right);
    for (auto _ : state) benchmark::DoNotOptimize(routing::routeConnectors(routing.input));
    state.SetLabel(family);
}
// Runs every pairing of the listed values, eight in total. The indices 0 to 3 have to stay within
// families(), so a family added there is not measured until its index is added here.
BENCHMARK(BM_RouteLaidOut)->ArgsProduct({{0, 1, 2, 3}, {200, 1000}})->Unit(benchmark::kMillisecond);

// The routes as the render's geometry would read them: each sampled about
// every 10 units (at most 401 points), with its label chip.
RenderedGeometry renderedGeometry(const Document& document, const routing::DocumentRouting& routing,
                                  const routing::RoutingResult& result) {
    RenderedGeometry geometry;
    for (std::size_t c = 0; c < result.routes.size(); ++c) {
        // Routes come in connector order, which need not be the order of the document's edges;
        // edgeIndex leads from one to the other.
        const DiagramEdge& edge = *document.edges[routing.edgeIndex[c]];
        RenderedEdge drawn;
        drawn.id = edge.id;
        const auto& points = result.routes[c].points;
        const double length = routing::polylineLength(points);
        // The lower bound of 3 gives short routes a middle point and keeps samples - 1 below from
        // being zero. A route 95 units long gets 9 samples, one of 5 units gets 3, and anything
        // from 4010 units up gets 401.
        const int samples = std::clamp(static_cast<int>(length / 10), 3, 401);
        double walked = 0;
        std::size_t segment = 1;
        // A route with fewer than two points has no segment to sample, so its edge is still added
        // below but without points.
        for (int k = 0; k < samples && points.size() >= 2; ++k) {
            const double at = length * k / (samples - 1);
            // Moves on to the segment that holds the distance `at`; walked is the length of the
            // segments already passed. As `at` grows with k, the search never has to go back. For
            // (0,0), (30,0), (30,60) the length is 90 with 9 samples; k = 3 gives 33.75, which
            // passes the first segment and lands 3.75 into the second, at (30, 3.75). The first
            // condition stops at the last segment, so rounding cannot run past the end.
            while (segment + 1 < points.size() && walked + std::hypot(points[segment].x - points[segment - 1].x,
                                                                      points[segment].y - points[segment - 1].y) <
                                                      at) {
                walked +=
                    std::hypot(points[segment].x - points[segment - 1].x, points[segment].y - points[segment - 1].y);
                ++segment;
            }
            const Point a = points[segment - 1];
            const Point b = points[segment];
            const double len = std::hypot(b.x - a.x, b.y - a.y);
            // Two equal points in a row make a segment of length zero, which would otherwise
            // divide by zero. The clamp takes up rounding at the ends of a segment.
            const double t = len == 0 ? 0 : std::clamp((at - walked) / len, 0.0, 1.0);
            drawn.points.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
        }
        const auto& label = routing.input.connectors[c].labelSize;
        // The route gives the centre of the label, while Box takes its top left corner, hence the
        // half width and half height. An edge without a label size or a label centre keeps its
        // default labelBounds.
        if (label && result.routes[c].labelCentre)
            drawn.labelBounds = Box{result.routes[c].labelCentre->x - label->width / 2,
                                    result.routes[c].labelCentre->y - label->height / 2, label->width, label->height};
        geometry.edges.push_back(std::move(drawn));
    }
    return geometry;
}

// What the canvas drew before routing: every connector on its plain sides
// (the parallel index included), the orthogonal ones as step paths.
routing::RoutingResult plainRoutes(const routing::RoutingInput& input) {
    // Fills one route per connector, in connector order, as measureRoutes and renderedGeometry
    // pair them by index. No label centre is set here.
    routing::RoutingResult result;
    // Counts the connectors seen so far between two nodes, whichever way they run: 3 to 7 and 7 to
    // 3 share the key (3, 7) and get the parallel indices 0 and 1.
    std::map<std::pair<std::size_t, std::size_t>, int> counters;
    for (std::size_t c = 0; c < input.connectors.size(); ++c) {
        const auto& connector = input.connectors[c];
        int k = 0;
        // Connectors with a free end or a stored side keep index 0 and do not advance the counter,
        // so they leave the numbering of the others alone.
        if (connector.source.node && connector.target.node && !connector.source.storedSide &&
            !connector.target.storedSide)
            k = counters[std::minmax(*connector.source.node, *connector.target.node)]++;
        const auto [sourceSide, targetSide] = routing::plainSides(input, c, k);
        // An end on a node attaches to the given side of the node's box; a free end is simply its
        // own point, and the side plays no part in it.
        const auto end = [&](const routing::RouteEnd& e, routing::Side side) {
            return e.node ? routing::attachmentPoint(
                                routing::Box::of(input.nodes[*e.node].position, input.nodes[*e.node].size), side)
                          : e.point;
        };
        routing::ConnectorRoute route;
        route.sourceSide = sourceSide;
        route.targetSide = targetSide;
        const Point s = end(connector.source, sourceSide);
        const Point t = end(connector.target, targetSide);
        // Control points win over the line type: even a SmoothStep connector goes through its
        // stored points instead of a step path.
        if (!connector.controlPoints.empty()) {
            route.kind = routing::RouteKind::Fixed;
            route.points.push_back(s);
            route.points.insert(route.points.end(), connector.controlPoints.begin(), connector.controlPoints.end());
            route.points.push_back(t);
        } else if (connector.lineType == LineType::SmoothStep) {
            route.points = routing::stepRoute(s, sourceSide, t, targetSide).points;
        } else {
            // The remaining line types are stood in for by the straight line between their two
            // ends.
            route.kind = routing::RouteKind::Fixed;
            route.points = {s, t};
        }
        result.routes.push_back(std::move(route));
    }
    return result;
}

// Set by main from --plain before a mode starts, and read by printReport to choose how a laid-out
// drawing gets its routes. The other modes do not look at it.
bool gPlain = false;

// The quality table: one row per family, size and direction.
int printReport() {
    // The header, the divider and both row formats below have to keep the same columns in the same
    // order, or the table falls apart.
    std::printf(
        "| drawing | nodes / edges | dir | routed | through node | shared (unrelated) | shared (all) | "
        "crossings | detours | length | bends | area Mu² | frames overlapping | non-members in frames | "
        "layout ms | route ms | review |\n");
    std::printf("|---|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---|\n");
    for (const std::string& family : families())
        for (const int size : sizes())
            for (const LayoutDirection direction : {LayoutDirection::Right, LayoutDirection::Down}) {
                // The layout comes from the cache with the time it took then, so it has no part in
                // the route time measured below.
                const LaidOutCase& laidOut = laidOutCase(family, size, direction);
                const auto& routing = laidOut.routing;
                const FrameQuality frames = measureFrames(laidOut.document);
                const auto start = std::chrono::steady_clock::now();
                // The clock covers this choice of routes and nothing else; measuring the frames
                // comes before it, measuring the routes and the review after it.
                const routing::RoutingResult result =
                    gPlain ? plainRoutes(routing.input) : routing::routeConnectors(routing.input);
                const double ms =
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
                const RouteQuality q = measureRoutes(routing.input, result);
                // The review's own figures, on drawings of the sizes agents work with.
                std::string review = "–";
                // Of the sizes in sizes(), 1000 is left out and keeps the dash in its review
                // column.
                if (size <= 200) {
                    const LayoutReview verdict =
                        reviewLayout(laidOut.document, renderedGeometry(laidOut.document, routing, result));
                    review = std::to_string(verdict.score) + " " + verdict.quality;
                }
                std::printf(
                    "| %s%d | %zu / %zu | %s | %lld | %lld | %lld | %lld | %lld | %lld | %.0f | %lld | %.2f | %lld | "
                    "%lld | %.1f | %.1f | %s |\n",
                    family.c_str(), size, routing.input.nodes.size(), routing.input.connectors.size(),
                    direction == LayoutDirection::Right ? "RIGHT" : "DOWN", static_cast<long long>(q.routed),
                    static_cast<long long>(q.throughNode), static_cast<long long>(q.sharedUnrelated),
                    static_cast<long long>(q.sharedAll), static_cast<long long>(q.crossings),
                    static_cast<long long>(q.detours), q.length, static_cast<long long>(q.bends), q.area,
                    static_cast<long long>(frames.overlappingFrames), static_cast<long long>(frames.coveredNodes),
                    laidOut.layoutMs, ms, review.c_str());
                // Shows each row as soon as it is ready, even when the output goes to a file or a
                // pipe, since the larger cases can keep the next one waiting.
                std::fflush(stdout);
            }
    // The sample gets the last row. It is not laid out here, so direction, frames, layout time and
    // review have dashes.
    const auto& sample = sampleRouting();
    const auto start = std::chrono::steady_clock::now();
    const routing::RoutingResult result = routing::routeConnectors(sample.input);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const RouteQuality q = measureRoutes(sample.input, result);
    std::printf(
        "| sample1000 (grid, random edges) | %zu / %zu | – | %lld | %lld | %lld | %lld | %lld | %lld | %.0f | %lld | "
        "%.2f | – | – | – | %.1f | – |\n",
        sample.input.nodes.size(), sample.input.connectors.size(), static_cast<long long>(q.routed),
        static_cast<long long>(q.throughNode), static_cast<long long>(q.sharedUnrelated),
        static_cast<long long>(q.sharedAll), static_cast<long long>(q.crossings), static_cast<long long>(q.detours),
        q.length, static_cast<long long>(q.bends), q.area, ms);
    return 0;
}

// One laid-out, routed drawing as the yardstick script reads it: node
// boxes, edges in document order with their routes, group members and the
// layout's time.
bool writeDrawing(const std::string& path, const std::string& name, LayoutDirection direction, const Document& document,
                  const routing::DocumentRouting& routing, double layoutMs) {
    // Routes the drawing afresh from the given input; layoutMs is passed in and written as it
    // stands.
    const routing::RoutingResult result = routing::routeConnectors(routing.input);
    Json drawing{
        {"name", name}, {"direction", direction == LayoutDirection::Right ? "RIGHT" : "DOWN"}, {"layoutMs", layoutMs}};
    Json nodes = Json::array();
    for (const auto& node : document.nodes)
        nodes.push_back({{"id", node->id},
                         {"x", node->position.x},
                         {"y", node->position.y},
                         {"width", node->size.width},
                         {"height", node->size.height}});
    Json edges = Json::array();
    // One slot per document edge, each starting as an empty array. Routes arrive in connector
    // order and are filed under their edge, so an edge that no connector stands for is still
    // written, with an empty route.
    std::vector<Json> routes(document.edges.size(), Json::array());
    for (std::size_t c = 0; c < result.routes.size(); ++c) {
        Json points = Json::array();
        for (const Point p : result.routes[c].points) points.push_back({p.x, p.y});
        routes[routing.edgeIndex[c]] = std::move(points);
    }
    for (std::size_t e = 0; e < document.edges.size(); ++e) {
        const DiagramEdge& edge = *document.edges[e];
        // An end that is not attached to a node is written as an empty id, so the keys are there
        // for every edge.
        edges.push_back({{"id", edge.id},
                         {"source", edge.sourceNodeId.value_or("")},
                         {"target", edge.targetNodeId.value_or("")},
                         {"route", std::move(routes[e])}});
    }
    Json groups = Json::array();
    for (const auto& group : document.groups) groups.push_back({{"id", group->id}, {"nodes", group->nodeIds}});
    drawing["nodes"] = std::move(nodes);
    drawing["edges"] = std::move(edges);
    drawing["groups"] = std::move(groups);
    std::ofstream out(path);
    out << drawing.dump() << '\n';
    // False when the file could not be opened, for example because the path is not writable, as
    // the stream then stays in its failed state.
    return static_cast<bool>(out);
}

// Writes each generated drawing of up to 200 nodes and each realistic
// diagram, laid out both ways and routed, to `folder`/<drawing>_<direction>.json
// for the yardstick script beside this benchmark.
int exportDrawings(const std::string& folder) {
    // Creates missing parent folders too, and a folder that already exists is no error.
    std::filesystem::create_directories(folder);
    bool written = true;
    for (const LayoutDirection direction : {LayoutDirection::Right, LayoutDirection::Down}) {
        const std::string dir = direction == LayoutDirection::Right ? "RIGHT" : "DOWN";
        for (const std::string& family : families())
            for (const int size : sizes()) {
                // Skipped before laidOutCase is called, so the 1000-node drawings are not even
                // laid out.
                if (size > 200) continue;
                const LaidOutCase& laidOut = laidOutCase(family, size, direction);
                const std::string name = family + std::to_string(size);
                // The && stops at the first failure: later drawings are still laid out but no
                // longer written, and the failure is reported once at the end.
                written = written && writeDrawing(folder + "/" + name + "_" + dir + ".json", name, direction,
                                                  laidOut.document, laidOut.routing, laidOut.layoutMs);
            }
        for (const RealisticDiagram& diagram : realisticDiagrams()) {
            LayoutOptions options;
            options.direction = direction;
            // Times layoutDocument by itself, as these diagrams are ready-made; the layoutMs of
            // the generated drawings above also includes making the graph.
            const auto start = std::chrono::steady_clock::now();
            const Document laidOut = layoutDocument(diagram.document, options);
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            std::string name = diagram.name;
            // Turns spaces into hyphens, so "a b" becomes "a-b". The changed name goes into the
            // drawing's name field as well as the file name.
            std::replace(name.begin(), name.end(), ' ', '-');
            written = written && writeDrawing(folder + "/" + name + "_" + dir + ".json", name, direction, laidOut,
                                              routingOf(laidOut), ms);
        }
    }
    // The exit code tells a calling script that the set of drawings is incomplete.
    if (!written) {
        std::fprintf(stderr, "Cannot write the drawings to %s\n", folder.c_str());
        return 1;
    }
    return 0;
}

// The review's verdict and suggestions on the drawings of the size agents
// ask for (25 to 40 nodes), each routed as the scene routes it.
int printReviews() {
    for (const std::string& family : families())
        for (const LayoutDirection direction : {LayoutDirection::Right, LayoutDirection::Down}) {
            // The size appears again in the printed title as a literal 30; the two have to be
            // changed together.
            const LaidOutCase& laidOut = laidOutCase(family, 30, direction);
            // Always uses the real router, so --plain makes no difference to these verdicts.
            const routing::RoutingResult result = routing::routeConnectors(laidOut.routing.input);
            const LayoutReview verdict =
                reviewLayout(laidOut.document, renderedGeometry(laidOut.document, laidOut.routing, result));
            std::printf("%s30 %s: %d %s\n", family.c_str(), direction == LayoutDirection::Right ? "RIGHT" : "DOWN",
                        verdict.score, verdict.quality.c_str());
            for (const std::string& suggestion : verdict.suggestions) std::printf("  - %s\n", suggestion.c_str());
        }
    return 0;
}

// The review's verdict on the fixed realistic diagrams, laid out in either
// direction and routed as the scene routes them.
int printRealisticReviews() {
    for (const RealisticDiagram& diagram : realisticDiagrams())
        for (const LayoutDirection direction : {LayoutDirection::Right, LayoutDirection::Down}) {
            LayoutOptions options;
            options.direction = direction;
            const Document laidOut = layoutDocument(diagram.document, options);
            // The routing input has to come from the laid-out document, not from diagram.document:
            // it carries the new positions, and its edgeIndex is used with laidOut in
            // renderedGeometry.
            const routing::DocumentRouting routing = routingOf(laidOut);
            const routing::RoutingResult result = routing::routeConnectors(routing.input);
            const RouteQuality q = measureRoutes(routing.input, result);
            const FrameQuality frames = measureFrames(laidOut);
            const LayoutReview verdict = reviewLayout(laidOut, renderedGeometry(laidOut, routing, result));
            std::printf(
                "%s (%zu nodes, %zu edges) %s: %d %s; through node %lld, shared (unrelated) %lld, crossings "
                "%lld, frames overlapping %lld, non-members in frames %lld\n",
                diagram.name.c_str(), laidOut.nodes.size(), laidOut.edges.size(),
                direction == LayoutDirection::Right ? "RIGHT" : "DOWN", verdict.score, verdict.quality.c_str(),
                static_cast<long long>(q.throughNode), static_cast<long long>(q.sharedUnrelated),
                static_cast<long long>(q.crossings), static_cast<long long>(frames.overlappingFrames),
                static_cast<long long>(frames.coveredNodes));
            for (const std::string& suggestion : verdict.suggestions) std::printf("  - %s\n", suggestion.c_str());
        }
    return 0;
}

}  // namespace

}  // namespace quillory::bench

// Picks one mode and returns its exit code, or runs the benchmarks when no mode is asked for. Each
// flag has its own pass over the arguments, so the order of the passes decides and not the order
// on the command line: --report wins over --review, then --realistic, then --export. --plain is
// looked for first and does not return, so it also works when it follows --report.
int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--plain") == 0) quillory::bench::gPlain = true;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--report") == 0) return quillory::bench::printReport();
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--review") == 0) return quillory::bench::printReviews();
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--realistic") == 0) return quillory::bench::printRealisticReviews();
    // Stops one short of the end because the folder is the next argument. A trailing --export
    // without a folder is therefore not matched, and the benchmarks run instead.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--export") == 0) return quillory::bench::exportDrawings(argv[i + 1]);
    // Reached when no mode matched; the library reads its own flags, such as a filter, from what
    // was passed.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
