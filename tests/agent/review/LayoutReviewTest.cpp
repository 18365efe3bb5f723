/*
 * Checks how a layout review turns metrics into a score out of 100, a quality word, ordered
 * suggestions and a summary text. Some tests start from a document, so the metrics are measured on
 * the way; others hand in metrics directly, which isolates the scoring rules from the measuring.
 * Those begin with the deduction-free baseline from tidy() and alter the fields under test, so a
 * lower score can be traced to the altered field. lines() splits the summary so that tests can
 * address a line by its position. The tests share no state and can run in any order.
 */
#include "agent/review/LayoutReview.h"

#include <gtest/gtest.h>

#include "support/DocumentBuilder.h"

namespace quillory {
namespace {

using testing::makeDocument;
using testing::makeEdge;
using testing::makeNode;

// Splits at each newline and drops the newline itself. The result is never empty: text without a
// newline comes back as one element, and text ending in a newline gets an empty last element. That
// is why comparing the whole list also shows that a summary has no trailing newline, and why
// back() is safe to call on it.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    // The condition assigns `end` before it is read, and `start` then steps past the newline. When
    // no newline is left, `start` marks the remaining tail, which the push after the loop adds.
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        out.push_back(text.substr(start, end - start));
    }
    out.push_back(text.substr(start));
    return out;
}

// Metrics of a tidy diagram: nothing to deduct.
LayoutMetrics tidy() {
    // The values sit inside the limits tested below: utilization 0.5 lies between 0.18 and 0.72,
    // and the longest edge is 1.5 times the average, under 2.2. Changing a baseline value can
    // trigger a second deduction in tests that expect exactly one.
    LayoutMetrics m;
    m.nodeCount = 4;
    m.edgeCount = 3;
    m.disconnectedComponents = 1;
    m.canvasUtilization = 0.5;
    m.emptyAreaRatio = 0.5;
    m.averageEdgeLength = 100;
    m.longestEdge = LongestEdge{"e1", 150};
    return m;
}

// Zero nodes, zero components and zero utilization must cost nothing, although 0 is below the
// sparse limit.
TEST(LayoutReview, EmptyDocument) {
    const LayoutReview review = reviewLayout(makeDocument({}), {});
    EXPECT_EQ(review.score, 100);
    EXPECT_EQ(review.quality, "Excellent");
    EXPECT_TRUE(review.suggestions.empty());
    // The full comparison fixes the position of each line: heading, counts, overlaps, longest
    // edge, utilization, quality, suggestions. The tests below index the summary by these
    // positions, 0 to 6.
    EXPECT_EQ(lines(review.summary),
              (std::vector<std::string>{"Diagram statistics", "0 nodes, 0 edges, 0 connected components.",
                                        "No node overlaps detected.", "No edges to measure.", "Canvas utilization: 0%.",
                                        "Layout quality: Excellent.", "Suggestions: None."}));
    EXPECT_EQ(review.basis, "automated-rendered-geometry");
    EXPECT_TRUE(review.requiresVisualInspection);
    EXPECT_EQ(review.limitations,
              (std::vector<std::string>{
                  "The score is advisory and is not a substitute for inspecting the returned image.",
                  "A visual reviewer must still check typography, semantic clarity, color, and overall composition."}));
}

TEST(LayoutReview, SingleNode) {
    const LayoutReview review = reviewLayout(makeDocument({makeNode("a", 0, 0)}), {});
    // A lone node fills its own bounding box, so utilization is 1 and the dense rule takes 8. The
    // node is also isolated, but that costs nothing when it is the only one.
    EXPECT_EQ(review.score, 92);
    EXPECT_EQ(review.quality, "Excellent");
    EXPECT_EQ(review.suggestions, (std::vector<std::string>{"Add spacing around nodes to improve scanability."}));
    // Only the component count switches between singular and plural; the words for nodes and edges
    // stay plural even at 1.
    EXPECT_EQ(lines(review.summary)[1], "1 nodes, 0 edges, 1 connected component.");
    EXPECT_EQ(lines(review.summary)[4], "Canvas utilization: 100%.");
    EXPECT_EQ(lines(review.summary)[6], "Suggestions: Add spacing around nodes to improve scanability.");
}

// Linking a and b leaves c as a second component and as an isolated node, so one stray node sets
// off two rules: 5 for the extra component and 2 for the isolation.
TEST(LayoutReview, ThreeNodesTwoLinked) {
    const Document document =
        makeDocument({makeNode("a", 0, 0), makeNode("b", 300, 0), makeNode("c", 0, 300)}, {makeEdge("ab", "a", "b")});
    const LayoutReview review = reviewLayout(document, {});
    EXPECT_EQ(review.suggestions,
              (std::vector<std::string>{"Review the 2 disconnected components; connect related sections or separate "
                                        "them intentionally with groups.",
                                        "Check isolated nodes: c."}));
    // Utilisation 3 × 16200 / (480 × 390) = 0.26: nothing for spacing.
    EXPECT_EQ(review.score, 100 - 5 - 2);
    // With no rendered geometry the length runs between node centres, from (90, 45) to (390, 45).
    // As the only edge it equals the average, so the long-edge rule stays quiet.
    EXPECT_EQ(lines(review.summary)[3], "Longest edge: ab at 300 px.");
}

// Each case must yield its one suggestion and nothing else, so a change that also trips another
// rule fails here.
TEST(LayoutReview, EachDeductionWithItsSuggestion) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table must not capture anything.
        void (*change)(LayoutMetrics&);
        int deduction;
        const char* suggestion;
    };
    // Pairs of cases show a price per item and its ceiling. One overlap costs 12, but four cost 35
    // rather than 48; one crossing costs 4, but forty cost 25 rather than 160. Entries made by
    // resize() are default-constructed, which is enough because these rules use only the count.
    const Case cases[] = {
        {"one overlap", [](LayoutMetrics& m) { m.overlappingNodes.resize(1); }, 12,
         "Separate 1 overlapping node pair."},
        {"four overlaps are capped", [](LayoutMetrics& m) { m.overlappingNodes.resize(4); }, 35,
         "Separate 4 overlapping node pairs."},
        {"one crossing", [](LayoutMetrics& m) { m.crossingsEstimate = 1; }, 4,
         "Reduce the estimated 1 edge crossing with layout or relative placement."},
        {"many crossings are capped", [](LayoutMetrics& m) { m.crossingsEstimate = 40; }, 25,
         "Reduce the estimated 40 edge crossings with layout or relative placement."},
        {"five components", [](LayoutMetrics& m) { m.disconnectedComponents = 5; }, 18,
         "Review the 5 disconnected components; connect related sections or separate them intentionally with groups."},
        {"sparse", [](LayoutMetrics& m) { m.canvasUtilization = 0.17; }, 10,
         "Reduce excess whitespace by bringing related nodes closer together."},
        {"dense", [](LayoutMetrics& m) { m.canvasUtilization = 0.73; }, 8,
         "Add spacing around nodes to improve scanability."},
        {"long edge",
         [](LayoutMetrics& m) {
             // The average stays at 100, so the ratio is 2.205, just over the limit of 2.2. The
             // half in 220.5 also shows that the suggestion rounds up to 221.
             m.longestEdge = LongestEdge{"e9", 220.5};
         },
         6, "Shorten edge \u201ce9\u201d (221 px), which is much longer than average."},
        {"crowded labels",
         [](LayoutMetrics& m) {
             // Two labels cost 3 each; the capped case below takes 12 for five instead of 15.
             m.crowdedEdgeLabelIds = {"e1", "e2"};
         },
         6, "Reposition or reroute edges with crowded labels: e1, e2."},
        {"many crowded labels are capped", [](LayoutMetrics& m) { m.crowdedEdgeLabelIds.assign(5, "e"); }, 12,
         "Reposition or reroute edges with crowded labels: e, e, e, e, e."},
        {"through nodes", [](LayoutMetrics& m) { m.edgeNodeIntersectionIds = {"e3"}; }, 6,
         "Reroute edges that pass through unrelated nodes: e3."},
        {"through nodes capped", [](LayoutMetrics& m) { m.edgeNodeIntersectionIds.assign(5, "e"); }, 24,
         "Reroute edges that pass through unrelated nodes: e, e, e, e, e."},
        {"overlapping connectors",
         [](LayoutMetrics& m) {
             // The price is 8 per pair, not per connector, so "a" appearing twice does not matter.
             // Three pairs would be 24 and are held to 20.
             m.overlappingEdgePairs = {{"a", "b"}, {"a", "c"}};
         },
         16, "Separate 2 overlapping connector routes."},
        {"overlapping connectors capped", [](LayoutMetrics& m) { m.overlappingEdgePairs.resize(3); }, 20,
         "Separate 3 overlapping connector routes."},
        {"detours", [](LayoutMetrics& m) { m.excessiveDetourEdgeIds = {"e1"}; }, 4,
         "Shorten unnecessarily indirect routes: e1."},
        {"detours capped", [](LayoutMetrics& m) { m.excessiveDetourEdgeIds.assign(5, "e"); }, 16,
         "Shorten unnecessarily indirect routes: e, e, e, e, e."},
        {"content issues",
         [](LayoutMetrics& m) {
             m.nodeContentIssueIds = {"n1", "n2"};
         },
         16, "Fix labels that collide with shape decoration or overflow their nodes: n1, n2."},
        {"content issues capped", [](LayoutMetrics& m) { m.nodeContentIssueIds.assign(4, "n"); }, 24,
         "Fix labels that collide with shape decoration or overflow their nodes: n, n, n, n."},
        {"isolated nodes", [](LayoutMetrics& m) { m.isolatedNodeIds = {"n1"}; }, 2, "Check isolated nodes: n1."},
        {"isolated nodes capped", [](LayoutMetrics& m) { m.isolatedNodeIds.assign(6, "n"); }, 10,
         "Check isolated nodes: n, n, n, n, n, n."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh baseline for each case keeps changes from adding up across the loop.
        LayoutMetrics m = tidy();
        c.change(m);
        const LayoutReview review = reviewLayout(m);
        EXPECT_EQ(review.score, 100 - c.deduction);
        EXPECT_EQ(review.suggestions, (std::vector<std::string>{c.suggestion}));
        EXPECT_EQ(lines(review.summary).back(), std::string("Suggestions: ") + c.suggestion);
    }
}

// Complements the table above, where 0.17, 0.73 and a ratio of 2.205 are charged: the limits
// themselves are still free.
TEST(LayoutReview, NoDeductionAtTheBoundaries) {
    struct Case {
        const char* name;
        void (*change)(LayoutMetrics&);
    };
    // Utilization 0 is exempt from the sparse rule even though 0.17 is charged. The cases that
    // write through longestEdge rely on tidy() having set it, since dereferencing an empty
    // optional is undefined.
    const Case cases[] = {
        {"utilization exactly 0.72", [](LayoutMetrics& m) { m.canvasUtilization = 0.72; }},
        {"utilization exactly 0.18", [](LayoutMetrics& m) { m.canvasUtilization = 0.18; }},
        {"utilization 0", [](LayoutMetrics& m) { m.canvasUtilization = 0; }},
        {"longest exactly 2.2 times the average", [](LayoutMetrics& m) { m.longestEdge->length = 220; }},
        {"average 0",
         [](LayoutMetrics& m) {
             // With both values at 0 a ratio would be 0 / 0, so this pins that a zero average
             // brings no long-edge deduction.
             m.averageEdgeLength = 0;
             m.longestEdge->length = 0;
         }},
        {"one isolated node alone",
         [](LayoutMetrics& m) {
             // The same single isolated id costs 2 in the four-node baseline; only the node count
             // of 1 lifts the charge.
             m.nodeCount = 1;
             m.isolatedNodeIds = {"n"};
         }},
        {"one component", [](LayoutMetrics& m) { m.disconnectedComponents = 1; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutMetrics m = tidy();
        c.change(m);
        EXPECT_EQ(reviewLayout(m).score, 100);
    }
}

// The deductions add up to 118, which would give −18 without the floor at 0. Ten crossings reach
// their ceiling of 25, while three content issues come to exactly 24.
TEST(LayoutReview, DeductionsInOrderAndTheScoreStopsAtZero) {
    LayoutMetrics m = tidy();
    m.overlappingNodes.resize(4);
    m.crossingsEstimate = 10;
    m.disconnectedComponents = 9;
    m.canvasUtilization = 0.9;
    m.edgeNodeIntersectionIds = {"x"};
    m.nodeContentIssueIds = {"n1", "n2", "n3"};
    m.isolatedNodeIds = {"i"};
    const LayoutReview review = reviewLayout(m);
    EXPECT_EQ(review.score, 0);  // 100 − 35 − 25 − 18 − 8 − 6 − 24 − 2
    EXPECT_EQ(review.quality, "Needs attention");
    // ASSERT stops the test on a wrong size, so the indexing below cannot run past the end.
    ASSERT_EQ(review.suggestions.size(), 7u);
    EXPECT_EQ(review.suggestions[0], "Separate 4 overlapping node pairs.");
    EXPECT_EQ(review.suggestions[6], "Check isolated nodes: i.");
    const auto summary = lines(review.summary);
    EXPECT_EQ(summary[1], "4 nodes, 3 edges, 9 connected components.");
    EXPECT_EQ(summary[2], "4 overlapping node pairs detected.");
    EXPECT_EQ(summary[4], "Canvas utilization: 90%.");
    EXPECT_EQ(summary[5], "Layout quality: Needs attention.");
    // The last summary line joins the suggestions in list order with single spaces, so their order
    // matters to readers of the text too.
    EXPECT_EQ(summary[6],
              "Suggestions: Separate 4 overlapping node pairs. Reduce the estimated 10 edge crossings with "
              "layout or relative placement. Review the 9 disconnected components; connect related "
              "sections or separate them intentionally with groups. Add spacing around nodes to improve "
              "scanability. Reroute edges that pass through unrelated nodes: x. Fix labels that collide "
              "with shape decoration or overflow their nodes: n1, n2, n3. Check isolated nodes: i.");
}

// Ends whose stored side names no handle are listed, one note each; sides
// with their kind after them are handles, and free ends have no side.
TEST(LayoutReview, NotesEveryEndWhoseSideNamesNoHandle) {
    // Both ends are always attached, to a and b, so only the stored side names decide whether a
    // note appears; nullopt means no side is stored.
    const auto edge = [](std::string id, std::optional<std::string> source, std::optional<std::string> target) {
        DiagramEdge e = makeEdge(std::move(id), "a", "b");
        e.sourceHandle = std::move(source);
        e.targetHandle = std::move(target);
        return e;
    };
    DiagramEdge free = testing::makeFreeEdge("free", {0, 0}, {10, 10});
    // The same word earns a note on "bad", so the absence of "free" from the expected list shows
    // that unattached ends are skipped.
    free.sourceHandle = "east";
    const Document document = makeDocument({makeNode("a", 0, 0), makeNode("b", 400, 0)},
                                           {edge("fine", "left-source", "top"), edge("bad", "east", "center"),
                                            edge("target", std::nullopt, "right-sideways"), free});
    // Notes follow the document's edge order, source before target. "right-sideways" is listed
    // because a valid side followed by an unknown suffix is not a handle.
    const std::vector<std::string> want = {
        "Set the source side of edge \u201cbad\u201d: \u201ceast\u201d names no handle (top, right, bottom or left), "
        "so it is drawn at the default side.",
        "Set the target side of edge \u201cbad\u201d: \u201ccenter\u201d names no handle (top, right, bottom or left), "
        "so it is drawn at the default side.",
        "Set the target side of edge \u201ctarget\u201d: \u201cright-sideways\u201d names no handle (top, right, "
        "bottom "
        "or left), so it is drawn at the default side.",
    };
    EXPECT_EQ(unknownHandleNotes(document), want);
    // The notes follow the metrics' suggestions and cost nothing.
    const LayoutReview review = reviewLayout(tidy(), unknownHandleNotes(document));
    EXPECT_EQ(review.score, 100);
    EXPECT_EQ(review.suggestions, want);
}

// Scores on both sides of each step show that 90, 75 and 55 are inclusive lower bounds.
TEST(LayoutReview, QualityWords) {
    struct Case {
        int score;
        const char* quality;
    };
    const Case cases[] = {
        {100, "Excellent"}, {90, "Excellent"},       {89, "Good"},          {75, "Good"}, {74, "Fair"},
        {55, "Fair"},       {54, "Needs attention"}, {0, "Needs attention"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.score);
        EXPECT_EQ(qualityForScore(c.score), c.quality);
    }
}

// Both values end in an exact half: 0.125 gives 12.5 percent, shown as 13, and 180.5 px is shown
// as 181.
TEST(LayoutReview, SummaryRoundsHalvesUp) {
    LayoutMetrics m = tidy();
    m.overlappingNodes.resize(1);
    m.canvasUtilization = 0.125;  // not a value round2 gives, but the percentage rule is what is tested
    m.longestEdge = LongestEdge{"long", 180.5};
    const auto summary = lines(reviewLayout(m).summary);
    EXPECT_EQ(summary[2], "1 overlapping node pair detected.");
    EXPECT_EQ(summary[3], "Longest edge: long at 181 px.");
    EXPECT_EQ(summary[4], "Canvas utilization: 13%.");
}

// The keys are compared in sequence, so reordering the output fails even if the content is
// unchanged. Having no suggestions must give an empty array, not null or a missing key.
TEST(LayoutReview, JsonForm) {
    const Json json = toJson(reviewLayout(tidy()));
    std::vector<std::string> keys;
    for (const auto& item : json.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"quality", "score", "summary", "suggestions", "basis",
                                              "requiresVisualInspection", "limitations"}));
    EXPECT_EQ(json["score"], 100);
    EXPECT_EQ(json["requiresVisualInspection"], true);
    EXPECT_EQ(json["suggestions"], Json::array());
}

}  // namespace
}  // namespace quillory
