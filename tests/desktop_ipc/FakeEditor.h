/*
 * Request events enter through the emitter made by context() and are filed in one of two queues,
 * depending on the mode at that moment. The responder thread drains one queue and answers through
 * the shared state, while the other waits for a test to call takeHeldEvent. One mutex guards the
 * queues and flags, and one condition variable wakes both kinds of waiter. The emitter keeps a
 * pointer to this object, so a context must not be used after its FakeEditor is gone.
 */
#pragma once

// Stands in for the editor half: records every request event the server
// hands over and, when told to, answers each one from a thread of its own
// (as the GUI thread would) through complete_desktop_ipc_request.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "desktop_ipc/DesktopIpcContext.h"
#include "desktop_ipc/DesktopIpcState.h"
#include "desktop_ipc/ResponseEnvelope.h"

namespace quillory::testing {

class FakeEditor {
public:
    explicit FakeEditor(std::shared_ptr<DesktopIpcState> state) : state_(std::move(state)) {
        responder_ = std::thread([this] { answerLoop(); });
    }
    // The flag is set under the mutex so that the responder cannot miss it between testing its
    // condition and going to sleep. The join comes before the members it uses are destroyed.
    // Events still queued at this point stay unanswered.
    ~FakeEditor() {
        {
            std::lock_guard lock(mutex_);
            quitting_ = true;
        }
        changed_.notify_all();
        responder_.join();
    }

    DesktopIpcContext context(const char* appIdentifier = "com.quillory.desktop") {
        return DesktopIpcContext{appIdentifier,
                                 [this](std::string_view name, const Json& payload) { return onEvent(name, payload); }};
    }

    // Answer every event with {"echo": command}, or hold them unanswered.
    void answerAutomatically(bool on) {
        {
            // The switch decides where later events go and does not move earlier ones. Held events
            // stay held, and queued ones wait until answering is turned on again, which is why the
            // responder is notified.
            std::lock_guard lock(mutex_);
            automatic_ = on;
        }
        changed_.notify_all();
    }
    // Refuse every event with this text.
    void refuseWith(std::optional<std::string> text) {
        // Passing std::nullopt makes the editor accept events again.
        std::lock_guard lock(mutex_);
        refusal_ = std::move(text);
    }

    // Waits for the next held event and returns its payload.
    Json takeHeldEvent(std::chrono::seconds timeout = std::chrono::seconds(10)) {
        std::unique_lock lock(mutex_);
        // The condition is tested before sleeping, so an event that arrived earlier is returned at
        // once. On a timeout the failure is recorded but the test goes on with a null payload.
        if (!changed_.wait_for(lock, timeout, [this] { return !held_.empty(); })) {
            ADD_FAILURE() << "no request event arrived";
            return nullptr;
        }
        Json payload = std::move(held_.front());
        held_.pop_front();
        return payload;
    }

    int eventCount() const {
        std::lock_guard lock(mutex_);
        return eventCount_;
    }

    // For the payload {"id":"r1","command":7} this gives a success envelope for r1 with the result
    // {"echo":7}.
    static Json echoResponse(const Json& payload) {
        return successEnvelope(payload["id"].get<std::string>(), Json{{"echo", payload["command"]}});
    }

private:
    std::optional<std::string> onEvent(std::string_view name, const Json& payload) {
        EXPECT_EQ(name, kIpcRequestEvent);
        {
            std::lock_guard lock(mutex_);
            // A refused event is neither counted nor stored, so eventCount() tells how many were
            // accepted.
            if (refusal_) return refusal_;
            ++eventCount_;
            (automatic_ ? queued_ : held_).push_back(payload);
        }
        // A test and the responder may both be waiting on this variable for different conditions.
        // Waking just one could pick the one with nothing to do.
        changed_.notify_all();
        return std::nullopt;
    }

    void answerLoop() {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return quitting_ || (automatic_ && !queued_.empty()); });
            // Quitting is checked before the queue, so shutdown does not wait for remaining
            // answers.
            if (quitting_) return;
            Json payload = std::move(queued_.front());
            queued_.pop_front();
            // The mutex is released while the answer is delivered, so events arriving meanwhile
            // can still be filed. The payload was moved out first and belongs to this thread
            // alone.
            lock.unlock();
            // An automatic answer must find its requester still waiting. A test whose requester
            // leaves early should hold its events, or this check fails.
            EXPECT_EQ(state_->completeDesktopIpcRequest(payload["id"].get<std::string>(), echoResponse(payload)),
                      std::nullopt);
            lock.lock();
        }
    }

    std::shared_ptr<DesktopIpcState> state_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Json> queued_;
    std::deque<Json> held_;
    std::optional<std::string> refusal_;
    bool automatic_ = true;
    bool quitting_ = false;
    int eventCount_ = 0;
    std::thread responder_;
};

}  // namespace quillory::testing
