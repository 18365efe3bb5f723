// Callbacks on a finished future: at once on the context's thread, posted
// from another thread, and never for a context that is gone.

#include "store/FutureWatch.h"

#include <QCoreApplication>
#include <QPromise>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace quillory {
namespace {

TEST(FutureWatchTest, CallsBackOnlyWhileTheContextLives) {
    struct Case {
        const char* name;
        bool contextGoesFirst;
        bool finishOnAnotherThread;
        int expectedCalls;
    };
    const Case cases[] = {
        {"finished on the context's thread: called at once", false, false, 1},
        {"finished on another thread: called on the context's thread", false, true, 1},
        {"the context went first: not called", true, false, 0},
        {"the context went first, finished elsewhere: not called", true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto context = std::make_unique<QObject>();
        QPromise<int> promise;
        promise.start();
        int calls = 0;
        int value = 0;
        QThread* calledOn = nullptr;
        onFinished(promise.future(), context.get(), [&](QFuture<int> finished) {
            ++calls;
            value = finished.result();
            calledOn = QThread::currentThread();
        });
        if (c.contextGoesFirst) context.reset();
        const auto finish = [&promise] {
            promise.addResult(7);
            promise.finish();
        };
        if (c.finishOnAnotherThread) {
            std::thread(finish).join();
            QTest::qWait(50);
        } else {
            finish();
            // Nothing may be left waiting in the event loop either.
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(calls, c.expectedCalls);
        if (c.expectedCalls == 1) {
            EXPECT_EQ(value, 7);
            EXPECT_EQ(calledOn, QThread::currentThread());
        }
    }
}

}  // namespace
}  // namespace quillory
