// Benchmarks of the editor shell in a 1440 × 900 offscreen window: start
// with an empty document until the first frame is painted, undo on the
// 1000-node / 5000-edge / 20-group document until the window has redrawn,
// an app theme switch on that document, one check of the file watch, and
// a context menu from the right click on a node to its first paint.
//
// Run from the release build:
//   QT_QPA_PLATFORM=offscreen build/release/bench/shell/shell_bench

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <memory>
#include <vector>

#include "canvas/view/CanvasView.h"
#include "document/DocumentFile.h"
#include "document/testing/SampleDocument.h"
#include "files/DesktopHostServices.h"
#include "shell/inspector/Inspector.h"
#include "shell/look/SystemColorScheme.h"
#include "shell/window/ArrangeControls.h"
#include "shell/window/CanvasContextMenu.h"
#include "shell/window/EditorShell.h"
#include "store/DocumentStore.h"

#include "ShellBenchWindow.h"

namespace quillory {
namespace {

using bench::Clock;
using bench::milliseconds;
using bench::PaintCounter;
using bench::reportPercentiles;

const Document& sampleDocument() {
    static const Document document = testing::makeSampleDocument();
    return document;
}

// The shell, counting its own paints as well as its canvas's.
struct Window : bench::ShellWindow {
    PaintCounter shellPaints;
    Window() { shell.installEventFilter(&shellPaints); }
};

void BM_StartToFirstFrame(benchmark::State& state) {
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = Clock::now();
        auto window = std::make_unique<Window>();
        window->shell.show();
        Window::waitForPaint(window->shellPaints, 0);
        Window::waitForPaint(window->canvasPaints, 0);
        times.push_back(milliseconds(Clock::now() - start));
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
    state.counters["first_ms"] = times.front();
    reportPercentiles(state, times);
}
BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_UndoOnSample(benchmark::State& state) {
    Window window;
    window.store.load(sampleDocument());
    window.shell.show();
    Window::waitForPaint(window.canvasPaints, 0);
    window.shell.canvas()->fitView(kFirstFitPadding);
    const std::string nodeId = sampleDocument().nodes[500]->id;
    std::vector<double> times;
    for (auto _ : state) {
        state.PauseTiming();
        const auto future = window.store.commit(
            Json::array({{{"type", "moveNode"}, {"nodeId", nodeId}, {"position", {{"x", 90}, {"y", 60}}}}}));
        while (!future.isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::processEvents();
        const int before = window.canvasPaints.paints;
        state.ResumeTiming();
        const auto start = Clock::now();
        window.shell.undo();
        Window::waitForPaint(window.canvasPaints, before);
        times.push_back(milliseconds(Clock::now() - start));
    }
    reportPercentiles(state, times);
}
BENCHMARK(BM_UndoOnSample)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

// The shell's own share of a store change on the big document: its bars,
// toolbar states, appearance controls and the inspector brought up to date
// (a status change, which the canvas ignores).
void BM_ShellRefreshOnSample(benchmark::State& state) {
    Window window;
    window.store.load(sampleDocument());
    window.shell.show();
    Window::waitForPaint(window.canvasPaints, 0);
    int step = 0;
    for (auto _ : state) window.store.setStatus("Status " + std::to_string(++step));
}
BENCHMARK(BM_ShellRefreshOnSample)->Unit(benchmark::kMicrosecond);

void BM_AppThemeSwitchOnSample(benchmark::State& state) {
    Window window;
    Document document = sampleDocument();
    document.appearance.theme = Theme::App;
    window.store.load(document);
    window.shell.show();
    Window::waitForPaint(window.canvasPaints, 0);
    window.shell.canvas()->fitView(kFirstFitPadding);
    std::vector<double> times;
    bool dark = false;
    for (auto _ : state) {
        QCoreApplication::processEvents();
        const int before = window.canvasPaints.paints;
        dark = !dark;
        const auto start = Clock::now();
        window.shell.setAppThemePreference(dark ? AppThemePreference::Dark : AppThemePreference::Light);
        Window::waitForPaint(window.canvasPaints, before);
        times.push_back(milliseconds(Clock::now() - start));
    }
    reportPercentiles(state, times);
}
BENCHMARK(BM_AppThemeSwitchOnSample)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// The session's theme alone: the canvas's items redrawn in the other theme
// and the inspector's colour defaults with them, the shell's palette
// untouched.
void BM_CanvasThemeSwitchOnSample(benchmark::State& state) {
    Window window;
    Document document = sampleDocument();
    document.appearance.theme = Theme::App;
    window.store.load(document);
    window.shell.show();
    Window::waitForPaint(window.canvasPaints, 0);
    window.shell.canvas()->fitView(kFirstFitPadding);
    std::vector<double> times;
    bool dark = false;
    for (auto _ : state) {
        QCoreApplication::processEvents();
        const int before = window.canvasPaints.paints;
        dark = !dark;
        const auto start = Clock::now();
        window.session.setAppTheme(dark ? ResolvedTheme::Dark : ResolvedTheme::Light);
        Window::waitForPaint(window.canvasPaints, before);
        times.push_back(milliseconds(Clock::now() - start));
    }
    reportPercentiles(state, times);
}
BENCHMARK(BM_CanvasThemeSwitchOnSample)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// The shell's share of the switch: the palette of the window content
// applied and the window repainted, on an empty document.
void BM_ShellPaletteSwitch(benchmark::State& state) {
    Window window;
    window.shell.show();
    Window::waitForPaint(window.shellPaints, 0);
    std::vector<double> times;
    bool dark = false;
    for (auto _ : state) {
        QCoreApplication::processEvents();
        const int before = window.shellPaints.paints;
        dark = !dark;
        const auto start = Clock::now();
        window.shell.setAppThemePreference(dark ? AppThemePreference::Dark : AppThemePreference::Light);
        Window::waitForPaint(window.shellPaints, before);
        times.push_back(milliseconds(Clock::now() - start));
    }
    reportPercentiles(state, times);
}
BENCHMARK(BM_ShellPaletteSwitch)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// One keystroke in the selected node's Label field: committed through the
// store, the inspector refreshed and the canvas repainted.
void BM_InspectorKeystrokeOnSample(benchmark::State& state) {
    Window window;
    window.store.load(sampleDocument());
    window.shell.show();
    Window::waitForPaint(window.canvasPaints, 0);
    window.shell.canvas()->fitView(kFirstFitPadding);
    window.shell.selection().set({sampleDocument().nodes[500]->id}, {});
    QCoreApplication::processEvents();
    auto* label = window.shell.inspector()
                      ->findChild<QWidget*>(QStringLiteral("nodePanel"))
                      ->findChild<QLineEdit*>(QStringLiteral("Label"));
    label->setFocus();
    label->end(false);
    std::vector<double> times;
    for (auto _ : state) {
        QCoreApplication::processEvents();
        const int before = window.canvasPaints.paints;
        const auto start = Clock::now();
        QTest::keyClick(label, Qt::Key_X);
        while (window.store.busy()) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        Window::waitForPaint(window.canvasPaints, before);
        times.push_back(milliseconds(Clock::now() - start));
    }
    reportPercentiles(state, times);
}
BENCHMARK(BM_InspectorKeystrokeOnSample)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);

// The same label change committed straight to the store with nothing
// selected: the store's and the canvas's share of a keystroke.
void BM_LabelCommitWithoutInspectorOnSample(benchmark::State& state) {
    Window window;
    window.store.load(sampleDocument());
    window.shell.show();
    Window::waitForPaint(window.canvasPaints, 0);
    window.shell.canvas()->fitView(kFirstFitPadding);
    const std::string nodeId = sampleDocument().nodes[500]->id;
    std::string label = sampleDocument().nodes[500]->label;
    std::vector<double> times;
    for (auto _ : state) {
        QCoreApplication::processEvents();
        const int before = window.canvasPaints.paints;
        label += "x";
        const auto start = Clock::now();
        window.store.commit(Json::array({{{"type", "updateNode"}, {"nodeId", nodeId}, {"patch", {{"label", label}}}}}));
        while (window.store.busy()) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        Window::waitForPaint(window.canvasPaints, before);
        times.push_back(milliseconds(Clock::now() - start));
    }
    reportPercentiles(state, times);
}
BENCHMARK(BM_LabelCommitWithoutInspectorOnSample)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);

// Another node selected: the node panel shows its fields.
void BM_InspectorSelectNodeOnSample(benchmark::State& state) {
    Window window;
    window.store.load(sampleDocument());
    window.shell.show();
    Window::waitForPaint(window.canvasPaints, 0);
    std::vector<double> times;
    std::size_t index = 0;
    for (auto _ : state) {
        index = (index + 97) % sampleDocument().nodes.size();
        const auto start = Clock::now();
        window.shell.selection().set({sampleDocument().nodes[index]->id}, {});
        times.push_back(milliseconds(Clock::now() - start));
    }
    reportPercentiles(state, times);
}
BENCHMARK(BM_InspectorSelectNodeOnSample)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);

// A node renamed while a connector is shown: its Source and Target lists of
// 1000 nodes built again.
// With `connectorShown` false the document panel is shown instead: the
// same rename without the lists, so the difference is the lists' share.
void BM_InspectorEndListsOnSample(benchmark::State& state) {
    const bool connectorShown = state.range(0) != 0;
    Window window;
    window.store.load(sampleDocument());
    window.shell.show();
    Window::waitForPaint(window.canvasPaints, 0);
    if (connectorShown) window.shell.selection().set({}, {sampleDocument().edges[10]->id});
    std::vector<double> times;
    int step = 0;
    for (auto _ : state) {
        Document renamed = sampleDocument();
        auto node = std::make_shared<DiagramNode>(*renamed.nodes[3]);
        node->label = "Renamed " + std::to_string(++step);
        renamed.nodes[3] = node;
        state.PauseTiming();
        window.store.replaceDocument(Document(sampleDocument()));
        state.ResumeTiming();
        const auto start = Clock::now();
        window.store.replaceDocument(std::move(renamed));
        times.push_back(milliseconds(Clock::now() - start));
    }
    reportPercentiles(state, times);
}
BENCHMARK(BM_InspectorEndListsOnSample)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// One tick of the watch on an open, unchanged file: one metadata query.
void BM_FileWatchCheck(benchmark::State& state) {
    Window window;
    const std::string path = window.folder.filePath(QStringLiteral("watched.quillory.json")).toStdString();
    std::ofstream(path) << writeDocumentFile(sampleDocument());
    window.shell.fileCommands().openFlow(path, true);
    while (window.store.filePath() != path || window.store.busy()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    if (!window.store.lastSavedModifiedMs()) state.SkipWithError("the file was not opened");
    for (auto _ : state) window.shell.fileCommands().checkOpenFile();
    if (window.store.conflict()) state.SkipWithError("the unchanged file was taken for an outside change");
}
BENCHMARK(BM_FileWatchCheck)->Unit(benchmark::kMicrosecond);

// The window left alone with a file open, for two watch periods and a bit:
// the CPU time the process spends per second of idling.
void BM_IdleWithWatchedFile(benchmark::State& state) {
    Window window;
    const std::string path = window.folder.filePath(QStringLiteral("idle.quillory.json")).toStdString();
    std::ofstream(path) << writeDocumentFile(sampleDocument());
    window.shell.show();
    window.shell.fileCommands().openFlow(path, true);
    while (window.store.filePath() != path || window.store.busy()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // Let the first frame of the big document settle.
    const auto settled = Clock::now() + std::chrono::milliseconds(500);
    while (Clock::now() < settled) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    for (auto _ : state) {
        const std::clock_t cpuBefore = std::clock();
        const auto start = Clock::now();
        QEventLoop loop;
        QTimer::singleShot(4500, &loop, &QEventLoop::quit);
        loop.exec();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const double cpuMs = 1000.0 * static_cast<double>(std::clock() - cpuBefore) / CLOCKS_PER_SEC;
        state.counters["cpu_ms_per_s"] = cpuMs / seconds;
    }
}
BENCHMARK(BM_IdleWithWatchedFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// A right click on a node of the sample in the whole window: from the
// request until the menu's first paint.
void BM_ContextMenuFirstPaint(benchmark::State& state) {
    Window window;
    window.store.load(sampleDocument());
    window.shell.show();
    Window::waitForPaint(window.canvasPaints, 0);
    CanvasView& canvas = *window.shell.canvas();
    canvas.setZoom(1);
    const DiagramNode& node = *sampleDocument().nodes[500];
    const QPointF centre(node.position.x + node.size.width / 2, node.position.y + node.size.height / 2);
    canvas.centreOn(centre);
    QCoreApplication::processEvents();
    CanvasContextMenu& menus = window.shell.arrangeControls().contextMenu();
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = Clock::now();
        menus.openAt(canvas.mapFromScene(centre));
        PaintCounter menuPaints;
        QMenu* menu = menus.menu();
        menu->installEventFilter(&menuPaints);
        Window::waitForPaint(menuPaints, 0);
        times.push_back(milliseconds(Clock::now() - start));
        state.PauseTiming();
        menu->removeEventFilter(&menuPaints);
        menu->close();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["first_ms"] = times.front();
    reportPercentiles(state, times);
}
BENCHMARK(BM_ContextMenuFirstPaint)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace
}  // namespace quillory

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
