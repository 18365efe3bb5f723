// Benchmarks of the canvas view on the 1000-node / 5000-edge / 20-group
// document in a 1440 × 900 offscreen window: opening it, a one-node move
// and its undo (items updated and a frame painted), a connector added, a
// full paint at the fit zoom, a frame after a zoom step and after a pan, a
// zoom gesture of ten steps and its sharp repaint, dragging a node, dragging
// a node with smart guides, a selection rectangle, the pointer hovering from node to node, a handle
// drag, a connector's bend and segment, and the memory the items hold.
//
// Run from the release build:
//   QT_QPA_PLATFORM=offscreen build/release/bench/canvas/canvas_bench

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QWheelEvent>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <vector>

#include "canvas/gestures/NodeMove.h"
#include "canvas/gestures/SmartGuides.h"
#include "canvas/view/CanvasItems.h"
#include "canvas/view/CanvasView.h"
#include "canvas/view/ConnectorControls.h"
#include "canvas/view/LayerCache.h"
#include "canvas/view/SceneSync.h"
#include "document/DocumentFactory.h"
#include "document/testing/SampleDocument.h"
#include "files/DesktopHostServices.h"
#include "operations/Operation.h"
#include "store/DocumentStore.h"

namespace quillory {
namespace {

using Clock = std::chrono::steady_clock;

const Document& sampleDocument() {
    static const Document document = testing::makeSampleDocument();
    return document;
}

// Counts the viewport's paint events.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(int& paints) : paints_(paints) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints_;
        return false;
    }

private:
    int& paints_;
};

// One shown canvas on a real store, as in the editor window.
struct Canvas {
    DesktopHostServices host;
    DocumentStore store{host};
    // Stamped when the store announces a change, before the view hears of it.
    Clock::time_point changed;
    QMetaObject::Connection changedStamp =
        QObject::connect(&store, &DocumentStore::documentChanged, [this] { changed = Clock::now(); });
    EditorSession session;
    CanvasView view{store, session};
    QImage frame{1440, 900, QImage::Format_ARGB32_Premultiplied};
    int paints = 0;
    PaintCounter counter{paints};

    Canvas() {
        view.viewport()->installEventFilter(&counter);
        view.resize(1440, 900);
        view.show();
        (void)QTest::qWaitForWindowExposed(&view);
    }

    // Paints the whole of what the window shows now.
    void paintFrame() {
        QPainter painter(&frame);
        view.viewport()->render(&painter);
    }

    // Lets the view paint what changed, the way the window does: the
    // scene's dirty items become an update of their region and the
    // window's next frame paints it.
    void paintChanges() {
        const int before = paints;
        for (int round = 0; round < 10 && paints == before; ++round) QCoreApplication::processEvents();
    }
};

double milliseconds(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

void reportPercentiles(benchmark::State& state, std::vector<double> times) {
    if (times.empty()) return;
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["p95_ms"] = times[std::min(times.size() - 1, times.size() * 95 / 100)];
}

long residentKilobytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void BM_OpenAndFirstFrame(benchmark::State& state) {
    Canvas canvas;
    const Document empty = newDocument({"Empty"});
    std::vector<double> times;
    for (auto _ : state) {
        state.PauseTiming();
        canvas.store.load(empty);
        state.ResumeTiming();
        const auto start = Clock::now();
        canvas.store.load(sampleDocument());
        canvas.view.fitView(kFirstFitPadding);
        canvas.paintFrame();
        times.push_back(milliseconds(Clock::now() - start));
    }
    reportPercentiles(state, times);
}
BENCHMARK(BM_OpenAndFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// A person's move goes through the store's queue; the timing runs from the
// commit until the moved items are updated and a frame is painted.
void BM_MoveNodeCommitted(benchmark::State& state) {
    Canvas canvas;
    canvas.store.load(sampleDocument());
    canvas.view.fitView(kFirstFitPadding);
    canvas.paintFrame();
    const std::string nodeId = sampleDocument().nodes[500]->id;
    std::vector<double> times;
    std::vector<double> canvasTimes;
    int step = 0;
    for (auto _ : state) {
        ++step;
        Json batch = Json::array(
            {{{"type", "moveNode"}, {"nodeId", nodeId}, {"position", {{"x", 40 + 10 * (step % 7)}, {"y", 60}}}}});
        const auto start = Clock::now();
        const auto future = canvas.store.commit(std::move(batch));
        while (!future.isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        canvas.paintChanges();
        const auto end = Clock::now();
        times.push_back(milliseconds(end - start));
        canvasTimes.push_back(milliseconds(end - canvas.changed));
    }
    reportPercentiles(state, times);
    std::sort(canvasTimes.begin(), canvasTimes.end());
    state.counters["canvas_median_ms"] = canvasTimes[canvasTimes.size() / 2];
    state.counters["canvas_p95_ms"] = canvasTimes[std::min(canvasTimes.size() - 1, canvasTimes.size() * 95 / 100)];
}
BENCHMARK(BM_MoveNodeCommitted)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(60);

// The canvas's own share of a move: the store shows the moved document,
// the view diffs the rebuilt scene, updates the touched items and paints.
void BM_MoveNodeShown(benchmark::State& state) {
    Canvas canvas;
    canvas.store.load(sampleDocument());
    canvas.view.fitView(kFirstFitPadding);
    canvas.paintFrame();
    std::vector<double> times;
    int step = 0;
    for (auto _ : state) {
        ++step;
        Document moved = sampleDocument();
        auto node = std::make_shared<DiagramNode>(*moved.nodes[500]);
        node->position.x += 10 * (step % 7);
        moved.nodes[500] = node;
        const auto start = Clock::now();
        canvas.store.replaceDocument(std::move(moved));
        canvas.paintChanges();
        times.push_back(milliseconds(Clock::now() - start));
    }
    reportPercentiles(state, times);
}
BENCHMARK(BM_MoveNodeShown)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(60);

// The items' share alone: the rebuilt scene diffed and the touched items
// updated, nothing painted.
void BM_MoveNodeItemsOnly(benchmark::State& state) {
    Canvas canvas;
    canvas.store.load(sampleDocument());
    std::vector<double> times;
    int step = 0;
    for (auto _ : state) {
        ++step;
        Document moved = sampleDocument();
        auto node = std::make_shared<DiagramNode>(*moved.nodes[500]);
        node->position.x += 10 * (step % 7);
        moved.nodes[500] = node;
        const auto start = Clock::now();
        canvas.store.replaceDocument(std::move(moved));
        times.push_back(milliseconds(Clock::now() - start));
    }
    reportPercentiles(state, times);
}
BENCHMARK(BM_MoveNodeItemsOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(60);

// A connector added between two nodes through the store's queue, from the
// commit until its item is drawn and a frame painted.
void BM_AddConnectorCommitted(benchmark::State& state) {
    Canvas canvas;
    canvas.store.load(sampleDocument());
    canvas.view.fitView(kFirstFitPadding);
    canvas.paintFrame();
    const auto& nodes = sampleDocument().nodes;
    std::vector<double> times;
    int step = 0;
    for (auto _ : state) {
        ++step;
        const std::size_t source = static_cast<std::size_t>(step * 37) % nodes.size();
        const std::size_t target = (source + 1 + static_cast<std::size_t>(step * 11) % 40) % nodes.size();
        Json batch = Json::array({{{"type", "addEdge"},
                                   {"edge",
                                    {{"id", "added_" + std::to_string(step)},
                                     {"sourceNodeId", nodes[source]->id},
                                     {"targetNodeId", nodes[target]->id}}}}});
        const auto start = Clock::now();
        const auto future = canvas.store.commit(std::move(batch));
        while (!future.isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        canvas.paintChanges();
        times.push_back(milliseconds(Clock::now() - start));
    }
    reportPercentiles(state, times);
}
BENCHMARK(BM_AddConnectorCommitted)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

void BM_UndoMove(benchmark::State& state) {
    Canvas canvas;
    canvas.store.load(sampleDocument());
    canvas.view.fitView(kFirstFitPadding);
    const std::string nodeId = sampleDocument().nodes[500]->id;
    std::vector<double> times;
    for (auto _ : state) {
        state.PauseTiming();
        Json batch = Json::array({{{"type", "moveNode"}, {"nodeId", nodeId}, {"position", {{"x", 90}, {"y", 60}}}}});
        const auto future = canvas.store.commit(std::move(batch));
        while (!future.isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        canvas.paintFrame();
        state.ResumeTiming();
        const auto start = Clock::now();
        canvas.store.undo();
        canvas.paintChanges();
        times.push_back(milliseconds(Clock::now() - start));
    }
    reportPercentiles(state, times);
}
BENCHMARK(BM_UndoMove)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

void BM_FullPaintAtFitZoom(benchmark::State& state) {
    Canvas canvas;
    canvas.store.load(sampleDocument());
    canvas.view.fitView(kFirstFitPadding);
    canvas.paintFrame();
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = Clock::now();
        canvas.paintFrame();
        times.push_back(milliseconds(Clock::now() - start));
    }
    reportPercentiles(state, times);
    state.counters["zoom"] = canvas.view.zoom();
}
BENCHMARK(BM_FullPaintAtFitZoom)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

// The sample with 50 connectors at node 500, the node dragged below.
const Document& hubDocument() {
    static const Document document = [] {
        Document hub = sampleDocument();
        const std::string& nodeId = hub.nodes[500]->id;
        std::size_t attached = 0;
        for (const auto& edge : hub.edges) {
            if (edge->sourceNodeId == nodeId || edge->targetNodeId == nodeId) ++attached;
        }
        for (std::size_t i = 0; attached < 50; ++i, ++attached) {
            auto edge = std::make_shared<DiagramEdge>();
            edge->id = "hub_edge_" + std::to_string(i);
            edge->sourceNodeId = nodeId;
            edge->targetNodeId = hub.nodes[(i * 37 + 11) % hub.nodes.size()]->id;
            hub.edges.push_back(std::move(edge));
        }
        return hub;
    }();
    return document;
}

void sendMouse(CanvasView& view, QEvent::Type type, QPointF scenePoint, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QPointF point = view.mapFromScene(scenePoint);
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, point, view.viewport()->mapToGlobal(point), button, buttons, modifiers);
    QApplication::sendEvent(view.viewport(), &event);
}

// A person drags the node with 50 connectors: each pointer move until the
// moved items are drawn, and the release until the batch has landed and
// the frame is painted.
void BM_LiveNodeDrag(benchmark::State& state) {
    Canvas canvas;
    canvas.store.load(hubDocument());
    canvas.view.setZoom(static_cast<double>(state.range(0)) / 100);
    const DiagramNode& hub = *hubDocument().nodes[500];
    const QPointF grab(hub.position.x + hub.size.width / 2, hub.position.y + hub.size.height / 2);
    canvas.view.centreOn(grab);
    canvas.paintFrame();
    std::vector<double> moves;
    std::vector<double> releases;
    int step = 0;
    for (auto _ : state) {
        sendMouse(canvas.view, QEvent::MouseButtonPress, grab, Qt::LeftButton);
        for (int move = 1; move <= 20; ++move) {
            const auto start = Clock::now();
            sendMouse(canvas.view, QEvent::MouseMove, grab + QPointF(7 * move, 3 * move), Qt::LeftButton);
            canvas.paintChanges();
            moves.push_back(milliseconds(Clock::now() - start));
        }
        ++step;
        const auto start = Clock::now();
        sendMouse(canvas.view, QEvent::MouseButtonRelease, grab + QPointF(140, 60), Qt::NoButton);
        while (canvas.store.busy()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        canvas.paintChanges();
        releases.push_back(milliseconds(Clock::now() - start));
        state.PauseTiming();
        canvas.store.undo();
        canvas.paintFrame();
        state.ResumeTiming();
    }
    std::sort(moves.begin(), moves.end());
    std::sort(releases.begin(), releases.end());
    state.counters["move_median_ms"] = moves[moves.size() / 2];
    state.counters["move_p95_ms"] = moves[moves.size() * 95 / 100];
    state.counters["release_median_ms"] = releases[releases.size() / 2];
}
// At 50 % and at 100 %: the sample's 5000 connectors run across the whole
// canvas, so close up the view is crossed by many of them.
BENCHMARK(BM_LiveNodeDrag)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// The sample with one connector given two bends that make a vertical run
// between them, selected, so its bend dots and segment bands can be dragged.
struct BentSample {
    Document document;
    std::string edgeId;
};

const BentSample& bentSample() {
    static const BentSample sample = [] {
        BentSample bent{sampleDocument(), {}};
        const auto centre = [&](const std::optional<std::string>& id) -> std::optional<Point> {
            for (const auto& node : bent.document.nodes) {
                if (id && node->id == *id) {
                    return Point{node->position.x + node->size.width / 2, node->position.y + node->size.height / 2};
                }
            }
            return std::nullopt;
        };
        for (std::size_t i = bent.document.edges.size() / 2; i < bent.document.edges.size(); ++i) {
            const auto source = centre(bent.document.edges[i]->sourceNodeId);
            const auto target = centre(bent.document.edges[i]->targetNodeId);
            if (!source || !target || std::abs(target->y - source->y) < 200 || std::abs(target->x - source->x) < 200) {
                continue;
            }
            auto edge = std::make_shared<DiagramEdge>(*bent.document.edges[i]);
            const double middle = (source->x + target->x) / 2;
            edge->controlPoints = std::vector<Point>{{middle, source->y}, {middle, target->y}};
            bent.edgeId = edge->id;
            bent.document.edges[i] = std::move(edge);
            break;
        }
        return bent;
    }();
    return sample;
}

// A person drags a control of the selected connector: each pointer move
// until the connector and its controls are drawn anew and painted. Range 0 drags the
// first bend, range 1 the vertical segment between the two bends.
void BM_ConnectorControlDrag(benchmark::State& state) {
    Canvas canvas;
    const BentSample& sample = bentSample();
    if (sample.edgeId.empty()) {
        state.SkipWithError("no connector to bend in the sample");
        return;
    }
    canvas.store.load(sample.document);
    canvas.view.setZoom(1);
    canvas.view.setSelection({}, {sample.edgeId});
    const ConnectorControlsItem* controls = canvas.view.rooms().connectorControls().item(sample.edgeId);
    QPointF grab;
    for (const auto& control : controls->controls()) {
        if (state.range(0) == 0 && control.kind == ConnectorControlKind::BendDot && control.index == 0) {
            grab = QPointF(control.position.x, control.position.y);
        }
        if (state.range(0) == 1 && control.kind == ConnectorControlKind::SegmentBand && control.index == 1) {
            // A quarter along the run, clear of the add-bend dot in its middle.
            grab = QPointF((3 * control.band.from.x + control.band.to.x) / 4,
                           (3 * control.band.from.y + control.band.to.y) / 4);
        }
    }
    canvas.view.centreOn(grab);
    canvas.paintFrame();
    std::vector<double> moves;
    std::vector<double> redraws;
    for (auto _ : state) {
        sendMouse(canvas.view, QEvent::MouseButtonPress, grab, Qt::LeftButton);
        for (int move = 1; move <= 20; ++move) {
            const auto start = Clock::now();
            sendMouse(canvas.view, QEvent::MouseMove, grab + QPointF(4 * move, 3 * move), Qt::LeftButton);
            redraws.push_back(milliseconds(Clock::now() - start));
            canvas.paintChanges();
            moves.push_back(milliseconds(Clock::now() - start));
        }
        sendMouse(canvas.view, QEvent::MouseButtonRelease, grab + QPointF(80, 60), Qt::NoButton);
        state.PauseTiming();
        while (canvas.store.busy()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        canvas.store.undo();
        canvas.paintFrame();
        state.ResumeTiming();
    }
    std::sort(moves.begin(), moves.end());
    state.counters["move_median_ms"] = moves[moves.size() / 2];
    state.counters["move_p95_ms"] = moves[moves.size() * 95 / 100];
    // The items' share: the connector and its controls drawn anew, nothing painted.
    std::sort(redraws.begin(), redraws.end());
    state.counters["items_median_ms"] = redraws[redraws.size() / 2];
}
BENCHMARK(BM_ConnectorControlDrag)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// Shift-drag a selection rectangle across the whole diagram at the fit
// zoom, each move until the newly selected entries are drawn.
void BM_RubberBandMove(benchmark::State& state) {
    Canvas canvas;
    canvas.store.load(sampleDocument());
    canvas.view.fitView(kFirstFitPadding);
    canvas.paintFrame();
    const QRectF content = canvas.view.rooms().sceneSync().contentBounds();
    std::vector<double> times;
    for (auto _ : state) {
        const QPointF from = content.topLeft() - QPointF(10, 10);
        sendMouse(canvas.view, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::ShiftModifier);
        constexpr int kMoves = 40;
        for (int move = 1; move <= kMoves; ++move) {
            const QPointF to = from + QPointF(content.width() + 20, content.height() + 20) * move / kMoves;
            const auto start = Clock::now();
            sendMouse(canvas.view, QEvent::MouseMove, to, Qt::LeftButton, Qt::ShiftModifier);
            canvas.paintChanges();
            times.push_back(milliseconds(Clock::now() - start));
        }
        sendMouse(canvas.view, QEvent::MouseButtonRelease, content.bottomRight(), Qt::NoButton, Qt::ShiftModifier);
        state.PauseTiming();
        canvas.view.setSelection({}, {});
        canvas.paintFrame();
        state.ResumeTiming();
    }
    reportPercentiles(state, times);
    state.counters["selected_nodes"] = static_cast<double>(canvas.view.session().selection().nodeIds().size());
}
BENCHMARK(BM_RubberBandMove)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The pointer going from node to node over the whole diagram at the fit
// zoom: each move until the handles of the node left and the node entered
// are drawn.
void BM_HoverFromNodeToNode(benchmark::State& state) {
    Canvas canvas;
    canvas.store.load(sampleDocument());
    canvas.view.fitView(kFirstFitPadding);
    canvas.paintFrame();
    const auto& nodes = sampleDocument().nodes;
    std::vector<double> times;
    for (auto _ : state) {
        for (std::size_t i = 0; i < nodes.size(); i += 25) {
            const DiagramNode& node = *nodes[i];
            const QPointF centre(node.position.x + node.size.width / 2, node.position.y + node.size.height / 2);
            const auto start = Clock::now();
            sendMouse(canvas.view, QEvent::MouseMove, centre, Qt::NoButton);
            canvas.paintChanges();
            times.push_back(milliseconds(Clock::now() - start));
        }
    }
    reportPercentiles(state, times);
}
BENCHMARK(BM_HoverFromNodeToNode)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// A handle drag from node 500's right handle across the canvas at zoom 1:
// each move until the line and any lit handle are drawn, and the release
// until the new connector's batch has landed and the frame is painted.
void BM_HandleDrag(benchmark::State& state) {
    Canvas canvas;
    canvas.store.load(sampleDocument());
    canvas.view.setZoom(1);
    const DiagramNode& from = *sampleDocument().nodes[500];
    const DiagramNode& to = *sampleDocument().nodes[501];
    const QPointF start(from.position.x + from.size.width - 2, from.position.y + from.size.height / 2);
    const QPointF end(to.position.x, to.position.y + to.size.height / 2);
    canvas.view.centreOn((start + end) / 2);
    canvas.paintFrame();
    std::vector<double> moves;
    std::vector<double> releases;
    const std::size_t edges = sampleDocument().edges.size();
    double made = 0;
    for (auto _ : state) {
        sendMouse(canvas.view, QEvent::MouseMove, start, Qt::NoButton);
        sendMouse(canvas.view, QEvent::MouseButtonPress, start, Qt::LeftButton);
        constexpr int kMoves = 30;
        for (int move = 1; move <= kMoves; ++move) {
            const auto begin = Clock::now();
            sendMouse(canvas.view, QEvent::MouseMove, start + (end - start) * move / kMoves, Qt::LeftButton);
            canvas.paintChanges();
            moves.push_back(milliseconds(Clock::now() - begin));
        }
        const auto begin = Clock::now();
        sendMouse(canvas.view, QEvent::MouseButtonRelease, end, Qt::NoButton);
        while (canvas.store.busy()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        canvas.paintChanges();
        releases.push_back(milliseconds(Clock::now() - begin));
        made += static_cast<double>(canvas.store.document().edges.size() - edges);
        state.PauseTiming();
        canvas.store.undo();
        canvas.paintFrame();
        state.ResumeTiming();
    }
    std::sort(moves.begin(), moves.end());
    std::sort(releases.begin(), releases.end());
    state.counters["move_median_ms"] = moves[moves.size() / 2];
    state.counters["move_p95_ms"] = moves[moves.size() * 95 / 100];
    state.counters["release_median_ms"] = releases[releases.size() / 2];
    // 1 when every drag made its connector.
    state.counters["connected"] = made / static_cast<double>(state.iterations());
}
BENCHMARK(BM_HandleDrag)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// A zoom step paints the pictures of the whole view again; a pan paints
// only the strip it uncovers.
void BM_FrameAfterZoomStep(benchmark::State& state) {
    Canvas canvas;
    canvas.store.load(sampleDocument());
    canvas.view.fitView(kFirstFitPadding);
    canvas.paintFrame();
    const double fit = canvas.view.zoom();
    std::vector<double> times;
    int step = 0;
    for (auto _ : state) {
        ++step;
        const auto start = Clock::now();
        canvas.view.setZoom(step % 2 == 0 ? fit : fit * kZoomStep);
        canvas.paintFrame();
        times.push_back(milliseconds(Clock::now() - start));
    }
    reportPercentiles(state, times);
}
BENCHMARK(BM_FrameAfterZoomStep)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// Ten wheel notches one frame apart from the fit zoom, in and then out
// again: each step until its frame is painted, and from the last step until
// the sharp repaint has been painted by the window.
void BM_ZoomGesture(benchmark::State& state) {
    Canvas canvas;
    canvas.store.load(sampleDocument());
    canvas.view.fitView(kFirstFitPadding);
    canvas.paintFrame();
    constexpr int kSteps = 10;
    constexpr auto kFrameGap = std::chrono::milliseconds(16);
    std::vector<double> frames;
    std::vector<double> sharp;
    double sharpShare = 0;
    int gesture = 0;
    for (auto _ : state) {
        const int angle = gesture++ % 2 == 0 ? 120 : -120;
        Clock::time_point last;
        for (int step = 0; step < kSteps; ++step) {
            // The next notch comes a frame after the last one.
            while (step > 0 && Clock::now() - last < kFrameGap) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            }
            last = Clock::now();
            const QPointF pointer(720, 450);
            QWheelEvent wheel(pointer, canvas.view.viewport()->mapToGlobal(pointer), {}, QPoint(0, angle), Qt::NoButton,
                              Qt::ControlModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(canvas.view.viewport(), &wheel);
            canvas.paintChanges();
            frames.push_back(milliseconds(Clock::now() - last));
            if (!canvas.view.rooms().layers().scaledFrameShown()) sharpShare += 1;
        }
        while (canvas.view.rooms().layers().scaledFrameShown())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        sharp.push_back(milliseconds(Clock::now() - last));
    }
    std::sort(frames.begin(), frames.end());
    state.counters["frame_median_ms"] = frames[frames.size() / 2];
    state.counters["frame_max_ms"] = frames.back();
    // The first zoom in draws the labels for the first time at a legible
    // size, and shaping them is most of its sharp repaint: it is shown on
    // its own, the later gestures' figures without it.
    state.counters["sharp_after_last_first_ms"] = sharp.front();
    if (sharp.size() > 1) sharp.erase(sharp.begin());
    std::sort(sharp.begin(), sharp.end());
    state.counters["sharp_after_last_median_ms"] = sharp[sharp.size() / 2];
    state.counters["sharp_after_last_max_ms"] = sharp.back();
    // Steps whose own frame was painted sharp: 0 when every step showed the
    // pictures scaled.
    state.counters["sharp_steps"] = sharpShare;
}
BENCHMARK(BM_ZoomGesture)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_FrameAfterPan(benchmark::State& state) {
    Canvas canvas;
    canvas.store.load(sampleDocument());
    canvas.view.fitView(kFirstFitPadding);
    canvas.paintFrame();
    std::vector<double> times;
    int step = 0;
    for (auto _ : state) {
        ++step;
        const auto start = Clock::now();
        canvas.view.centreOn(canvas.view.viewCentre() + QPointF(step % 2 == 0 ? 40 : -40, 0) / canvas.view.zoom());
        canvas.paintFrame();
        times.push_back(milliseconds(Clock::now() - start));
    }
    reportPercentiles(state, times);
}
void BM_FullRepaintAtZoomOne(benchmark::State& state) {
    Canvas canvas;
    canvas.store.load(sampleDocument());
    canvas.view.setZoom(1);
    canvas.view.centreOn(canvas.view.rooms().sceneSync().contentBounds().center());
    canvas.paintFrame();
    std::vector<double> times;
    int step = 0;
    for (auto _ : state) {
        ++step;
        const auto start = Clock::now();
        canvas.view.setZoom(step % 2 == 0 ? 1.0 : 1.2);
        canvas.paintFrame();
        times.push_back(milliseconds(Clock::now() - start));
    }
    reportPercentiles(state, times);
}
BENCHMARK(BM_FullRepaintAtZoomOne)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

BENCHMARK(BM_FrameAfterPan)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

// The frame alone: background and dots, no items.
void BM_PaintEmptyCanvas(benchmark::State& state) {
    Canvas canvas;
    canvas.paintFrame();
    for (auto _ : state) canvas.paintFrame();
}
BENCHMARK(BM_PaintEmptyCanvas)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

void BM_ItemMemory(benchmark::State& state) {
    for (auto _ : state) {
        Canvas canvas;
        canvas.paintFrame();
        const long before = residentKilobytes();
        canvas.store.load(sampleDocument());
        canvas.view.fitView(kFirstFitPadding);
        canvas.paintFrame();
        state.counters["resident_growth_mb"] = static_cast<double>(residentKilobytes() - before) / 1024;
    }
}
BENCHMARK(BM_ItemMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Smart guides on their own: the query one pointer move of a drag makes,
// for a node of the sample moved across its neighbours at zoom 1, with the
// targets indexed once as the drag does.
void BM_SmartGuideSnap(benchmark::State& state) {
    const Document& document = sampleDocument();
    const DiagramNode& moved = *document.nodes[500];
    const SnapTargets targets = snapTargetsExcept(document, {moved.id});
    std::size_t step = 0;
    for (auto _ : state) {
        const double offset = static_cast<double>(step++ % 200) * 3;
        const GuideBox box{moved.position.x + offset, moved.position.y + offset / 2, moved.size.width,
                           moved.size.height};
        benchmark::DoNotOptimize(targets.snap(box, kSmartGuideTolerancePx, 800));
    }
}
BENCHMARK(BM_SmartGuideSnap)->Unit(benchmark::kMicrosecond);

// A person drags an ordinary node of the sample at zoom 1 past its
// neighbours, so the guides snap and are drawn on many moves: each pointer
// move until the moved items and the guides are drawn.
void BM_GuidedNodeDrag(benchmark::State& state) {
    Canvas canvas;
    canvas.store.load(sampleDocument());
    canvas.view.setZoom(1);
    const DiagramNode& node = *sampleDocument().nodes[500];
    const QPointF grab(node.position.x + node.size.width / 2, node.position.y + node.size.height / 2);
    canvas.view.centreOn(grab);
    canvas.paintFrame();
    std::vector<double> moves;
    std::vector<double> firstMoves;
    for (auto _ : state) {
        sendMouse(canvas.view, QEvent::MouseButtonPress, grab, Qt::LeftButton);
        for (int move = 1; move <= 40; ++move) {
            const auto start = Clock::now();
            sendMouse(canvas.view, QEvent::MouseMove, grab + QPointF(11 * move, 4 * move), Qt::LeftButton);
            canvas.paintChanges();
            (move == 1 ? firstMoves : moves).push_back(milliseconds(Clock::now() - start));
        }
        sendMouse(canvas.view, QEvent::MouseButtonRelease, grab + QPointF(440, 160), Qt::NoButton);
        while (canvas.store.busy()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        state.PauseTiming();
        canvas.store.undo();
        canvas.paintFrame();
        state.ResumeTiming();
    }
    std::sort(moves.begin(), moves.end());
    state.counters["move_median_ms"] = moves[moves.size() / 2];
    state.counters["move_p95_ms"] = moves[moves.size() * 95 / 100];
    state.counters["move_max_ms"] = moves.back();
    // The first move of each drag, reported apart from the others.
    std::sort(firstMoves.begin(), firstMoves.end());
    state.counters["first_move_median_ms"] = firstMoves[firstMoves.size() / 2];
}
BENCHMARK(BM_GuidedNodeDrag)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace
}  // namespace quillory

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
