/*
 * Tests the operations that place, align, distribute, centre and lay out nodes, mostly by applying
 * a JSON batch to a small document and comparing the resulting positions. Two parameterised suites
 * hold the bulk: one lists expected positions and changed IDs, the other lists error codes and
 * messages. The later tests look underneath at expandOperation, which turns an arrangement into
 * plain moveNode or autoLayout steps computed from the current document. Operations in a batch run
 * in order, so a step sees the moves and deletions before it.
 */
#include "operations/Arrangement.h"

#include <gtest/gtest.h>

#include <map>

#include "OperationTestSupport.h"
#include "operations/OperationBatch.h"

namespace quillory {
namespace {

using testsupport::findNode;
using testsupport::makeDocument;
using testsupport::nodeJson;
using testsupport::operationErrorOf;

using Positions = std::map<std::string, Point>;

// The name becomes part of the test's name, so it must be unique in the suite and made of letters
// and digits.
struct ArrangementCase {
    const char* name;
    Json nodes;
    Json operations;
    Positions expected;                // positions after the batch
    std::vector<std::string> changed;  // changedNodeIds
};

class ArrangementTest : public ::testing::TestWithParam<ArrangementCase> {};

// Alignment follows the first listed node unless an anchor is named. In AlignBottomToFirstListed
// the bottom of a is 100 + 40 = 140, so b goes to 140 - 100 = 40 and c to 140 - 10 = 130. In
// AlignCentreOnAnchor the middle of b is 50, so a goes to 50 - 40 / 2 = 30.
TEST_P(ArrangementTest, MovesNodesToTheComputedPositions) {
    const ArrangementCase& c = GetParam();
    const Document document = makeDocument(c.nodes);
    // A later operation starts from the positions left by an earlier one. In
    // AlignVerticalLeftAndCentre the first step moves b to x 10; the second takes b's middle, 10 +
    // 120 / 2 = 70, and puts a at 70 - 50 / 2 = 45.
    const BatchResult result = applyOperationBatch(document, c.operations);
    // Nodes that a case leaves out are not compared, so a case has to list a node to show that it
    // stayed in place.
    for (const auto& [id, position] : c.expected) {
        SCOPED_TRACE(id);
        const DiagramNode* node = findNode(result.document, id);
        // Stops before the pointer is used if the ID is missing from the result.
        ASSERT_NE(node, nullptr);
        EXPECT_DOUBLE_EQ(node->position.x, position.x);
        EXPECT_DOUBLE_EQ(node->position.y, position.y);
    }
    // The order counts. Alignment and centring report IDs in selection order, distribution in
    // order of position, hence n1, n3, n2. A selected node is reported even if its position stays
    // the same, as n1 does in the distribution cases.
    EXPECT_EQ(result.changedNodeIds, c.changed);
    // Arrangement never changes sizes.
    for (std::size_t i = 0; i < document.nodes.size(); ++i) {
        // Pairs nodes by index, which works because none of these batches adds, deletes or
        // reorders nodes.
        EXPECT_EQ(result.document.nodes[i]->size, document.nodes[i]->size);
    }
}

// A at (100, 100) 180 × 90; B 120 × 60.
Json placeNodes() { return Json::array({nodeJson("A", 100, 100, 180, 90), nodeJson("B", 900, 900, 120, 60)}); }

// Three nodes of width 100 listed at x 0, 500, 100.
Json spreadNodes() {
    // The list order differs from the order by x, so distribution has to sort first. The span runs
    // from 0 to 600 and the widths take 300, leaving 300 / 2 = 150 between neighbours: n3 goes to
    // 0 + 100 + 150 = 250 and n2 stays at 500. A given gap of 20 replaces the computed one, and
    // the positions become 0, 120 and 240.
    return Json::array(
        {nodeJson("n1", 0, 10, 100, 50), nodeJson("n2", 500, 20, 100, 50), nodeJson("n3", 100, 30, 100, 50)});
}

Json ops(std::string_view text) { return Json::parse(text); }

// The default gap is 80 and the default alignment is the centre: rightOf gives x = 100 + 180 + 80
// = 360 and y = 100 + (90 - 60) / 2 = 115. For above with end, x = 100 + 180 - 120 = 160 and y =
// 100 - 80 - 60 = -40. In the too tall column, three heights of 100 exceed the span of 150, so the
// spacing becomes 0 instead of -75. Without a given centre, centerSelection uses the middle of the
// whole diagram: 1000 / 2 - 10 / 2 = 495 for c.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArrangementTest,
    ::testing::Values(
        ArrangementCase{"PlaceRightOfWithDefaults",
                        placeNodes(),
                        ops(R"([{"type": "placeRelative", "nodeId": "B", "relativeTo": "A", "position": "rightOf"}])"),
                        {{"B", {360, 115}}, {"A", {100, 100}}},
                        {"B"}},
        ArrangementCase{"PlaceBelowStartGap20",
                        placeNodes(),
                        ops(R"([{"type": "placeRelative", "nodeId": "B", "relativeTo": "A", "position": "below",
                                 "alignment": "start", "gap": 20}])"),
                        {{"B", {100, 210}}},
                        {"B"}},
        ArrangementCase{"PlaceAboveEnd",
                        placeNodes(),
                        ops(R"([{"type": "placeRelative", "nodeId": "B", "relativeTo": "A", "position": "above",
                                 "alignment": "end"}])"),
                        {{"B", {160, -40}}},
                        {"B"}},
        ArrangementCase{"PlaceLeftOfEndGap0",
                        placeNodes(),
                        ops(R"([{"type": "placeRelative", "nodeId": "B", "relativeTo": "A", "position": "leftOf",
                                 "alignment": "end", "gap": 0}])"),
                        {{"B", {-20, 130}}},
                        {"B"}},
        ArrangementCase{"PlaceSeesEarlierMoveInBatch",
                        placeNodes(),
                        ops(R"([{"type": "moveNode", "nodeId": "A", "position": {"x": 0, "y": 0}},
                                {"type": "placeRelative", "nodeId": "B", "relativeTo": "A", "position": "rightOf"}])"),
                        {{"A", {0, 0}}, {"B", {260, 15}}},
                        {"A", "B"}},
        ArrangementCase{"AlignBottomToFirstListed",
                        Json::array({nodeJson("a", 0, 100, 50, 40), nodeJson("b", 70, 0, 50, 100),
                                     nodeJson("c", 140, 300, 50, 10)}),
                        ops(R"([{"type": "alignHorizontal", "nodeIds": ["a", "b", "c"], "alignment": "bottom"}])"),
                        {{"a", {0, 100}}, {"b", {70, 40}}, {"c", {140, 130}}},
                        {"a", "b", "c"}},
        ArrangementCase{"AlignCentreOnAnchor",
                        Json::array({nodeJson("a", 0, 100, 50, 40), nodeJson("b", 70, 0, 50, 100)}),
                        ops(R"([{"type": "alignHorizontal", "nodeIds": ["a", "b"], "anchorNodeId": "b"}])"),
                        {{"a", {0, 30}}, {"b", {70, 0}}},
                        {"a", "b"}},
        ArrangementCase{"AlignTopInSelectionOrder",
                        Json::array({nodeJson("a", 0, 100, 50, 40), nodeJson("b", 70, 0, 50, 100)}),
                        ops(R"([{"type": "alignHorizontal", "nodeIds": ["b", "a"], "alignment": "top"}])"),
                        {{"a", {0, 0}}, {"b", {70, 0}}},
                        {"b", "a"}},
        ArrangementCase{"AlignVerticalRightOnAnchor",
                        Json::array({nodeJson("a", 10, 0, 50, 40), nodeJson("b", 100, 70, 120, 40)}),
                        ops(R"([{"type": "alignVertical", "nodeIds": ["a", "b"], "alignment": "right",
                                 "anchorNodeId": "b"}])"),
                        {{"a", {170, 0}}, {"b", {100, 70}}},
                        {"a", "b"}},
        ArrangementCase{"AlignVerticalLeftAndCentre",
                        Json::array({nodeJson("a", 10, 0, 50, 40), nodeJson("b", 100, 70, 120, 40)}),
                        ops(R"([{"type": "alignVertical", "nodeIds": ["a", "b"], "alignment": "left"},
                                {"type": "alignVertical", "nodeIds": ["b", "a"]}])"),
                        {{"a", {45, 0}}, {"b", {10, 70}}},
                        {"a", "b"}},
        ArrangementCase{"DistributeComputedSpacing",
                        spreadNodes(),
                        ops(R"([{"type": "distributeHorizontally", "nodeIds": ["n1", "n2", "n3"]}])"),
                        {{"n1", {0, 10}}, {"n3", {250, 30}}, {"n2", {500, 20}}},
                        {"n1", "n3", "n2"}},
        ArrangementCase{"DistributeGivenGap",
                        spreadNodes(),
                        ops(R"([{"type": "distributeHorizontally", "nodeIds": ["n1", "n2", "n3"], "gap": 20}])"),
                        {{"n1", {0, 10}}, {"n3", {120, 30}}, {"n2", {240, 20}}},
                        {"n1", "n3", "n2"}},
        ArrangementCase{
            "DistributeVerticallyPacksWhenTooTall",
            Json::array({nodeJson("p", 5, 0, 10, 100), nodeJson("q", 6, 50, 10, 100), nodeJson("r", 7, 20, 10, 100)}),
            ops(R"([{"type": "distributeVertically", "nodeIds": ["p", "q", "r"]}])"),
            {{"p", {5, 0}}, {"r", {7, 100}}, {"q", {6, 200}}},
            {"p", "r", "q"}},
        // Equal x: ordered by ID in code point order, so "B" < "a" < "b"
        // whatever the machine's language; a locale-aware collation would put
        // "a" first.
        ArrangementCase{"DistributeTiesByCodePointOrder",
                        Json::array({nodeJson("b", 0, 0, 100, 10), nodeJson("a", 0, 20, 100, 10),
                                     nodeJson("B", 0, 40, 100, 10), nodeJson("z", 900, 60, 100, 10)}),
                        ops(R"([{"type": "distributeHorizontally", "nodeIds": ["b", "a", "B", "z"]}])"),
                        {{"B", {0, 40}}, {"a", {300, 20}}, {"b", {600, 0}}, {"z", {900, 60}}},
                        {"B", "a", "b", "z"}},
        ArrangementCase{"CentreEverythingMovesNothing",
                        spreadNodes(),
                        ops(R"([{"type": "centerSelection", "nodeIds": ["n2", "n1", "n3"]}])"),
                        {{"n1", {0, 10}}, {"n2", {500, 20}}, {"n3", {100, 30}}},
                        {"n2", "n1", "n3"}},
        ArrangementCase{"CentreOneNodeOnOrigin",
                        placeNodes(),
                        ops(R"([{"type": "centerSelection", "nodeIds": ["A"], "center": {"x": 0, "y": 0}}])"),
                        {{"A", {-90, -45}}, {"B", {900, 900}}},
                        {"A"}},
        ArrangementCase{"CentreSelectionOnDiagramCentre",
                        Json::array({nodeJson("a", 0, 0, 100, 100), nodeJson("b", 900, 900, 100, 100),
                                     nodeJson("c", 0, 900, 10, 10)}),
                        ops(R"([{"type": "centerSelection", "nodeIds": ["c"]}])"),
                        {{"c", {495, 495}}, {"a", {0, 0}}},
                        {"c"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Holds a single operation, which the test puts second in a batch.
struct ArrangementErrorCase {
    const char* name;
    Json operation;
    std::string code;
    std::string message;
};

class ArrangementErrorTest : public ::testing::TestWithParam<ArrangementErrorCase> {};

TEST_P(ArrangementErrorTest, FailsWithoutExpandingAnything) {
    const Document document = makeDocument(placeNodes());
    // Deleting B first leaves A as the only node, so the cases that name B find it missing. It
    // also moves the failing operation to index 1, which shows that the reported index is not
    // simply the default 0.
    Json batch = Json::array({Json{{"type", "deleteNode"}, {"nodeId", "B"}}, GetParam().operation});
    auto error = operationErrorOf([&] { applyOperationBatch(document, batch); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), GetParam().code);
    EXPECT_EQ(error->message(), GetParam().message);
    EXPECT_EQ(error->operationIndex(), 1u);
}

// The cases fix which error wins when several apply. A repeated ID is reported before a missing
// one, the moved node is looked up before its reference, and a list is searched in its own order,
// so "q" is named although B is missing as well. Placing B relative to itself reports the missing
// node, not the self-reference.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArrangementErrorTest,
    ::testing::Values(ArrangementErrorCase{"MovedNodeLookedUpFirst",
                                           Json::parse(R"({"type": "placeRelative", "nodeId": "x", "relativeTo": "y",
                                             "position": "below"})"),
                                           "ELEMENT_NOT_FOUND", "node not found: x"},
                      ArrangementErrorCase{"ReferenceMissing",
                                           Json::parse(R"({"type": "placeRelative", "nodeId": "A", "relativeTo": "B",
                                             "position": "below"})"),
                                           "ELEMENT_NOT_FOUND", "node not found: B"},
                      ArrangementErrorCase{"MissingBeatsSelf",
                                           Json::parse(R"({"type": "placeRelative", "nodeId": "B", "relativeTo": "B",
                                             "position": "below"})"),
                                           "ELEMENT_NOT_FOUND", "node not found: B"},
                      ArrangementErrorCase{"RepeatBeforeLookup",
                                           Json::parse(R"({"type": "centerSelection", "nodeIds": ["q", "r", "q"]})"),
                                           "INVALID_OPERATION", "Selection node IDs must be unique"},
                      ArrangementErrorCase{
                          "FirstMissingInListOrder",
                          Json::parse(R"({"type": "distributeVertically", "nodeIds": ["A", "q", "B"]})"),
                          "ELEMENT_NOT_FOUND", "node not found: q"},
                      ArrangementErrorCase{"LayoutSelectionChecksItsIds",
                                           Json::parse(R"({"type": "layoutSelection", "nodeIds": ["A", "B"]})"),
                                           "ELEMENT_NOT_FOUND", "node not found: B"},
                      ArrangementErrorCase{"LayoutSelectionRepeats",
                                           Json::parse(R"({"type": "layoutSelection", "nodeIds": ["A", "A"]})"),
                                           "INVALID_OPERATION", "Selection node IDs must be unique"}),
    [](const auto& info) { return std::string(info.param.name); });

// Coordinates that overflow are never stored: the final validation rejects
// the batch instead of writing an infinite position.
TEST(ArrangementOverflow, NonFiniteResultFailsTheBatch) {
    // n1 stays at 0 and n3 lands near 1e308, which is still finite. n2 would need about 2e308,
    // beyond the largest double of about 1.8e308, and becomes infinite. n2 is second in the
    // document, hence nodes.1 in the message.
    const Document document = makeDocument(spreadNodes());
    auto error = operationErrorOf([&] {
        applyOperationBatch(document, Json::parse(R"([{"type": "distributeHorizontally",
                                                       "nodeIds": ["n1", "n2", "n3"], "gap": 1e308}])"));
    });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), "BATCH_FAILED");
    // The error comes from checking the finished document, so it belongs to no single operation.
    EXPECT_FALSE(error->operationIndex());
    EXPECT_EQ(error->message(), "Batch would produce an invalid document: nodes.1.position.x: Invalid input");
}

TEST(AlignAnchor, MustBeOneOfTheSelectedNodes) {
    // Node c does exist in the document but is not selected, and an anchor outside the selection
    // gets the same error as an unknown node.
    const Document document = makeDocument(Json::array({nodeJson("a"), nodeJson("b", 200), nodeJson("c", 400)}));
    auto error = operationErrorOf([&] {
        applyOperationBatch(document, Json::parse(R"([{"type": "alignVertical", "nodeIds": ["a", "b"],
                                                       "anchorNodeId": "c"}])"));
    });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), "ELEMENT_NOT_FOUND");
    EXPECT_EQ(error->message(), "node not found: c");
}

TEST(ExpandOperation, StepsAreMoveNodesWithoutRevision) {
    const Document document = makeDocument(placeNodes());
    // The arrangement carries the expected revision 5. The comparisons below use operations
    // without one, so they fail if the revision is copied to the steps.
    const auto steps = expandOperation(
        document, Operation(op::AlignHorizontal{{"B", "A"}, op::AlignHorizontal::Alignment::Top, std::nullopt}, 5));
    ASSERT_EQ(steps.size(), 2u);
    // B is the reference and stays where it is, yet it gets a step of its own. That keeps one step
    // per selected node, in selection order.
    EXPECT_EQ(steps[0], Operation(op::MoveNode{"B", {900, 900}}));
    // A takes the top of B, y = 900, and keeps its own x of 100.
    EXPECT_EQ(steps[1], Operation(op::MoveNode{"A", {100, 900}}));

    // An operation that arranges nothing passes through unchanged as the single step.
    const Operation element = op::DeleteNode{"A"};
    EXPECT_EQ(expandOperation(document, element), std::vector<Operation>{element});
}

TEST(ExpandOperation, LayoutSelectionBecomesOneAutoLayout) {
    const Document document = makeDocument(placeNodes());
    op::LayoutSelection selection;
    selection.nodeIds = {"B", "A"};
    // Sets one of the two spacings, so the checks can tell a value that was passed on from one
    // that was left unset.
    selection.layerSpacing = 40;
    const auto steps = expandOperation(document, selection);
    ASSERT_EQ(steps.size(), 1u);
    const auto* layout = std::get_if<op::AutoLayout>(&steps[0].body);
    // get_if gives null if the step holds another kind of operation, so this must hold before the
    // options are read.
    ASSERT_NE(layout, nullptr);
    // The selection names no direction, so this is the default it receives.
    EXPECT_EQ(layout->options.direction, LayoutDirection::Right);
    // The selection order is kept rather than the document order A, B.
    EXPECT_EQ(layout->options.nodeIds, (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(layout->options.layerSpacing, 40);
    EXPECT_FALSE(layout->options.nodeSpacing);
    EXPECT_FALSE(steps[0].expectedRevision);
}

TEST(LayoutSelection, SameEffectAsAutoLayoutOfThoseNodes) {
    const Document document =
        makeDocument(Json::array({nodeJson("a", 40, 300), nodeJson("b", 10, 500), nodeJson("c", 900, 0)}),
                     Json::array({testsupport::edgeJson("e1", "a", "b"), testsupport::edgeJson("e2", "b", "c")}));
    const BatchResult viaSelection =
        applyOperationBatch(document, Json::parse(R"([{"type": "layoutSelection", "nodeIds": ["a", "b"]}])"));
    // Names the direction RIGHT explicitly, the same one that a layoutSelection gets by default;
    // otherwise the two results could not be compared.
    const BatchResult viaLayout = applyOperationBatch(
        document, Json::parse(R"([{"type": "autoLayout", "options": {"direction": "RIGHT", "nodeIds": ["a", "b"]}}])"));
    for (const char* id : {"a", "b", "c"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(findNode(viaSelection.document, id)->position, findNode(viaLayout.document, id)->position);
    }
    // The edge e2 links b to c, but c is not selected and must stay where it was.
    EXPECT_EQ(findNode(viaSelection.document, "c")->position, (Point{900, 0}));
    EXPECT_EQ(viaSelection.changedNodeIds, viaLayout.changedNodeIds);
    // The block keeps its top-left corner at the smallest old x and y.
    const Point a = findNode(viaSelection.document, "a")->position;
    const Point b = findNode(viaSelection.document, "b")->position;
    // The smallest x comes from b, min(40, 10) = 10, and the smallest y below from a, min(300,
    // 500) = 300. Taking the minimum over both nodes leaves open which of them the layout puts at
    // the corner.
    EXPECT_DOUBLE_EQ(std::min(a.x, b.x), 10);
    EXPECT_DOUBLE_EQ(std::min(a.y, b.y), 300);
}

}  // namespace
}  // namespace quillory
