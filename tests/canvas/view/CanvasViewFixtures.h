#pragma once

// The canvas view's test fixtures and helpers, shared by the tests of its
// rooms: a real store with a shown canvas, real mouse events sent to its
// viewport, and readable descriptions of what it draws.

#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <random>
#include "CanvasTestSupport.h"
#include "canvas/gestures/ConnectorEditControls.h"
#include "canvas/model/ConnectorPath.h"
#include "canvas/model/HandleSide.h"
#include "canvas/model/NodeShapeGeometry.h"
#include "canvas/model/ShapeOutline.h"
#include "canvas/paint/ChromeColors.h"
#include "canvas/paint/DisplayList.h"
#include "canvas/paint/InterfaceIcons.h"
#include "canvas/view/CanvasChrome.h"
#include "canvas/view/CanvasItems.h"
#include "canvas/view/CanvasMiniMap.h"
#include "canvas/view/CanvasToolContext.h"
#include "canvas/view/CanvasView.h"
#include "canvas/view/CanvasZoomControls.h"
#include "canvas/view/ConnectModeChip.h"
#include "canvas/view/ConnectionHandlesController.h"
#include "canvas/view/ConnectorControls.h"
#include "canvas/view/EmptyCanvasMessage.h"
#include "canvas/view/SceneSync.h"
#include "document/testing/SampleDocument.h"
#include "export/RenderReadiness.h"
#include "files/DesktopHostServices.h"
#include "store/DocumentStore.h"
#include "store/StoreTestSupport.h"
#include "support/DocumentBuilder.h"
#include "support/GoldenImage.h"

namespace quillory {

// Boxes read as boxes in failure messages.
inline void PrintTo(const NodeBox& box, std::ostream* out) {
    *out << "(" << box.position.x << ", " << box.position.y << ") " << box.size.width << " x " << box.size.height;
}

namespace canvastest {

using testing::makeDocument;
using testing::makeEdge;
using testing::makeFreeEdge;
using testing::makeGroup;
using testing::makeNode;

template <typename T>
void finish(const QFuture<T>& future) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 20000));
}

class CanvasViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        view_.resize(1440, 900);
        view_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view_));
    }

    void load(const Document& document) { store_.load(document); }

    DesktopHostServices host_;
    DocumentStore store_{host_};
    EditorSession session_;
    CanvasView view_{store_, session_};
};

inline Json ops(const char* text) { return Json::parse(text); }

// The pure route of a drawn connector, worked out from the scene entry.
inline std::optional<std::string> pureRoute(const CanvasScene& scene, const ConnectorEntry& entry) {
    const auto end = [&](const std::string& id,
                         const std::optional<std::string>& handle) -> std::optional<ConnectorEnd> {
        for (const auto& node : scene.nodes) {
            if (node.id == id) return entryConnectorEnd(node, handle);
        }
        return std::nullopt;
    };
    const auto source = end(entry.source, entry.sourceHandle);
    const auto target = end(entry.target, entry.targetHandle);
    if (!source || !target) return std::nullopt;
    return pathText(
        connectorRoute(*source, *target, entry.data.lineType, entry.data.controlPoints, entry.data.placed).path);
}

// Everything the view draws, in drawing order.
inline std::vector<std::string> drawing(const CanvasView& view) {
    std::vector<std::string> items;
    for (const CanvasItem* item : view.itemsInDrawingOrder()) items.push_back(testing::describe(*item));
    return items;
}

// Share of pixels that differ clearly between two pictures of one size.
inline double differingShare(const QImage& a, const QImage& b) {
    const QImage left = a.convertToFormat(QImage::Format_ARGB32);
    const QImage right = b.convertToFormat(QImage::Format_ARGB32);
    if (left.size() != right.size()) return 1;
    long differing = 0;
    for (int y = 0; y < left.height(); ++y) {
        const auto* l = reinterpret_cast<const QRgb*>(left.constScanLine(y));
        const auto* r = reinterpret_cast<const QRgb*>(right.constScanLine(y));
        for (int x = 0; x < left.width(); ++x) {
            const int most = std::max({std::abs(qRed(l[x]) - qRed(r[x])), std::abs(qGreen(l[x]) - qGreen(r[x])),
                                       std::abs(qBlue(l[x]) - qBlue(r[x]))});
            if (most > 48) ++differing;
        }
    }
    return static_cast<double>(differing) / (left.width() * left.height());
}

// What the window shows: the viewport painted as on screen, once the sharp
// repaint after a zoom step has come.
inline QImage shownPixels(CanvasView& view) {
    EXPECT_TRUE(testing::waitForSharpFrame(view)) << "the view still shows a scaled frame";
    return view.viewport()->grab().toImage();
}

// --- Selection and node drags, with real mouse events ------------------------

// Sends one mouse event to the view's viewport, as the window would.
inline void sendMouse(CanvasView& view, QEvent::Type type, QPointF scenePoint, Qt::MouseButtons buttons,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QPointF point = view.mapFromScene(scenePoint);
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, point, view.viewport()->mapToGlobal(point), button, buttons, modifiers);
    QApplication::sendEvent(view.viewport(), &event);
}

inline void click(CanvasView& view, QPointF scenePoint, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    sendMouse(view, QEvent::MouseButtonPress, scenePoint, Qt::LeftButton, modifiers);
    sendMouse(view, QEvent::MouseButtonRelease, scenePoint, Qt::NoButton, modifiers);
}

// A drag with the left button held, in a few steps.
inline void drag(CanvasView& view, QPointF from, QPointF to, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    sendMouse(view, QEvent::MouseButtonPress, from, Qt::LeftButton, modifiers);
    constexpr int kSteps = 4;
    for (int step = 1; step <= kSteps; ++step) {
        sendMouse(view, QEvent::MouseMove, from + (to - from) * step / kSteps, Qt::LeftButton, modifiers);
    }
    sendMouse(view, QEvent::MouseButtonRelease, to, Qt::NoButton, modifiers);
}

class CanvasEditingTest : public CanvasViewTest {
protected:
    void SetUp() override {
        CanvasViewTest::SetUp();
        // a and b side by side, c below; a → b and b → c.
        load(makeDocument({makeNode("a", 0, 0), makeNode("b", 300, 0), makeNode("c", 300, 300)},
                          {makeEdge("ab", "a", "b"), makeEdge("bc", "b", "c")}));
        view_.setZoom(1);
        view_.centreOn(QPointF(300, 200));
        QObject::connect(&view_, &CanvasView::selectionChanged, [this] { ++selectionSignals_; });
    }

    std::pair<std::vector<std::string>, std::vector<std::string>> selection() const {
        return {view_.session().selection().nodeIds(), view_.session().selection().edgeIds()};
    }

    // Waits until the store has no batch left to run.
    void settle() {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !store_.busy(); }, 20000));
        QApplication::processEvents();
    }

    Point position(const std::string& id) const {
        for (const auto& node : store_.document().nodes) {
            if (node->id == id) return node->position;
        }
        return {NAN, NAN};
    }

    int selectionSignals_ = 0;
};

using Ids = std::vector<std::string>;

// The stored box of a node, or nothing.
inline std::optional<NodeBox> storedBox(const DocumentStore& store, const std::string& id) {
    for (const auto& node : store.document().nodes) {
        if (node->id == id) return NodeBox{node->position, node->size};
    }
    return std::nullopt;
}

// Opens a's label editor with a real double-click.
inline void doubleClick(CanvasView& view, QPointF scenePoint) {
    click(view, scenePoint);
    sendMouse(view, QEvent::MouseButtonDblClick, scenePoint, Qt::LeftButton);
    sendMouse(view, QEvent::MouseButtonRelease, scenePoint, Qt::NoButton);
}

inline std::string storedLabel(const DocumentStore& store, const std::string& id) {
    for (const auto& node : store.document().nodes) {
        if (node->id == id) return node->label;
    }
    return "<missing>";
}

// --- Editing a selected connector, with real mouse events --------------------

using Points = std::vector<Point>;

// Free ends (0, 0) and (200, 80) with bends (100, 0) and (100, 80).
inline const Points kBends{{100, 0}, {100, 80}};

inline DiagramEdge freeEdge(LineType lineType, const Points& bends) {
    DiagramEdge edge = makeFreeEdge("e", {0, 0}, {200, 80});
    edge.lineType = lineType;
    if (!bends.empty()) edge.controlPoints = bends;
    return edge;
}

// The route drawn through `bends` between the free ends above.
inline std::string bentRoute(const Points& bends) {
    return pathText(roundedPolyline(connectorPolyline({0, 0}, bends, {200, 80})));
}

class ConnectorEditingTest : public CanvasViewTest {
protected:
    // Shows `document` at zoom 1 with connector "e" selected.
    void show(const Document& document) {
        load(document);
        view_.setZoom(1);
        view_.centreOn(QPointF(150, 60));
        view_.setSelection({}, {"e"});
        start_ = store_.document().revision;
    }

    void settle() {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !store_.busy(); }, 20000));
        QApplication::processEvents();
    }

    const DiagramEdge* stored() const {
        for (const auto& edge : store_.document().edges) {
            if (edge->id == "e") return edge.get();
        }
        return nullptr;
    }

    std::int64_t revisions() const { return store_.document().revision - start_; }

    std::string drawnRoute() const {
        const ConnectorItem* item = view_.rooms().connectorItem("e");
        return item ? item->pathText() : "<missing>";
    }

    // The route the scene's entry gives: what is stored, drawn.
    std::optional<std::string> storedRoute() const {
        const auto& connectors = view_.shownScene().connectors;
        const auto entry =
            std::find_if(connectors.begin(), connectors.end(), [](const auto& c) { return c.id == "e"; });
        if (entry == connectors.end()) return std::nullopt;
        return pureRoute(view_.shownScene(), *entry);
    }

    // Where a control of the selected connector is drawn.
    QPointF controlPosition(ConnectorControlKind kind, std::size_t index) const {
        const ConnectorControlsItem* item = view_.rooms().connectorControls().item("e");
        if (!item) return {NAN, NAN};
        for (const auto& control : item->controls()) {
            if (control.kind == kind && control.index == index) return {control.position.x, control.position.y};
        }
        return {NAN, NAN};
    }

    std::int64_t start_ = 0;
};

// A canvas on a store whose worker the test can hold: a save waits in its
// file write, and every batch committed meanwhile queues behind it.
class HeldStoreCanvasTest : public ::testing::Test {
protected:
    void SetUp() override {
        view_.resize(1440, 900);
        view_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view_));
        store_.load(makeDocument({makeNode("a", 0, 0)}, {}));
        view_.setZoom(1);
        view_.centreOn(QPointF(300, 200));
        ASSERT_TRUE(folder_.isValid());
        start_ = store_.document().revision;
    }

    void holdWorker() {
        host_.holdWrites();
        saved_ = store_.saveDocument(folder_.filePath(QStringLiteral("plan.json")).toStdString());
        ASSERT_TRUE(host_.waitForWrites(1));
    }

    void releaseWorker() {
        host_.releaseWrites();
        finish(saved_);
        settle();
    }

    void settle() {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !store_.busy(); }, 20000));
        QApplication::processEvents();
    }

    testing::GatedHost host_;
    DocumentStore store_{host_};
    EditorSession session_;
    CanvasView view_{store_, session_};
    QTemporaryDir folder_;
    QFuture<std::string> saved_;
    std::int64_t start_ = 0;
};

// --- Connection handles, handle drags and connect mode ----------------------

// Connectors the store holds that the fixture did not make.
inline std::vector<DiagramEdge> madeEdges(const DocumentStore& store) {
    std::vector<DiagramEdge> edges;
    for (const auto& edge : store.document().edges) {
        if (edge->id != "ab" && edge->id != "bc") edges.push_back(*edge);
    }
    return edges;
}

inline long editingDecorations(const CanvasItem* item) {
    if (!item) return -1;
    const auto& primitives = item->displayList().primitives;
    return std::count_if(primitives.begin(), primitives.end(),
                         [](const DisplayPrimitive& primitive) { return primitive.editingDecoration; });
}

inline std::optional<std::string> dropMark(const CanvasView& view, const std::string& id) {
    for (const auto& entry : view.shownScene().nodes) {
        const auto* data = std::get_if<DiagramNodeEntryData>(&entry.data);
        if (entry.id == id && data) return data->endpointDropHandle;
    }
    return "<missing>";
}

// One connector end as expected: a node and side, or a free point.
struct ExpectedEnd {
    std::optional<std::string> node;
    std::optional<std::string> handle;
    std::optional<Point> point;
};

inline ExpectedEnd on(const char* node, const char* side) { return {node, side, std::nullopt}; }

inline ExpectedEnd freeAt(Point point) { return {std::nullopt, std::nullopt, point}; }

inline void expectEnds(const DiagramEdge& edge, const ExpectedEnd& source, const ExpectedEnd& target) {
    EXPECT_EQ(edge.sourceNodeId, source.node);
    EXPECT_EQ(edge.sourceHandle, source.handle);
    EXPECT_EQ(edge.sourcePoint, source.point);
    EXPECT_EQ(edge.targetNodeId, target.node);
    EXPECT_EQ(edge.targetHandle, target.handle);
    EXPECT_EQ(edge.targetPoint, target.point);
    EXPECT_EQ(edge.direction, EdgeDirection::Forward);
    EXPECT_EQ(edge.lineType, LineType::SmoothStep);
}

}  // namespace canvastest
}  // namespace quillory
