/*
 * Sends synthetic mouse events to a canvas view and compares three things: the route drawn, the
 * connector stored in the document and the number of revisions committed. A gesture may change
 * only the drawing until the button is released; then one batch is committed, or none if nothing
 * moved. The first group of tests waits with settle() before reading the store. The held-store
 * group instead stops the store's worker, queues commits and gestures in a chosen order and
 * releases it, so the order of holdWorker(), commit, gesture and releaseWorker() decides which
 * batch meets which document.
 */
#include "canvas/tools/ConnectorEditTool.h"

#include <gtest/gtest.h>

#include "canvas/view/CanvasToolDispatch.h"
#include "canvas/view/CanvasViewFixtures.h"

// Editing a selected connector: bends, segments, ends, and their controls.

namespace quillory {
namespace {

using namespace canvastest;

// The connector runs from (0, 0) to (200, 80) with bends at (100, 0) and (100, 80), unless a case
// gives others. Its add-bend dots therefore lie at segment middles such as (50, 0) and (150, 80),
// and with no bends at (100, 40).
TEST_F(ConnectorEditingTest, BendsAreAddedMovedAndRemovedInOneBatchEach) {
    struct Case {
        const char* name;
        LineType lineType;
        Points bends;
        QPointF grab;
        QPointF by;  // zero: a click
        bool doubleClick;
        Points expected;
        // Batches expected after the release; 0 marks a gesture that must leave the document
        // untouched, and 1 also turns on the undo check at the end of the loop.
        std::int64_t revisions;
    };
    const LineType straight = LineType::Straight;
    const Case cases[] = {
        {"a click on an add-bend dot adds a bend there",
         straight,
         kBends,
         {50, 0},
         {},
         false,
         {{50, 0}, {100, 0}, {100, 80}},
         1},
        {"an add-bend dot dragged puts the new bend at the pointer",
         straight,
         kBends,
         {150, 80},
         {0, 40},
         false,
         {{100, 0}, {100, 80}, {150, 120}},
         1},
        {"a straight connector's first bend starts at its middle",
         straight,
         {},
         {100, 40},
         {0, -40},
         false,
         {{100, 0}},
         1},
        {"a bend follows the pointer", straight, kBends, {100, 0}, {20, -30}, false, {{120, -30}, {100, 80}}, 1},
        {"a bend clicked in place commits nothing", straight, kBends, {100, 0}, {}, false, kBends, 0},
        {"a double-click removes the bend", straight, kBends, {100, 80}, {}, true, {{100, 0}}, 1},
        {"removing the last bend brings back the line type", LineType::Bezier, {{100, 0}}, {100, 0}, {}, true, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case loads its own document, so an edit made by one case can't shift the grab
        // points of the next.
        show(makeDocument({}, {freeEdge(c.lineType, c.bends)}));
        if (c.doubleClick) {
            doubleClick(view_, c.grab);
        } else {
            sendMouse(view_, QEvent::MouseButtonPress, c.grab, Qt::LeftButton);
            // A click sends no move at all, so the route checked below is the one the press alone
            // produced: an add-bend dot must already show its new bend before the release.
            if (!c.by.isNull()) {
                // Two moves show that offsets count from the press and don't add up. Dragging the
                // bend at (100, 0) by (20, -30) passes (110, -15) and must end at (120, -30), not
                // at (130, -45).
                sendMouse(view_, QEvent::MouseMove, c.grab + c.by / 2, Qt::LeftButton);
                sendMouse(view_, QEvent::MouseMove, c.grab + c.by, Qt::LeftButton);
            }
            // Drawn live through the working bends, nothing committed yet.
            EXPECT_EQ(drawnRoute(), bentRoute(c.expected));
            // A commit on press or on move would split one gesture into several undo steps.
            EXPECT_EQ(revisions(), 0);
            sendMouse(view_, QEvent::MouseButtonRelease, c.grab + c.by, Qt::NoButton);
        }
        // The store has to finish its work before the revision count and the stored connector are
        // read.
        settle();
        EXPECT_EQ(revisions(), c.revisions);
        ASSERT_NE(stored(), nullptr);
        // Absent control points and an empty list count as the same here, so removing the last
        // bend passes with either form.
        EXPECT_EQ(stored()->controlPoints.value_or(Points{}), c.expected);
        // What is drawn is what is stored; the connector stays selected.
        EXPECT_EQ(drawnRoute(), storedRoute());
        EXPECT_EQ(view_.session().selection().edgeIds(), Ids{"e"});
        // A single undo must bring back the starting bends, which shows that the whole gesture
        // went in as one batch.
        if (c.revisions == 1) {
            store_.undo();
            EXPECT_EQ(stored()->controlPoints.value_or(Points{}), c.bends);
        }
    }
}

// A segment moves only across its own direction. Where it touches a connector end, that end stays
// put and extra bends are added to join it to the shifted segment.
TEST_F(ConnectorEditingTest, ASegmentDragShiftsTheSegmentAndCommitsOnce) {
    // The bent free connector, an automatic step route between two nodes, or
    // a connector the router takes around a node between its ends.
    enum class Fixture { Bent, Step, Routed };
    struct Case {
        const char* name;
        Fixture fixture;
        QPointF grab;
        QPointF by;
        // No value means the connector must still have no stored bends and so keep its automatic
        // route; this differs from an empty list.
        std::optional<Points> expected;
        std::int64_t revisions;
    };
    // Dragging the vertical segment at x 100 by (30, 5) uses only the 30, giving x 130. Dragging
    // the first segment by (3, 20) uses only the 20: bends (0, 20) and (100, 20) come before the
    // old (100, 0) and (100, 80), while the source end stays at (0, 0).
    const Case cases[] = {
        {"the vertical segment between the bends moves sideways only",
         Fixture::Bent,
         {100, 60},
         {30, 5},
         Points{{130, 0}, {130, 80}},
         1},
        {"the first segment jogs out from the source end",
         Fixture::Bent,
         {25, 0},
         {3, 20},
         Points{{0, 20}, {100, 20}, {100, 0}, {100, 80}},
         1},
        {"the last segment jogs out before the target end",
         Fixture::Bent,
         {175, 80},
         {0, -10},
         Points{{100, 0}, {100, 80}, {100, 70}, {200, 70}},
         1},
        {"a click on a band commits nothing", Fixture::Bent, {25, 0}, {}, kBends, 0},
        // a's right side to b's left side: out, down at x 240, in.
        {"a step route's segment dragged becomes bends",
         Fixture::Step,
         {240, 100},
         {30, 0},
         Points{{270, 45}, {270, 245}},
         1},
        {"a click on a step route keeps it automatic", Fixture::Step, {240, 100}, {}, std::nullopt, 0},
        // Out of a's right side, up at x 240, over the middle node at y -25
        // and down at x 575 into c: the bands are the drawn route's, and its
        // corners become the bends.
        {"a routed segment dragged becomes bends through the drawn corners",
         Fixture::Routed,
         {430, -25},
         {0, -30},
         Points{{240, 45}, {240, -55}, {575, -55}, {575, 45}},
         1},
        {"a click on a routed segment keeps it automatic", Fixture::Routed, {430, -25}, {}, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        switch (c.fixture) {
            case Fixture::Bent: show(makeDocument({}, {freeEdge(LineType::Straight, kBends)})); break;
            case Fixture::Step:
                // Nodes are 180 by 90, so a's right side has its middle at (180, 45) and b's left
                // side at (300, 245). The vertical segment halfway between them is the one grabbed
                // at x 240.
                show(makeDocument({makeNode("a", 0, 0), makeNode("b", 300, 200)}, {makeEdge("e", "a", "b")}));
                break;
            case Fixture::Routed:
                // The node mid covers x 300 to 480 on the straight way from a to c, which forces
                // the route around it.
                show(makeDocument({makeNode("a", 0, 0), makeNode("mid", 300, 0), makeNode("c", 600, 0)},
                                  {makeEdge("e", "a", "c")}));
                break;
        }
        // Taken before the press, so it can show both that a drag changes the drawing and that a
        // click leaves it as it was.
        const std::string before = drawnRoute();
        sendMouse(view_, QEvent::MouseButtonPress, c.grab, Qt::LeftButton);
        if (!c.by.isNull()) {
            sendMouse(view_, QEvent::MouseMove, c.grab + c.by / 2, Qt::LeftButton);
            sendMouse(view_, QEvent::MouseMove, c.grab + c.by, Qt::LeftButton);
            EXPECT_NE(drawnRoute(), before);
        }
        EXPECT_EQ(revisions(), 0);
        sendMouse(view_, QEvent::MouseButtonRelease, c.grab + c.by, Qt::NoButton);
        settle();
        EXPECT_EQ(revisions(), c.revisions);
        ASSERT_NE(stored(), nullptr);
        // Compares the optional itself, without a default, because a click that stored an empty
        // list would be a change to an automatic connector.
        EXPECT_EQ(stored()->controlPoints, c.expected);
        EXPECT_EQ(drawnRoute(), storedRoute());
        // Pressing a band may start working state, but a click must end with exactly the route
        // drawn before it.
        if (c.revisions == 0) {
            EXPECT_EQ(drawnRoute(), before);
        }
    }
}

// Checks one end at a time through three stages: while dragging, the target is lit and the end
// follows the pointer; on release the highlight goes; after settling, node, handle and drop point
// are stored together.
TEST_F(ConnectorEditingTest, ADroppedEndAttachesToTheNodeUnderItOrBecomesFree) {
    // b and c overlap, c later in the document; d stands alone.
    const Document document =
        makeDocument({makeNode("a", 0, 0), makeNode("b", 300, 0), makeNode("c", 340, 40), makeNode("d", 600, 200)},
                     {makeEdge("e", "a", "b")});
    struct Case {
        const char* name;
        std::size_t end;              // 0 source, 1 target
        std::optional<QPointF> drop;  // none: a click on the end dot
        // The node and side that must be lit while the pointer rests on the drop point, before the
        // release.
        std::optional<DropHighlight> highlight;
        std::optional<std::string> node;
        // The click case expects no handle although the left side was lit, because the highlight
        // alone must not write a side into the connector.
        std::optional<std::string> handle;
        std::int64_t revisions;
    };
    // The side is the one nearest to the drop. At (400, 60) both b and c are hit; c starts at
    // (340, 40), so its top is 20 away, its left 60, its bottom 70 and its right 120. At d's
    // corners two sides are equally near: top wins over left at (600, 200), and right wins over
    // bottom at (780, 290).
    const Case cases[] = {
        {"on two overlapping nodes the later one wins", 1, QPointF(400, 60), DropHighlight{"c", HandleSide::Top}, "c",
         "top", 1},
        {"a top-left corner goes to the top", 1, QPointF(600, 200), DropHighlight{"d", HandleSide::Top}, "d", "top", 1},
        {"a bottom-right corner goes to the right", 1, QPointF(780, 290), DropHighlight{"d", HandleSide::Right}, "d",
         "right", 1},
        {"the source end onto the nearest side of b", 0, QPointF(310, 45), DropHighlight{"b", HandleSide::Left}, "b",
         "left", 1},
        {"on empty canvas the end becomes free", 1, QPointF(250, 300), std::nullopt, std::nullopt, std::nullopt, 1},
        // The end dot lies on b's outline, so b lights up under it; a click
        // moves nothing.
        {"a click on an end dot commits nothing", 1, std::nullopt, DropHighlight{"b", HandleSide::Left}, "b",
         std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show(document);
        // The dot's place depends on the route, so it is asked for after the document is shown and
        // not written into the table.
        const QPointF grab = controlPosition(ConnectorControlKind::EndDot, c.end);
        // For a click the drop equals the grab, so the moves below are still sent but cover no
        // distance, and must not count as a drag.
        const QPointF drop = c.drop.value_or(grab);
        sendMouse(view_, QEvent::MouseButtonPress, grab, Qt::LeftButton);
        EXPECT_EQ(view_.viewport()->cursor().shape(), Qt::ClosedHandCursor);
        sendMouse(view_, QEvent::MouseMove, (grab + drop) / 2, Qt::LeftButton);
        sendMouse(view_, QEvent::MouseMove, drop, Qt::LeftButton);
        // The dragged end follows the pointer; the target under it is known
        // and lit on its node.
        EXPECT_EQ(view_.rooms().tools().endDropTarget(), c.highlight);
        // The tool's target and the highlight drawn on the node are held apart, so both are
        // checked here and again after the release.
        EXPECT_EQ(view_.rooms().handles().dropTargetHighlight(), c.highlight);
        const QPainterPath& route = view_.rooms().connectorItem("e")->route();
        // The first element of the path is the source end and the last is the target end, also
        // when the route finishes with a curve.
        const QPointF drawnEnd = route.elementAt(c.end == 0 ? 0 : route.elementCount() - 1);
        // During the drag the end sits exactly under the pointer, even over a node; it doesn't
        // jump to the lit side.
        EXPECT_EQ(drawnEnd, drop);
        EXPECT_EQ(revisions(), 0);
        sendMouse(view_, QEvent::MouseButtonRelease, drop, Qt::NoButton);
        // Checked before settle(), so the highlight must go with the release itself and not wait
        // for the commit.
        EXPECT_EQ(view_.rooms().tools().endDropTarget(), std::nullopt);
        EXPECT_EQ(view_.rooms().handles().dropTargetHighlight(), std::nullopt);
        settle();
        EXPECT_EQ(revisions(), c.revisions);
        const DiagramEdge* edge = stored();
        ASSERT_NE(edge, nullptr);
        const auto& node = c.end == 0 ? edge->sourceNodeId : edge->targetNodeId;
        const auto& handle = c.end == 0 ? edge->sourceHandle : edge->targetHandle;
        const auto& point = c.end == 0 ? edge->sourcePoint : edge->targetPoint;
        EXPECT_EQ(node, c.node);
        EXPECT_EQ(handle, c.handle);
        // The raw drop point is stored even when the end attaches to a node: dropping on c keeps
        // (400, 60) beside the node and handle. A click stores no point.
        EXPECT_EQ(point, c.revisions == 1 ? std::optional<Point>(Point{drop.x(), drop.y()}) : std::nullopt);
        // The other end stays where it was.
        EXPECT_EQ(c.end == 0 ? edge->targetNodeId : edge->sourceNodeId, c.end == 0 ? "b" : "a");
        EXPECT_EQ(drawnRoute(), storedRoute());
    }
}

TEST_F(ConnectorEditingTest, ControlsShowTheirHoverStateTooltipAndPointer) {
    // The node covers x 400 to 580 and y 300 to 390, clear of the connector, so the last hover
    // case at (490, 345) meets no control.
    show(makeDocument({makeNode("n", 400, 300)}, {freeEdge(LineType::Straight, kBends)}));
    const ConnectorControlsItem* controls = view_.rooms().connectorControls().item("e");
    ASSERT_NE(controls, nullptr);
    // Editing decorations only, above every node and out of images.
    for (const auto& primitive : controls->displayList().primitives) EXPECT_TRUE(primitive.editingDecoration);
    EXPECT_GT(controls->zValue(), view_.rooms().nodeItem("n")->zValue());
    const auto drawn = view_.itemsInDrawingOrder();
    // Controls lie in the scene but must be missing from the list of items in drawing order.
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), controls), 0);

    // How often a colour is drawn by the controls.
    const auto uses = [&](const char* color) {
        // The result is used without a check, so the text passed in has to be a colour the reader
        // accepts.
        const QColor wanted = *readCanvasColor(color);
        long count = 0;
        // The item is looked up anew on each call, so the count reflects the display list as it
        // stands after the latest mouse move.
        for (const auto& primitive : view_.rooms().connectorControls().item("e")->displayList().primitives) {
            const auto* path = std::get_if<PathPrimitive>(&primitive.content);
            // A primitive counts once even if both its fill and its stroke have the colour.
            if (path && ((path->fill && *path->fill == wanted) || (path->stroke && path->stroke->color == wanted))) {
                ++count;
            }
        }
        return count;
    };
    struct Case {
        const char* name;
        QPointF point;
        std::optional<ControlTooltip> tooltip;
        Qt::CursorShape cursor;
        long hoveredBands;  // strokes in "#22c55e61", green at 38 %
        long hoveredEnds;   // fills in "#4ade80"
    };
    // A band's tooltip sits at the middle of its segment, not at the pointer: hovering (25, 0)
    // shows it at (50, 0). The add-bend dot at that same middle lies on the band and takes the
    // hover from it, hence no hovered band in its row.
    const Case cases[] = {
        {"a horizontal band", {25, 0}, ControlTooltip{"Drag segment", {50, 0}}, Qt::SizeVerCursor, 1, 0},
        {"a vertical band", {100, 60}, ControlTooltip{"Drag segment", {100, 40}}, Qt::SizeHorCursor, 1, 0},
        {"an add-bend dot", {50, 0}, ControlTooltip{"Add bend", {50, 0}}, Qt::CrossCursor, 0, 0},
        {"a bend dot", {100, 80}, ControlTooltip{"Double-click to remove bend", {100, 80}}, Qt::SizeAllCursor, 0, 0},
        {"an end dot", {2, 1}, std::nullopt, Qt::OpenHandCursor, 0, 1},
        {"the node beneath", {490, 345}, std::nullopt, Qt::ArrowCursor, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No button is held, so this is a hover and can't start a gesture.
        sendMouse(view_, QEvent::MouseMove, c.point, Qt::NoButton);
        EXPECT_EQ(view_.rooms().connectorControls().tooltip(), c.tooltip);
        EXPECT_EQ(view_.viewport()->cursor().shape(), c.cursor);
        EXPECT_EQ(uses("#22c55e61"), c.hoveredBands);
        EXPECT_EQ(uses("#4ade80"), c.hoveredEnds);
        if (c.tooltip) {
            // The chip fades in and then carries the text, centred over the
            // control and ending 12 units above it.
            const auto chip = [&]() -> std::optional<TextRun> {
                for (const auto& primitive : view_.rooms().connectorControls().item("e")->displayList().primitives) {
                    const auto* text = std::get_if<TextRun>(&primitive.content);
                    // Text that is still fading in has an alpha below 255 and is passed over, so
                    // the caller gets a run only once the fade is complete.
                    if (text && text->color.alpha() == 255 && !text->lines.empty()) return *text;
                }
                return std::nullopt;
            };
            // Polls with the event loop running, which the fade needs to advance; it fails after
            // five seconds instead of hanging.
            ASSERT_TRUE(QTest::qWaitFor([&] { return chip().has_value(); }, 5000));
            const TextRun text = *chip();
            EXPECT_EQ(text.lines[0].text, QString::fromStdString(c.tooltip->text));
            EXPECT_NEAR(text.box.center().x(), c.tooltip->point.x, 1e-9);
            EXPECT_LT(text.box.bottom(), c.tooltip->point.y - 12);
            // Together with the check above, this keeps the bottom of the text between 12 and 22
            // units over the control: for the bend at (100, 80), between y 58 and y 68. The gap
            // leaves room for the chip's edge below the text.
            EXPECT_GT(text.box.bottom(), c.tooltip->point.y - 12 - 10);
        }
    }
    // A press on a control hides its tooltip, and it stays hidden until the
    // pointer comes to another control.
    sendMouse(view_, QEvent::MouseMove, QPointF(100, 80), Qt::NoButton);
    // Without a tooltip showing at this point, the check after the click would pass for the wrong
    // reason.
    ASSERT_TRUE(view_.rooms().connectorControls().tooltip().has_value());
    click(view_, QPointF(100, 80));
    // One unit further is still on the same bend dot, so this move must not count as coming to
    // another control.
    sendMouse(view_, QEvent::MouseMove, QPointF(100, 81), Qt::NoButton);
    EXPECT_EQ(view_.rooms().connectorControls().tooltip(), std::nullopt);
    sendMouse(view_, QEvent::MouseMove, QPointF(50, 0), Qt::NoButton);
    EXPECT_TRUE(view_.rooms().connectorControls().tooltip().has_value());
    // Deselected, the connector shows no controls and no tooltip.
    view_.setSelection({}, {});
    EXPECT_EQ(view_.rooms().connectorControls().item("e"), nullptr);
    EXPECT_EQ(view_.rooms().connectorControls().tooltip(), std::nullopt);
    // Hovering, the click in place and the change of selection must all leave the document as
    // loaded.
    EXPECT_EQ(revisions(), 0);
}

// The limit is tested from both sides, on one loaded document, so that controls must also come
// back after having been dropped.
TEST_F(ConnectorEditingTest, ControlsShowWhileAtMostFiftyConnectorsAreSelected) {
    std::vector<DiagramEdge> edges;
    Ids all;
    for (int i = 0; i < 51; ++i) {
        edges.push_back(makeFreeEdge("e" + std::to_string(i), {0, 20.0 * i}, {200, 20.0 * i + 10}));
        all.push_back(edges.back().id);
    }
    load(makeDocument({}, edges));
    // Leaves out only the last connector, so e0 to e49 are selected and e50 is the one that goes
    // over the limit.
    const Ids fifty(all.begin(), all.end() - 1);
    struct Step {
        const char* name;
        Ids selection;
        long withControls;
    };
    const Step steps[] = {
        {"fifty connectors each show their controls", fifty, 50},
        {"fifty-one show none", all, 0},
        {"taking one out shows the others' again", fifty, 50},
        {"one alone", {"e7"}, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        view_.setSelection({}, step.selection);
        // Counts over all 51 connectors and not just the selected ones, so controls left over from
        // the step before would show up as a wrong number.
        EXPECT_EQ(
            std::count_if(all.begin(), all.end(),
                          [&](const std::string& id) { return view_.rooms().connectorControls().item(id) != nullptr; }),
            step.withControls);
        // The right count could still belong to the wrong connectors; this ties the controls to
        // the selected ids.
        if (step.withControls > 0) {
            for (const std::string& id : step.selection)
                EXPECT_NE(view_.rooms().connectorControls().item(id), nullptr) << id;
        }
    }
}

// A connector at the most bends a document allows: one more is refused.
TEST_F(ConnectorEditingTest, ARefusedEditReportsAndDrawsTheStoredConnector) {
    // The bends lie every 30 units from x 30 to x 3000, between ends at 0 and 3030. The click at x
    // 45 thus meets the add-bend dot halfway between the first two bends.
    Points bends;
    for (int i = 1; i <= 100; ++i) bends.push_back({30.0 * i, 0});
    DiagramEdge edge = makeFreeEdge("e", {0, 0}, {3030, 0});
    edge.lineType = LineType::Straight;
    edge.controlPoints = bends;
    show(makeDocument({}, {edge}));
    QStringList failures;
    QObject::connect(&view_, &CanvasView::editFailed, [&](const QString& message) { failures << message; });
    const std::string before = drawnRoute();
    click(view_, QPointF(45, 0));
    settle();
    EXPECT_EQ(failures.size(), 1);
    EXPECT_EQ(revisions(), 0);
    EXPECT_EQ(stored()->controlPoints, bends);
    EXPECT_EQ(drawnRoute(), before);
    // The controls are built from bends too, so a refused bend could linger here as a 101st dot
    // even with the route drawn correctly.
    const auto& controls = view_.rooms().connectorControls().item("e")->controls();
    EXPECT_EQ(std::count_if(controls.begin(), controls.end(),
                            [](const auto& c) { return c.kind == ConnectorControlKind::BendDot; }),
              100);
}

// An agent's deletion queued ahead of the person's gesture: the gesture's
// batch is refused, the refusal is reported once, and nothing the gesture
// drew is left behind.
TEST_F(HeldStoreCanvasTest, AGestureRefusedBehindAnAgentsDeletionReportsAndLeavesNothingDrawn) {
    struct Case {
        const char* name;
        std::function<void()> gesture;
    };
    // The start point picks the gesture on the 180 by 90 node: its bottom right corner resizes,
    // its centre moves, and (12, 12) near the top left corner takes the radius control.
    const Case cases[] = {
        {"a resize", [this] { drag(view_, QPointF(180, 90), QPointF(240, 130)); }},
        {"a move", [this] { drag(view_, QPointF(90, 45), QPointF(150, 45)); }},
        {"a corner radius", [this] { drag(view_, QPointF(12, 12), QPointF(32, 32)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store_.load(makeDocument({makeNode("a", 0, 0)}, {}));
        // The later checks use the difference from this value, since the revision after a load
        // isn't assumed to be zero.
        const std::int64_t before = store_.document().revision;
        // Nothing an earlier refused gesture drew is carried over.
        ASSERT_EQ(view_.shownScene().nodes.size(), 1U);
        const CanvasNodeEntry& drawn = view_.shownScene().nodes.front();
        EXPECT_EQ((NodeBox{drawn.position, {drawn.width, drawn.height}}), (NodeBox{{0, 0}, {180, 90}}));
        view_.setSelection({"a"}, {});
        QStringList failures;
        // The slot refers to the local list of failures, so the connection is kept and cut before
        // that list goes out of scope at the end of each round.
        const auto connection =
            QObject::connect(&view_, &CanvasView::editFailed, [&](const QString& message) { failures << message; });
        // The worker must be held before the deletion is committed. Otherwise the node could
        // vanish from the view before the gesture, which would then have nothing to grab.
        holdWorker();
        const auto deleted = store_.commit(ops(R"([{"type":"deleteNode","nodeId":"a"}])"));
        c.gesture();
        releaseWorker();
        QObject::disconnect(connection);
        EXPECT_TRUE(deleted.isFinished());
        EXPECT_EQ(failures.size(), 1);
        // Only the deletion may count; a refused batch must not raise the revision.
        EXPECT_EQ(store_.document().revision - before, 1);
        EXPECT_TRUE(store_.document().nodes.empty());
        EXPECT_TRUE(view_.shownScene().nodes.empty());
        EXPECT_EQ(view_.rooms().nodeItem("a"), nullptr);
    }
}

// An agent's change queued ahead of the person's connector edit makes the
// edit's batch fail: the refusal is reported once and the connector is
// drawn as stored, without the gesture's working state.
TEST_F(HeldStoreCanvasTest, AConnectorEditRefusedBehindAnAgentsChangeDrawsTheStoredConnector) {
    struct Case {
        const char* name;
        const char* agent;
        QPointF grab;
        QPointF drop;
    };
    // a → b with one bend at (240, 100); c below b.
    const Case cases[] = {
        {"a bend moved on a connector deleted meanwhile",
         R"([{"type":"deleteEdge","edgeId":"e"}])",
         {240, 100},
         {260, 140}},
        {"an end dropped on a node deleted meanwhile",
         R"([{"type":"deleteNode","nodeId":"c"}])",
         {300, 45},
         {390, 250}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiagramEdge edge = testing::makeEdge("e", "a", "b");
        // Fixed sides put the target end at (300, 45), the middle of b's left side, where the
        // second case grabs it.
        edge.sourceHandle = "right";
        edge.targetHandle = "left";
        edge.controlPoints = std::vector<Point>{{240, 100}};
        store_.load(makeDocument({makeNode("a", 0, 0), makeNode("b", 300, 0), makeNode("c", 300, 200)}, {edge}));
        const std::int64_t before = store_.document().revision;
        view_.setSelection({}, {"e"});
        QStringList failures;
        const auto connection =
            QObject::connect(&view_, &CanvasView::editFailed, [&](const QString& message) { failures << message; });
        holdWorker();
        // Queued first, so the person's edit is made on a connector still drawn as before but
        // reaches a document already changed.
        const auto changed = store_.commit(ops(c.agent));
        drag(view_, c.grab, c.drop);
        releaseWorker();
        QObject::disconnect(connection);
        EXPECT_TRUE(changed.isFinished());
        EXPECT_EQ(failures.size(), 1);
        EXPECT_EQ(store_.document().revision - before, 1);
        const auto& connectors = view_.shownScene().connectors;
        const auto entry = std::find_if(connectors.begin(), connectors.end(),
                                        [](const auto& connector) { return connector.id == "e"; });
        // The two cases end differently. Deleting the connector removes its item and its controls;
        // deleting c leaves the connector, which must be drawn to b again.
        if (entry == connectors.end()) {
            EXPECT_EQ(view_.rooms().connectorItem("e"), nullptr);
            EXPECT_EQ(view_.rooms().connectorControls().item("e"), nullptr);
        } else {
            ASSERT_NE(view_.rooms().connectorItem("e"), nullptr);
            // The expected route is worked out afresh from the shown scene, so a leftover end at
            // the drop point (390, 250) would make the texts differ.
            EXPECT_EQ(view_.rooms().connectorItem("e")->pathText(), pureRoute(view_.shownScene(), *entry));
            EXPECT_EQ(entry->targetHandle, "left");
        }
    }
}

// The person adds a bend and at once clicks or double-clicks it while the
// store's worker is still busy: the second gesture is measured against the
// bend drawn, not against the document still stored.
TEST_F(HeldStoreCanvasTest, ASecondBendEditBeforeTheFirstLandsBuildsOnIt) {
    struct Case {
        const char* name;
        bool doubleClickAfter;  // otherwise a click
        std::vector<Point> expected;
        // The add and the removal are separate batches, so the double-click case expects 2 even
        // though its bends end up as they began.
        std::int64_t revisions;
    };
    const Case cases[] = {
        {"a click on the new bend adds no second batch", false, {{50, 0}, {100, 0}}, 1},
        {"a double-click on the new bend removes it again", true, {{100, 0}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiagramEdge edge = testing::makeFreeEdge("e", {0, 0}, {200, 80});
        edge.lineType = LineType::Straight;
        edge.controlPoints = std::vector<Point>{{100, 0}};
        store_.load(makeDocument({}, {edge}));
        const std::int64_t before = store_.document().revision;
        view_.setSelection({}, {"e"});
        // With the worker held, the stored connector keeps its single bend at (100, 0) through
        // both gestures. Measured against that, (50, 0) would still be an add-bend dot and the
        // second click would add another bend.
        holdWorker();
        // The add-bend dot in the middle of the first segment.
        click(view_, QPointF(50, 0));
        if (c.doubleClickAfter) {
            doubleClick(view_, QPointF(50, 0));
        } else {
            click(view_, QPointF(50, 0));
        }
        releaseWorker();
        // Read only after the worker is released, when both gestures' batches have been able to
        // land in order.
        EXPECT_EQ(store_.document().revision - before, c.revisions);
        EXPECT_EQ(store_.document().edges.front()->controlPoints, c.expected);
    }
}

}  // namespace
}  // namespace quillory
