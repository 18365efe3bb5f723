/*
 * Checks the two ways of drawing a new connector, each ending in a batch with one AddEdge. A drag
 * between handles gives both ends at once, and only their order has to be settled. In connect mode
 * each click is first turned into a drop target, on a node's side or free on the canvas; the first
 * click is kept as the source and the second makes the edge. The batches are also applied to a
 * document, to see that the edge is stored as it was built.
 */
#include "canvas/gestures/NewConnector.h"

#include <gtest/gtest.h>

#include <limits>

#include "OperationPrinting.h"
#include "document/DocumentFactory.h"
#include "operations/OperationBatch.h"
#include "support/DocumentBuilder.h"

namespace quillory {
namespace {

using testing::makeDocument;
using testing::makeNode;

Document twoNodes() { return makeDocument({makeNode("a", 0, 0), makeNode("b", 300, 0)}); }

// The reference points into the operations passed in, so they must outlive it; callers keep them
// in a local variable. EXPECT_EQ lets the function go on after a wrong count, and at(0) then
// throws on an empty batch instead of reading past its end.
const DiagramEdge& addedEdge(const std::vector<Operation>& operations) {
    EXPECT_EQ(operations.size(), 1u);
    return std::get<op::AddEdge>(operations.at(0).body).edge;
}

TEST(NewConnector, AHandleDragConnectsFromWhereItBegan) {
    struct Case {
        const char* name;
        HandleRef reportedSource;
        HandleRef reportedTarget;
        std::optional<HandleRef> start;
        HandleRef source;
        HandleRef target;
    };
    const HandleRef aRight{"a", "right"};
    const HandleRef bLeft{"b", "left"};
    const HandleRef aTop{"a", "top"};
    // The ends are swapped when the start equals the reported target. Node and handle both have to
    // be compared: in the last case both ends are on a, and only the handle "right" tells that the
    // drag began at the reported target.
    const Case cases[] = {
        {"reported in drag order", aRight, bLeft, aRight, aRight, bLeft},
        {"reported the other way round", bLeft, aRight, aRight, aRight, bLeft},
        {"start unknown: as reported", bLeft, aRight, std::nullopt, bLeft, aRight},
        {"node to itself, reversed", aTop, aRight, aRight, aRight, aTop},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto operations = handleConnectionOperations(c.reportedSource, c.reportedTarget, c.start, "edge_new");
        const DiagramEdge& edge = addedEdge(operations);
        EXPECT_EQ(edge.id, "edge_new");
        EXPECT_EQ(edge.sourceNodeId, c.source.nodeId);
        EXPECT_EQ(edge.sourceHandle, c.source.handle);
        EXPECT_EQ(edge.targetNodeId, c.target.nodeId);
        EXPECT_EQ(edge.targetHandle, c.target.handle);
        EXPECT_EQ(edge.direction, EdgeDirection::Forward);
        EXPECT_EQ(edge.lineType, LineType::SmoothStep);
        EXPECT_FALSE(edge.sourcePoint);
        EXPECT_FALSE(edge.targetPoint);
    }
}

TEST(NewConnector, AHandleConnectionAppliesAndGetsAFreshIdWhenNoneIsGiven) {
    const Document document = twoNodes();
    // No id is passed here, so each call has to make its own; two equal drags must not yield the
    // same one.
    const auto first = handleConnectionOperations({"a", "right"}, {"b", "left"}, HandleRef{"a", "right"});
    const auto second = handleConnectionOperations({"a", "right"}, {"b", "left"}, HandleRef{"a", "right"});
    EXPECT_TRUE(addedEdge(first).id.starts_with("edge_"));
    EXPECT_NE(addedEdge(first).id, addedEdge(second).id);
    const BatchResult result = applyOperationBatch(document, first);
    ASSERT_EQ(result.document.edges.size(), 1u);
    EXPECT_EQ(*result.document.edges[0], addedEdge(first));
}

TEST(NewConnector, AConnectClickSnapsAndFindsItsNode) {
    struct Case {
        const char* name;
        Point point;
        std::optional<std::string> clicked;
        std::optional<DropTarget> expected;
    };
    // Points snap to a grid of 10: 612.4 becomes 610, 247 becomes 250 and 173 becomes 170. At
    // (296, 44) the click is 4 to the left of b, but snapped to (300, 40) it lies on b's left side
    // and attaches without a clicked node.
    const Case cases[] = {
        {"empty canvas", {612.4, 247}, std::nullopt, DropTarget{{610, 250}, std::nullopt, std::nullopt}},
        {"on a, near its right side", {173, 41}, "a", DropTarget{{170, 40}, "a", HandleSide::Right}},
        // Snapping takes the point just outside a; the clicked node still counts.
        {"on a's top edge, snapped above it", {60, 0.2}, "a", DropTarget{{60, 0}, "a", HandleSide::Top}},
        {"just beside b snaps onto its border", {296, 44}, std::nullopt, DropTarget{{300, 40}, "b", HandleSide::Left}},
        {"a group frame counts as empty canvas",
         {700, 700},
         "__group_g1",
         DropTarget{{700, 700}, std::nullopt, std::nullopt}},
        {"point not finite", {std::numeric_limits<double>::infinity(), 0}, std::nullopt, std::nullopt},
    };
    const Document document = twoNodes();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(connectClickTarget(document, c.point, c.clicked), c.expected);
    }
}

TEST(NewConnector, ConnectModeMakesEndsFromNodesOrFreePoints) {
    const DropTarget onARight{{170, 40}, "a", HandleSide::Right};
    const DropTarget onBLeft{{300, 40}, "b", HandleSide::Left};
    const DropTarget onATop{{60, 0}, "a", HandleSide::Top};
    const DropTarget empty1{{600, 300}, std::nullopt, std::nullopt};
    const DropTarget empty2{{800, 300}, std::nullopt, std::nullopt};

    struct Case {
        const char* name;
        DropTarget source;
        DropTarget target;
        NewEdgeFields fields;
    };
    // An end on a node keeps the node and side but not the clicked point: onARight's (170, 40)
    // appears in no expected edge. Only a free end has a point. The designated initializers have
    // to follow the order in which NewEdgeFields declares its members, which is why the node ids
    // come before the handles and the points last.
    const Case cases[] = {
        {"empty canvas twice: two free ends",
         empty1,
         empty2,
         {.id = "edge_new", .sourcePoint = Point{600, 300}, .targetPoint = Point{800, 300}}},
        {"node then empty canvas",
         onARight,
         empty1,
         {.id = "edge_new", .sourceNodeId = "a", .sourceHandle = "right", .targetPoint = Point{600, 300}}},
        {"empty canvas then node",
         empty1,
         onBLeft,
         {.id = "edge_new", .targetNodeId = "b", .targetHandle = "left", .sourcePoint = Point{600, 300}}},
        {"a's right side to b's left side",
         onARight,
         onBLeft,
         {.id = "edge_new", .sourceNodeId = "a", .targetNodeId = "b", .sourceHandle = "right", .targetHandle = "left"}},
        {"the same node twice",
         onARight,
         onATop,
         {.id = "edge_new", .sourceNodeId = "a", .targetNodeId = "a", .sourceHandle = "right", .targetHandle = "top"}},
    };
    const Document document = twoNodes();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto operations = connectModeOperations(c.source, c.target, "edge_new");
        const DiagramEdge& edge = addedEdge(operations);
        // Direction and line type are not among the fields given, so newEdge fills them in; the
        // next two checks pin those defaults.
        EXPECT_EQ(edge, newEdge(c.fields));
        EXPECT_EQ(edge.direction, EdgeDirection::Forward);
        EXPECT_EQ(edge.lineType, LineType::SmoothStep);
        const BatchResult result = applyOperationBatch(document, operations);
        EXPECT_EQ(*result.document.edges.back(), edge);
    }
}

TEST(NewConnector, ConnectModeTakesTwoClicks) {
    const Document document = twoNodes();
    const auto first = connectClickTarget(document, {173, 41}, "a");
    const auto second = connectClickTarget(document, {612, 248});
    // Both are dereferenced below, so the test has to stop here if either click gave no target.
    ASSERT_TRUE(first && second);

    // Without a source the click only chooses one: the step hands it back with a prompt and no
    // operations. The caller has to pass that source in again with the next click, as nothing else
    // here remembers it.
    const ConnectModeStep chosen = connectModeClick(std::nullopt, *first, "edge_new");
    EXPECT_EQ(chosen.source, first);
    EXPECT_EQ(chosen.status, "Choose the connection target");
    EXPECT_TRUE(chosen.operations.empty());
    EXPECT_EQ(connectModeHint(chosen.source.has_value()), "Click the target");

    // With a source the click finishes the connector: the step carries the operations, and its
    // empty source and status put connect mode back at the start, ready for another one.
    const ConnectModeStep made = connectModeClick(chosen.source, *second, "edge_new");
    EXPECT_FALSE(made.source);
    EXPECT_FALSE(made.status);
    EXPECT_EQ(made.operations, connectModeOperations(*first, *second, "edge_new"));
    const DiagramEdge& edge = addedEdge(made.operations);
    EXPECT_EQ(edge.sourceNodeId, "a");
    EXPECT_EQ(edge.sourceHandle, "right");
    // The second click at (612, 248) met no node, so the end stays free at the snapped point.
    EXPECT_EQ(edge.targetPoint, (Point{610, 250}));
    EXPECT_EQ(connectModeHint(made.source.has_value()), "Click the source");
}

}  // namespace
}  // namespace quillory
