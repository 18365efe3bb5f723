#pragma once

// The readiness wait: polls the canvas until its render snapshot passes the
// readiness check twice in a row, or gives up at a deadline. It polls on a
// timer rather than on paint events, because a minimised or offscreen
// window gets none. The clock can be injected so tests need not wait out
// the deadline.

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include <QObject>

#include "document/Document.h"
#include "export/RenderReadiness.h"

namespace quillory {

class CanvasCapture;

inline constexpr std::chrono::milliseconds kReadinessPollInterval{16};
inline constexpr std::chrono::milliseconds kReadinessTimeout{5000};
inline constexpr int kReadinessPassesNeeded = 2;

struct ReadinessWaitOptions {
    std::chrono::milliseconds pollInterval = kReadinessPollInterval;
    std::chrono::milliseconds timeout = kReadinessTimeout;
    std::function<std::chrono::steady_clock::time_point()> clock = [] { return std::chrono::steady_clock::now(); };
};

// The canonical canvas, or null while there is none.
using CanvasLookup = std::function<const CanvasCapture*()>;

// Calls `done` once, on `context`'s thread: with no message when the canvas
// that `canvas` finds shows `document` as `expectation` asks, or with
// "Canonical renderer did not become ready: " and the last problems found
// once the clock passes the deadline. The wait ends without calling `done`
// when `context` is destroyed.
void waitUntilCanvasShows(QObject* context, CanvasLookup canvas, Document document, ReadinessExpectation expectation,
                          std::function<void(std::optional<std::string> failure)> done,
                          ReadinessWaitOptions options = {});

}  // namespace quillory
