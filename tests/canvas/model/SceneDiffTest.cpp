// The scene diff: which drawing elements a change touches, including
// connectors that move because a neighbour changed.

#include "canvas/model/SceneDiff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>

#include "document/testing/SampleDocument.h"
#include "support/DocumentBuilder.h"

namespace quillory {
namespace {

using testing::makeDocument;
using testing::makeEdge;
using testing::makeFreeEdge;
using testing::makeGroup;
using testing::makeNode;

// A diff reduced to ids, so that expectations can name elements and do not depend on the order in
// which the diff lists them. The flags default to false, which lets a table row leave out the
// trailing ones.
struct DiffIds {
    std::set<std::string> changedNodes;
    std::set<std::string> removedNodes;
    std::set<std::string> changedConnectors;
    std::set<std::string> removedConnectors;
    bool nodeOrderChanged = false;
    bool connectorOrderChanged = false;
    bool stackingChanged = false;
    friend bool operator==(const DiffIds&, const DiffIds&) = default;
};

// GoogleTest prints both sides through this operator when a comparison fails. It must stay in the
// namespace of DiffIds to be found.
std::ostream& operator<<(std::ostream& out, const DiffIds& ids) {
    const auto list = [&out](const char* name, const std::set<std::string>& set) {
        out << name << ":";
        for (const auto& id : set) out << ' ' << id;
        out << "; ";
    };
    list("changed nodes", ids.changedNodes);
    list("removed nodes", ids.removedNodes);
    list("changed connectors", ids.changedConnectors);
    list("removed connectors", ids.removedConnectors);
    return out << "orders " << ids.nodeOrderChanged << ' ' << ids.connectorOrderChanged << " stacking "
               << ids.stackingChanged;
}

// Changed elements are given as indices into the newer scene, so `after` must be the scene the
// diff leads to; with the older one the indices would name other elements. Removed elements no
// longer exist there and come as keys or ids. Only the id of a node key is kept, so two entries
// with the same id become one in the set.
DiffIds idsOf(const SceneDiff& diff, const CanvasScene& after) {
    DiffIds ids;
    for (std::size_t i : diff.changedNodes) ids.changedNodes.insert(after.nodes[i].id);
    for (const auto& key : diff.removedNodeKeys) ids.removedNodes.insert(key.id);
    for (std::size_t i : diff.changedConnectors) ids.changedConnectors.insert(after.connectors[i].id);
    ids.removedConnectors.insert(diff.removedConnectorIds.begin(), diff.removedConnectorIds.end());
    ids.nodeOrderChanged = diff.nodeOrderChanged;
    ids.connectorOrderChanged = diff.connectorOrderChanged;
    ids.stackingChanged = diff.stackingChanged;
    return ids;
}

// A left of B with two side-less connectors between them (the second runs
// bottom to bottom), B above C, a connector with a free end, A and C grouped.
Document baseDocument() {
    // The cases below address records by position: nodes a, b, c are 0 to 2, edges ab1, ab2, bc,
    // free are 0 to 3, and the group is 0. Adding a record in the middle shifts them.
    DiagramNode b = makeNode("b", 400, 0);
    b.label = "B";
    return makeDocument({makeNode("a", 0, 0), b, makeNode("c", 400, 300)},
                        {makeEdge("ab1", "a", "b"), makeEdge("ab2", "a", "b"), makeEdge("bc", "b", "c"),
                         makeFreeEdge("free", {0, 500}, {200, 500})},
                        {makeGroup("g", {"a", "c"})});
}

// Each call starts from a new base document, so no edit carries over into another case.
Document edited(const std::function<void(Document&)>& edit) {
    Document document = baseDocument();
    edit(document);
    return document;
}

// Records are shared and const, so an edit copies the record, changes the copy and returns it to
// be put in the old one's place. Callers name Record explicitly, as it cannot be deduced from a
// lambda.
template <typename Record>
std::shared_ptr<const Record> changed(const std::shared_ptr<const Record>& record,
                                      const std::function<void(Record&)>& change) {
    auto copy = std::make_shared<Record>(*record);
    change(*copy);
    return copy;
}

TEST(SceneDiffTest, TouchesOnlyWhatChanged) {
    struct Case {
        const char* name;
        Document after;
        ResolvedTheme theme;
        DiffIds expected;
    };
    // Scene entries that have no node in the document: the frame drawn for group g, and the
    // anchors at the two ends of the connector "free".
    const std::string frame = "__group_g";
    const std::string freeSource = "__edge_endpoint_free_source";
    const std::string freeTarget = "__edge_endpoint_free_target";
    // The theme row leaves out the two free-end anchors, because switching the theme does not
    // change their entries. Rows with only two flags expect the stacking to stay as it was.
    const std::vector<Case> cases = {
        {"Unchanged", baseDocument(), ResolvedTheme::Light, {}},
        {"MovingANodeMovesItsConnectorsAndItsFrame",
         edited([](Document& d) {
             // Node a belongs to group g, so the frame is fitted anew. Of the connectors, only the
             // two that touch a move.
             d.nodes[0] = changed<DiagramNode>(d.nodes[0], [](DiagramNode& n) { n.position = {20, 40}; });
         }),
         ResolvedTheme::Light,
         {{"a", frame}, {}, {"ab1", "ab2"}, {}, false, false}},
        {"RelabellingKeepsConnectorsInPlace",
         edited([](Document& d) {
             // A label alters neither position nor size, so the connectors on b keep their routes.
             d.nodes[1] = changed<DiagramNode>(d.nodes[1], [](DiagramNode& n) { n.label = "Bee"; });
         }),
         ResolvedTheme::Light,
         {{"b"}, {}, {}, {}, false, false}},
        // The second parallel connector is routed and leaves B through the
        // bottom side bc leaves by, so bc is routed beside it on a port of its
        // own; once ab2 is the first of its pair, bc takes its step path again.
        {"DeletingTheFirstParallelConnectorMovesTheSecond",
         edited([](Document& d) { d.edges.erase(d.edges.begin()); }),
         ResolvedTheme::Light,
         {{}, {}, {"ab2", "bc"}, {"ab1"}, false, true}},
        {"StoringASideFreesTheParallelIndex",
         edited([](Document& d) {
             // With a stored side, ab1 no longer counts among the side-less connectors of its
             // pair. That makes ab2 the first of them, and it frees bc's path as in the deletion
             // case above.
             d.edges[0] = changed<DiagramEdge>(d.edges[0], [](DiagramEdge& e) { e.sourceHandle = "top"; });
         }),
         ResolvedTheme::Light,
         {{}, {}, {"ab1", "ab2", "bc"}, {}, false, false}},
        {"MovingAFreeEndMovesItsAnchor",
         edited([](Document& d) {
             // The source anchor keeps its place, so only the target anchor and the connector
             // itself count as changed.
             d.edges[3] = changed<DiagramEdge>(d.edges[3], [](DiagramEdge& e) { e.targetPoint = Point{250, 520}; });
         }),
         ResolvedTheme::Light,
         {{freeTarget}, {}, {"free"}, {}, false, false}},
        {"DeletingANodeAndItsConnector",
         edited([](Document& d) {
             // Node c, its connector and its group membership go together, so that no record is
             // left pointing at a missing node. The frame then shrinks to a alone and counts as
             // changed, not removed.
             d.nodes.erase(d.nodes.begin() + 2);
             d.edges.erase(d.edges.begin() + 2);
             d.groups[0] = changed<DiagramGroup>(d.groups[0], [](DiagramGroup& g) { g.nodeIds = {"a"}; });
         }),
         ResolvedTheme::Light,
         {{frame}, {"c"}, {}, {"bc"}, true, true, true}},
        {"ReorderedNodes",
         edited([](Document& d) { std::swap(d.nodes[0], d.nodes[1]); }),
         ResolvedTheme::Light,
         {{}, {}, {}, {}, true, false, true}},
        {"ANewParentRestacks",
         edited([](Document& d) {
             // The node list keeps its order, yet the stacking changes, because a parent affects
             // which node is drawn above which.
             d.nodes[2] = changed<DiagramNode>(d.nodes[2], [](DiagramNode& n) { n.parentId = "a"; });
         }),
         ResolvedTheme::Light,
         {{"c"}, {}, {}, {}, false, false, true}},
        {"ThemeSwitchRecoloursEverything",
         baseDocument(),
         ResolvedTheme::Dark,
         {{"a", "b", "c", frame}, {}, {"ab1", "ab2", "bc", "free"}, {}, false, false}},
    };
    // Built with default options. The "Unchanged" row expects no difference from a light scene, so
    // these defaults have to mean the light theme.
    const CanvasScene before = buildCanvasScene(baseDocument());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CanvasSceneOptions options;
        options.theme = c.theme;
        const CanvasScene after = buildCanvasScene(c.after, options);
        EXPECT_EQ(idsOf(diffCanvasScenes(before, after), after), c.expected);
    }
}

// Diffing from an empty scene reports every entry as changed, and diffing to an empty one reports
// every entry as removed.
TEST(SceneDiffTest, EverythingIsNewAgainstAnEmptyScene) {
    const CanvasScene after = buildCanvasScene(baseDocument());
    const SceneDiff diff = diffCanvasScenes({}, after);
    EXPECT_EQ(diff.changedNodes.size(), after.nodes.size());
    EXPECT_EQ(diff.changedConnectors.size(), after.connectors.size());
    EXPECT_TRUE(diff.nodeOrderChanged);
    const SceneDiff back = diffCanvasScenes(after, {});
    EXPECT_EQ(back.removedNodeKeys.size(), after.nodes.size());
    EXPECT_EQ(back.removedConnectorIds.size(), after.connectors.size());
}

TEST(SceneDiffTest, ANodeIdShapedLikeAFrameIdIsItsOwnEntry) {
    // A document node called "__group_g" next to group g's frame.
    Document document = baseDocument();
    // The frame of group g has the same id as this node. Matched by id alone, the two would be
    // taken for one entry.
    document.nodes.push_back(std::make_shared<const DiagramNode>(makeNode("__group_g", 900, 900)));
    const CanvasScene before = buildCanvasScene(baseDocument());
    const CanvasScene after = buildCanvasScene(document);
    const DiffIds ids = idsOf(diffCanvasScenes(before, after), after);
    EXPECT_EQ(ids.changedNodes, std::set<std::string>{"__group_g"});
    EXPECT_TRUE(ids.removedNodes.empty());
}

// Updating the scene in place after node edits gives the scene a fresh
// build gives, and reports what diffing the two reports.
TEST(SceneUpdateTest, NodeEditsInPlaceEqualAFreshBuild) {
    testing::SampleDocumentOptions options;
    options.nodeCount = 60;
    options.edgeCount = 200;
    options.groupCount = 6;
    Document document = testing::makeSampleDocument(options);
    // Node 0 also has parallel connectors to node 1 both ways (one with a
    // stored side) and one to itself, whose sides depend on how many of
    // their pair come before them; node 2 has one with a free end.
    const std::string& hub = document.nodes[0]->id;
    // Both references point into records owned by the document. They are used only before the
    // loop, which replaces the document.
    const std::string& other = document.nodes[1]->id;
    DiagramEdge sided = makeEdge("par_sided", hub, other);
    sided.sourceHandle = "right";
    // No target node is given, so the end is placed by the target point set on the next line.
    DiagramEdge halfFree = makeEdge("par_free", document.nodes[2]->id, std::nullopt);
    halfFree.targetPoint = Point{-300, 40};
    for (const DiagramEdge& edge :
         {makeEdge("par_1", hub, other), makeEdge("par_2", other, hub), sided, makeEdge("par_3", hub, other),
          makeEdge("par_loop", hub, hub), halfFree, makeEdge("par_4", other, hub)}) {
        document.edges.push_back(std::make_shared<const DiagramEdge>(edge));
    }
    CanvasSceneOptions sceneOptions;
    sceneOptions.theme = ResolvedTheme::Dark;
    CanvasScene scene = buildCanvasScene(document, sceneOptions);
    // The fixed seed makes a failing round come up again when the test is rerun with the same
    // standard library.
    std::mt19937 random(11);
    // Gives an index from 0 to size − 1, both included. The size must be above 0, or the
    // subtraction wraps around.
    const auto pick = [&random](std::size_t size) {
        return std::uniform_int_distribution<std::size_t>(0, size - 1)(random);
    };
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        // The copy shares its records with the current document; only the nodes edited below get
        // new ones.
        Document next = document;
        // One to three nodes change in one of the ways an edit changes them.
        for (std::size_t count = 1 + pick(3); count > 0; --count) {
            // Every third round changes the node with the parallel
            // connectors, and the next one the node with the free end.
            const std::size_t index =
                count == 1 && round % 3 < 2 ? static_cast<std::size_t>(round % 3) * 2 : pick(next.nodes.size());
            // Copies from `next`, so if a node is picked twice in a round, the second edit builds
            // on the first.
            auto node = std::make_shared<DiagramNode>(*next.nodes[index]);
            switch (pick(6)) {
                case 0: node->position = {static_cast<double>(pick(3000)), static_cast<double>(pick(2000))}; break;
                case 1:
                    node->size = {80.0 + static_cast<double>(pick(200)), 48.0 + static_cast<double>(pick(100))};
                    break;
                case 2:
                    node->label = "Label " + std::to_string(round);
                    node->style.fill = pick(2) == 0 ? std::optional<std::string>("#ef4444") : std::nullopt;
                    break;
                // The pick can hit the node itself or one of its children, so loops of parents can
                // occur, and both ways of building must treat them alike.
                case 3: node->parentId = next.nodes[pick(next.nodes.size())]->id; break;
                case 4: {
                    // Another outline in place: the ends on it move.
                    constexpr NodeType kOutlines[] = {NodeType::Rectangle, NodeType::Diamond, NodeType::Cloud,
                                                      NodeType::Ellipse};
                    node->type = kOutlines[pick(4)];
                    node->style.strokeWidth = 1.0 + static_cast<double>(pick(4));
                    break;
                }
                default:
                    // A new record with the same content changes nothing drawn.
                    break;
            }
            next.nodes[index] = node;
        }
        const CanvasScene fresh = buildCanvasScene(next, sceneOptions);
        // Has to be computed before the update below, which overwrites the old scene this diff
        // starts from.
        const DiffIds expected = idsOf(diffCanvasScenes(scene, fresh), fresh);
        const std::optional<SceneDiff> update = updateCanvasSceneNodes(scene, document, next, sceneOptions);
        ASSERT_TRUE(update.has_value());
        // The scene has been updated by now, so the indices in the update refer to its new
        // content.
        EXPECT_EQ(idsOf(*update, scene), expected);
        ASSERT_EQ(scene.nodes.size(), fresh.nodes.size());
        ASSERT_EQ(scene.connectors.size(), fresh.connectors.size());
        for (std::size_t i = 0; i < fresh.nodes.size(); ++i)
            ASSERT_TRUE(sameEntry(scene.nodes[i], fresh.nodes[i])) << i;
        for (std::size_t i = 0; i < fresh.connectors.size(); ++i) {
            ASSERT_TRUE(sameEntry(scene.connectors[i], fresh.connectors[i])) << fresh.connectors[i].id;
        }
        // The next update needs the document that the scene now shows. Scene and document move on
        // together and the scene is never rebuilt, so an error left by one round would show up in
        // a later one.
        document = std::move(next);
    }
}

// Any other shape of change is left to a fresh build, with the scene
// untouched.
TEST(SceneUpdateTest, OtherChangesAreRefusedWithTheSceneUntouched) {
    const Document before = baseDocument();
    struct Case {
        const char* name;
        std::function<void(Document&)> edit;
    };
    const std::vector<Case> cases = {
        {"a node added", [](Document& d) { d.nodes.push_back(std::make_shared<DiagramNode>(makeNode("d", 0, 900))); }},
        {"a node removed", [](Document& d) { d.nodes.pop_back(); }},
        {"nodes reordered", [](Document& d) { std::swap(d.nodes[0], d.nodes[1]); }},
        {"an edge changed",
         [](Document& d) { d.edges[0] = changed<DiagramEdge>(d.edges[0], [](DiagramEdge& e) { e.label = "x"; }); }},
        {"a group changed",
         [](Document& d) {
             // Node b itself stays the same; a change in the membership list alone is enough for a
             // refusal.
             d.groups[0] = changed<DiagramGroup>(d.groups[0], [](DiagramGroup& g) { g.nodeIds.push_back("b"); });
         }},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Built anew for each case, so a scene altered by one case cannot affect the next.
        CanvasScene scene = buildCanvasScene(before);
        const Document after = edited(testCase.edit);
        // An empty result tells the caller to build the scene from scratch.
        EXPECT_FALSE(updateCanvasSceneNodes(scene, before, after, {}).has_value());
        const CanvasScene untouched = buildCanvasScene(before);
        ASSERT_EQ(scene.nodes.size(), untouched.nodes.size());
        for (std::size_t i = 0; i < scene.nodes.size(); ++i) EXPECT_TRUE(sameEntry(scene.nodes[i], untouched.nodes[i]));
    }
}

}  // namespace
}  // namespace quillory
