/*
 * Puts documents into a canvas view and compares what its scene sync has drawn with what the
 * scene, the store or a freshly built view says should be there. Changes reach the view through
 * commits, undo and redo on the store, through the session's app theme, or through a pinned
 * preview that bypasses the store. View and store come from the fixture and carry their state from
 * step to step, so the order of steps within a test matters. Several tests also run checkReadiness
 * over the view's render snapshot, which ties the published stamp to what was rendered.
 */
#include "canvas/view/SceneSync.h"

#include <gtest/gtest.h>

#include "canvas/view/CanvasViewFixtures.h"

// The scene sync: the items drawn for the document, in order, kept in step
// with every change, and the stamp published with them.

namespace quillory {
namespace {

using namespace canvastest;

TEST_F(CanvasViewTest, DrawsTheScenesEntriesInOrderAndEveryRoute) {
    // The child comes first in its document yet is expected last, even after "other", which is no
    // relation of it: nesting outweighs document order.
    DiagramNode child = makeNode("child", 40, 40, 100, 60);
    child.parentId = "parent";
    DiagramEdge center = makeEdge("center", "a", "b");
    center.sourceHandle = "center";
    DiagramEdge bent = makeEdge("bent", "a", "b");
    bent.controlPoints = std::vector<Point>{{250, -100}, {300, 200}};
    bent.lineType = LineType::Bezier;
    DiagramEdge curve = makeEdge("curve", "b", "a");
    curve.lineType = LineType::Bezier;
    DiagramEdge straight = makeFreeEdge("straight", {-100, 400}, {300, 420});
    straight.lineType = LineType::Straight;
    struct Case {
        const char* name;
        Document document;
        std::vector<std::string> drawnNodes;
        std::vector<std::string> drawnConnectors;
    };
    // The expected lists are exact, order included. In the first case the free connector
    // "straight" adds an endpoint item for each of its two ends, between the frame and the nodes,
    // and the group without members adds no frame at all.
    const std::vector<Case> cases = {
        {"FramesAnchorsThenNodes",
         makeDocument({makeNode("a", 0, 0), makeNode("b", 400, 100)}, {makeEdge("ab", "a", "b"), bent, curve, straight},
                      {makeGroup("g", {"a", "b"}), makeGroup("empty", {})}),
         {"__group_g", "__edge_endpoint_straight_source", "__edge_endpoint_straight_target", "a", "b"},
         {"ab", "bent", "curve", "straight"}},
        {"AChildAboveItsParentWhateverTheOrder",
         makeDocument({child, makeNode("parent", 0, 0), makeNode("other", 600, 0)}),
         {"parent", "other", "child"},
         {}},
        {"ASideThatNamesNoHandleIsDrawnAtTheDefaultSide",
         makeDocument({makeNode("a", 0, 0), makeNode("b", 400, 100)}, {center, makeEdge("ab", "a", "b")}),
         {"a", "b"},
         {"center", "ab"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(c.document);
        EXPECT_EQ(view_.rooms().sceneSync().drawnNodeIds(), c.drawnNodes);
        std::vector<std::string> connectors;
        for (const auto& [id, path] : view_.rooms().sceneSync().drawnConnectorPaths()) {
            connectors.push_back(id);
            // Each drawn path is compared with a route worked out from the scene's own entry of
            // that id. The assertion ends the test when there is none, before the iterator is
            // dereferenced.
            const auto entry = std::find_if(view_.shownScene().connectors.begin(), view_.shownScene().connectors.end(),
                                            [&](const ConnectorEntry& e) { return e.id == id; });
            ASSERT_NE(entry, view_.shownScene().connectors.end());
            EXPECT_EQ(path, pureRoute(view_.shownScene(), *entry)) << id;
        }
        EXPECT_EQ(connectors, c.drawnConnectors);
    }
}

// A stored file with a side that names no handle still renders.
TEST_F(CanvasViewTest, AConnectorToNoHandleIsDrawnAndReady) {
    DiagramEdge center = makeEdge("center", "a", "b");
    center.targetHandle = "center";
    const Document document = makeDocument({makeNode("a", 0, 0), makeNode("b", 400, 100)}, {center});
    load(document);
    const ReadinessResult result = checkReadiness(store_.document(), {}, view_.renderSnapshot());
    EXPECT_EQ(result.problems, std::vector<std::string>{});
}

TEST_F(CanvasViewTest, StampFollowsCommitsUndoAndThemes) {
    Document document = makeDocument({makeNode("a", 0, 0)});
    document.appearance.theme = Theme::App;
    document.appearance.background = {BackgroundType::Custom, "not a colour"};
    load(document);
    struct Step {
        const char* name;
        std::function<void()> act;
        std::string revision;
        std::string theme;
        std::string background;
    };
    // The steps run in order on one document, each from the state the last one left. Commit, undo
    // and redo each raise the revision by one, so undoing revision 2 gives 3 and not 1; a change
    // of the app's theme leaves it alone and shows only in the theme and background.
    const std::vector<Step> steps = {
        // A stored colour that is none is drawn as the theme's background.
        {"Loaded", [] {}, "0", "light", "#ffffff"},
        {"Committed",
         [&] { finish(store_.commit(ops(R"([{"type":"moveNode","nodeId":"a","position":{"x":50,"y":0}}])"))); }, "1",
         "light", "#ffffff"},
        {"AppThemeDark", [&] { view_.session().setAppTheme(ResolvedTheme::Dark); }, "1", "dark", "#0f172a"},
        {"ThemeBackground",
         [&] {
             // Replaces the unreadable custom colour with the theme's background. Both are drawn
             // as #0f172a in the dark theme, so the revision is the only stamped text here that
             // changes.
             finish(store_.commit(ops(
                 R"([{"type":"setDocumentMetadata","patch":{"appearance":{"theme":"app","background":{"type":"theme"}}}}])")));
         },
         "2", "dark", "#0f172a"},
        {"Undone", [&] { store_.undo(); }, "3", "dark", "#0f172a"},
        {"AppThemeLight", [&] { view_.session().setAppTheme(ResolvedTheme::Light); }, "3", "light", "#ffffff"},
        {"Redone", [&] { store_.redo(); }, "4", "light", "#ffffff"},
    };
    std::uint64_t generation = view_.rooms().sceneSync().stamp().displayGeneration;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        const RenderStampText stamp = toText(view_.rooms().sceneSync().stamp().stamp);
        EXPECT_EQ(stamp.documentId, "diagram_test");
        EXPECT_EQ(stamp.documentRevision, step.revision);
        EXPECT_EQ(stamp.diagramTheme, step.theme);
        EXPECT_EQ(stamp.diagramBackground, step.background);
        // Equal is allowed because the first step changes nothing; what must not happen is a step
        // back. The next line moves the bound up, so each step is held against the one before it.
        EXPECT_GE(view_.rooms().sceneSync().stamp().displayGeneration, generation);
        generation = view_.rooms().sceneSync().stamp().displayGeneration;
        ReadinessExpectation expectation{*parseResolvedTheme(step.theme), step.background};
        EXPECT_TRUE(checkReadiness(store_.document(), expectation, view_.renderSnapshot()).ready);
    }
}

TEST_F(CanvasViewTest, APinnedDocumentIsShownWithoutTouchingTheStore) {
    load(makeDocument({makeNode("a", 0, 0)}));
    // Id and revision cannot tell the preview from the stored document, so the test relies on this
    // counter going up when the pin takes effect.
    const std::uint64_t before = view_.rooms().sceneSync().stamp().displayGeneration;
    // The same id and revision, other content and overrides.
    Document preview = makeDocument({makeNode("p", 0, 0), makeNode("q", 300, 0)});
    view_.pinDocument(preview, Theme::Dark, Background{BackgroundType::Transparent, {}});
    EXPECT_TRUE(view_.pinned());
    EXPECT_GT(view_.rooms().sceneSync().stamp().displayGeneration, before);
    EXPECT_TRUE(view_.rooms().sceneSync().stamp().pinned);
    EXPECT_EQ(view_.rooms().sceneSync().drawnNodeIds(), (std::vector<std::string>{"p", "q"}));
    EXPECT_EQ(toText(view_.rooms().sceneSync().stamp().stamp).diagramTheme, "dark");
    EXPECT_EQ(toText(view_.rooms().sceneSync().stamp().stamp).diagramBackground, "transparent");
    EXPECT_EQ(store_.document().nodes.size(), 1u);

    // Changes to the store wait behind the pin; gestures are refused.
    finish(store_.commit(ops(R"([{"type":"moveNode","nodeId":"a","position":{"x":50,"y":0}}])")));
    EXPECT_EQ(view_.rooms().sceneSync().drawnNodeIds(), (std::vector<std::string>{"p", "q"}));
    // Ctrl with the wheel normally zooms, so an unchanged zoom shows that the gesture was refused.
    const double zoom = view_.zoom();
    QWheelEvent wheel(QPointF(100, 100), view_.mapToGlobal(QPointF(100, 100)), {}, QPoint(0, 240), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view_.viewport(), &wheel);
    EXPECT_EQ(view_.zoom(), zoom);

    view_.unpin();
    EXPECT_FALSE(view_.pinned());
    EXPECT_EQ(view_.rooms().sceneSync().drawnNodeIds(), std::vector<std::string>{"a"});
    // The move committed behind the pin appears now: revision 1 and the x of 50 come from the
    // store as it is, not from the state before pinning.
    EXPECT_EQ(toText(view_.rooms().sceneSync().stamp().stamp).documentRevision, "1");
    EXPECT_EQ(view_.rooms().nodeItem("a")->pos(), QPointF(50, 0));
}

TEST_F(CanvasViewTest, IncrementalUpdatesDrawWhatAFreshViewDraws) {
    testing::SampleDocumentOptions options;
    options.nodeCount = 40;
    options.edgeCount = 120;
    options.groupCount = 4;
    load(testing::makeSampleDocument(options));
    // The zoom stays put from here on, so the pictures are only ever
    // repainted where something changed or a pan uncovered.
    view_.setZoom(0.35);
    view_.centreOn(QPointF(500, 500));
    // A fixed seed, so a failing round comes up again with the same edits when the test is rerun.
    std::mt19937 random(7);
    // Gives an index from 0 to size - 1. The size must be at least 1, as 0 would wrap around; the
    // conditions on the branches that delete nodes or pick connectors keep that so.
    const auto pick = [&random](std::size_t size) {
        return std::uniform_int_distribution<std::size_t>(0, size - 1)(random);
    };
    // Both ids are read from the store when asked for, so a node or connector deleted in an
    // earlier round is not picked.
    const auto nodeId = [&] { return store_.document().nodes[pick(store_.document().nodes.size())]->id; };
    const auto edgeId = [&] { return store_.document().edges[pick(store_.document().edges.size())]->id; };
    const auto coordinate = [&] { return static_cast<double>(pick(2000)) - 500; };
    const std::vector<std::string> colours = {"#ef4444", "rgba(0, 128, 0, 0.5)", "nonsense", "#12345"};
    const std::vector<std::string> sides = {"top", "right", "left-source", "bottom", "center"};
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        Json batch = Json::array();
        // Kinds run from 0 to 8. A kind whose extra condition fails drops to the last branch and
        // adds a node: kind 8 in round 3, for example, or kind 4 once no connectors are left.
        const std::size_t kind = pick(9);
        if (kind == 0) {
            batch.push_back(
                {{"type", "moveNode"}, {"nodeId", nodeId()}, {"position", {{"x", coordinate()}, {"y", coordinate()}}}});
        } else if (kind == 1) {
            batch.push_back({{"type", "resizeNode"},
                             {"nodeId", nodeId()},
                             {"size", {{"width", 80 + pick(300)}, {"height", 48 + pick(200)}}}});
        } else if (kind == 2) {
            batch.push_back({{"type", "updateNode"},
                             {"nodeId", nodeId()},
                             {"patch",
                              {{"label", "Label " + std::to_string(round)},
                               {"style", {{"fill", colours[pick(colours.size())]}}}}}});
        } else if (kind == 3 && store_.document().nodes.size() > 5) {
            batch.push_back({{"type", "deleteNode"}, {"nodeId", nodeId()}});
        } else if (kind == 4 && !store_.document().edges.empty()) {
            batch.push_back({{"type", "deleteEdge"}, {"edgeId", edgeId()}});
        } else if (kind == 5) {
            batch.push_back({{"type", "addEdge"}, {"edge", {{"sourceNodeId", nodeId()}, {"targetNodeId", nodeId()}}}});
        } else if (kind == 6 && !store_.document().edges.empty()) {
            batch.push_back({{"type", "updateEdge"},
                             {"edgeId", edgeId()},
                             {"patch",
                              {{"sourceHandle", sides[pick(sides.size())]},
                               {"controlPoints", Json::array({{{"x", coordinate()}, {"y", coordinate()}}})}}}});
        } else if (kind == 7) {
            store_.undo();
        } else if (kind == 8 && round % 2 == 0) {
            // A pan by the wheel keeps what is painted and paints the strip
            // it uncovers.
            QWheelEvent wheel(QPointF(700, 400), view_.mapToGlobal(QPointF(700, 400)), QPoint(), QPoint(-120, 120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(view_.viewport(), &wheel);
        } else {
            batch.push_back({{"type", "addNode"},
                             {"node", {{"label", "New"}, {"position", {{"x", coordinate()}, {"y", coordinate()}}}}}});
        }
        // Undo and the pan leave the batch empty and have already done their work, so there is
        // nothing to commit.
        if (!batch.empty()) {
            const auto future = store_.commit(batch);
            finish(future);
        }
        // The fresh view reads the same store but has drawn it from nothing, which makes it the
        // reference for the view that went through every edit so far.
        EditorSession freshSession;
        CanvasView fresh(store_, freshSession);
        ASSERT_EQ(drawing(view_), drawing(fresh));
        ASSERT_EQ(view_.renderSnapshot().edgePaths.size(), fresh.renderSnapshot().edgePaths.size());
        // Pixels are compared in odd rounds only. Pans happen in even rounds, so what one leaves
        // in the window is checked a round later.
        if (round % 2 == 0) continue;
        // The pixels too: nothing left behind where an item was, nothing
        // missing where one came. Items changed lately may cross other
        // connectors in another order, which a few pixels show.
        fresh.resize(view_.size());
        fresh.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&fresh));
        QApplication::processEvents();
        fresh.setZoom(view_.zoom());
        fresh.centreOn(view_.viewCentre());
        EXPECT_LT(differingShare(shownPixels(view_), shownPixels(fresh)), 0.001);
    }
}

TEST_F(CanvasViewTest, BadDocumentsAreDrawnWithoutCrashing) {
    DiagramNode far = makeNode("far", 1e15, -1e15);
    DiagramNode flat = makeNode("flat", 0, 0, 0, 0, NodeType::Diamond);
    flat.label = "Zero";
    DiagramNode colours = makeNode("colours", 200, 0, 180, 90, NodeType::Note);
    colours.style.fill = "rgb(1, 2)";
    colours.style.stroke = "#ggg";
    colours.style.textColor = "";
    DiagramNode longLabel = makeNode("long", 400, 0, 80, 48, NodeType::Cloud);
    longLabel.label = std::string(1000, 'W');
    // The two nodes name each other as parent, so following parents upwards never reaches a root:
    // loop1, loop2, loop1 and so on.
    DiagramNode selfParent = makeNode("loop1", 600, 0);
    selfParent.parentId = "loop2";
    DiagramNode otherParent = makeNode("loop2", 800, 0);
    otherParent.parentId = "loop1";
    // Runs from a node of no size to one about 1e15 away; the group below holds the same two
    // nodes, so its frame meets that distance too.
    DiagramEdge toFar = makeEdge("toFar", "flat", "far");
    toFar.label = std::string(1000, 'x');
    toFar.style.stroke = "bogus";
    toFar.style.strokeWidth = 0;
    Document document = makeDocument({far, flat, colours, longLabel, selfParent, otherParent}, {toFar},
                                     {makeGroup("g", {"far", "flat"})});
    document.appearance.background = {BackgroundType::Custom, "hsl(0 0% 0%"};
    // Pinned: a preview reaches the canvas without the store's validation.
    view_.pinDocument(document);
    // The custom background lacks its closing bracket, so the light theme's own is expected in its
    // place.
    const ReadinessResult result = checkReadiness(document, {ResolvedTheme::Light, "#ffffff"}, view_.renderSnapshot());
    EXPECT_TRUE(result.ready) << (result.problems.empty() ? "" : result.problems.front());
    // The unreadable colours fall back to the roles' defaults.
    const auto& primitives = view_.rooms().nodeItem("colours")->displayList().primitives;
    const auto* body = std::get_if<PathPrimitive>(&primitives[1].content);
    ASSERT_NE(body, nullptr);
    ASSERT_TRUE(body->fill.has_value());
    EXPECT_EQ(body->fill->name(), QStringLiteral("#fff7c2"));
    view_.setZoom(0.35);
    view_.centreOn(QPointF(500, 500));
    EXPECT_GE(view_.zoom(), kMinZoom);
    // Nothing is checked about the pixels: these last steps pass when painting the whole viewport,
    // and then one rectangle of the canvas, comes to an end.
    QImage image(view_.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    view_.viewport()->render(&image);
    testing::paintCanvas(view_, QRectF(-100, -100, 1200, 400));
}

}  // namespace
}  // namespace quillory
