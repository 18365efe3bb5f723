/*
 * Plays mouse events against a live canvas view and checks the outcome in three places: the
 * selection, the stored document and the scene drawn from it. The fixture holds the view and the
 * store for the tests. A drag must show in the drawn scene while the button is held, and reach the
 * store only on release. The store's revision, read before and after a drag, tells how many
 * batches it committed. The drag tables load a fresh document for each row, whereas the steps of
 * the click test build on one another.
 */
#include "canvas/tools/NodeDragTool.h"

#include <gtest/gtest.h>

#include "canvas/view/CanvasViewFixtures.h"

// Selection, node drags, resizes and corner radii, with real mouse events.

namespace quillory {
namespace {

using namespace canvastest;

TEST_F(CanvasEditingTest, ClicksSelectToggleAndClear) {
    // The steps run in order on one view, so each expected selection depends on the one before it.
    // Moving or dropping a step changes what the later ones must expect.
    struct Step {
        const char* name;
        QPointF point;
        Qt::KeyboardModifiers modifiers;
        Ids nodes;
        Ids edges;
    };
    // Node a covers 0 to 180 across and b starts at 300, so x 90 and x 390 are their middles and x
    // 240 is the middle of the gap, where only the connector lies.
    const QPointF onA(90, 45), onB(390, 45), onAb(240, 45), empty(700, 700);
    const Step steps[] = {
        {"a click selects the node", onA, Qt::NoModifier, {"a"}, {}},
        {"Control adds", onB, Qt::ControlModifier, {"a", "b"}, {}},
        {"Meta takes one out again", onA, Qt::MetaModifier, {"b"}, {}},
        {"a click on a connector selects it alone", onAb, Qt::NoModifier, {}, {"ab"}},
        {"Control adds a node to it", onA, Qt::ControlModifier, {"a"}, {"ab"}},
        {"a click on empty canvas clears", empty, Qt::NoModifier, {}, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Counted afresh for each click, because a click must give exactly one signal even when it
        // changes nodes and connectors together, as when b gives way to ab.
        const int signalsBefore = selectionSignals_;
        click(view_, step.point, step.modifiers);
        EXPECT_EQ(selection(), std::make_pair(step.nodes, step.edges));
        EXPECT_EQ(selectionSignals_, signalsBefore + 1);
    }
    // Selecting never commits anything.
    EXPECT_FALSE(store_.history().canUndo());
    EXPECT_FALSE(store_.dirty());
}

TEST_F(CanvasEditingTest, ShiftDragSelectsNodesWhollyInsideAndTheirConnectors) {
    // Around a and b, but only half of c.
    drag(view_, QPointF(-20, -20), QPointF(500, 340), Qt::ShiftModifier);
    // The band ends at y 340 while c spans 300 to 390, so c stays out. Its connector bc is still
    // taken, because one selected end, b, is enough.
    EXPECT_EQ(selection(), std::make_pair(Ids{"a", "b"}, Ids{"ab", "bc"}));
    // The band belongs to the drag alone and has to be gone once the button is released.
    EXPECT_FALSE(view_.rooms().context().rubberBand().has_value());
    // The selected ones draw their controls; images leave them out.
    const auto decorations = [](const CanvasItem* item) {
        return std::count_if(item->displayList().primitives.begin(), item->displayList().primitives.end(),
                             [](const DisplayPrimitive& primitive) { return primitive.editingDecoration; });
    };
    // The resizer's four sides and four handles, four radius buttons and
    // the four connection handles.
    EXPECT_EQ(decorations(view_.rooms().nodeItem("a")), 16);
    // Node c is not selected, so its display list holds no editing primitives at all.
    EXPECT_EQ(decorations(view_.rooms().nodeItem("c")), 0);
    EXPECT_EQ(decorations(view_.rooms().connectorItem("bc")), 1);
    // A drag of empty canvas without Shift pans and keeps the selection.
    const QPointF centre = view_.viewCentre();
    drag(view_, QPointF(700, 700), QPointF(650, 700));
    EXPECT_NE(view_.viewCentre(), centre);
    EXPECT_EQ(selection(), std::make_pair(Ids{"a", "b"}, Ids{"ab", "bc"}));
}

TEST_F(CanvasEditingTest, NodeDragsCommitOneBatchAtGridPoints) {
    struct Case {
        const char* name;
        Ids preselected;
        QPointF by;
        std::vector<std::pair<std::string, Point>> expected;  // stored positions after the drag
        std::int64_t revisions;                               // batches committed
    };
    // Positions snap to multiples of 10: a move of 47, 23 from the origin ends at 50, 20. In the
    // last row c goes from 300, 300 to 200, 360 along with a, although only a is grabbed.
    const Case cases[] = {
        {"a 3-unit drag commits nothing", {}, {3, 2}, {{"a", {0, 0}}}, 0},
        {"a drag commits one move to the nearest grid point", {}, {47, 23}, {{"a", {50, 20}}, {"b", {300, 0}}}, 1},
        {"all selected nodes move in one batch", {"a", "c"}, {-100, 60}, {{"a", {-100, 60}}, {"c", {200, 360}}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Loaded anew for each row, so that positions, selection and revision do not carry over
        // from the row before.
        load(makeDocument({makeNode("a", 0, 0), makeNode("b", 300, 0), makeNode("c", 300, 300)},
                          {makeEdge("ab", "a", "b"), makeEdge("bc", "b", "c")}));
        view_.setSelection(c.preselected, {});
        // Read after the load and the selection, so the difference below counts the batches of the
        // drag alone.
        const std::int64_t before = store_.document().revision;
        drag(view_, QPointF(90, 45), QPointF(90, 45) + c.by);
        settle();
        EXPECT_EQ(store_.document().revision - before, c.revisions);
        for (const auto& [id, expected] : c.expected) EXPECT_EQ(position(id), expected) << id;
        // What is drawn is what is stored.
        EXPECT_EQ(view_.rooms().nodeItem("a")->displayList().origin, QPointF(position("a").x, position("a").y));
        if (c.revisions == 1) {
            // One undo takes the whole drag back.
            store_.undo();
            EXPECT_EQ(position("a"), (Point{0, 0}));
            // Only the last row moves c. There its return after a single undo shows that both
            // nodes share one undo step.
            EXPECT_EQ(position("c"), (Point{300, 300}));
        }
    }
}

TEST_F(CanvasEditingTest, ResizingASelectedNodeShowsTheBoxLiveAndCommitsOneBatch) {
    // a is 180 × 90 at the origin.
    struct Case {
        const char* name;
        QPointF grab;  // a point on one of a's resize controls
        QPointF by;
        // The dragged edges snap, not the movement's size alone: 180 + 47 = 227 gives a width of
        // 230, and 90 + 23 = 113 a height of 110. A minimum holds the opposite side still:
        // lowering the top by 80 would leave a height of 10, so it becomes 48, and the top ends at
        // 90 - 48 = 42, off the grid.
        NodeBox expected;
        std::int64_t revisions;
    };
    // The sides are grabbed away from their middles, where the connection
    // handles lie above them.
    const Case cases[] = {
        {"a 3-unit drag of a corner commits nothing", {180, 90}, {3, 2}, {{0, 0}, {180, 90}}, 0},
        {"the bottom-right corner grows in grid steps", {181, 89}, {47, 23}, {{0, 0}, {230, 110}}, 1},
        {"the top-left corner resizes and moves in one batch", {-2, 3}, {-20, -30}, {{-20, -30}, {200, 120}}, 1},
        {"the left side widens and moves left", {4, 25}, {-30, 0}, {{-30, 0}, {210, 90}}, 1},
        {"the bottom side changes only the height", {50, 95}, {40, 20}, {{0, 0}, {180, 110}}, 1},
        {"the right side stops at the minimum width", {180, 25}, {-170, 0}, {{0, 0}, {80, 90}}, 1},
        {"the top side stops at the minimum height, keeping the bottom", {60, 0}, {0, 80}, {{0, 42}, {180, 48}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(makeDocument({makeNode("a", 0, 0), makeNode("b", 300, 0)}, {makeEdge("ab", "a", "b")}));
        view_.setSelection({"a"}, {});
        const std::int64_t before = store_.document().revision;
        // Sent one by one rather than through drag(), because the checks below have to run while
        // the button is still down.
        sendMouse(view_, QEvent::MouseButtonPress, c.grab, Qt::LeftButton);
        sendMouse(view_, QEvent::MouseMove, c.grab + c.by / 2, Qt::LeftButton);
        sendMouse(view_, QEvent::MouseMove, c.grab + c.by, Qt::LeftButton);
        // Drawn live, nothing committed yet.
        const auto& drawn = view_.shownScene().nodes;
        // Looked up by id, so the check does not depend on the order in which the scene lists its
        // nodes.
        const auto entry = std::find_if(drawn.begin(), drawn.end(), [](const auto& e) { return e.id == "a"; });
        ASSERT_NE(entry, drawn.end());
        // The live box already has the grid steps and minimum sizes applied, so it equals the box
        // stored after the release and nothing jumps at that moment.
        EXPECT_EQ((NodeBox{entry->position, {entry->width, entry->height}}), c.expected);
        EXPECT_EQ(store_.document().revision, before);
        // A release reports the buttons still held after it, hence none here.
        sendMouse(view_, QEvent::MouseButtonRelease, c.grab + c.by, Qt::NoButton);
        settle();
        EXPECT_EQ(store_.document().revision - before, c.revisions);
        EXPECT_EQ(storedBox(store_, "a"), c.expected);
        // A resize is no move of the node, and it stays the only selection.
        EXPECT_EQ(selection(), std::make_pair(Ids{"a"}, Ids{}));
        EXPECT_EQ(view_.rooms().nodeItem("a")->displayList().origin,
                  QPointF(c.expected.position.x, c.expected.position.y));
        if (c.revisions == 1) {
            store_.undo();
            // Position and size must come back together, which matters for the top and left
            // controls, where one drag changes both.
            EXPECT_EQ(storedBox(store_, "a"), (NodeBox{{0, 0}, {180, 90}}));
        }
    }
}

TEST_F(CanvasEditingTest, ThePointerOverAControlShowsWhatDraggingItDoes) {
    view_.setSelection({"a"}, {});
    struct Case {
        const char* name;
        QPointF point;
        Qt::CursorShape cursor;
    };
    // The controls reach a little past the box, as at y 94 below a bottom edge of 90. Where the
    // connection handle overlaps the side, the handle wins: x 50 gives the resize cursor, x 90 the
    // cross. Node b is not selected, so its corner keeps the arrow.
    const Case cases[] = {
        {"top-left corner", {1, -1}, Qt::SizeFDiagCursor},
        {"bottom-left corner", {-2, 91}, Qt::SizeBDiagCursor},
        {"left side", {3, 25}, Qt::SizeHorCursor},
        {"bottom side", {50, 94}, Qt::SizeVerCursor},
        {"the connection handle in the bottom side's middle", {90, 94}, Qt::CrossCursor},
        {"a radius control", {12, 12}, Qt::PointingHandCursor},
        {"the body", {90, 45}, Qt::ArrowCursor},
        {"an unselected node's corner", {300, 0}, Qt::ArrowCursor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pointer goes from point to point without leaving the view, so each row also needs
        // the cursor of the row before to be replaced.
        sendMouse(view_, QEvent::MouseMove, c.point, Qt::NoButton);
        EXPECT_EQ(view_.viewport()->cursor().shape(), c.cursor);
    }
}

TEST_F(CanvasEditingTest, AnUnselectedNodeHasNoResizeControls) {
    // Grabbing a's corner without selecting it drags the node instead.
    drag(view_, QPointF(178, 88), QPointF(218, 88));
    settle();
    // The 40 units go into the position and the width stays 180. A resize from this corner would
    // have kept the position and changed the width.
    EXPECT_EQ(storedBox(store_, "a"), (NodeBox{{40, 0}, {180, 90}}));
}

TEST_F(CanvasEditingTest, CornerRadiusControlsCommitOneClampedRadius) {
    struct Case {
        const char* name;
        NodeType type;
        Size size;
        double zoom;
        QPointF grab;  // on one control, at o = max(12, radius) in
        QPointF by;    // canvas units
        // Empty means that no radius is stored at all, which differs from a stored 0: a press and
        // release must leave the field unset.
        std::optional<double> radius;
        NodeType storedType;
        std::int64_t revisions;
    };
    const NodeType rect = NodeType::Rectangle;
    // The radius grows from its own value, not from the control's offset: the control sits at 12
    // while the radius is 0, so moving by 20 gives 20 and not 32. The limits are 90 / 2 = 45 for
    // the rectangle and 48 / 4 = 12 for the diamond. The rounded rectangle starts at 16, and 16 +
    // 10 = 26.
    const Case cases[] = {
        {"the top-left control by +20/+20 gives 20", rect, {180, 90}, 1, {12, 12}, {20, 20}, 20, rect, 1},
        {"the radius stops at half the shorter side", rect, {180, 90}, 1, {12, 12}, {100, 100}, 45, rect, 1},
        {"the bottom-right control rounds when dragged inwards",
         rect,
         {180, 90},
         1,
         {168, 78},
         {-20, -20},
         20,
         rect,
         1},
        {"at zoom 2 the same canvas movement gives the same radius",
         rect,
         {180, 90},
         2,
         {12, 12},
         {20, 20},
         20,
         rect,
         1},
        {"a press and release commits nothing", rect, {180, 90}, 1, {12, 12}, {0, 0}, std::nullopt, rect, 0},
        {"a diamond stops at a quarter of the shorter side",
         NodeType::Diamond,
         {80, 48},
         1,
         {40, 12},
         {0, 40},
         12,
         NodeType::Diamond,
         1},
        {"a legacy rounded rectangle starts at 16 and becomes a rectangle",
         NodeType::RoundedRectangle,
         {180, 90},
         1,
         {16, 16},
         {10, 10},
         26,
         rect,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiagramNode a = makeNode("a", 0, 0, c.size.width, c.size.height);
        a.type = c.type;
        load(makeDocument({a, makeNode("b", 300, 0)}, {}));
        view_.setZoom(c.zoom);
        // Centred after the zoom is set, near a's middle, so that the grab points lie inside the
        // view at zoom 2 as well.
        view_.centreOn(QPointF(100, 50));
        view_.setSelection({"a"}, {});
        const std::int64_t before = store_.document().revision;
        sendMouse(view_, QEvent::MouseButtonPress, c.grab, Qt::LeftButton);
        sendMouse(view_, QEvent::MouseMove, c.grab + c.by, Qt::LeftButton);
        // The new radius is drawn while the button is held.
        const auto* drawn = std::get_if<DiagramNodeEntryData>(&view_.shownScene().nodes.front().data);
        ASSERT_NE(drawn, nullptr);
        // An unset radius is drawn as 0, so the row that commits nothing expects 0 here and an
        // empty field in the store.
        EXPECT_EQ(drawn->cornerRadius, c.radius.value_or(0));
        EXPECT_EQ(store_.document().revision, before);
        sendMouse(view_, QEvent::MouseButtonRelease, c.grab + c.by, Qt::NoButton);
        settle();
        const DiagramNode& stored = *store_.document().nodes.front();
        EXPECT_EQ(store_.document().revision - before, c.revisions);
        EXPECT_EQ(stored.data.cornerRadius, c.radius);
        EXPECT_EQ(stored.type, c.storedType);
        // Neither moved nor resized.
        EXPECT_EQ((NodeBox{stored.position, stored.size}), (NodeBox{{0, 0}, c.size}));
    }
}

}  // namespace
}  // namespace quillory
