#pragma once

// What the shell's benchmarks share: the editor shell as the editor builds
// it, on a real store with its settings in a temporary folder, a paint
// counter on its canvas, and the percentiles every benchmark reports.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEvent>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "canvas/view/CanvasView.h"
#include "files/DesktopHostServices.h"
#include "session/EditorSession.h"
#include "shell/look/SystemColorScheme.h"
#include "shell/window/EditorShell.h"
#include "store/DocumentStore.h"

namespace quillory::bench {

using Clock = std::chrono::steady_clock;

inline double milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// The median, 95th percentile and largest of `times`, named with `prefix`.
inline void reportPercentiles(benchmark::State& state, std::vector<double> times, const std::string& prefix = {}) {
    if (times.empty()) return;
    std::sort(times.begin(), times.end());
    state.counters[prefix + "median_ms"] = times[times.size() / 2];
    state.counters[prefix + "p95_ms"] = times[std::min(times.size() - 1, times.size() * 95 / 100)];
    state.counters[prefix + "max_ms"] = times.back();
}

// Counts paint events of one widget.
class PaintCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
    int paints = 0;
};

// The 1440 × 900 shell, not yet shown, counting its canvas's paints.
struct ShellWindow {
    QTemporaryDir folder;
    QSettings settings{folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat};
    FixedColorScheme system{ResolvedTheme::Light};
    DesktopHostServices host;
    DocumentStore store{host};
    EditorSession session;
    EditorShell shell{store, session, host, settings, system};
    PaintCounter canvasPaints;

    ShellWindow() {
        shell.canvas()->viewport()->installEventFilter(&canvasPaints);
        shell.resize(1440, 900);
    }

    // Runs the event loop until `counter` has seen a paint after `before`.
    static void waitForPaint(PaintCounter& counter, int before) {
        while (counter.paints == before) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
};

}  // namespace quillory::bench
