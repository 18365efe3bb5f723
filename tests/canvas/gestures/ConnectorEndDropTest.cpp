/*
 * Checks what happens when one end of an existing connector is dragged and let go: the drop point
 * becomes an UpdateEdge operation, which is also applied to the document to see the outcome. The
 * highlight tests use the same nodes: a pointer position becomes a node and a side, which are then
 * written into the scene's entries. The coordinates rely on makeNode's default size of 180 × 90,
 * so a covers 0..180 by 0..90, b 300..480 by 0..90 and c 320..500 by 50..140.
 */
#include "canvas/gestures/ConnectorEndDrop.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <variant>

#include "OperationPrinting.h"
#include "operations/OperationBatch.h"
#include "operations/OperationError.h"
#include "support/DocumentBuilder.h"

namespace quillory {
namespace {

using testing::makeDocument;
using testing::makeEdge;
using testing::makeNode;

// "a" and "b" side by side, "c" overlapping b's lower half and later in the
// document; e1 runs from a's right side to b's left side.
Document connectedNodes() {
    DiagramEdge edge = makeEdge("e1", "a", "b");
    edge.sourceHandle = "right";
    edge.targetHandle = "left";
    return makeDocument({makeNode("a", 0, 0), makeNode("b", 300, 0), makeNode("c", 320, 50, 180, 90)}, {edge});
}

// Sets the three source fields and leaves the target ones unset, so comparing whole patches also
// shows that the end not dragged stays out of the update. A cleared field differs from an unset
// one: it removes the stored node or handle, while an unset field leaves it as it is.
EdgePatch sourcePatch(PatchField<std::string> node, PatchField<std::string> handle, Point point) {
    EdgePatch patch;
    patch.sourceNodeId = std::move(node);
    patch.sourceHandle = std::move(handle);
    patch.sourcePoint = point;
    return patch;
}

EdgePatch targetPatch(PatchField<std::string> node, PatchField<std::string> handle, Point point) {
    EdgePatch patch;
    patch.targetNodeId = std::move(node);
    patch.targetHandle = std::move(handle);
    patch.targetPoint = point;
    return patch;
}

TEST(ConnectorEndDrop, ADroppedEndAttachesToTheNodeUnderItOrBecomesFree) {
    struct Case {
        const char* name;
        ConnectorEndName end;
        Point point;
        EdgePatch patch;
    };
    // The expected side is the nearest one: at (325, 70) c's left is 5 away and its top 20, and at
    // (480, 90) its right is 20 away, its top 40 and its bottom 50. At (0, 0) a's top and left are
    // equally near, and top wins. The patch carries the drop point even when the end attaches.
    const Case cases[] = {
        {"target onto b's top side", ConnectorEndName::Target, {390, 4}, targetPatch("b", "top", {390, 4})},
        {"source onto a's bottom side", ConnectorEndName::Source, {90, 85}, sourcePatch("a", "bottom", {90, 85})},
        {"where b and c overlap, the later c",
         ConnectorEndName::Target,
         {325, 70},
         targetPatch("c", "left", {325, 70})},
        {"on a's top-left corner", ConnectorEndName::Source, {0, 0}, sourcePatch("a", "top", {0, 0})},
        {"b's bottom-right corner, inside c",
         ConnectorEndName::Target,
         {480, 90},
         targetPatch("c", "right", {480, 90})},
        // Off every node: free exactly at the drop point, not at a grid point.
        {"target on empty canvas",
         ConnectorEndName::Target,
         {613.5, 247.25},
         targetPatch(cleared, cleared, {613.5, 247.25})},
        {"source on empty canvas", ConnectorEndName::Source, {-40, -40}, sourcePatch(cleared, cleared, {-40, -40})},
    };
    const Document document = connectedNodes();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(connectorEndOperations(document, "e1", c.end, c.point),
                  (std::vector<Operation>{op::UpdateEdge{"e1", c.patch}}));
    }
}

TEST(ConnectorEndDrop, AFreeEndKeepsItsPointOnceApplied) {
    const Document document = connectedNodes();
    const BatchResult result =
        applyOperationBatch(document, connectorEndOperations(document, "e1", ConnectorEndName::Target, {613.5, 247}));
    const DiagramEdge& edge = *result.document.edges[0];
    // The source end was not in the patch, so it must still hold its node and handle.
    EXPECT_EQ(edge.sourceNodeId, "a");
    EXPECT_EQ(edge.sourceHandle, "right");
    EXPECT_FALSE(edge.targetNodeId);
    EXPECT_FALSE(edge.targetHandle);
    EXPECT_EQ(edge.targetPoint, (Point{613.5, 247}));

    // Dropped back onto a node, the end attaches again.
    const BatchResult back = applyOperationBatch(
        result.document, connectorEndOperations(result.document, "e1", ConnectorEndName::Target, {305, 40}));
    // At (305, 40) b's left side is 5 away; c begins at y = 50, so it does not compete.
    EXPECT_EQ(back.document.edges[0]->targetNodeId, "b");
    EXPECT_EQ(back.document.edges[0]->targetHandle, "left");
}

TEST(ConnectorEndDrop, BadDropsCommitNothingOrLeaveTheErrorToTheStore) {
    const Document document = connectedNodes();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A coordinate that is not a number gives an empty batch, so the edge keeps its old end.
    EXPECT_EQ(connectorEndOperations(document, "e1", ConnectorEndName::Source, {nan, 0}), std::vector<Operation>{});
    // An edge deleted meanwhile: the batch is built and the store refuses it
    // with its own message.
    const auto operations = connectorEndOperations(document, "gone", ConnectorEndName::Source, {0, 0});
    EXPECT_THROW(applyOperationBatch(document, operations), OperationError);
}

TEST(ConnectorEndDrop, HighlightFollowsThePointerAndClearsWithout) {
    struct Case {
        const char* name;
        std::optional<Point> pointer;
        std::optional<DropHighlight> highlight;
    };
    // (175, 45) is 5 from a's right side. (400, 60) lies in both b and c; c is taken, as in a
    // drop, and its top is 10 away.
    const Case cases[] = {
        {"over a near its right side", Point{175, 45}, DropHighlight{"a", HandleSide::Right}},
        {"over the overlap", Point{400, 60}, DropHighlight{"c", HandleSide::Top}},
        {"over empty canvas", Point{200, 300}, std::nullopt},
        {"drag ended", std::nullopt, std::nullopt},
    };
    const Document document = connectedNodes();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dropHighlight(document, c.pointer), c.highlight);
    }
}

TEST(ConnectorEndDrop, OnlyTheHighlightedNodeShowsItsReceivingSide) {
    // The group's frame becomes a scene entry too, so the list given to showDropHighlight mixes
    // nodes with entries that hold other data.
    DiagramEdge free = testing::makeFreeEdge("e2", {700, 0}, {800, 0});
    Document document = connectedNodes();
    document.edges.push_back(std::make_shared<const DiagramEdge>(free));
    document.groups.push_back(std::make_shared<const DiagramGroup>(testing::makeGroup("g1", {"a", "b"})));
    std::vector<CanvasNodeEntry> entries = buildCanvasScene(document).nodes;

    // Reads entries afresh at each call, because it captures them by reference. Entries that are
    // not diagram nodes drop out at get_if, and a node without a mark reads "-".
    auto shown = [&] {
        std::vector<std::pair<std::string, std::string>> marks;
        for (const auto& entry : entries) {
            if (const auto* data = std::get_if<DiagramNodeEntryData>(&entry.data)) {
                marks.emplace_back(entry.id, data->endpointDropHandle.value_or("-"));
            }
        }
        return marks;
    };
    using Marks = std::vector<std::pair<std::string, std::string>>;

    // The three calls work on the same entries, so each must also undo what the one before it set.
    // Rebuilding the entries in between would hide a mark left behind.
    showDropHighlight(entries, dropHighlight(document, Point{175, 45}));
    EXPECT_EQ(shown(), (Marks{{"a", "right"}, {"b", "-"}, {"c", "-"}}));
    // Moving on to another node takes the mark away from the first.
    showDropHighlight(entries, dropHighlight(document, Point{400, 60}));
    EXPECT_EQ(shown(), (Marks{{"a", "-"}, {"b", "-"}, {"c", "top"}}));
    // The drag ends.
    showDropHighlight(entries, std::nullopt);
    EXPECT_EQ(shown(), (Marks{{"a", "-"}, {"b", "-"}, {"c", "-"}}));
}

// Matching is exact, letter case included, and an unknown name gives an empty optional rather than
// a default end.
TEST(ConnectorEndDrop, EndNamesReadBack) {
    EXPECT_EQ(parseConnectorEndName("source"), ConnectorEndName::Source);
    EXPECT_EQ(parseConnectorEndName("target"), ConnectorEndName::Target);
    EXPECT_EQ(parseConnectorEndName("Source"), std::nullopt);
    EXPECT_EQ(parseConnectorEndName(""), std::nullopt);
}

}  // namespace
}  // namespace quillory
