#pragma once

// A one-shot reply slot: carries exactly one JSON value from the host
// command that completes a request to the connection that waits for it.
//
// Sending fails once the receiving end has stopped listening; the receiving
// end learns that the slot closed without a value when the sending end is
// dropped unused. Both ends may live on different threads.

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "document/Document.h"

namespace quillory {

namespace detail {
struct ReplySlotCore;
}

class ReplyReceiver;

class ReplySender {
public:
    ReplySender(ReplySender&&) noexcept = default;
    ReplySender& operator=(ReplySender&& other) noexcept;
    ReplySender(const ReplySender&) = delete;
    ReplySender& operator=(const ReplySender&) = delete;
    // Dropping an unused sender closes the slot and wakes the receiver.
    ~ReplySender();

    // Delivers the value. False when the receiver has already stopped
    // listening; the value is then discarded. A sender sends at most once.
    [[nodiscard]] bool send(Json value);

    // True when both ends belong to the same slot.
    [[nodiscard]] bool pairsWith(const ReplyReceiver& receiver) const;

private:
    friend std::pair<ReplySender, ReplyReceiver> makeReplySlot();
    explicit ReplySender(std::shared_ptr<detail::ReplySlotCore> core) : core_(std::move(core)) {}
    void closeUnused();
    std::shared_ptr<detail::ReplySlotCore> core_;
};

// What the receiving end sees when it looks at the slot.
struct ReplyPoll {
    enum class State { pending, value, closed };
    State state = State::pending;
    Json value;  // set only for State::value
};

class ReplyReceiver {
public:
    ReplyReceiver(ReplyReceiver&&) noexcept = default;
    ReplyReceiver& operator=(ReplyReceiver&& other) noexcept;
    ReplyReceiver(const ReplyReceiver&) = delete;
    ReplyReceiver& operator=(const ReplyReceiver&) = delete;
    // Dropping the receiver stops listening.
    ~ReplyReceiver();

    // Takes the value if one has arrived, or reports the slot closed.
    ReplyPoll poll();

    // As poll(), but when still pending stores `wake`, which the sending
    // side calls once, on its own thread, when a value arrives or the
    // sender is dropped. `wake` runs under the slot's own lock (never the
    // pending table's), so it must be quick and must not use this slot; in
    // return, once stopListening() has returned no `wake` is running.
    // Replaces an earlier `wake`.
    ReplyPoll pollOrWatch(std::function<void()> wake);

    // Stops listening: a later send fails. Any stored `wake` is discarded.
    void stopListening();

private:
    friend std::pair<ReplySender, ReplyReceiver> makeReplySlot();
    friend class ReplySender;
    explicit ReplyReceiver(std::shared_ptr<detail::ReplySlotCore> core) : core_(std::move(core)) {}
    std::shared_ptr<detail::ReplySlotCore> core_;
};

// Creates a fresh slot and returns its two ends.
std::pair<ReplySender, ReplyReceiver> makeReplySlot();

}  // namespace quillory
