// The scene diff: which drawing elements a change touches, including
// connectors that move because a neighbour changed.

#include "canvas/SceneDiff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "support/DocumentBuilder.h"

namespace quillory {
namespace {

using testing::makeDocument;
using testing::makeEdge;
using testing::makeFreeEdge;
using testing::makeGroup;
using testing::makeNode;

// A scene diff in comparable form. The diff names changed entries by index, which says little in a
// failure message, so they are kept here as ids; sets make the order in which the diff lists them
// irrelevant.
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

// GoogleTest prints both sides of a failed comparison through this operator, so a mismatch shows
// ids instead of raw bytes.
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

// The changed indices point into the scene after the change, so `after` must be the very scene the
// diff was made with. Removed entries no longer exist there, which is why the diff gives them as
// keys and ids that need no lookup.
DiffIds idsOf(const SceneDiff& diff, const CanvasScene& after) {
    DiffIds ids;
    for (std::size_t i : diff.changedNodes) ids.changedNodes.insert(after.nodes[i].id);
    // Keeps what follows the first NUL in the key. A key without one stays whole: find gives npos,
    // and npos + 1 wraps round to 0.
    for (const auto& key : diff.removedNodeKeys) ids.removedNodes.insert(key.substr(key.find('\0') + 1));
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
    DiagramNode b = makeNode("b", 400, 0);
    b.label = "B";
    return makeDocument({makeNode("a", 0, 0), b, makeNode("c", 400, 300)},
                        {makeEdge("ab1", "a", "b"), makeEdge("ab2", "a", "b"), makeEdge("bc", "b", "c"),
                         makeFreeEdge("free", {0, 500}, {200, 500})},
                        {makeGroup("g", {"a", "c"})});
}

// Works on a fresh document for each call, so one case's edit can't leak into the next.
Document edited(const std::function<void(Document&)>& edit) {
    Document document = baseDocument();
    edit(document);
    return document;
}

// Documents hold shared pointers to const records, so an edit copies the record, changes the copy
// and puts that in its place. Callers name Record explicitly because it can't be deduced from a
// lambda passed as a std::function.
template <typename Record>
std::shared_ptr<const Record> changed(const std::shared_ptr<const Record>& record,
                                      const std::function<void(Record&)>& change) {
    auto copy = std::make_shared<Record>(*record);
    change(*copy);
    return copy;
}

// Each case edits the base document and lists exactly which ids the diff must report. An entry
// left out of the expected value is as much a claim as one put in: a diff that reports too much
// fails as well.
TEST(SceneDiffTest, TouchesOnlyWhatChanged) {
    struct Case {
        const char* name;
        Document after;
        ResolvedTheme theme;
        DiffIds expected;
    };
    const std::string frame = "__group_g";
    const std::string freeSource = "__edge_endpoint_free_source";
    // A connector's free end is an entry of its own among the scene's nodes. The theme case leaves
    // these entries out: switching colours must not report them.
    const std::string freeTarget = "__edge_endpoint_free_target";
    const std::vector<Case> cases = {
        {"Unchanged", baseDocument(), ResolvedTheme::Light, {}},
        {"MovingANodeMovesItsConnectorsAndItsFrame",
         edited([](Document& d) {
             // Both connectors at a follow it, and so does the frame of group g, which holds a.
             // Connector bc touches neither and must stay out.
             d.nodes[0] = changed<DiagramNode>(d.nodes[0], [](DiagramNode& n) { n.position = {20, 40}; });
         }),
         ResolvedTheme::Light,
         {{"a", frame}, {}, {"ab1", "ab2"}, {}, false, false}},
        {"RelabellingKeepsConnectorsInPlace",
         edited([](Document& d) {
             // A label alters neither position nor size, so the three connectors at b keep their
             // routes and only b is redrawn.
             d.nodes[1] = changed<DiagramNode>(d.nodes[1], [](DiagramNode& n) { n.label = "Bee"; });
         }),
         ResolvedTheme::Light,
         {{"b"}, {}, {}, {}, false, false}},
        {"DeletingTheFirstParallelConnectorMovesTheSecond",
         edited([](Document& d) { d.edges.erase(d.edges.begin()); }),
         ResolvedTheme::Light,
         {{}, {}, {"ab2"}, {"ab1"}, false, true}},
        {"StoringASideFreesTheParallelIndex",
         edited([](Document& d) {
             // The record of ab2 is untouched, yet it must be reported: with a stored side on ab1,
             // ab2 becomes the only side-less connector between a and b and no longer takes the
             // second route.
             d.edges[0] = changed<DiagramEdge>(d.edges[0], [](DiagramEdge& e) { e.sourceHandle = "top"; });
         }),
         ResolvedTheme::Light,
         {{}, {}, {"ab1", "ab2"}, {}, false, false}},
        {"MovingAFreeEndMovesItsAnchor",
         edited([](Document& d) {
             // The target end goes from (200, 500) to (250, 520). The source end's anchor stays
             // where it was and is not reported.
             d.edges[3] = changed<DiagramEdge>(d.edges[3], [](DiagramEdge& e) { e.targetPoint = Point{250, 520}; });
         }),
         ResolvedTheme::Light,
         {{freeTarget}, {}, {"free"}, {}, false, false}},
        {"DeletingANodeAndItsConnector",
         edited([](Document& d) {
             // The three edits belong together: c goes, then bc, which ends at c, then c's entry
             // in the group, so nothing still refers to c. The frame now encloses a alone and
             // counts as changed.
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
             // The node list keeps its order, so nodeOrderChanged stays false; the new parent
             // shows up as changed stacking instead.
             d.nodes[2] = changed<DiagramNode>(d.nodes[2], [](DiagramNode& n) { n.parentId = "a"; });
         }),
         ResolvedTheme::Light,
         {{"c"}, {}, {}, {}, false, false, true}},
        {"ThemeSwitchRecoloursEverything",
         baseDocument(),
         ResolvedTheme::Dark,
         {{"a", "b", "c", frame}, {}, {"ab1", "ab2", "bc", "free"}, {}, false, false}},
    };
    // Built once with default options. The first case compares it with a scene built with the
    // Light theme and expects no difference, so the defaults must amount to Light.
    const CanvasScene before = buildCanvasScene(baseDocument());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CanvasSceneOptions options;
        options.theme = c.theme;
        const CanvasScene after = buildCanvasScene(c.after, options);
        EXPECT_EQ(idsOf(diffCanvasScenes(before, after), after), c.expected);
    }
}

// The two extremes: from nothing to a full scene each entry counts as changed, and from a full
// scene to nothing each one counts as removed. Comparing with the scene's own sizes also covers
// the frame and the free-end anchors.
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

// Frame and node end up with the same visible id, so a diff that matched entries by id alone would
// mix them up. The new node must be reported as added, with nothing removed.
TEST(SceneDiffTest, ANodeIdShapedLikeAFrameIdIsItsOwnEntry) {
    // A document node called "__group_g" next to group g's frame.
    Document document = baseDocument();
    document.nodes.push_back(std::make_shared<const DiagramNode>(makeNode("__group_g", 900, 900)));
    const CanvasScene before = buildCanvasScene(baseDocument());
    const CanvasScene after = buildCanvasScene(document);
    const DiffIds ids = idsOf(diffCanvasScenes(before, after), after);
    EXPECT_EQ(ids.changedNodes, std::set<std::string>{"__group_g"});
    EXPECT_TRUE(ids.removedNodes.empty());
}

}  // namespace
}  // namespace quillory
