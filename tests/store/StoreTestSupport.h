#pragma once

// Helpers for driving the store through the Qt event loop.

#include <gtest/gtest.h>

#include <QFuture>
#include <QTest>

#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>

#include "document/Document.h"
#include "document/HostError.h"
#include "files/DesktopHostServices.h"

namespace quillory::testing {

// Runs the event loop until `future` has finished (at most ten seconds).
template <typename T>
bool finish(const QFuture<T>& future) {
    return QTest::qWaitFor([&] { return future.isFinished(); }, 10000);
}

// The message of the failure `future` finished with, or "(no error)".
template <typename T>
std::string failureOf(QFuture<T> future) {
    if (!finish(future)) return "(not finished)";
    try {
        future.waitForFinished();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "(no error)";
}

inline Json addNode(const std::string& id, const std::string& label = "Node") {
    return Json{{"type", "addNode"}, {"node", {{"id", id}, {"label", label}}}};
}

inline Json updateLabel(const std::string& id, const std::string& label) {
    return Json{{"type", "updateNode"}, {"nodeId", id}, {"patch", {{"label", label}}}};
}

inline Json batch(Json operation) { return Json::array({std::move(operation)}); }

// The real file services, with two things a test can add: writes that wait
// until the test lets them go (to act while a write is under way) and a
// failing modification-time query. Calls arrive on the store's worker.
class GatedHost : public DesktopHostServices {
public:
    void saveTextFile(const std::string& path, std::string_view content) override {
        {
            std::unique_lock lock(mutex_);
            ++writesStarted_;
            changed_.notify_all();
            changed_.wait(lock, [&] { return !holdWrites_; });
        }
        DesktopHostServices::saveTextFile(path, content);
    }

    FileInfo fileInfo(const std::string& path) override {
        if (failFileInfo) throw HostError("metadata unavailable");
        return DesktopHostServices::fileInfo(path);
    }

    void holdWrites() {
        std::lock_guard lock(mutex_);
        holdWrites_ = true;
    }
    void releaseWrites() {
        std::lock_guard lock(mutex_);
        holdWrites_ = false;
        changed_.notify_all();
    }
    // Keeps the event loop running until `count` writes have begun.
    bool waitForWrites(int count) {
        return QTest::qWaitFor(
            [&] {
                std::lock_guard lock(mutex_);
                return writesStarted_ >= count;
            },
            10000);
    }

    bool failFileInfo = false;

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool holdWrites_ = false;
    int writesStarted_ = 0;
};

}  // namespace quillory::testing
