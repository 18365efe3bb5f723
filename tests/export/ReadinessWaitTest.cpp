// The readiness wait on the real canvas: when it passes, and the problems it
// fails with at the deadline. The clock is injected except in one case,
// which waits out the real 5000 ms.

#include "export/ReadinessWait.h"

#include <QTest>

#include <gtest/gtest.h>

#include <chrono>

#include "canvas/view/CanvasView.h"
#include "files/DesktopHostServices.h"
#include "store/DocumentStore.h"
#include "support/DocumentBuilder.h"

namespace quillory {
namespace {

using namespace std::chrono_literals;
using testing::makeDocument;
using testing::makeEdge;
using testing::makeGroup;
using testing::makeNode;

// An empty failure means the wait passed, but only once finished is true; before the callback
// runs, failure is empty too.
struct WaitOutcome {
    bool finished = false;
    std::optional<std::string> failure;
};

// A clock that moves on by `step` every time it is read, so a deadline of
// 5000 ms passes after a known number of polls without waiting for it.
ReadinessWaitOptions steppingClock(std::chrono::milliseconds step) {
    // The time is shared, so every copy of the options advances the same clock. It starts at the
    // clock's epoch, and with a step of 100 ms the readings are 100, 200, 300 ms and so on.
    auto now = std::make_shared<std::chrono::steady_clock::time_point>();
    ReadinessWaitOptions options;
    options.pollInterval = 1ms;
    options.clock = [now, step] {
        *now += step;
        return *now;
    };
    return options;
}

class ReadinessWaitTest : public ::testing::Test {
protected:
    void SetUp() override {
        view_.resize(800, 600);
        view_.show();
        // A fatal failure here skips the test body, so no case runs against a window that was
        // never exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view_));
    }

    // Turns the callback-based wait into a blocking call by running the event loop until the
    // callback reports. timeoutMs is real time and only guards against a callback that never
    // comes, so it has to be longer than the real readiness deadline.
    WaitOutcome wait(CanvasLookup canvas, const Document& document, ReadinessExpectation expectation,
                     ReadinessWaitOptions options, int timeoutMs = 20000) {
        // The callback holds its own share of the outcome, so a call that arrives after this
        // function has given up still writes to live memory.
        auto outcome = std::make_shared<WaitOutcome>();
        waitUntilCanvasShows(
            &context_, std::move(canvas), document, std::move(expectation),
            [outcome](std::optional<std::string> failure) {
                EXPECT_FALSE(outcome->finished) << "called twice";
                outcome->finished = true;
                outcome->failure = std::move(failure);
            },
            std::move(options));
        // If this times out, the returned failure is empty and looks like a pass, but the
        // expectation has already marked the test as failed.
        EXPECT_TRUE(QTest::qWaitFor([&] { return outcome->finished; }, timeoutMs));
        return *outcome;
    }

    CanvasLookup canvas() {
        return [this] { return &view_; };
    }

    // The order matters: the store is built from the host and the view from the store and session,
    // and destruction runs in reverse, so the view goes before what it refers to.
    DesktopHostServices host_;
    DocumentStore store_{host_};
    EditorSession session_;
    CanvasView view_{store_, session_};
    QObject context_;
};

TEST_F(ReadinessWaitTest, PassesOnceTheCanvasShowsTheDocument) {
    DiagramEdge free = makeEdge("free", "a", std::nullopt);
    free.targetPoint = Point{400, 300};
    struct Case {
        const char* name;
        Document document;
    };
    const Case cases[] = {
        {"empty document", makeDocument({})},
        {"free target end: its anchor is drawn", makeDocument({makeNode("a", 0, 0)}, {free})},
        {"group whose members are gone: no frame expected",
         makeDocument({makeNode("a", 0, 0)}, {}, {makeGroup("g", {}), makeGroup("h", {"a"})})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The wait is given the store's own document after loading, so canvas and expectation
        // start from the same revision.
        store_.load(c.document);
        const WaitOutcome outcome = wait(canvas(), store_.document(), {ResolvedTheme::Light, "transparent"}, {});
        EXPECT_FALSE(outcome.failure) << outcome.failure.value_or("");
    }
}

TEST_F(ReadinessWaitTest, FailsAtTheDeadlineWithTheLastProblems) {
    Document shown = makeDocument({makeNode("a", 0, 0)});
    shown.revision = 7;
    store_.load(shown);
    Document wanted = shown;
    // Only the revision differs, and this copy is never loaded, so the mismatch cannot clear
    // before the deadline.
    wanted.revision = 8;
    struct Case {
        const char* name;
        CanvasLookup canvas;
        Document document;
        ReadinessExpectation expectation;
        std::string message;
    };
    // Messages are compared whole, so the order of the problems and the "; " between them count.
    // The last case waits for the shown document, which leaves revision out of its message.
    const Case cases[] = {
        {"no canvas",
         [] { return static_cast<const CanvasView*>(nullptr); },
         wanted,
         {ResolvedTheme::Light, "transparent"},
         "Canonical renderer did not become ready: the canonical canvas is not mounted"},
        {"frozen at revision 7",
         canvas(),
         wanted,
         {ResolvedTheme::Light, "transparent"},
         "Canonical renderer did not become ready: revision is 7, expected 8"},
        {"another theme and background",
         canvas(),
         shown,
         {ResolvedTheme::Dark, "#ffffff"},
         "Canonical renderer did not become ready: theme is light, expected dark; "
         "background is transparent, expected #ffffff"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // At 100 ms a reading, 5000 ms pass in about 50 readings, with real pauses of only 1 ms
        // between polls.
        const WaitOutcome outcome = wait(c.canvas, c.document, c.expectation, steppingClock(100ms));
        EXPECT_EQ(outcome.failure, c.message);
    }
}

TEST_F(ReadinessWaitTest, NeedsTwoPassesInARow) {
    store_.load(makeDocument({}));
    // The clock passes the deadline on its third reading: the start, one
    // poll that passes, then the deadline.
    auto readings = std::make_shared<int>(0);
    ReadinessWaitOptions options;
    options.pollInterval = 1ms;
    options.timeout = 1000ms;
    options.clock = [readings] {
        // Readings 1 and 2 give 0 ms, which puts the deadline at 1000 ms; reading 3 and later give
        // 5000 ms, well past it.
        return std::chrono::steady_clock::time_point(std::chrono::milliseconds(++*readings >= 3 ? 5000 : 0));
    };
    const WaitOutcome once = wait(canvas(), store_.document(), {ResolvedTheme::Light, "transparent"}, options);
    // One pass alone is not enough: the deadline came first, with no problem left.
    EXPECT_EQ(once.failure, "Canonical renderer did not become ready: ");
}

TEST_F(ReadinessWaitTest, WaitsTheRealFiveSecondsForACanvasThatNeverComes) {
    const auto start = std::chrono::steady_clock::now();
    // Empty options leave the default clock in place. The temporary document lives until the whole
    // call returns, so it outlasts the polling.
    const WaitOutcome outcome = wait([] { return static_cast<const CanvasView*>(nullptr); }, makeDocument({}),
                                     {ResolvedTheme::Light, "transparent"}, {}, 20000);
    EXPECT_EQ(outcome.failure, "Canonical renderer did not become ready: the canonical canvas is not mounted");
    // This is a lower bound only; the 20000 ms guard limits how late the failure may come.
    EXPECT_GE(std::chrono::steady_clock::now() - start, kReadinessTimeout);
}

}  // namespace
}  // namespace quillory
