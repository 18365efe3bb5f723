/*
 * Builds a Document directly as typed values from a single seeded random generator, without going
 * through JSON or validation. Nodes come first because edges and groups pick their IDs from the
 * finished node list, which keeps each reference resolvable. All random choices share one stream,
 * so adding, removing or reordering a draw changes everything generated after it for the same
 * seed.
 */
#include "document/testing/SampleDocument.h"

#include <memory>
#include <random>
#include <string>

namespace quillory::testing {

namespace {

// A UUID-shaped ID drawn from the generator, so IDs have their real length.
std::string sampleId(std::string_view prefix, std::mt19937_64& random) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id(prefix);
    id += '_';
    // Two 64-bit draws supply 16 hex digits each; separate statements fix which draw comes first.
    const std::uint64_t high = random();
    const std::uint64_t low = random();
    for (int i = 0; i < 32; ++i) {
        // Dashes before digits 8, 12, 16 and 20 give the 8-4-4-4-12 shape. Digits are taken from
        // the lowest four bits upwards: i = 17 reads bits 4 to 7 of `low`.
        if (i == 8 || i == 12 || i == 16 || i == 20) id += '-';
        const std::uint64_t word = i < 16 ? high : low;
        id += kHex[(word >> ((i % 16) * 4)) & 0xF];
    }
    return id;
}

// The calls to pick(6) below match the six entries; a shorter list would be read past its end.
constexpr const char* kColors[] = {"#ffffff", "#1f2937", "#2563eb", "#16a34a", "#f59e0b", "#dc2626"};

}  // namespace

Document makeSampleDocument(const SampleDocumentOptions& options) {
    std::mt19937_64 random(options.seed);
    // The remainder is 0 to 99, so chance(20) is true for 0 to 19. Plain remainders are used with
    // the engine because the results of the standard distributions differ between library
    // implementations.
    const auto chance = [&](int percent) { return static_cast<int>(random() % 100) < percent; };
    // `count` must not be zero, as it is the divisor.
    const auto pick = [&](std::size_t count) { return static_cast<std::size_t>(random() % count); };

    Document document;
    document.id = sampleId("diagram", random);
    document.title = "Sample architecture";
    document.description = "Generated for benchmarks and randomised tests";
    document.createdAt = "2024-05-01T09:30:00.000Z";
    document.updatedAt = "2024-05-02T17:45:12.345Z";
    document.revision = 42;
    document.appearance.theme = Theme::Dark;
    document.appearance.background = Background{BackgroundType::Custom, "#0b1020"};
    document.viewport = Viewport{-120.5, 64, 0.75};
    document.metadata = Json{{"project", "sample"}, {"tags", Json::array({"bench", "generated"})}, {"version", 3}};

    const std::size_t columns = 40;
    document.nodes.reserve(options.nodeCount);
    for (std::size_t i = 0; i < options.nodeCount; ++i) {
        DiagramNode node;
        node.id = sampleId("node", random);
        node.type = static_cast<NodeType>(pick(9));
        node.label = "Service " + std::to_string(i);
        if (chance(20)) node.description = "Handles requests for area " + std::to_string(i % 17);
        // Fills rows of 40 nodes. The integer division comes before the cast: node 85 is in column
        // 5, row 2, at (1200, 301).
        node.position = Point{static_cast<double>(i % columns) * 240.0, static_cast<double>(i / columns) * 150.5};
        node.size = Size{180, chance(30) ? 112.5 : 90};
        // Parents are picked among earlier nodes only, which rules out self-parents and cycles; `i
        // > 0` also keeps pick() from getting zero.
        if (i > 0 && chance(5)) node.parentId = document.nodes[pick(i)]->id;
        if (chance(60)) node.style.fill = kColors[pick(6)];
        if (chance(40)) node.style.stroke = kColors[pick(6)];
        if (chance(30)) node.style.strokeWidth = 1.5;
        if (chance(20)) node.style.textColor = kColors[pick(6)];
        if (chance(20)) node.style.fontSize = 14;
        if (node.type == NodeType::Rectangle && chance(50)) node.data.cornerRadius = 8;
        if (node.type == NodeType::Database) node.data.stackCount = static_cast<std::int64_t>(1 + pick(5));
        if (chance(25)) node.data.extra = Json{{"owner", "team-" + std::to_string(i % 7)}, {"tier", i % 3}};
        document.nodes.push_back(std::make_shared<const DiagramNode>(std::move(node)));
    }

    document.edges.reserve(options.edgeCount);
    static constexpr const char* kHandles[] = {"top", "right", "bottom", "left"};
    for (std::size_t i = 0; i < options.edgeCount; ++i) {
        DiagramEdge edge;
        edge.id = sampleId("edge", random);
        // With no nodes both ends must be free, since there is no ID to pick. The short circuit
        // then also skips the chance draw.
        if (options.nodeCount == 0 || chance(2))
            edge.sourcePoint = Point{static_cast<double>(pick(5000)), static_cast<double>(pick(3000))};
        else
            edge.sourceNodeId = document.nodes[pick(options.nodeCount)]->id;
        if (options.nodeCount == 0 || chance(2))
            edge.targetPoint = Point{static_cast<double>(pick(5000)), -12.25};
        else
            edge.targetNodeId = document.nodes[pick(options.nodeCount)]->id;
        if (chance(30)) edge.sourceHandle = kHandles[pick(4)];
        if (chance(30)) edge.targetHandle = kHandles[pick(4)];
        if (chance(50)) edge.label = "calls " + std::to_string(i);
        edge.direction = static_cast<EdgeDirection>(pick(4));
        edge.lineType = static_cast<LineType>(pick(3));
        if (chance(10)) edge.controlPoints = std::vector<Point>{{10.5, 20}, {30, 40.25}};
        if (chance(30)) edge.style.stroke = kColors[pick(6)];
        if (chance(20)) edge.style.strokeWidth = 2;
        if (chance(20)) edge.style.dashed = chance(50);
        if (chance(10)) edge.data = Json{{"protocol", "https"}, {"latencyMs", 12.5}};
        document.edges.push_back(std::make_shared<const DiagramEdge>(std::move(edge)));
    }

    document.groups.reserve(options.groupCount);
    for (std::size_t g = 0; g < options.groupCount; ++g) {
        DiagramGroup group;
        group.id = sampleId("group", random);
        group.label = "Zone " + std::to_string(g);
        // Each group takes the next ten nodes, so groups never overlap. With 25 nodes, group 2
        // gets the last five and group 3 stays empty.
        for (std::size_t k = 0; k < 10 && g * 10 + k < options.nodeCount; ++k)
            group.nodeIds.push_back(document.nodes[g * 10 + k]->id);
        if (chance(50)) group.style.fill = kColors[pick(6)];
        document.groups.push_back(std::make_shared<const DiagramGroup>(std::move(group)));
    }
    return document;
}

}  // namespace quillory::testing
