/*
 * Follows a selection through the clipboard: copiedFragment cuts a self-contained document out of
 * a larger one, cutBatch makes the operations that remove the originals, and pasteFragment makes
 * those that add a copy under new ids at a new place. Neither batch changes a document until
 * applyOperationBatch runs it. The tests mostly start from sample(), whose connectors, groups and
 * parent link cross one another, so that partial selections leave something dangling to be dealt
 * with.
 */
#include "shell/model/ClipboardFragment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/DocumentFile.h"
#include "operations/OperationBatch.h"
#include "support/DocumentBuilder.h"

namespace quillory {
namespace {

using testing::makeDocument;
using testing::makeEdge;
using testing::makeFreeEdge;
using testing::makeGroup;
using testing::makeNode;

std::vector<std::string> nodeIds(const Document& document) {
    std::vector<std::string> ids;
    for (const NodePtr& node : document.nodes) ids.push_back(node->id);
    return ids;
}
std::vector<std::string> edgeIds(const Document& document) {
    std::vector<std::string> ids;
    for (const EdgePtr& edge : document.edges) ids.push_back(edge->id);
    return ids;
}
std::vector<std::string> groupIds(const Document& document) {
    std::vector<std::string> ids;
    for (const GroupPtr& group : document.groups) ids.push_back(group->id);
    return ids;
}

// a → b → c, a free-ended connector from c, a connector b → d, a group of
// a and b, a group of c and d, and d a child of c.
Document sample() {
    DiagramNode d = makeNode("d", 600, 0);
    d.parentId = "c";
    DiagramEdge loose = makeFreeEdge("loose", {0, 0}, {700, 300});
    loose.sourceNodeId = "c";
    // The source end is held by c now, so its free point is dropped; only the target end stays
    // free, at (700, 300).
    loose.sourcePoint.reset();
    return makeDocument({makeNode("a", 0, 0), makeNode("b", 200, 0), makeNode("c", 400, 0), d},
                        {makeEdge("ab", "a", "b"), makeEdge("bc", "b", "c"), loose, makeEdge("bd", "b", "d")},
                        {makeGroup("g1", {"a", "b"}), makeGroup("g2", {"c", "d"})});
}

// A connector between two copied nodes comes along unasked, and a group comes only when its
// members are all copied. Selecting c, a and b thus brings ab, bc and g1, but not g2, which lacks
// d, nor bd, which ends at d. Selecting a connector does not bring its nodes: ab stays out when
// only a is copied.
TEST(CopiedFragmentTest, TakesTheSelectionTheConnectorsAmongItAndWholeGroups) {
    struct Case {
        const char* name;
        std::vector<std::string> nodes;
        std::vector<std::string> edges;
        std::vector<std::string> expectedNodes;
        std::vector<std::string> expectedEdges;
        std::vector<std::string> expectedGroups;
    };
    const std::vector<Case> cases = {
        {"nothing selected", {}, {}, {}, {}, {}},
        {"one node alone", {"b"}, {}, {"b"}, {}, {}},
        {"two nodes bring the connector between them and their group", {"a", "b"}, {}, {"a", "b"}, {"ab"}, {"g1"}},
        {"document order, not selection order", {"c", "a", "b"}, {}, {"a", "b", "c"}, {"ab", "bc"}, {"g1"}},
        {"a selected connector with an end outside stays out", {"a"}, {"ab"}, {"a"}, {}, {}},
        {"a connector with a free end comes only when selected", {"c"}, {"loose"}, {"c"}, {"loose"}, {}},
        {"an unselected free-ended connector stays out", {"c", "d"}, {}, {"c", "d"}, {}, {"g2"}},
        {"internal and unknown ids are left out", {"__group_g1", "zz", "a"}, {"nope"}, {"a"}, {}, {}},
        {"everything",
         {"a", "b", "c", "d"},
         {"loose"},
         {"a", "b", "c", "d"},
         {"ab", "bc", "loose", "bd"},
         {"g1", "g2"}},
    };
    const Document document = sample();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Document fragment = copiedFragment(document, c.nodes, c.edges);
        EXPECT_EQ(nodeIds(fragment), c.expectedNodes);
        EXPECT_EQ(edgeIds(fragment), c.expectedEdges);
        EXPECT_EQ(groupIds(fragment), c.expectedGroups);
        // A fragment is empty when it has neither nodes nor connectors; a free-ended connector
        // alone is enough to make it worth pasting.
        EXPECT_EQ(emptyFragment(fragment), c.expectedNodes.empty() && c.expectedEdges.empty());
    }
}

// The text on the clipboard is read back as a document of its own, so the fragment must not refer
// to a node that it does not hold.
TEST(CopiedFragmentTest, IsAValidDocumentThatRoundTripsAsText) {
    const Document document = sample();
    // d's parent c is left behind: the copy must not name it.
    const Document fragment = copiedFragment(document, {"b", "d"}, {});
    // Stops here on a wrong count, because nodes[1] is read next; it is d, as b comes before it in
    // the document.
    ASSERT_EQ(fragment.nodes.size(), 2U);
    EXPECT_FALSE(fragment.nodes[1]->parentId.has_value());
    const Document read = readDocumentText(writeDocumentFile(fragment));
    EXPECT_TRUE(sameContent(read, fragment));
    // With its parent it keeps it.
    EXPECT_EQ(copiedFragment(document, {"c", "d"}, {}).nodes[1]->parentId, std::optional<std::string>("c"));
}

// The order is groups, then connectors, then nodes, and the nodes follow the selection: b before
// a. The connectors come from the fragment rather than from the selected ids, which is why bc gets
// no operation although it was selected.
TEST(CutBatchTest, DeletesTheFragmentsGroupsConnectorsAndNodes) {
    const Document document = sample();
    const std::vector<std::string> nodes = {"b", "a"};
    const std::vector<std::string> edges = {"ab", "bc"};
    const Document fragment = copiedFragment(document, nodes, edges);
    const std::vector<Operation> batch = cutBatch(document, fragment, nodes, edges);
    // bc leaves the fragment (c is not cut), so it is not deleted by itself
    // but goes with b as any connector of a deleted node does.
    const std::vector<Operation> expected = {op::DeleteGroup{"g1"}, op::DeleteEdge{"ab"}, op::DeleteNode{"b"},
                                             op::DeleteNode{"a"}};
    EXPECT_EQ(batch, expected);
    const BatchResult result = applyOperationBatch(document, batch);
    EXPECT_EQ(nodeIds(result.document), (std::vector<std::string>{"c", "d"}));
    EXPECT_EQ(groupIds(result.document), (std::vector<std::string>{"g2"}));
}

// Only c is cut while its child d stays, so d's parent link has to be cleared before c is deleted;
// otherwise d would name a node that is gone. Group g2 gets no operation, since only one of its
// two members is in the fragment.
TEST(CutBatchTest, AChildLeftBehindLetsGoOfItsCutParent) {
    const Document document = sample();
    const Document fragment = copiedFragment(document, {"c"}, {});
    const std::vector<Operation> batch = cutBatch(document, fragment, {"c"}, {});
    NodePatch released;
    // Names only parentId, so the expected update touches no other field of d.
    released.parentId = cleared;
    const std::vector<Operation> expected = {op::UpdateNode{"d", released}, op::DeleteNode{"c"}};
    EXPECT_EQ(batch, expected);
    const BatchResult result = applyOperationBatch(document, batch);
    EXPECT_EQ(nodeIds(result.document), (std::vector<std::string>{"a", "b", "d"}));
    EXPECT_FALSE(result.document.nodes[2]->parentId.has_value());
}

// Ids "node-1", "edge-2", ... in the order asked for.
IdMaker countingIds() {
    // The counter lives behind a shared_ptr so that copies of the IdMaker go on counting together.
    // It is one counter for every prefix: after node-4 comes edge-5, not edge-1.
    auto next = std::make_shared<int>(0);
    return [next](std::string_view prefix) { return std::string(prefix) + "-" + std::to_string(++*next); };
}

// The shift is the pointer minus the middle of the fragment, rounded to steps of 10. For (500,
// 300) that is (310, 255), which becomes (310, 260); for (-1000, -500) it is (-1190, -545), and
// the half rounds up to -540. Both nodes get the same shift, so their distance of 200 stays.
TEST(PasteFragmentTest, PlacesTheCopyAtThePointerOrCascadesFromTheOriginals) {
    struct Case {
        const char* name;
        Document target;
        std::optional<Point> pointer;
        std::vector<Point> expectedPositions;
    };
    // Two nodes: a at (0, 0) and b at (200, 0), each 180 × 90, so the middle
    // of the pair is (190, 45).
    const Document fragment = copiedFragment(sample(), {"a", "b"}, {});
    const Document empty = makeDocument({});
    const Document originals = sample();
    // A node already stands at (20, 20), where the first copy would land, so the shift is expected
    // to grow to 40.
    const Document onceOffset = makeDocument({makeNode("x", 0, 0), makeNode("y", 20, 20)});
    const std::vector<Case> cases = {
        {"pointer on the middle", empty, Point{190, 45}, {{0, 0}, {200, 0}}},
        {"pointer moves by whole grid steps", empty, Point{500, 300}, {{310, 260}, {510, 260}}},
        {"pointer off the grid rounds to it", empty, Point{196, 51}, {{10, 10}, {210, 10}}},
        {"negative canvas, halves rounding up", empty, Point{-1000, -500}, {{-1190, -540}, {-990, -540}}},
        {"no pointer: 20 from the originals", originals, std::nullopt, {{20, 20}, {220, 20}}},
        {"no pointer into another document", empty, std::nullopt, {{20, 20}, {220, 20}}},
        {"a second paste cascades on", onceOffset, std::nullopt, {{40, 40}, {240, 40}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PastedFragment pasted = pasteFragment(fragment, c.target, c.pointer, countingIds());
        ASSERT_EQ(pasted.nodeIds.size(), c.expectedPositions.size());
        for (std::size_t index = 0; index < c.expectedPositions.size(); ++index) {
            // Relies on the nodes being added first, in fragment order; std::get throws if another
            // kind of operation stands here.
            const auto& added = std::get<op::AddNode>(pasted.batch[index].body);
            EXPECT_EQ(added.node.position, c.expectedPositions[index]) << index;
        }
    }
}

// Ids are handed out to nodes, then connectors, then groups, so a to d become node-1 to node-4,
// the connectors edge-5 to edge-8 in document order, and the first group group-9. References
// inside the copy must point at these new ids and not at the originals.
TEST(PasteFragmentTest, GivesFreshIdsAndRelinksConnectorsGroupsAndParents) {
    const Document document = sample();
    const Document fragment = copiedFragment(document, {"a", "b", "c", "d"}, {"loose"});
    const PastedFragment pasted = pasteFragment(fragment, document, std::nullopt, countingIds());
    EXPECT_EQ(pasted.nodeIds, (std::vector<std::string>{"node-1", "node-2", "node-3", "node-4"}));
    EXPECT_EQ(pasted.edgeIds, (std::vector<std::string>{"edge-5", "edge-6", "edge-7", "edge-8"}));

    const BatchResult result = applyOperationBatch(document, pasted.batch);
    ASSERT_EQ(result.document.nodes.size(), 8U);
    // Returns a reference into result.document, which outlives its uses here. An unknown id
    // throws, as there is no connector to refer to.
    const auto edge = [&](const std::string& id) -> const DiagramEdge& {
        for (const EdgePtr& candidate : result.document.edges) {
            if (candidate->id == id) return *candidate;
        }
        throw std::runtime_error("no edge " + id);
    };
    struct Link {
        const char* edge;
        std::optional<std::string> source;
        std::optional<std::string> target;
    };
    const Link links[] = {
        {"edge-5", "node-1", "node-2"},
        {"edge-6", "node-2", "node-3"},
        {"edge-7", "node-3", std::nullopt},
        {"edge-8", "node-2", "node-4"},
    };
    for (const Link& link : links) {
        SCOPED_TRACE(link.edge);
        EXPECT_EQ(edge(link.edge).sourceNodeId, link.source);
        EXPECT_EQ(edge(link.edge).targetNodeId, link.target);
    }
    // The free end moves with the copy.
    EXPECT_EQ(edge("edge-7").targetPoint, (Point{720, 320}));
    // The four originals keep the front of the list, so index 7 is the copy of d, and its parent
    // is the copy of c.
    EXPECT_EQ(result.document.nodes[7]->parentId, std::optional<std::string>("node-3"));
    ASSERT_EQ(result.document.groups.size(), 4U);
    EXPECT_EQ(result.document.groups[2]->id, "group-9");
    EXPECT_EQ(result.document.groups[2]->nodeIds, (std::vector<std::string>{"node-1", "node-2"}));
    EXPECT_EQ(result.document.groups[3]->nodeIds, (std::vector<std::string>{"node-3", "node-4"}));
    // The originals are untouched.
    EXPECT_EQ(edge("ab").sourceNodeId, std::optional<std::string>("a"));
}

// The maker's first two answers, node-1 and node-2, are taken in the target, so it is asked again
// until node-3 is free.
TEST(PasteFragmentTest, NeverReusesAnIdTheTargetHolds) {
    const Document target = makeDocument({makeNode("node-1", 0, 0), makeNode("node-2", 0, 200)});
    const Document fragment = copiedFragment(target, {"node-1"}, {});
    const PastedFragment pasted = pasteFragment(fragment, target, std::nullopt, countingIds());
    EXPECT_EQ(pasted.nodeIds, std::vector<std::string>{"node-3"});
    EXPECT_NO_THROW(applyOperationBatch(target, pasted.batch));
}

// Without nodes the free ends give the bounds: (0, 0) to (100, 40) has its middle at (50, 20), and
// a pointer at (50, 220) shifts both ends by (0, 200). An empty fragment makes no batch, even with
// a pointer.
TEST(PasteFragmentTest, FreeConnectorsAloneLandAroundThePointer) {
    const Document document = makeDocument({}, {makeFreeEdge("e", {0, 0}, {100, 40})});
    const Document fragment = copiedFragment(document, {}, {"e"});
    const PastedFragment pasted = pasteFragment(fragment, makeDocument({}), Point{50, 220}, countingIds());
    ASSERT_EQ(pasted.batch.size(), 1U);
    const auto& added = std::get<op::AddEdge>(pasted.batch[0].body);
    EXPECT_EQ(added.edge.sourcePoint, (Point{0, 200}));
    EXPECT_EQ(added.edge.targetPoint, (Point{100, 240}));
    EXPECT_TRUE(pasteFragment(makeDocument({}), document, Point{0, 0}, countingIds()).batch.empty());
}

}  // namespace
}  // namespace quillory
