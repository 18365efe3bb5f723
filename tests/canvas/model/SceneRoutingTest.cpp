// The scene's routes: kept with the scene and shared by every view of a
// drawing, rerouted only near what a change touches.

#include "canvas/model/SceneRouting.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "canvas/model/CanvasScene.h"
#include "canvas/model/SceneDiff.h"
#include "canvas/model/ShapeOutline.h"
#include "support/DocumentBuilder.h"

namespace quillory {
namespace {

using testing::makeDocument;
using testing::makeEdge;
using testing::makeNode;

// Two clusters far apart: on the left a connector routed around the node
// between its ends, on the right a pair of nodes with two connectors.
Document clusters() {
    return makeDocument({makeNode("a", 0, 0), makeNode("mid", 300, 0), makeNode("c", 600, 0), makeNode("p", 3000, 0),
                         makeNode("q", 3400, 0)},
                        {makeEdge("around", "a", "c"), makeEdge("pq", "p", "q"), makeEdge("qp", "q", "p")});
}

// A measure that is no plain function: its routes are never shared, so the
// drawing is routed afresh.
CanvasSceneOptions afresh() {
    CanvasSceneOptions options;
    options.labelChip = [](std::string_view text, double fontSize) { return estimatedLabelChip(text, fontSize); };
    return options;
}

const ConnectorEntry& connector(const CanvasScene& scene, const std::string& id) {
    for (const ConnectorEntry& entry : scene.connectors)
        if (entry.id == id) return entry;
    static const ConnectorEntry none;
    ADD_FAILURE() << "no connector " << id;
    return none;
}

TEST(SceneRoutingTest, ADrawingRoutedBeforeGetsTheSameRoutes) {
    const Document document = clusters();
    const CanvasScene first = buildCanvasScene(document);
    const CanvasScene again = buildCanvasScene(document);
    ASSERT_NE(first.routing, nullptr);
    EXPECT_EQ(first.routing, again.routing);
    EXPECT_GE(connector(first, "around").data.placed.points.size(), 4u);
    // Another drawing with the same records routed afresh draws alike.
    const CanvasScene fresh = buildCanvasScene(document, afresh());
    EXPECT_NE(fresh.routing, first.routing);
    for (std::size_t i = 0; i < first.connectors.size(); ++i)
        EXPECT_EQ(first.connectors[i].data.placed, fresh.connectors[i].data.placed) << first.connectors[i].id;
}

// Edge changes between the same node records reroute from the routes
// before: each connector ends up where routing the new drawing afresh puts
// it, and a connector far from the change keeps its route.
TEST(SceneRoutingTest, EdgeChangesRerouteFromTheRoutesBefore) {
    struct Case {
        const char* name;
        std::function<void(Document&)> edit;
    };
    const Case cases[] = {
        {"an edge added in front of the others",
         [](Document& d) {
             d.edges.insert(d.edges.begin(), std::make_shared<const DiagramEdge>(makeEdge("pq2", "p", "q")));
         }},
        {"an edge removed: its pair's other connector takes its step path again",
         [](Document& d) { d.edges.erase(d.edges.begin() + 2); }},
        {"an edge turned straight",
         [](Document& d) {
             DiagramEdge straight = *d.edges[1];
             straight.lineType = LineType::Straight;
             d.edges[1] = std::make_shared<const DiagramEdge>(straight);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Document before = clusters();
        const CanvasScene previous = buildCanvasScene(before);
        Document after = before;
        c.edit(after);
        const CanvasScene rerouted = buildCanvasScene(after);
        const CanvasScene fresh = buildCanvasScene(after, afresh());
        ASSERT_EQ(rerouted.connectors.size(), fresh.connectors.size());
        for (std::size_t i = 0; i < fresh.connectors.size(); ++i) {
            SCOPED_TRACE(fresh.connectors[i].id);
            EXPECT_EQ(rerouted.connectors[i].data.placed, fresh.connectors[i].data.placed);
            EXPECT_EQ(rerouted.connectors[i].sourceHandle, fresh.connectors[i].sourceHandle);
            EXPECT_EQ(rerouted.connectors[i].targetHandle, fresh.connectors[i].targetHandle);
        }
        EXPECT_EQ(connector(rerouted, "around").data.placed, connector(previous, "around").data.placed);
    }
}

// While a gesture moves a node, the connectors its move would reroute keep
// their plain step paths and nothing is searched; once the gesture lands,
// they are routed as routing the landed drawing afresh routes them.
TEST(SceneRoutingTest, AMovingGestureDraftsTheRoutesItTouchesUntilItLands) {
    const Document before = clusters();
    CanvasScene scene = buildCanvasScene(before);
    ASSERT_GE(connector(scene, "around").data.placed.points.size(), 4u);
    const std::vector<RouterPlacement> farAway = {connector(scene, "pq").data.placed,
                                                  connector(scene, "qp").data.placed};

    Document moved = before;
    DiagramNode mid = *moved.nodes[1];
    mid.position.y -= 40;  // into the route over it
    moved.nodes[1] = std::make_shared<const DiagramNode>(mid);
    CanvasSceneOptions drafting;
    drafting.draftRoutes = true;
    ASSERT_TRUE(updateCanvasSceneNodes(scene, before, moved, drafting));
    ASSERT_NE(scene.routing, nullptr);
    EXPECT_FALSE(scene.routing->drafted.empty());
    EXPECT_TRUE(connector(scene, "around").data.placed.points.empty()) << "drawn by its step path meanwhile";
    EXPECT_EQ(connector(scene, "pq").data.placed, farAway[0]);
    EXPECT_EQ(connector(scene, "qp").data.placed, farAway[1]);

    // The gesture lands where it was drawn last.
    const Document& landed = moved;
    const auto afterLanding = sceneRouting(landed, scene, {}, scene.routing);
    EXPECT_TRUE(afterLanding->drafted.empty());
    const CanvasScene fresh = buildCanvasScene(landed, afresh());
    const std::size_t around = afterLanding->connectorOf[0];
    ASSERT_NE(around, kNotRouted);
    EXPECT_EQ(afterLanding->result.routes[around].points, fresh.routing->result.routes[around].points);
    EXPECT_GE(afterLanding->result.routes[around].points.size(), 4u);
}

const CanvasNodeEntry& nodeEntry(const CanvasScene& scene, const std::string& id) {
    for (const CanvasNodeEntry& entry : scene.nodes)
        if (entry.id == id) return entry;
    static const CanvasNodeEntry none;
    ADD_FAILURE() << "no node " << id;
    return none;
}

// Three connectors share the hub's bottom, so the router spreads their
// ports along it: each end moves from its port straight up onto the hub's
// drawn outline (a box's edge for a box), and the run out of it stays
// vertical; their far ends lie on the tops of the boxes below.
TEST(SceneRoutingTest, RoutedEndsLieOnTheDrawnOutlineAtSpreadPorts) {
    for (const NodeType type :
         {NodeType::Diamond, NodeType::Ellipse, NodeType::Cloud, NodeType::Database, NodeType::Rectangle}) {
        SCOPED_TRACE(std::string(toString(type)));
        std::vector<DiagramEdge> edges;
        for (const char* id : {"a", "b", "c"}) {
            DiagramEdge edge = makeEdge(std::string("to-") + id, "hub", id);
            edge.sourceHandle = "bottom";
            edge.targetHandle = "top";
            edges.push_back(edge);
        }
        const Document document = makeDocument({makeNode("hub", 300, 0, 200, 100, type), makeNode("a", 0, 300),
                                                makeNode("b", 310, 300), makeNode("c", 620, 300)},
                                               edges);
        const CanvasScene scene = buildCanvasScene(document);
        const CanvasNodeEntry& hub = nodeEntry(scene, "hub");
        const auto& data = std::get<DiagramNodeEntryData>(hub.data);
        int offMiddle = 0;
        for (const ConnectorEntry& entry : scene.connectors) {
            SCOPED_TRACE(entry.id);
            const std::vector<Point>& points = entry.data.placed.points;
            ASSERT_GE(points.size(), 2u);
            const Point start = points.front();
            if (start.x != 400) ++offMiddle;
            const auto met = outlineMeetingPoint(type, 200, 100, data.cornerRadius, data.databaseStackCount, 2,
                                                 HandleSide::Bottom, start.x - 300);
            ASSERT_TRUE(met);
            EXPECT_DOUBLE_EQ(start.y, met->y);
            EXPECT_LE(start.y, type == NodeType::Rectangle ? 100 : 101.5);
            EXPECT_EQ(points[1].x, start.x);
            EXPECT_GT(points[1].y, start.y);
            EXPECT_EQ(points.back().y, 300);
            EXPECT_EQ(points[points.size() - 2].x, points.back().x);
        }
        EXPECT_GE(offMiddle, 2);
    }
}

TEST(SceneRoutingTest, TheEstimatedChipGrowsWithTheLongestLine) {
    struct Case {
        const char* text;
        Size size;
    };
    // 0.55 of the font size a letter plus 14, 1.2 of it a line plus 8.
    const Case cases[] = {
        {"", {14, 22.4}},
        {"abcd", {40.4, 22.4}},
        {"ab\nabcd", {40.4, 36.8}},
        {"\xc3\xa9t\xc3\xa9", {33.8, 22.4}},  // three letters in five bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Size size = estimatedLabelChip(c.text, 12);
        EXPECT_NEAR(size.width, c.size.width, 1e-9);
        EXPECT_NEAR(size.height, c.size.height, 1e-9);
    }
}

}  // namespace
}  // namespace quillory
