// The canvas view on a real Document store in an offscreen window: what it
// draws, the stamp it publishes, the view gestures and its chrome.

#include "canvas/CanvasView.h"

#include <QApplication>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

#include "CanvasTestSupport.h"
#include "DocumentBuilder.h"
#include "canvas/CanvasChrome.h"
#include "canvas/ConnectorPath.h"
#include "canvas/HandleSide.h"
#include "document/testing/SampleDocument.h"
#include "lib/files/DesktopHostServices.h"
#include "store/DocumentStore.h"

namespace quillory {
namespace {

using testing::makeDocument;
using testing::makeEdge;
using testing::makeFreeEdge;
using testing::makeGroup;
using testing::makeNode;

template <typename T>
void finish(const QFuture<T>& future) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 20000));
}

// The leading :: is needed because plain testing, inside quillory, names the project's own helper
// namespace and not GoogleTest's.
class CanvasViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        view_.resize(1440, 900);
        view_.show();
        // show() only asks for the window; this call runs the event loop until it is exposed. A
        // fatal failure in SetUp keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view_));
    }

    void load(const Document& document) { store_.load(document); }

    // The order matters: the store is built on the host and the view on the store, and reverse
    // destruction takes the view down first.
    DesktopHostServices host_;
    DocumentStore store_{host_};
    CanvasView view_{store_};
};

TEST_F(CanvasViewTest, SmokeImage) {
    DiagramNode a = makeNode("a", 0, 0);
    a.label = "Hello canvas with a rather long label that wraps";
    DiagramNode b = makeNode("b", 300, 160, 160, 120, NodeType::Database);
    b.label = "Store";
    b.data.stackCount = 3;
    DiagramNode c = makeNode("c", 0, 260, 140, 100, NodeType::Diamond);
    c.label = "Decide";
    DiagramEdge e = makeEdge("e", "a", "b");
    e.label = "writes";
    load(makeDocument({a, b, c}, {e, makeEdge("f", "a", "c")}, {makeGroup("g", {"a", "c"})}));
    // The painted area ends at (560, 440). Node b reaches x 460 and node c reaches y 360, so the
    // nodes fit with at least 80 units to spare on each side.
    const QImage image = testing::paintCanvas(view_, QRectF(-80, -80, 640, 520), 2);
    image.save(QStringLiteral("/tmp/canvas_smoke.png"));
    EXPECT_FALSE(image.isNull());
}

}  // namespace
}  // namespace quillory
