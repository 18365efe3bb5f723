#include "export/ReadinessWait.h"

#include <memory>
#include <vector>

#include <QTimer>

#include "canvas/CanvasView.h"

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

    // The timer belongs to `context`, so the wait ends with it. The first
    // look comes at once, from the event loop, and the next ones at the
    // poll interval: a canvas that already shows the document passes twice
    // one interval apart.
    auto* timer = new QTimer(context);
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, context, [wait, timer] {
        if (timer->intervalAsDuration() != wait->options.pollInterval) timer->setInterval(wait->options.pollInterval);
        const auto finish = [&](std::optional<std::string> failure) {
            timer->stop();
            timer->deleteLater();
            wait->done(std::move(failure));
        };
        if (wait->options.clock() > wait->deadline) {
            finish(readinessFailureMessage(wait->problems));
            return;
        }
        const CanvasView* view = wait->canvas();
        if (!view) return;  // not mounted: problems and passes stay as they are
        ReadinessResult result = checkReadiness(wait->document, wait->expectation, view->renderSnapshot());
        wait->problems = std::move(result.problems);
        if (!result.ready) {
            wait->passes = 0;
            return;
        }
        if (++wait->passes >= kReadinessPassesNeeded) finish(std::nullopt);
    });
    timer->start();
}

}  // namespace quillory
