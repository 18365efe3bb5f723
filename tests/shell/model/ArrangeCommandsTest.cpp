/*
 * Checks the functions that turn a selection of ids into a batch of operations, for aligning,
 * distributing, reordering, grouping, restyling and deleting. A test builds a small document, asks
 * for the batch, applies it with applyOperationBatch and compares the document that comes out, so
 * a batch is judged mainly by its effect. The fixtures build an equal document on each call, which
 * is why a batch made from one copy can be applied to another.
 */
#include "shell/model/ArrangeCommands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operations/OperationBatch.h"
#include "support/DocumentBuilder.h"

namespace quillory {
namespace {

using testing::makeDocument;
using testing::makeEdge;
using testing::makeGroup;
using testing::makeNode;
using Ids = std::vector<std::string>;

// Three boxes of different sizes, none on a line with another.
Document scattered() {
    return makeDocument(
        {makeNode("a", 0, 0, 100, 40), makeNode("b", 150, 70, 60, 80), makeNode("c", 400, 20, 120, 50)});
}

// The point (-1, -1) stands for a missing node. No case expects it, so a node that got lost fails
// the comparison.
Point positionOf(const Document& document, const std::string& id) {
    for (const NodePtr& node : document.nodes) {
        if (node->id == id) return node->position;
    }
    return {-1, -1};
}

Ids orderOf(const Document& document) {
    Ids ids;
    for (const NodePtr& node : document.nodes) ids.push_back(node->id);
    return ids;
}

// Right: the right edges are 100, 210 and 520, so a moves to 520 - 100 = 420 and b to 520 - 60 =
// 460. Centre goes by the first selected id instead: b has its centre at 150 + 30 = 180, so a
// lands at 180 - 50 = 130 and c at 180 - 60 = 120. The other coordinate of a node must stay as it
// was.
TEST(ArrangeCommandsTest, AlignLinesUpOnTheSelectionsOutermostEdgeOrTheFirstCentre) {
    struct Case {
        const char* name;
        AlignEdge edge;
        Ids selection;
        std::vector<Point> positions;  // a, b, c after the batch
    };
    const Case cases[] = {
        {"LeftToTheLeftmost", AlignEdge::Left, {"b", "c", "a"}, {{0, 0}, {0, 70}, {0, 20}}},
        {"RightToTheRightmost", AlignEdge::Right, {"a", "b", "c"}, {{420, 0}, {460, 70}, {400, 20}}},
        {"CentreOnTheFirstSelected", AlignEdge::Centre, {"b", "a", "c"}, {{130, 0}, {150, 70}, {120, 20}}},
        {"TopToTheTopmost", AlignEdge::Top, {"c", "b", "a"}, {{0, 0}, {150, 0}, {400, 0}}},
        {"BottomToTheLowest", AlignEdge::Bottom, {"a", "c", "b"}, {{0, 110}, {150, 70}, {400, 100}}},
        {"MiddleOnTheFirstSelected", AlignEdge::Middle, {"c", "a", "b"}, {{0, 25}, {150, 5}, {400, 20}}},
        // Ids of nodes that do not exist are left out, repeats count once.
        {"MissingAndRepeatedIdsSkipped", AlignEdge::Left, {"gone", "c", "c", "b"}, {{0, 0}, {150, 70}, {150, 20}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Operation> batch = alignBatch(scattered(), c.selection, c.edge);
        // However many nodes move, one operation carries them.
        ASSERT_EQ(batch.size(), 1U);
        const Document after = applyOperationBatch(scattered(), batch).document;
        EXPECT_EQ(positionOf(after, "a"), c.positions[0]);
        EXPECT_EQ(positionOf(after, "b"), c.positions[1]);
        EXPECT_EQ(positionOf(after, "c"), c.positions[2]);
    }
}

// The minimum is counted in distinct nodes that exist: two for aligning and grouping, three for
// distributing. {"a", "a", "gone"} therefore counts as one node.
TEST(ArrangeCommandsTest, TooFewNodesMakeNoBatch) {
    EXPECT_TRUE(alignBatch(scattered(), {"a"}, AlignEdge::Left).empty());
    EXPECT_TRUE(alignBatch(scattered(), {"a", "a", "gone"}, AlignEdge::Top).empty());
    EXPECT_TRUE(distributeBatch(scattered(), {"a", "b"}, true).empty());
    EXPECT_TRUE(groupBatch(scattered(), {"a", "gone"}, "group_x").empty());
}

// On x the free space is 520 - 280 = 240, so b starts at 100 + 120 = 220 while a and c keep the
// ends. Position decides the sequence, not selection order, which is c, a, b here. On y the free
// space would be 150 - 170 = -20; the gap is held at 0 and the boxes stack from the top as a
// 0..40, c 40..90, b 90..170, past the old span.
TEST(ArrangeCommandsTest, DistributeSpreadsEqualGapsAcrossTheSpan) {
    // Span 0..520 holds 280 of boxes: two gaps of 120 on x.
    const Document horizontal =
        applyOperationBatch(scattered(), distributeBatch(scattered(), {"c", "a", "b"}, true)).document;
    EXPECT_EQ(positionOf(horizontal, "a"), (Point{0, 0}));
    EXPECT_EQ(positionOf(horizontal, "b"), (Point{220, 70}));
    EXPECT_EQ(positionOf(horizontal, "c"), (Point{400, 20}));
    // Span 0..150 holds 170 of boxes: overlapping boxes stack with no gap.
    const Document vertical =
        applyOperationBatch(scattered(), distributeBatch(scattered(), {"a", "b", "c"}, false)).document;
    EXPECT_EQ(positionOf(vertical, "a"), (Point{0, 0}));
    EXPECT_EQ(positionOf(vertical, "c"), (Point{400, 40}));
    EXPECT_EQ(positionOf(vertical, "b"), (Point{150, 90}));
}

// A document where the order matters to everything that refers to nodes:
// connectors at both ends, a free end, a group and a child node.
Document linked() {
    DiagramNode child = makeNode("d", 10, 10, 80, 48);
    child.parentId = "b";
    DiagramEdge free = testing::makeFreeEdge("free", {0, 0}, {5, 5});
    free.sourceNodeId = "b";
    // An end hangs on a node or on a point, so the point goes once the source is b.
    free.sourcePoint.reset();
    // A value of its own, so that the comparison of whole records would notice a connector that
    // lost its label.
    free.label = "kept";
    return makeDocument({makeNode("a", 0, 0), makeNode("b", 300, 0), makeNode("c", 600, 0), child},
                        {makeEdge("ab", "a", "b"), makeEdge("ca", "c", "a"), free},
                        {makeGroup("g", {"b", "c"}), makeGroup("h", {"a"})});
}

// Selected nodes move as a block and keep their document order: {"c", "a"} to the front gives b,
// d, a, c. A selection that already fills that end, in whatever order it was clicked, makes no
// batch, and neither does one of all nodes or of none that exist.
TEST(ArrangeCommandsTest, NodeOrderChangesAndNothingElse) {
    struct Case {
        const char* name;
        bool toFront;
        Ids selection;
        Ids order;  // empty: no batch
    };
    const Case cases[] = {
        {"OneToFront", true, {"b"}, {"a", "c", "d", "b"}},
        {"TwoToFrontKeepTheirOrder", true, {"c", "a"}, {"b", "d", "a", "c"}},
        {"OneToBack", false, {"c"}, {"c", "a", "b", "d"}},
        {"TwoToBackKeepTheirOrder", false, {"d", "b"}, {"b", "d", "a", "c"}},
        {"AlreadyInFront", true, {"d"}, {}},
        {"AlreadyAtTheBack", false, {"b", "a"}, {}},
        {"EveryNode", true, {"a", "b", "c", "d"}, {}},
        {"NothingThatExists", false, {"gone"}, {}},
    };
    const Document before = linked();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Operation> batch =
            c.toFront ? bringToFrontBatch(before, c.selection) : sendToBackBatch(before, c.selection);
        if (c.order.empty()) {
            EXPECT_TRUE(batch.empty());
            continue;
        }
        const Document after = applyOperationBatch(before, batch).document;
        EXPECT_EQ(orderOf(after), c.order);
        // Every record is as it was: nodes, connectors (in some order) and groups.
        for (const NodePtr& node : before.nodes) {
            // Compares the records behind the pointers, not the pointers, and ignores the place in
            // the list, since the place is what the batch may change.
            const auto same = std::find_if(after.nodes.begin(), after.nodes.end(),
                                           [&](const NodePtr& other) { return *other == *node; });
            EXPECT_NE(same, after.nodes.end()) << node->id;
        }
        // With equal counts and each old connector found again, none was lost and none added.
        ASSERT_EQ(after.edges.size(), before.edges.size());
        for (const EdgePtr& edge : before.edges) {
            const auto same = std::find_if(after.edges.begin(), after.edges.end(),
                                           [&](const EdgePtr& other) { return *other == *edge; });
            EXPECT_NE(same, after.edges.end()) << edge->id;
        }
        ASSERT_EQ(after.groups.size(), before.groups.size());
        // Groups are compared by index, so their order has to hold as well as their content.
        for (std::size_t i = 0; i < before.groups.size(); ++i) EXPECT_EQ(*after.groups[i], *before.groups[i]);
    }
}

// c already belongs to g and a to h. The count of 3 shows that both old groups are still there,
// with the new one behind them.
TEST(ArrangeCommandsTest, GroupTakesTheSelectedNodesInDocumentOrder) {
    const std::vector<Operation> batch = groupBatch(linked(), {"c", "gone", "a", "c"}, "group_new");
    const Document after = applyOperationBatch(linked(), batch).document;
    ASSERT_EQ(after.groups.size(), 3U);
    const DiagramGroup& group = *after.groups.back();
    EXPECT_EQ(group.id, "group_new");
    EXPECT_EQ(group.label, "Group");
    EXPECT_EQ(group.nodeIds, (Ids{"a", "c"}));
}

// Selected groups come first, then the groups of selected nodes in document order, each named
// once. With h selected along with b and a, the result is h and then g; h is not repeated for its
// member a.
TEST(ArrangeCommandsTest, UngroupRemovesTheSelectedGroupsAndThoseOfSelectedNodes) {
    struct Case {
        const char* name;
        Ids nodes;
        Ids groups;
        Ids targets;
    };
    const Case cases[] = {
        {"SelectedGroup", {}, {"g"}, {"g"}},
        {"GroupOfASelectedNode", {"c"}, {}, {"g"}},
        {"SelectedFirstThenDocumentOrder", {"b", "a"}, {"h"}, {"h", "g"}},
        {"EachOnce", {"b", "c"}, {"g", "g"}, {"g"}},
        {"UngroupedNodeAndMissingGroup", {"d"}, {"gone"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Ids targets = ungroupTargets(linked(), c.nodes, c.groups);
        EXPECT_EQ(targets, c.targets);
        if (targets.empty()) continue;
        const Document after = applyOperationBatch(linked(), ungroupBatch(targets)).document;
        EXPECT_EQ(after.groups.size(), linked().groups.size() - targets.size());
        // Ungrouping takes away the frame only, so the node count must not change.
        EXPECT_EQ(after.nodes.size(), linked().nodes.size());
    }
}

// The batch holds one operation for each connector that really changes. Setting Bezier on plain
// and curved gives 1, because curved has it already.
TEST(ArrangeCommandsTest, LineTypeAndDirectionChangeTheSelectedConnectorsThatDiffer) {
    DiagramEdge curved = makeEdge("curved", "a", "b");
    curved.lineType = LineType::Bezier;
    curved.direction = EdgeDirection::Both;
    const Document document =
        makeDocument({makeNode("a", 0, 0), makeNode("b", 300, 0)}, {makeEdge("plain", "a", "b"), curved});
    struct Case {
        const char* name;
        Ids edges;
        std::optional<LineType> lineType;
        std::optional<EdgeDirection> direction;
        std::size_t changed;
    };
    const Case cases[] = {
        {"BothToStraight", {"plain", "curved"}, LineType::Straight, std::nullopt, 2},
        {"OnlyTheOneThatDiffers", {"plain", "curved", "gone"}, LineType::Bezier, std::nullopt, 1},
        {"RepeatsCountOnce", {"plain", "plain"}, std::nullopt, EdgeDirection::None, 1},
        {"AlreadySo", {"curved"}, std::nullopt, EdgeDirection::Both, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A row sets exactly one of the two optionals; with lineType empty, direction is read
        // without a check, so a row with neither would be undefined behaviour.
        const std::vector<Operation> batch = c.lineType ? lineTypeBatch(document, c.edges, *c.lineType)
                                                        : directionBatch(document, c.edges, *c.direction);
        EXPECT_EQ(batch.size(), c.changed);
        if (batch.empty()) continue;
        const Document after = applyOperationBatch(document, batch).document;
        for (const EdgePtr& edge : after.edges) {
            if (std::find(c.edges.begin(), c.edges.end(), edge->id) == c.edges.end()) continue;
            if (c.lineType) {
                EXPECT_EQ(edge->lineType, *c.lineType) << edge->id;
            }
            if (c.direction) {
                EXPECT_EQ(edge->direction, *c.direction) << edge->id;
            }
        }
    }
    // A shared value exists only when the selected connectors that exist agree. Unknown ids are
    // passed over, and a selection with nothing left has no shared value.
    EXPECT_EQ(sharedLineType(document, {"plain"}), LineType::SmoothStep);
    EXPECT_EQ(sharedLineType(document, {"plain", "curved"}), std::nullopt);
    EXPECT_EQ(sharedDirection(document, {"curved", "gone"}), EdgeDirection::Both);
    EXPECT_EQ(sharedDirection(document, {"gone"}), std::nullopt);
}

// Members found through a group and nodes selected directly end up in one set of deletions, so b
// may come in both ways. In ConnectorsFirst, d is selected and h brings a, which leaves b and c
// with their group g.
TEST(ArrangeCommandsTest, DeletingASelectedGroupTakesItsMembersAlong) {
    struct Case {
        const char* name;
        Ids nodes, edges, groups;
        Ids nodesLeft;
        std::size_t groupsLeft;
    };
    const Case cases[] = {
        // g holds b and c; ab and ca go with their nodes, free with b.
        {"TheGroupAndItsMembers", {}, {}, {"g"}, {"a", "d"}, 1},
        {"AMemberSelectedToo", {"b"}, {}, {"g"}, {"a", "d"}, 1},
        {"ConnectorsFirst", {"d"}, {"ab", "free"}, {"h"}, {"b", "c"}, 1},
        {"AGroupThatIsGoneAndRepeats", {}, {"ca"}, {"gone", "g", "g"}, {"a", "d"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case because one of its nodes is replaced below; index 3 is d, the
        // last node linked() adds.
        Document before = linked();
        // The child node of b is not taken along by its parent: it is freed.
        before.nodes[3] = std::make_shared<DiagramNode>(makeNode("d", 10, 10, 80, 48));
        const Document after =
            applyOperationBatch(before, deleteWithGroupsBatch(before, c.nodes, c.edges, c.groups)).document;
        EXPECT_EQ(orderOf(after), c.nodesLeft);
        EXPECT_EQ(after.groups.size(), c.groupsLeft);
    }
}

}  // namespace
}  // namespace quillory
