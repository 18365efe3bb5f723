#include "canvas/view/LayerCache.h"

#include <gtest/gtest.h>

#include "canvas/view/CanvasViewFixtures.h"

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
        QApplication::processEvents();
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

}  // namespace
}  // namespace quillory
