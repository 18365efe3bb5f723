#include "canvas/view/LayerCache.h"

#include <gtest/gtest.h>

#include "canvas/view/CanvasViewFixtures.h"

#include <QNativeGestureEvent>
#include <QPointingDevice>

// The layer cache: what live gestures leave in the window is what a full
// repaint draws.

namespace quillory {
namespace {

using namespace canvastest;

// --- What the window shows during live gestures ------------------------------

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
    int paints = 0;
};

// A live connector repaints only the strips its route covers, not its whole
// box. After every pointer move the window must show exactly what painting
// the whole view afresh shows: a strip too narrow would leave the old route
// behind or cut the new one short.
TEST_F(CanvasViewTest, LiveGesturesLeaveTheWindowAsAFullRepaintDrawsIt) {
    struct Case {
        const char* name;
        std::vector<std::string> selectedEdges;
        QPointF grab;
        QPointF step;
    };
    // Hub h with connectors fanning out far and wide; "bent" runs down from
    // (100, 0) to (100, 80) between its bends.
    const std::vector<Case> cases = {
        {"a node with long connectors", {}, QPointF(90, 345), QPointF(9, -5)},
        {"a bend", {"bent"}, QPointF(100, 0), QPointF(-6, 7)},
        {"a segment", {"bent"}, QPointF(100, 20), QPointF(11, 0)},
        {"a dragged end", {"bent"}, QPointF(200, 80), QPointF(13, 17)},
    };
    DiagramEdge bent = makeFreeEdge("bent", {0, 0}, {200, 80});
    bent.controlPoints = std::vector<Point>{{100, 0}, {100, 80}};
    const Document document =
        makeDocument({makeNode("h", 0, 300), makeNode("n1", 700, -200), makeNode("n2", -600, 500),
                      makeNode("n3", 500, 700), makeNode("n4", -400, -300), makeNode("n5", 900, 350)},
                     {makeEdge("e1", "h", "n1"), makeEdge("e2", "h", "n2"), makeEdge("e3", "n3", "h"),
                      makeEdge("e4", "h", "n4"), makeEdge("e5", "n5", "h"), makeEdge("e6", "n1", "n3"), bent});
    PaintCounter counter;
    view_.viewport()->installEventFilter(&counter);
    const auto shown = [this] { return view_.screen()->grabWindow(view_.winId()).toImage(); };
    const auto repainted = [this] { return view_.grab().toImage().convertToFormat(QImage::Format_RGB32); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(document);
        view_.setZoom(1);
        view_.centreOn(QPointF(150, 200));
        view_.setSelection({}, c.selectedEdges);
        ASSERT_TRUE(testing::waitForSharpFrame(view_));
        sendMouse(view_, QEvent::MouseButtonPress, c.grab, Qt::LeftButton);
        for (int move = 1; move <= 6; ++move) {
            SCOPED_TRACE(move);
            const int before = counter.paints;
            sendMouse(view_, QEvent::MouseMove, c.grab + c.step * move, Qt::LeftButton);
            ASSERT_TRUE(QTest::qWaitFor([&] { return counter.paints > before; }, 5000));
            const QImage screen = shown().convertToFormat(QImage::Format_RGB32);
            ASSERT_EQ(screen.size(), view_.size());
            EXPECT_TRUE(screen == repainted());
        }
        sendMouse(view_, QEvent::MouseButtonRelease, c.grab + c.step * 6, Qt::NoButton);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !store_.busy(); }, 20000));
        store_.undo();
    }
}

// --- What the window shows while the zoom moves -------------------------------

// A zoom step shows the pictures of the old zoom scaled at once, and once the
// steps pause the view paints sharp: that frame must be exactly what a view
// opened at the new zoom paints, with nothing of the scaled frames left.
TEST_F(CanvasViewTest, ZoomStepsShowScaledPicturesThenTheFreshFrame) {
    struct Case {
        const char* name;
        std::function<void(CanvasView&)> step;
        double factor;
    };
    const auto wheel = [](int angle) {
        return [angle](CanvasView& view) {
            const QPointF pointer(500, 300);
            QWheelEvent event(pointer, view.viewport()->mapToGlobal(pointer), {}, QPoint(0, angle), Qt::NoButton,
                              Qt::ControlModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(view.viewport(), &event);
        };
    };
    const std::vector<Case> cases = {
        {"the wheel in", wheel(120), kZoomStep},
        {"the wheel out", wheel(-120), 1 / kZoomStep},
        {"half a notch of a smooth wheel", wheel(60), std::sqrt(kZoomStep)},
        {"a pinch",
         [](CanvasView& view) {
             const QPointF between(400, 250);
             QNativeGestureEvent pinch(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, between,
                                       between, view.viewport()->mapToGlobal(between), kZoomStep - 1, {});
             QApplication::sendEvent(view.viewport(), &pinch);
         },
         kZoomStep},
        {"the zoom-in button",
         [](CanvasView& view) {
             QTest::mouseClick(view.rooms().chrome().zoomControls().zoomInButton(), Qt::LeftButton);
         },
         kZoomStep},
        {"the zoom-out button",
         [](CanvasView& view) {
             QTest::mouseClick(view.rooms().chrome().zoomControls().zoomOutButton(), Qt::LeftButton);
         },
         1 / kZoomStep},
    };
    DiagramNode note = makeNode("n", 420, 160, 200, 120, NodeType::Note);
    note.label = "A label to scale";
    load(makeDocument({makeNode("a", 0, 0), makeNode("b", 300, -120), note, makeNode("c", -200, 260)},
                      {makeEdge("e1", "a", "b"), makeEdge("e2", "a", "n"), makeEdge("e3", "c", "b")}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view_.setZoom(1);
        view_.centreOn(QPointF(200, 80));
        ASSERT_TRUE(testing::waitForSharpFrame(view_));
        QImage scaled;
        for (int step = 0; step < 3; ++step) {
            SCOPED_TRACE(step);
            c.step(view_);
            scaled = view_.viewport()->grab().toImage();
            EXPECT_TRUE(view_.rooms().layers().scaledFrameShown());
        }
        EXPECT_NEAR(view_.zoom(), std::pow(c.factor, 3), 1e-9);
        ASSERT_TRUE(testing::waitForSharpFrame(view_));
        const QImage sharp = view_.viewport()->grab().toImage();
        // The pictures blurred or left uncovered by the scaling are gone.
        EXPECT_FALSE(sharp == scaled);
        // Where a zoom out uncovers what the pictures never held, the
        // backdrop shows as the sharp frame draws it.
        if (c.factor < 1) EXPECT_EQ(scaled.pixel(2, 2), sharp.pixel(2, 2));

        EditorSession freshSession;
        CanvasView fresh(store_, freshSession);
        fresh.resize(view_.size());
        fresh.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&fresh));
        fresh.setZoom(view_.zoom());
        fresh.centreOn(view_.viewCentre());
        ASSERT_TRUE(testing::waitForSharpFrame(fresh));
        EXPECT_TRUE(sharp == fresh.viewport()->grab().toImage());
    }
    // At zoom 1 the view only moves the canvas; a step landing there is
    // shown scaled all the same.
    view_.setZoom(kZoomStep);
    ASSERT_TRUE(testing::waitForSharpFrame(view_));
    view_.setZoom(1);
    (void)view_.viewport()->grab();
    EXPECT_TRUE(view_.rooms().layers().scaledFrameShown());
}

}  // namespace
}  // namespace quillory
