/*
 * Runs layoutDocument on whole documents and checks the document that comes back. A test builds
 * its input with makeNode and makeEdge, sets direction, spacings or a node selection in
 * LayoutOptions, and looks the moved nodes up by id. Positions are worked out by hand from node
 * sizes and spacings, while untouched records are recognised by comparing the shared pointers
 * themselves. The group tests at the end rebuild the frames round the members from the resulting
 * positions and check how those frames lie to each other and to the nodes.
 */
#include "operations/layout/Layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/operations/layout/LayoutTestSupport.h"

namespace quillory {
namespace {

using testing::makeEdge;
using testing::makeNode;
using testing::nodeById;

// Node b holds both the smallest x and the smallest y, so the chain's top left corner is (10, 20).
// Tests that lay out the whole chain expect the result to start at that corner, where the first
// node a then goes.
Document chainDocument() {
    Document document;
    document.nodes = {makeNode("a", {500, 700}), makeNode("b", {10, 20}), makeNode("c", {300, 40})};
    document.edges = {makeEdge("e1", "a", "b"), makeEdge("e2", "b", "c")};
    return document;
}

// Leaving ids out selects the whole document, whereas an empty list selects nothing; the optional
// keeps these two apart.
LayoutOptions optionsWith(LayoutDirection direction, std::optional<std::vector<std::string>> ids = std::nullopt) {
    LayoutOptions options;
    options.direction = direction;
    options.nodeIds = std::move(ids);
    return options;
}

// The nodes start scattered, so their order along x can come only from the edges a -> b -> c.
TEST(LayoutDocument, ChainRightPutsNodesInColumnsFromTheOrigin) {
    const Document laidOut = layoutDocument(chainDocument(), optionsWith(LayoutDirection::Right));
    const auto& a = *nodeById(laidOut, "a");
    const auto& b = *nodeById(laidOut, "b");
    const auto& c = *nodeById(laidOut, "c");
    EXPECT_EQ(a.position, (Point{10, 20}));
    // A column step is the default node width 180 plus the default layer gap 100, so b starts at
    // 290 and c at 570.
    EXPECT_EQ(b.position, (Point{10 + 180 + 100, 20}));
    EXPECT_EQ(c.position, (Point{10 + 2 * (180 + 100), 20}));
}

TEST(LayoutDocument, ChainDownPutsNodesInRowsFromTheOrigin) {
    const Document laidOut = layoutDocument(chainDocument(), optionsWith(LayoutDirection::Down));
    EXPECT_EQ(nodeById(laidOut, "a")->position, (Point{10, 20}));
    // Going down, the step is the node height instead: 90 + 100, which puts b at y 210 and c at
    // 400 while x stays 10.
    EXPECT_EQ(nodeById(laidOut, "b")->position, (Point{10, 20 + 90 + 100}));
    EXPECT_EQ(nodeById(laidOut, "c")->position, (Point{10, 20 + 2 * (90 + 100)}));
}

// The sizes, spacings and start corner are sums of powers of two, so doubles hold them exactly and
// the chain can be compared with EXPECT_EQ. A layout that snapped to whole pixels would fail here.
TEST(LayoutDocument, HonoursSpacingsWithoutRounding) {
    Document document;
    document.nodes = {makeNode("a", {0.25, 0.5}, {10.5, 20}), makeNode("b", {3, 4}, {10.5, 20}),
                      makeNode("c", {5, 6}, {10.5, 20.25})};
    LayoutOptions options;
    options.nodeSpacing = 7.25;
    options.layerSpacing = 13.125;

    document.edges = {makeEdge("e1", "a", "b"), makeEdge("e2", "b", "c")};
    const Document chain = layoutDocument(document, options);
    // 0.25 + 10.5 + 13.125 = 23.875; the next line adds one more step of 23.625 and gets 47.5.
    EXPECT_EQ(nodeById(chain, "b")->position.x, 0.25 + 10.5 + 13.125);
    EXPECT_EQ(nodeById(chain, "c")->position.x, 0.25 + 2 * (10.5 + 13.125));

    // a fans out to b and c: they share a layer, exactly nodeSpacing apart,
    // and the layer gap is at least layerSpacing.
    document.edges = {makeEdge("e1", "a", "b"), makeEdge("e2", "a", "c")};
    // The same document is laid out again from its first positions, since the call above returned
    // a new document and left this one as it was.
    const Document fan = layoutDocument(document, options);
    const auto& b = *nodeById(fan, "b");
    const auto& c = *nodeById(fan, "c");
    EXPECT_EQ(b.position.x, c.position.x);
    EXPECT_GE(b.position.x - (0.25 + 10.5), 13.125);
    // Node b is 20 high and lies above c, in document order, so the distance runs from b's lower
    // edge to c's top. The comparison allows a few units in the last place, unlike the exact ones
    // above.
    EXPECT_DOUBLE_EQ(c.position.y - (b.position.y + 20), 7.25);
}

// The corner to keep is that of the selected nodes alone: x 100 from b and y 50 from a. Were c
// counted, its (-500, -500) would pull the result away.
TEST(LayoutDocument, SubsetMovesOnlyItsNodesAndKeepsItsCorner) {
    Document document;
    document.nodes = {makeNode("a", {400, 50}), makeNode("b", {100, 300}), makeNode("c", {-500, -500})};
    document.edges = {makeEdge("ab", "a", "b"), makeEdge("bc", "b", "c"), makeEdge("ac", "a", "c")};
    // The list names b first and twice, yet a still lands in the first column: the edge a -> b
    // decides, and a repeated id counts once.
    const Document laidOut = layoutDocument(document, optionsWith(LayoutDirection::Right, {{"b", "a", "b"}}));
    EXPECT_EQ(nodeById(laidOut, "c"), document.nodes[2]);  // same record, not moved
    EXPECT_EQ(nodeById(laidOut, "a")->position, (Point{100, 50}));
    EXPECT_EQ(nodeById(laidOut, "b")->position, (Point{100 + 180 + 100, 50}));
}

// Bends between laid-out nodes used to be kept at their canvas places, which
// dragged the connector back to where its nodes had been; they are cleared
// now, and every other edge keeps its record.
TEST(LayoutDocument, ClearsBendsBetweenLaidOutNodesAndLeavesEverythingElse) {
    Document document = chainDocument();
    // A changed copy takes the place of the edge record, so edge 0 now has bends and joins two
    // nodes that will be laid out.
    auto routed = std::make_shared<DiagramEdge>(*document.edges[0]);
    routed->controlPoints = std::vector<Point>{{1, 2}, {3, 4}};
    document.edges[0] = routed;
    // This edge starts at a node but ends at a bare point, so it does not run between two laid-out
    // nodes and must keep its bends although a moves.
    document.edges.push_back(makeEdge("free", "a", std::nullopt));
    auto freeEnd = std::make_shared<DiagramEdge>(*document.edges.back());
    freeEnd->targetPoint = Point{-7, 9};
    freeEnd->controlPoints = std::vector<Point>{{5, 5}};
    document.edges.back() = freeEnd;
    document.title = "kept";

    const Document laidOut = layoutDocument(document, LayoutOptions{});
    ASSERT_EQ(laidOut.edges.size(), document.edges.size());
    EXPECT_FALSE(laidOut.edges[0]->controlPoints);
    EXPECT_EQ(laidOut.edges[0]->id, document.edges[0]->id);
    // Comparing pointers shows that these records were not even copied. That covers e2 too, which
    // joins laid-out nodes but had no bends to clear.
    for (std::size_t i = 1; i < document.edges.size(); ++i) EXPECT_EQ(laidOut.edges[i], document.edges[i]);
    // A subset keeps the bends of edges that leave it.
    const Document subset = layoutDocument(document, optionsWith(LayoutDirection::Right, {{"a"}}));
    // With a alone selected, e1 ends at b outside the selection, so its bends and its record stay.
    EXPECT_EQ(subset.edges[0], document.edges[0]);
    EXPECT_EQ(laidOut.title, "kept");
    for (std::size_t i = 0; i < document.nodes.size(); ++i) {
        EXPECT_EQ(laidOut.nodes[i]->size, document.nodes[i]->size);
        EXPECT_EQ(laidOut.nodes[i]->id, document.nodes[i]->id);
    }
}

// Node a already lies at the corner (10, 20) where the layout puts it, so its pointer comes back
// unchanged. Node b moves from x 1000 to 290 and therefore needs a new record.
TEST(LayoutDocument, NodesThatStayPutKeepTheirRecord) {
    Document document;
    document.nodes = {makeNode("a", {10, 20}), makeNode("b", {1000, 20})};
    document.edges = {makeEdge("ab", "a", "b")};
    const Document laidOut = layoutDocument(document, LayoutOptions{});
    EXPECT_EQ(laidOut.nodes[0], document.nodes[0]);
    EXPECT_NE(laidOut.nodes[1], document.nodes[1]);
    EXPECT_EQ(document.nodes[1]->position, (Point{1000, 20}));  // the given document is not modified
}

// Both cases pass an explicit empty id list; the last line covers a document without nodes when no
// list is given.
TEST(LayoutDocument, EmptySelectionsChangeNothing) {
    const std::vector<std::pair<const char*, Document>> cases = {
        {"no nodes", Document{}},
        {"empty id list", chainDocument()},
    };
    for (const auto& [name, document] : cases) {
        SCOPED_TRACE(name);
        const Document laidOut =
            layoutDocument(document, optionsWith(LayoutDirection::Right, std::vector<std::string>{}));
        ASSERT_EQ(laidOut.nodes.size(), document.nodes.size());
        for (std::size_t i = 0; i < document.nodes.size(); ++i) EXPECT_EQ(laidOut.nodes[i], document.nodes[i]);
    }
    EXPECT_TRUE(layoutDocument(Document{}, LayoutOptions{}).nodes.empty());
}

// Missing ids are reported once each in the order of the list: the second zz adds nothing, and b,
// which exists, is left out of the message.
TEST(LayoutDocument, UnknownIdsFailWithTheirNamesInListOrder) {
    struct Case {
        std::vector<std::string> ids;
        const char* message;
    };
    const std::vector<Case> cases = {
        {{"a", "zz"}, "Layout node IDs not found: zz"},
        {{"zz", "b", "yy", "zz", "xx"}, "Layout node IDs not found: zz, yy, xx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            layoutDocument(chainDocument(), optionsWith(LayoutDirection::Right, c.ids));
            // Reached only if the call returns normally, so a missing exception fails the test
            // instead of passing unseen.
            ADD_FAILURE() << "no failure";
        } catch (const LayoutError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

// As 7 and 13 share no factor with 40, each node gets two edges out and two in, so the graph must
// contain cycles. Edges i and i + 40 join the same pair, which adds parallel edges. All nodes
// start at one point, leaving the starting positions no say in the order.
TEST(LayoutDocument, IsDeterministic) {
    Document document;
    for (int i = 0; i < 40; ++i) document.nodes.push_back(makeNode("n" + std::to_string(i)));
    for (int i = 0; i < 80; ++i)
        document.edges.push_back(makeEdge("e" + std::to_string(i), "n" + std::to_string((i * 7) % 40),
                                          "n" + std::to_string((i * 13 + 5) % 40)));
    const Document first = layoutDocument(document, LayoutOptions{});
    const Document second = layoutDocument(document, LayoutOptions{});
    for (std::size_t i = 0; i < first.nodes.size(); ++i) EXPECT_EQ(first.nodes[i]->position, second.nodes[i]->position);
}

}  // namespace
}  // namespace quillory

namespace quillory {
namespace {

// Sides of a rectangle with y growing downwards, so top is the smaller value.
struct Frame {
    double left, top, right, bottom;
};

// A group's frame as the canvas draws it: 28 round its members, 48 above.
Frame frameOf(const Document& document, const DiagramGroup& group) {
    // Starting inside out lets the first member set all four sides. A group without members keeps
    // this inverted frame, which overlap() reports as meeting nothing.
    Frame frame{1e300, 1e300, -1e300, -1e300};
    for (const auto& id : group.nodeIds) {
        const DiagramNode& node = *testing::nodeById(document, id);
        // A single 180 x 90 member at (0, 0) gives left -28, top -48, right 208 and bottom 118.
        frame = {std::min(frame.left, node.position.x - 28), std::min(frame.top, node.position.y - 48),
                 std::max(frame.right, node.position.x + node.size.width + 28),
                 std::max(frame.bottom, node.position.y + node.size.height + 28)};
    }
    return frame;
}

// The comparisons are strict, so rectangles that merely share a side do not overlap.
bool overlap(const Frame& a, const Frame& b) {
    return a.left < b.right && a.right > b.left && a.top < b.bottom && a.bottom > b.top;
}

GroupPtr makeGroup(const std::string& id, std::vector<std::string> members) {
    auto group = std::make_shared<DiagramGroup>();
    group->id = id;
    group->nodeIds = std::move(members);
    return group;
}

// Clients call services, services call stores; the services' group also
// holds a node that the stores' group lists second, and a node in no group
// sits between the tiers.
Document tieredDocument() {
    Document document;
    for (const char* id : {"web", "app", "auth", "orders", "pay", "db", "cache", "log", "proxy"})
        document.nodes.push_back(testing::makeNode(id));
    // Besides the calls from tier to tier there is one inside the services (orders -> pay) and one
    // that goes round the proxy (web -> log).
    const std::pair<const char*, const char*> calls[] = {
        {"web", "proxy"}, {"app", "proxy"}, {"proxy", "auth"}, {"proxy", "orders"}, {"orders", "pay"},
        {"auth", "db"},   {"orders", "db"}, {"pay", "cache"},  {"log", "db"},       {"web", "log"}};
    int e = 0;
    for (const auto& [from, to] : calls)
        document.edges.push_back(testing::makeEdge("e" + std::to_string(e++), from, to));
    document.groups = {makeGroup("clients", {"web", "app"}), makeGroup("services", {"auth", "orders", "pay", "log"}),
                       makeGroup("stores", {"db", "cache", "log"})};
    return document;
}

TEST(LayoutGroups, MembersLieTogetherInTiersAlongTheEdges) {
    for (const auto direction : {LayoutDirection::Right, LayoutDirection::Down}) {
        SCOPED_TRACE(direction == LayoutDirection::Right ? "right" : "down");
        const Document document = tieredDocument();
        LayoutOptions options;
        options.direction = direction;
        const Document laidOut = layoutDocument(document, options);
        // "log" follows the first group that lists it: the services.
        std::vector<std::vector<std::string>> members{
            {"web", "app"}, {"auth", "orders", "pay", "log"}, {"db", "cache"}};
        // This copy serves only for measuring. The document's own groups both list "log", so
        // frames drawn from them would share its box and overlap wherever it lay.
        Document firstOnly = laidOut;
        firstOnly.groups = {makeGroup("clients", members[0]), makeGroup("services", members[1]),
                            makeGroup("stores", members[2])};
        std::vector<Frame> frames;
        for (const auto& group : firstOnly.groups) frames.push_back(frameOf(laidOut, *group));
        for (std::size_t a = 0; a < frames.size(); ++a)
            for (std::size_t b = a + 1; b < frames.size(); ++b) EXPECT_FALSE(overlap(frames[a], frames[b])) << a << b;
        for (const auto& node : laidOut.nodes) {
            const Frame box{node->position.x, node->position.y, node->position.x + node->size.width,
                            node->position.y + node->size.height};
            for (std::size_t f = 0; f < frames.size(); ++f) {
                const bool member = std::find(members[f].begin(), members[f].end(), node->id) != members[f].end();
                // Checked both ways: a member must meet its frame and an outsider must not. The
                // proxy is in none of the lists, so it has to keep clear of all three frames.
                EXPECT_EQ(overlap(box, frames[f]), member) << node->id << " and frame " << f;
            }
        }
        // Tiers follow the calls: clients, then services, then stores.
        const auto along = [&](const Frame& frame) {
            return direction == LayoutDirection::Right ? frame.left : frame.top;
        };
        const auto end = [&](const Frame& frame) {
            return direction == LayoutDirection::Right ? frame.right : frame.bottom;
        };
        // The far side of one tier must come before the near side of the next, a stronger demand
        // than frames that merely do not overlap.
        EXPECT_LT(end(frames[0]), along(frames[1]));
        EXPECT_LT(end(frames[1]), along(frames[2]));
    }
}

// Positions are compared exactly, so a group that names no existing node may not shift anything,
// not even by a rounding error.
TEST(LayoutGroups, DocumentsWithoutGroupsLayOutAsBefore) {
    Document grouped = tieredDocument();
    Document plain = grouped;
    plain.groups.clear();
    // A group none of whose members exist leaves the layout as it was.
    grouped.groups = {makeGroup("empty", {"zz"})};
    const Document a = layoutDocument(plain, LayoutOptions{});
    const Document b = layoutDocument(grouped, LayoutOptions{});
    for (std::size_t i = 0; i < a.nodes.size(); ++i) EXPECT_EQ(a.nodes[i]->position, b.nodes[i]->position) << i;
}

}  // namespace
}  // namespace quillory
