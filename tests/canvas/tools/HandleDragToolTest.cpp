/*
 * Drives the canvas view with synthetic mouse events and checks how connectors are made, either by
 * pulling one out of a node's handle or by clicking two ends in connect mode. Gestures go in
 * through view_, their live state is read back through view_.rooms(), and their result is read
 * from store_. The revision is noted before a gesture, so the later difference counts the commits
 * that gesture caused. Where a gesture may commit, settle() runs before the stored result is
 * compared. Table rows share one view, so the mode, the selection or the document can carry over
 * from one row to the next.
 */
#include "canvas/tools/HandleDragTool.h"

#include <gtest/gtest.h>

#include "canvas/tools/LabelEditor.h"
#include "canvas/view/CanvasToolDispatch.h"
#include "canvas/view/CanvasViewFixtures.h"

// Connection handles, handle drags and connect mode.

namespace quillory {
namespace {

using namespace canvastest;

// The reach is measured from the release point to the handle on the node's edge. B.left is at
// (300, 45), so a release at (288, 36) is 12 across and 9 up, 15 units away, and connects, while
// (260, 45) is 40 away and does not. B's middle at (390, 45) is inside the node but 45 from its
// nearest handles, so nothing is made there either. The handle the drag began on is no target,
// though another handle of the same node is.
TEST_F(CanvasEditingTest, AHandleDragConnectsToTheNearestHandleWithin20Units) {
    // a is 180 × 90 at the origin, b beside it at x 300, c below b at y 300.
    struct Case {
        const char* name;
        QPointF press;  // on one of a's handles
        QPointF release;
        // Without a value the release must leave the document alone: no connector, no new revision
        // and so nothing to undo.
        std::optional<std::pair<ExpectedEnd, ExpectedEnd>> made;
        // Just before the release: the handle lit, and how b shows its handles.
        std::optional<DropHighlight> lit;
        HandleDisplay b;
    };
    // The three parts are whether the handles show, which side the pointer is over, and which side
    // is receiving a connector end. The default has the handles hidden and neither side set.
    const HandleDisplay hidden;
    const HandleDisplay receivingLeft{true, std::nullopt, HandleSide::Left};
    const Case cases[] = {
        {"A.right dropped on B.left",
         {178, 45},
         {300, 45},
         {{on("a", "right"), on("b", "left")}},
         {{"b", HandleSide::Left}},
         receivingLeft},
        {"let go 15 units from B.left",
         {178, 45},
         {288, 36},
         {{on("a", "right"), on("b", "left")}},
         {{"b", HandleSide::Left}},
         receivingLeft},
        {"let go 40 units from every handle", {178, 45}, {260, 45}, std::nullopt, std::nullopt, hidden},
        {"let go on B's middle, away from its handles, which show",
         {178, 45},
         {390, 45},
         std::nullopt,
         std::nullopt,
         {true, std::nullopt, std::nullopt}},
        {"A.bottom to C.top",
         {90, 88},
         {392, 310},
         {{on("a", "bottom"), on("c", "top")}},
         {{"c", HandleSide::Top}},
         hidden},
        {"A.top to A.left, a connector to itself",
         {90, 2},
         {2, 45},
         {{on("a", "top"), on("a", "left")}},
         {{"a", HandleSide::Left}},
         hidden},
        {"let go where it began", {178, 45}, {181, 44}, std::nullopt, std::nullopt, hidden},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Loading again for each case drops the connector and the undo steps of the case before,
        // so the document starts with just ab and bc and madeEdges() has to count from zero.
        load(makeDocument({makeNode("a", 0, 0), makeNode("b", 300, 0), makeNode("c", 300, 300)},
                          {makeEdge("ab", "a", "b"), makeEdge("bc", "b", "c")}));
        const std::int64_t before = store_.document().revision;
        // A move without a button comes first, so the pointer is already over a, as it would be
        // for a person, when the press lands on the handle.
        sendMouse(view_, QEvent::MouseMove, c.press, Qt::NoButton);
        sendMouse(view_, QEvent::MouseButtonPress, c.press, Qt::LeftButton);
        // The halfway move keeps the light from being decided by the press alone. In the first
        // case it is at (239, 45), 61 units from B.left and out of reach, so the highlight has to
        // come from the last move.
        sendMouse(view_, QEvent::MouseMove, (c.press + c.release) / 2, Qt::LeftButton);
        sendMouse(view_, QEvent::MouseMove, c.release, Qt::LeftButton);
        // Drawn live: the start handle lit, the receiving one highlighted,
        // nothing committed and nothing moved.
        ASSERT_TRUE(view_.rooms().tools().handleDragStart().has_value());
        EXPECT_EQ(view_.rooms().tools().handleDragStart()->nodeId, "a");
        // This must match in both directions: a handle in reach is lit, and with none in reach the
        // highlight is empty. A light without a connector, or a connector without a light, would
        // mislead the person dragging.
        EXPECT_EQ(view_.rooms().handles().dropTargetHighlight(), c.lit);
        // b shows its handles when the pointer is on it or one of them is in reach. In the drag to
        // C.top, b is neither, so it stays hidden while c is lit.
        EXPECT_EQ(view_.rooms().handles().displayOf("b"), c.b);
        EXPECT_EQ(view_.rooms().nodeItem("a")->displayList().origin, QPointF(0, 0));
        EXPECT_EQ(store_.document().revision, before);
        sendMouse(view_, QEvent::MouseButtonRelease, c.release, Qt::NoButton);
        settle();
        EXPECT_FALSE(view_.rooms().tools().handleDragStart().has_value());
        EXPECT_FALSE(view_.rooms().handles().dropTargetHighlight().has_value());
        // The handle that was lit is not any longer (b may be hovered now).
        EXPECT_FALSE(view_.rooms().handles().displayOf("b").receiving.has_value());
        // A connector is stored as one commit, so its two ends cannot be undone separately.
        EXPECT_EQ(store_.document().revision - before, c.made ? 1 : 0);
        const auto made = madeEdges(store_);
        ASSERT_EQ(made.size(), c.made ? 1U : 0U);
        if (c.made) expectEnds(made.front(), c.made->first, c.made->second);
        // A handle drag neither moves nor selects its node.
        EXPECT_EQ(position("a"), (Point{0, 0}));
        EXPECT_EQ(selection(), std::make_pair(Ids{}, Ids{}));
        if (c.made) {
            store_.undo();
            EXPECT_TRUE(madeEdges(store_).empty());
        }
    }
}

// The steps build on one another and cannot be reordered. b stays selected from its own step to
// the end, which is why its 12 resizer and radius decorations remain in connect mode. The counts
// add up from there: 12 and four handles make 16, and a receiving handle's glow and ring make 18.
// For a, which is not selected, the same sums give 4 and 6.
TEST_F(CanvasEditingTest, HandlesShowOnHoveredSelectedAndDropTargetNodes) {
    struct Step {
        const char* name;
        std::function<void()> act;
        HandleDisplay a;
        HandleDisplay b;
        long aDecorations;
        long bDecorations;
        std::optional<std::string> bMark;
    };
    const HandleDisplay hidden;
    const HandleDisplay shown{true, std::nullopt, std::nullopt};
    // The returned function keeps its own copy of the point, because the whole table is built
    // before the first step acts.
    const auto move = [this](QPointF point) {
        return [this, point] { sendMouse(view_, QEvent::MouseMove, point, Qt::NoButton); };
    };
    // A selected node's resizer and radius buttons: 12 decorations. Each
    // handle is one circle; a hovered or receiving one adds its glow and ring.
    const Step steps[] = {
        {"the pointer over a's body", move({90, 45}), shown, hidden, 4, 0, std::nullopt},
        {"onto the outer half of a's right handle",
         move({184, 45}),
         {true, HandleSide::Right, std::nullopt},
         hidden,
         6,
         0,
         std::nullopt},
        {"out over empty canvas", move({240, 200}), hidden, hidden, 0, 0, std::nullopt},
        {"onto the outer half of b's handle from outside: it takes no pointer yet", move({296, 45}), hidden, hidden, 0,
         0, std::nullopt},
        {"b selected", [this] { view_.setSelection({"b"}, {}); }, hidden, shown, 0, 16, std::nullopt},
        {"b the drop target of a dragged end",
         [this] {
             // Set directly on the handles, so the display is checked without a drag in progress.
             // The highlight stays until the next step clears it.
             view_.rooms().handles().setDropTargetHighlight(DropHighlight{"b", HandleSide::Top});
         },
         hidden,
         {true, std::nullopt, HandleSide::Top},
         0,
         18,
         "top"},
        {"the highlight cleared", [this] { view_.rooms().handles().setDropTargetHighlight(std::nullopt); }, hidden,
         shown, 0, 16, std::nullopt},
        {"connect mode hides every handle", [this] { view_.session().setConnectMode(true); }, hidden, hidden, 0, 12,
         std::nullopt},
        {"and the pointer over a shows none", move({90, 45}), hidden, hidden, 0, 12, std::nullopt},
    };
    // Both nodes are checked after every step, so handles left behind on the node the pointer has
    // just quit are caught too.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(view_.rooms().handles().displayOf("a"), step.a);
        EXPECT_EQ(view_.rooms().handles().displayOf("b"), step.b);
        EXPECT_EQ(editingDecorations(view_.rooms().nodeItem("a")), step.aDecorations);
        EXPECT_EQ(editingDecorations(view_.rooms().nodeItem("b")), step.bDecorations);
        EXPECT_EQ(dropMark(view_, "b"), step.bMark);
    }
    // Handles never change the document.
    EXPECT_FALSE(store_.history().canUndo());
}

// After the first click, connect mode draws a line from the source to the
// pointer and lights the source's side; the second click's commit, or
// leaving the mode, takes both away.
TEST_F(CanvasEditingTest, ConnectModePreviewsTheLineFromTheSourceToThePointer) {
    enum class End { SecondClick, LeaveMode };
    struct Case {
        const char* name;
        QPointF first;
        QPointF pointer;
        QPointF from;                    // where the line starts
        std::optional<HandleSide> litA;  // a's lit side
        End end;
        std::int64_t revisions;
    };
    // A first click on a node starts the line at the side nearest the click: (173, 41) is 7 from
    // a's right side and 41 from its top, so the line starts at (180, 45). A click on empty canvas
    // goes to the nearest multiple of 10 in each direction, so (613, 247) becomes (610, 250).
    const Case cases[] = {
        {"from a node's side", {173, 41}, {250, 200}, {180, 45}, HandleSide::Right, End::SecondClick, 1},
        {"from a free point", {613, 247}, {700, 420}, {610, 250}, std::nullopt, End::SecondClick, 1},
        {"the mode left before the target", {20, 45}, {-200, 300}, {0, 45}, HandleSide::Left, End::LeaveMode, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The document is not loaded again between these cases, so connectors made by earlier ones
        // are still there and the revision is counted from here.
        const std::int64_t before = store_.document().revision;
        view_.session().setConnectMode(true);
        sendMouse(view_, QEvent::MouseMove, c.first, Qt::NoButton);
        // Nothing is drawn before a source is chosen.
        EXPECT_EQ(view_.rooms().handles().preview(), nullptr);
        click(view_, c.first);
        // The pointer travels in thirds, and the third step lands exactly on c.pointer, the end
        // the line is compared with.
        for (int step = 1; step <= 3; ++step) {
            sendMouse(view_, QEvent::MouseMove, c.first + (c.pointer - c.first) * step / 3, Qt::NoButton);
        }
        const CanvasItem* preview = view_.rooms().handles().preview();
        ASSERT_NE(preview, nullptr);
        const QRectF line = preview->displayList().bounds;
        // The pointer may be left of the start or above it. From (0, 45) to (-200, 300) the width
        // would be -200, and normalized() turns it into 200 so that it can be compared. The looser
        // limits on the size leave room for the width of the stroke.
        const QRectF expected = QRectF(c.from, c.pointer).normalized();
        EXPECT_NEAR(line.center().x(), expected.center().x(), 2);
        EXPECT_NEAR(line.center().y(), expected.center().y(), 2);
        EXPECT_NEAR(line.width(), expected.width(), 6);
        EXPECT_NEAR(line.height(), expected.height(), 6);
        // The source's side is lit through the same field as a drop target's. A free point has no
        // side to light, so a stays dark in that case.
        EXPECT_EQ(view_.rooms().handles().displayOf("a").receiving, c.litA);
        if (c.end == End::SecondClick) {
            click(view_, c.pointer);
        } else {
            view_.session().setConnectMode(false);
        }
        settle();
        // Switched off whichever way the case ended, so the next one enters the mode afresh.
        view_.session().setConnectMode(false);
        EXPECT_EQ(view_.rooms().handles().preview(), nullptr);
        EXPECT_EQ(view_.rooms().handles().displayOf("a").receiving, std::nullopt);
        EXPECT_EQ(store_.document().revision - before, c.revisions);
    }
}

TEST_F(CanvasEditingTest, ConnectModeClicksMakeOneConnector) {
    struct Case {
        const char* name;
        std::vector<QPointF> clicks;
        // Qt delivers a quick second press as a double-click event in place of a press, so the
        // tool has to take that event as the second click.
        bool secondIsDoubleClick;  // the clicks after the first come as a double-click
        ExpectedEnd source;
        ExpectedEnd target;
    };
    // The last click in a row is the target and those before it lead to the source. (240, 45) lies
    // on ab, between a's right side at x 180 and b's left side at x 300, so it picks nothing and
    // the next click gives the source. (350, 4) is 4 from b's top and 50 from its left side, so it
    // joins at the top. Unlike a handle drag, two clicks may join a side to itself.
    const Case cases[] = {
        {"empty canvas twice: two free ends at grid points",
         {{613, 247}, {804, 436}},
         false,
         freeAt({610, 250}),
         freeAt({800, 440})},
        {"a node, then empty canvas: the nearest side to a free end",
         {{173, 41}, {702, 398}},
         false,
         on("a", "right"),
         freeAt({700, 400})},
        {"empty canvas, then a node", {{613, 247}, {350, 4}}, false, freeAt({610, 250}), on("b", "top")},
        {"one node twice: a connector to itself", {{20, 45}, {90, 85}}, false, on("a", "left"), on("a", "bottom")},
        {"a quick double-click on a node", {{20, 45}, {20, 45}}, true, on("a", "left"), on("a", "left")},
        {"a click on a connector chooses nothing",
         {{240, 45}, {613, 247}, {804, 436}},
         false,
         freeAt({610, 250}),
         freeAt({800, 440})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(makeDocument({makeNode("a", 0, 0), makeNode("b", 300, 0), makeNode("c", 300, 300)},
                          {makeEdge("ab", "a", "b"), makeEdge("bc", "b", "c")}));
        const std::int64_t before = store_.document().revision;
        QStringList statuses;
        int completions = 0;
        // Listening begins before the mode is switched on, so the exact list of messages compared
        // below also shows that entering the mode reports no status.
        const auto reported =
            QObject::connect(&view_, &CanvasView::statusReported, [&](const QString& message) { statuses << message; });
        const auto completed = QObject::connect(&view_, &CanvasView::connectionToolCompleted, [&] { ++completions; });
        view_.session().setConnectMode(true);
        const ConnectModeChip* chip = &view_.rooms().chrome().connectChip();
        ASSERT_TRUE(chip->isVisible());
        EXPECT_EQ(chip->text(), QStringLiteral("Click the source"));
        // Centred 14 below the canvas's top.
        const QRect area = view_.viewport()->geometry();
        EXPECT_EQ(chip->chipRect().top(), area.top() + 14);
        // QRect::center() is in whole pixels, so a chip and a canvas with different parity can be
        // one pixel apart and still be centred.
        EXPECT_LE(std::abs(chip->chipRect().center().x() - area.center().x()), 1);
        EXPECT_EQ(view_.viewport()->cursor().shape(), Qt::CrossCursor);

        // Sends every click but the last. Two clicks run this once, and the three-click case runs
        // it twice; one status message afterwards shows that the click on the connector chose
        // nothing.
        for (std::size_t i = 0; i + 1 < c.clicks.size(); ++i) click(view_, c.clicks[i]);
        EXPECT_EQ(chip->text(), QStringLiteral("Click the target"));
        EXPECT_TRUE(view_.rooms().tools().connectSource().has_value());
        EXPECT_EQ(statuses, QStringList{QStringLiteral("Choose the connection target")});
        if (c.secondIsDoubleClick) {
            sendMouse(view_, QEvent::MouseButtonDblClick, c.clicks.back(), Qt::LeftButton);
            sendMouse(view_, QEvent::MouseButtonRelease, c.clicks.back(), Qt::NoButton);
        } else {
            click(view_, c.clicks.back());
        }
        settle();
        // The handlers refer to statuses and completions of this pass. They have to be
        // disconnected before those go out of scope, since the view lives on into the next pass.
        QObject::disconnect(reported);
        QObject::disconnect(completed);

        EXPECT_EQ(completions, 1);
        EXPECT_EQ(store_.document().revision - before, 1);
        const auto made = madeEdges(store_);
        ASSERT_EQ(made.size(), 1U);
        expectEnds(made.front(), c.source, c.target);
        // The source is dropped; nothing was moved, selected or edited.
        EXPECT_FALSE(view_.rooms().tools().connectSource().has_value());
        EXPECT_EQ(chip->text(), QStringLiteral("Click the source"));
        EXPECT_EQ(position("a"), (Point{0, 0}));
        EXPECT_EQ(selection(), std::make_pair(Ids{}, Ids{}));
        // Outside connect mode a double-click on a node's body opens the label editor, so the
        // double-click case must show that the mode keeps it closed.
        EXPECT_EQ(view_.rooms().labelEditor().editor(), nullptr);
        view_.session().setConnectMode(false);
        EXPECT_FALSE(chip->isVisible());
        EXPECT_EQ(view_.viewport()->cursor().shape(), Qt::ArrowCursor);
    }
}

TEST_F(CanvasEditingTest, InConnectModeOnlyTheWheelMovesTheView) {
    struct Case {
        const char* name;
        std::function<void()> gesture;
        bool viewMoves;
    };
    const Case cases[] = {
        {"dragging a node", [this] { drag(view_, QPointF(90, 45), QPointF(190, 145)); }, false},
        {"dragging empty canvas", [this] { drag(view_, QPointF(700, 600), QPointF(600, 500)); }, false},
        {"Shift-dragging empty canvas",
         [this] { drag(view_, QPointF(-40, -40), QPointF(700, 600), Qt::ShiftModifier); }, false},
        {"pressing a handle", [this] { drag(view_, QPointF(178, 45), QPointF(300, 45)); }, false},
        {"double-clicking empty canvas",
         [this] {
             sendMouse(view_, QEvent::MouseButtonDblClick, QPointF(700, 600), Qt::LeftButton);
             sendMouse(view_, QEvent::MouseButtonRelease, QPointF(700, 600), Qt::NoButton);
         },
         false},
        {"the wheel",
         [this] {
             const QPointF pointer(300, 200);
             // One notch of an ordinary wheel is 120. The position is given in the viewport's own
             // coordinates, not the document's, along with its place on the screen.
             QWheelEvent wheel(pointer, view_.mapToGlobal(pointer), {}, QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                               Qt::NoScrollPhase, false);
             QApplication::sendEvent(view_.viewport(), &wheel);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view_.session().setConnectMode(true);
        const QPointF centre = view_.viewCentre();
        const double zoom = view_.zoom();
        c.gesture();
        settle();
        // A change of centre or of zoom counts as the view moving, so the check does not depend on
        // which of the two the wheel does.
        EXPECT_EQ(view_.viewCentre() != centre || view_.zoom() != zoom, c.viewMoves);
        EXPECT_FALSE(view_.rooms().tools().handleDragStart().has_value());
        EXPECT_FALSE(view_.rooms().context().rubberBand().has_value());
        EXPECT_EQ(selection(), std::make_pair(Ids{}, Ids{}));
        EXPECT_EQ(position("a"), (Point{0, 0}));
        EXPECT_EQ(view_.viewport()->cursor().shape(), Qt::CrossCursor);
        // Switching the mode off drops a source the gesture chose.
        view_.session().setConnectMode(false);
        EXPECT_FALSE(view_.rooms().tools().connectSource().has_value());
        // The centre is put back for the next gesture but the zoom is not; the wheel, which may
        // change it, comes last.
        view_.centreOn(QPointF(300, 200));
    }
    // The handle case drags from A.right to B.left, which makes a connector outside the mode. An
    // empty history shows that it did not do so here.
    EXPECT_FALSE(store_.history().canUndo());
}

TEST_F(CanvasEditingTest, AFailedConnectCommitStillEndsTheMode) {
    QStringList failures;
    int completions = 0;
    QObject::connect(&view_, &CanvasView::editFailed, [&](const QString& message) { failures << message; });
    QObject::connect(&view_, &CanvasView::connectionToolCompleted, [&] { ++completions; });
    view_.session().setConnectMode(true);
    click(view_, QPointF(173, 41));
    // The pending source holds the node's id and stays pending when the node is deleted, so it is
    // the second click that runs into the missing node.
    ASSERT_EQ(view_.rooms().tools().connectSource()->nodeId, "a");
    // The store deletes the source node meanwhile.
    finish(store_.commit(ops(R"([{"type":"deleteNode","nodeId":"a"}])")));
    // Read after the deletion, so that commit is not counted and the failed one has to leave the
    // number as it is.
    const std::int64_t before = store_.document().revision;
    click(view_, QPointF(702, 398));
    settle();
    EXPECT_EQ(failures.size(), 1);
    // Completion is reported on failure too. Whoever waits for it to end the tool would otherwise
    // be left in a mode with nothing more to come.
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(store_.document().revision, before);
    EXPECT_TRUE(madeEdges(store_).empty());
    EXPECT_FALSE(view_.rooms().tools().connectSource().has_value());
    EXPECT_EQ(view_.rooms().chrome().connectChip().text(), QStringLiteral("Click the source"));
}

}  // namespace
}  // namespace quillory
