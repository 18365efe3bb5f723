/*
 * Checks the layout review of diagrams end to end: small documents are built from JSON operations,
 * measured, reviewed, and repaired by applying a finding's own operations as another batch. A
 * table of cases, each placing one kind of problem at a variable offset, drives the main test, and
 * other tests pick entries from it by index. Generated sample documents cover what hand-made ones
 * cannot: all repairs applied in one batch, and remeasuring only what changed. Scores are compared
 * between a report taken before the repair and a fresh one taken after it.
 */
#include "agent/ReviewReport.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "document/DocumentFactory.h"
#include "document/testing/SampleDocument.h"
#include "export/DocumentGeometry.h"
#include "operations/OperationBatch.h"

namespace quillory {
namespace {

// Bundles the full measurement, the node fitting and the partial remeasurement that a review is
// given, so that every report in these tests is made with the same real functions rather than
// stubs.
const GeometryMeasurer kMeasurer{measureDocumentGeometry, fittingNodeSize, measureChangedGeometry};

Json node(const std::string& id, const std::string& label, double x, double y, double width = 160, double height = 70) {
    return Json{{"type", "addNode"},
                {"node",
                 {{"id", id},
                  {"label", label},
                  {"position", {{"x", x}, {"y", y}}},
                  {"size", {{"width", width}, {"height", height}}}}}};
}

// Fields in extra are written last, so they add to the record and would also replace an id or an
// end of the same name.
Json edge(const std::string& id, const std::string& source, const std::string& target, Json extra = Json::object()) {
    Json record = {{"id", id}, {"sourceNodeId", source}, {"targetNodeId", target}};
    for (auto& [name, value] : extra.items()) record[name] = value;
    return Json{{"type", "addEdge"}, {"edge", std::move(record)}};
}

Json group(const std::string& id, const std::string& label, std::vector<std::string> members) {
    return Json{{"type", "addGroup"}, {"group", {{"id", id}, {"label", label}, {"nodeIds", members}}}};
}

// Each call starts from a new document, so cases share no state and ids such as "a" and "e" can be
// used again.
Document build(const Json& operations) {
    return applyOperationBatch(newDocument({.title = "Findings"}), operations).document;
}

ReviewReport report(const Document& document) {
    return reviewDocument(document, measureDocumentGeometry(document), kMeasurer);
}

// Gives the first match, or null when there is none. The pointer leads into the report's own
// findings, so the report must be kept in a variable for as long as the finding is used.
const LayoutFinding* findKind(const ReviewReport& of, const std::string& kind) {
    for (const LayoutFinding& finding : of.findings) {
        if (finding.kind == kind) return &finding;
    }
    return nullptr;
}

// Compares by sameProblem because the finding usually comes from another report, where neither its
// address nor its position in the list means anything.
bool has(const ReviewReport& of, const LayoutFinding& wanted) {
    for (const LayoutFinding& finding : of.findings) {
        if (finding.sameProblem(wanted)) return true;
    }
    return false;
}

// A diagram with one problem of a kind, placed by `offset` (0 to 1) so
// that each seed draws it somewhere else.
struct KindCase {
    const char* kind;
    // Decides which half of the main test runs: either the repair must exist and work, or there
    // must be none at all.
    bool repairable;
    std::function<Json(double offset)> operations;
};

// The order matters: other tests take entries 0, 1 and 2 by index for label overflow, overlapping
// nodes and a connector through a node. Add new kinds at the end.
const KindCase kKindCases[] = {
    {kLabelOverflowFinding, true,
     [](double offset) {
         return Json::array({node("a", "Payment gateway with retries and a very long explanation", 0, 0, 90, 40),
                             node("b", "Ledger", 400 + 200 * offset, 0), edge("e", "a", "b")});
     }},
    {kOverlappingNodesFinding, true,
     [](double offset) {
         // Both nodes have the default 160 by 70 size. At offset 1 the second is shifted by 120
         // and 40, which still leaves an overlap of 40 by 30, so the problem exists at each
         // offset.
         return Json::array({node("a", "Orders", 0, 0), node("b", "Billing", 60 + 60 * offset, 20 + 20 * offset),
                             node("c", "Ledger", 700, 0), edge("e1", "a", "c"), edge("e2", "b", "c")});
     }},
    // Connectors without bends are routed around nodes and onto tracks of
    // their own, their labels off other nodes: the connector faults here
    // come from bends a person placed.
    {kConnectorThroughNodeFinding, true,
     [](double offset) {
         // The bend at (400, 35) lies inside "m" at each offset: the node spans 320 to 480 across,
         // and from -10 to 60 down at offset 0 or 10 to 80 at offset 1.
         return Json::array(
             {node("a", "Gateway", 0, 0), node("m", "Cache", 320, -10 + 20 * offset), node("b", "Shipping", 700, 0),
              node("c", "Audit", 320, 400),
              edge("e", "a", "b", {{"label", "tracking"}, {"controlPoints", Json::array({{{"x", 400}, {"y", 35}}})}}),
              edge("e2", "m", "c")});
     }},
    {kOverlappingConnectorsFinding, true,
     [](double offset) {
         // Half the default height below the top of "d", so the last stretch runs level into its
         // middle: at offset 1, 190 + 35 = 225.
         const double far = 195 + 30 * offset;
         // Both connectors leave "a" along y = 35. The first turns off at x = 420 and the other
         // has its bend at 300, so they share the line at least that far.
         return Json::array(
             {node("a", "Source", 0, 0), node("b", "Near", 500, 0), node("d", "Far", 500, 160 + 30 * offset),
              edge("e1", "a", "d",
                   {{"controlPoints", Json::array({{{"x", 420}, {"y", 35}}, {{"x", 420}, {"y", far}}})}}),
              edge("e2", "a", "b", {{"controlPoints", Json::array({{{"x", 300}, {"y", 35}}})}})});
     }},
    {kDetourFinding, true,
     [](double offset) {
         return Json::array({node("a", "Start", 0, 0), node("b", "End", 500, 0),
                             edge("e", "a", "b",
                                  {{"controlPoints", Json::array({{{"x", 250}, {"y", 600 + 200 * offset}},
                                                                  {{"x", 260}, {"y", 600 + 200 * offset}}})}})});
     }},
    {kOverlappingGroupsFinding, true,
     [](double offset) {
         // The columns stay 30 to 40 apart, since the left one ends at 160 and the right one
         // starts at 190 to 200. The nodes never touch, so the overlap comes from the group frames
         // reaching beyond their members.
         return Json::array({node("a", "A", 0, 0), node("b", "B", 0, 150), node("c", "C", 190 + 10 * offset, 0),
                             node("d", "D", 190 + 10 * offset, 150), edge("e1", "a", "b"), edge("e2", "c", "d"),
                             edge("e3", "b", "d"), group("g1", "Left", {"a", "b"}), group("g2", "Right", {"c", "d"})});
     }},
    {kGroupCoversNodeFinding, true,
     [](double offset) {
         return Json::array({node("a", "A", 0, 0), node("b", "B", 600, 0), node("x", "Outsider", 300, 20 * offset),
                             edge("e1", "a", "b"), edge("e2", "x", "b"), group("g", "Team", {"a", "b"})});
     }},
    {kCrowdedLabelFinding, false,
     [](double offset) {
         // The bend is the exact centre of the blocker, which spans -60 to 220 across and is 80
         // high: at offset 0 that is (80, 150). It moves down with the node, so the label has no
         // free room near the bend.
         return Json::array({node("a", "A", 0, 0), node("b", "B", 0, 300),
                             node("c", "Blocker", -60, 110 + 20 * offset, 280, 80),
                             edge("e", "a", "b",
                                  {{"label", "crowded label"},
                                   {"controlPoints", Json::array({{{"x", 80}, {"y", 150 + 20 * offset}}})}}),
                             edge("e2", "c", "b")});
     }},
    {kIsolatedNodeFinding, false,
     [](double offset) {
         return Json::array({node("a", "A", 0, 0), node("b", "B", 400, 0),
                             node("lonely", "Lonely", 200, 300 + 50 * offset), edge("e", "a", "b")});
     }},
};

// For each kind, on diagrams that place the problem differently: the
// finding is there, and where it has a repair, applying it removes the
// finding and never lowers the score.
TEST(ReviewReportTest, EachKindIsFoundAndItsRepairRemovesItWithoutLoweringTheScore) {
    for (const KindCase& c : kKindCases) {
        for (const double offset : {0.0, 0.5, 1.0}) {
            SCOPED_TRACE(std::string(c.kind) + " at " + std::to_string(offset));
            const Document document = build(c.operations(offset));
            const ReviewReport before = report(document);
            const LayoutFinding* finding = findKind(before, c.kind);
            // Ends the whole test on failure, not just this case, because the lines below
            // dereference the pointer.
            ASSERT_NE(finding, nullptr);
            EXPECT_EQ(finding->labels.size(), finding->ids.size());
            EXPECT_FALSE(finding->message.empty());
            if (!c.repairable) {
                EXPECT_FALSE(finding->repair);
                // There is no repair to dereference below, so the case ends here.
                continue;
            }
            ASSERT_TRUE(finding->repair);
            const Document repaired = applyOperationBatch(document, *finding->repair).document;
            const ReviewReport after = report(repaired);
            EXPECT_FALSE(has(after, *finding)) << finding->repair->dump();
            // An equal score is accepted: a repair may leave the score unchanged but not reduce
            // it.
            EXPECT_GE(after.review.score, before.review.score);
        }
    }
}

TEST(ReviewReportTest, ConnectorsAreNamedByTheirEndsAndLabel) {
    const ReviewReport reviewed = report(build(kKindCases[2].operations(0.5)));
    const LayoutFinding* finding = findKind(reviewed, kConnectorThroughNodeFinding);
    ASSERT_NE(finding, nullptr);
    EXPECT_EQ(finding->ids, std::vector<std::string>{"e"});
    EXPECT_EQ(finding->labels, std::vector<std::string>{"\u201cGateway\u201d \u2192 \u201cShipping\u201d (tracking)"});
    EXPECT_EQ(finding->message,
              "\u201cGateway\u201d \u2192 \u201cShipping\u201d (tracking) passes through \u201cCache\u201d.");
}

// The size a label overflow asks for is the least that fits: a little
// narrower or lower still overflows.
TEST(ReviewReportTest, TheFittedSizeIsTheSmallestThatFits) {
    const Document document = build(kKindCases[0].operations(0));
    const DiagramNode& small = *document.nodes.front();
    const std::optional<Size> fitted = fittingNodeSize(small);
    ASSERT_TRUE(fitted);
    // Measures a copy of the document holding only the resized node and no edges, so any content
    // issue reported must be about that node. Nodes are shared as const, hence the new node
    // instead of a change in place.
    const auto fits = [&](Size size) {
        DiagramNode resized = small;
        resized.size = size;
        Document single = document;
        single.nodes = {std::make_shared<const DiagramNode>(resized)};
        single.edges.clear();
        return measureDocumentGeometry(single).nodeContentIssueIds.empty();
    };
    EXPECT_TRUE(fits(*fitted));
    EXPECT_FALSE(fits({fitted->width, fitted->height - 1}));
    // When the fitted width is just the node's own, only the height had to grow and a narrower box
    // proves nothing, so this check applies only if the node was widened.
    if (fitted->width > small.size.width) {
        EXPECT_FALSE(fits({fitted->width - 10, fitted->height}));
    }
}

// Every repair of a report applied together never lowers its score, on
// generated diagrams crowded enough to have problems of several kinds.
TEST(ReviewReportTest, AllRepairsTogetherNeverLowerTheScore) {
    // Counts the seeds that had something to repair, so that the test cannot pass by skipping all
    // of them.
    int repaired = 0;
    for (std::uint64_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Document document =
            testing::makeSampleDocument({.nodeCount = 24, .edgeCount = 30, .groupCount = 3, .seed = seed});
        // Pull the grid together so that boxes and routes run into each other.
        std::mt19937_64 random(seed);
        // Added after shrinking to 0.6 of the position: a node at x = 500 lands between 240 and
        // 360.
        std::uniform_real_distribution<double> jitter(-60, 60);
        Json moves = Json::array();
        for (const NodePtr& n : document.nodes) {
            moves.push_back(
                {{"type", "moveNode"},
                 {"nodeId", n->id},
                 {"position",
                  {{"x", n->position.x * 0.6 + jitter(random)}, {"y", n->position.y * 0.6 + jitter(random)}}}});
        }
        document = applyOperationBatch(document, moves).document;
        const ReviewReport before = report(document);
        const Json repairs = allRepairs(before.findings);
        if (repairs.empty()) continue;
        ++repaired;
        const ReviewReport after = report(applyOperationBatch(document, repairs).document);
        EXPECT_GE(after.review.score, before.review.score);
    }
    EXPECT_GT(repaired, 0);
}

// Measuring again only what a batch touched gives what measuring the whole
// document gives, for moves, resizes and connector changes.
TEST(ReviewReportTest, MeasuringWhatChangedEqualsMeasuringEverything) {
    // Stays unchanged through all rounds. Each batch starts from it again, which is why the single
    // measurement taken before the loop is valid as the base for every partial one.
    const Document document =
        testing::makeSampleDocument({.nodeCount = 40, .edgeCount = 70, .groupCount = 3, .seed = 5});
    const RenderedGeometry before = measureDocumentGeometry(document);
    std::mt19937_64 random(7);
    std::uniform_int_distribution<std::size_t> nodeIndex(0, document.nodes.size() - 1);
    std::uniform_int_distribution<std::size_t> edgeIndex(0, document.edges.size() - 1);
    // Also feeds the resize, where a tenth of it is added to 40, giving widths from 20 to 190.
    std::uniform_real_distribution<double> place(-200, 1500);
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // The moved and the resized node are drawn separately and may be the same one, so a node
        // changed twice in a batch can occur too.
        const DiagramNode& moved = *document.nodes[nodeIndex(random)];
        const DiagramEdge& rerouted = *document.edges[edgeIndex(random)];
        const Json operations = Json::array({
            {{"type", "moveNode"}, {"nodeId", moved.id}, {"position", {{"x", place(random)}, {"y", place(random)}}}},
            {{"type", "resizeNode"},
             {"nodeId", document.nodes[nodeIndex(random)]->id},
             {"size", {{"width", 40 + place(random) / 10}, {"height", 30}}}},
            {{"type", "updateEdge"},
             {"edgeId", rerouted.id},
             {"patch", {{"sourceHandle", "bottom"}, {"targetHandle", "top"}, {"controlPoints", Json::array()}}}},
        });
        const BatchResult batch = applyOperationBatch(document, operations);
        const RenderedGeometry changed =
            measureChangedGeometry(batch.document, before, batch.changedNodeIds, batch.changedEdgeIds);
        const RenderedGeometry full = measureDocumentGeometry(batch.document);
        EXPECT_EQ(toJson(changed), toJson(full));
    }
}

TEST(ReviewReportTest, TheDeltaPairsEveryMetricAndListsFindingsThatCameAndWent) {
    const Document overlapping = build(kKindCases[1].operations(0));
    const ReviewReport before = report(overlapping);
    const LayoutFinding* overlap = findKind(before, kOverlappingNodesFinding);
    ASSERT_NE(overlap, nullptr);
    ASSERT_TRUE(overlap->repair);
    const ReviewReport after = report(applyOperationBatch(overlapping, *overlap->repair).document);
    const Json delta = reviewDelta(before, after);
    const Json beforeMetrics = toJson(before.metrics);
    const Json afterMetrics = toJson(after.metrics);
    // With equal counts and a match for each name below, the delta can neither miss a metric nor
    // carry an extra one.
    ASSERT_EQ(delta["metrics"].size(), beforeMetrics.size());
    for (const auto& [name, value] : beforeMetrics.items()) {
        EXPECT_EQ(delta["metrics"][name]["before"], value) << name;
        EXPECT_EQ(delta["metrics"][name]["after"], afterMetrics[name]) << name;
    }
    EXPECT_EQ(delta["score"], (Json{{"before", before.review.score}, {"after", after.review.score}}));
    bool gone = false;
    for (const Json& finding : delta["disappearedFindings"]) gone = gone || finding["kind"] == kOverlappingNodesFinding;
    EXPECT_TRUE(gone);
    // Holds trivially when nothing appeared. Other kinds may appear after the repair, but not the
    // one it was meant to remove.
    for (const Json& finding : delta["appearedFindings"]) EXPECT_NE(finding["kind"], kOverlappingNodesFinding);
}

}  // namespace
}  // namespace quillory
