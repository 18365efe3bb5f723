// Benchmarks of the canvas view on the 1000-node / 5000-edge / 20-group
// document in a 1440 × 900 offscreen window: opening it, a one-node move
// and its undo (items updated and a frame painted), a full paint at the
// fit zoom, a frame after a zoom step and after a pan, and the memory the
// items hold.
//
// Run from the release build:
//   QT_QPA_PLATFORM=offscreen build/release/bench/canvas/canvas_bench

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <fstream>
#include <vector>

#include "canvas/CanvasView.h"
#include "document/DocumentFactory.h"
#include "document/testing/SampleDocument.h"
#include "lib/files/DesktopHostServices.h"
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
    CanvasView view{store};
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
