#include "export/ReadinessWait.h"

#include <memory>
#include <vector>

#include <QTimer>

#include "canvas/view/CanvasCapture.h"

namespace quillory {

void waitUntilCanvasShows(QObject* context, CanvasLookup canvas, Document document, ReadinessExpectation expectation,
                          std::function<void(std::optional<std::string> failure)> done, ReadinessWaitOptions options) {
    struct Wait {
        CanvasLookup canvas;
        Document document;
        ReadinessExpectation expectation;
        std::function<void(std::optional<std::string>)> done;
        ReadinessWaitOptions options;
        std::chrono::steady_clock::time_point deadline;
        std::vector<std::string> problems{std::string(kCanvasNotMountedProblem)};
        int passes = 0;
    };
    auto wait = std::make_shared<Wait>();
    wait->canvas = std::move(canvas);
    wait->document = std::move(document);
    wait->expectation = std::move(expectation);
    wait->done = std::move(done);
    wait->options = std::move(options);
    wait->deadline = wait->options.clock() + wait->options.timeout;

    // One look at the canvas: its problems, and the passes in a row.
    const auto look = [wait] {
        const CanvasCapture* view = wait->canvas();
        if (!view) return;  // not mounted: problems and passes stay as they are
        ReadinessResult result = checkReadiness(wait->document, wait->expectation, view->renderSnapshot());
        wait->problems = std::move(result.problems);
        wait->passes = result.ready ? wait->passes + 1 : 0;
    };
    // The first look comes at once, before the event loop runs the repaint
    // that a change of document queues: a canvas that already shows the
    // document passes it, and the next look one poll interval later. The
    // answer always comes from the timer, never from within this call.
    if (wait->options.clock() <= wait->deadline) look();
    // The timer belongs to `context`, so the wait ends with it.
    auto* timer = new QTimer(context);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(wait->options.pollInterval);
    QObject::connect(timer, &QTimer::timeout, context, [wait, timer, look] {
        const bool late = wait->options.clock() > wait->deadline;
        if (!late) look();
        if (!late && wait->passes < kReadinessPassesNeeded) return;
        timer->stop();
        timer->deleteLater();
        wait->done(late ? std::optional(readinessFailureMessage(wait->problems)) : std::nullopt);
    });
    timer->start();
}

}  // namespace quillory
