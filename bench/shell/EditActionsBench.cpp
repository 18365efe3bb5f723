// Benchmarks of the person's editing actions on the 1000-node / 5000-edge /
// 20-group sample in a 1440 × 900 offscreen shell: a copy of 500 selected
// nodes (the fragment on the clipboard, and apart from it the pictures that
// follow), a paste of them at the pointer until the canvas has redrawn, and
// Control+A until the canvas has redrawn the selection.
//
// Run from the release build:
//   QT_QPA_PLATFORM=offscreen build/release/bench/shell/edit_actions_bench

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "canvas/view/CanvasView.h"
#include "document/testing/SampleDocument.h"
#include "files/DesktopHostServices.h"
#include "shell/look/SystemColorScheme.h"
#include "shell/window/EditActions.h"
#include "shell/window/EditorShell.h"
#include "store/DocumentStore.h"

#include "ShellBenchWindow.h"

namespace quillory {
namespace {

using bench::Clock;
using bench::milliseconds;
using bench::reportPercentiles;

constexpr std::size_t kCopiedNodes = 500;

// The shell on the sample, shown and settled.
struct Window : bench::ShellWindow {
    // With `fit` the whole sample is in view; otherwise the view is at 100 %
    // on its middle, as a person works.
    explicit Window(bool fit = true) {
        store.load(testing::makeSampleDocument());
        shell.show();
        waitForPaint(0);
        shell.canvas()->fitView(kFirstFitPadding);
        if (!fit) shell.canvas()->setZoom(1);
        settle();
    }
    EditActions& actions() { return shell.editActions(); }
    void waitForPaint(int before) { ShellWindow::waitForPaint(canvasPaints, before); }
    void settle() {
        while (store.busy()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::processEvents();
    }
    void selectFirstNodes(std::size_t count) {
        std::vector<std::string> ids;
        for (const NodePtr& node : store.document().nodes) {
            if (ids.size() == count) break;
            ids.push_back(node->id);
        }
        shell.canvas()->setSelection(std::move(ids), {});
        QCoreApplication::processEvents();
    }
    void pointAt(QPointF canvasPoint) {
        CanvasView& canvas = *shell.canvas();
        const QPointF point = canvas.mapFromScene(canvasPoint);
        QMouseEvent move(QEvent::MouseMove, point, canvas.viewport()->mapToGlobal(point), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(canvas.viewport(), &move);
    }
};

void BM_CopyOf500SelectedNodes(benchmark::State& state) {
    Window window;
    window.selectFirstNodes(kCopiedNodes);
    std::vector<double> times;
    std::vector<double> pictures;
    for (auto _ : state) {
        bool placed = false;
        const auto connection =
            QObject::connect(&window.actions(), &EditActions::picturesPlaced, [&](bool) { placed = true; });
        const auto start = Clock::now();
        window.actions().copy();
        const auto copied = Clock::now();
        times.push_back(milliseconds(copied - start));
        state.PauseTiming();
        while (!placed) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        pictures.push_back(milliseconds(Clock::now() - start));
        QObject::disconnect(connection);
        state.ResumeTiming();
    }
    reportPercentiles(state, times);
    reportPercentiles(state, pictures, "pictures_");
}
BENCHMARK(BM_CopyOf500SelectedNodes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_PasteOf500NodesToTheRedrawnFrame(benchmark::State& state) {
    Window window(state.range(0) == 1);
    window.selectFirstNodes(kCopiedNodes);
    window.actions().copy();
    const QPointF middle = window.shell.canvas()->visibleCanvasRect().center();
    std::vector<double> times;
    std::vector<double> landed;
    for (auto _ : state) {
        window.pointAt(middle);
        const std::int64_t revision = window.store.document().revision;
        const int before = window.canvasPaints.paints;
        const auto start = Clock::now();
        window.actions().paste();
        while (window.store.document().revision == revision || window.store.busy()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        landed.push_back(milliseconds(Clock::now() - start));
        window.waitForPaint(before);
        times.push_back(milliseconds(Clock::now() - start));
        state.PauseTiming();
        window.store.undo();
        window.settle();
        state.ResumeTiming();
    }
    reportPercentiles(state, times);
    // The batch landed in the store and the canvas rebuilt, before the paint.
    reportPercentiles(state, landed, "landed_");
}
// Argument 1: the whole sample in view; 0: at 100 %.
BENCHMARK(BM_PasteOf500NodesToTheRedrawnFrame)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20);

void BM_SelectAllToTheRedrawnFrame(benchmark::State& state) {
    Window window(state.range(0) == 1);
    std::vector<double> times;
    std::vector<double> selected;
    for (auto _ : state) {
        state.PauseTiming();
        window.shell.selection().clear();
        window.settle();
        const int before = window.canvasPaints.paints;
        state.ResumeTiming();
        const auto start = Clock::now();
        window.actions().selectAll();
        selected.push_back(milliseconds(Clock::now() - start));
        window.waitForPaint(before);
        times.push_back(milliseconds(Clock::now() - start));
    }
    reportPercentiles(state, times);
    // The selection's own share, before the canvas paints it.
    reportPercentiles(state, selected, "selection_");
}
BENCHMARK(BM_SelectAllToTheRedrawnFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace
}  // namespace quillory

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Settings written by the code under test stay out of the person's own.
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
