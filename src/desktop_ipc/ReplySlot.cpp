#include "desktop_ipc/ReplySlot.h"

#include <mutex>

namespace quillory {

namespace detail {

struct ReplySlotCore {
    std::mutex mutex;
    std::optional<Json> value;
    bool senderDone = false;     // a value was sent or the sender was dropped
    bool receiverGone = false;   // the receiver stopped listening
    std::function<void()> wake;  // the receiver's wake-up, called once
};

}  // namespace detail

namespace {

ReplyPoll takeLocked(detail::ReplySlotCore& core) {
    ReplyPoll poll;
    if (core.value) {
        poll.state = ReplyPoll::State::value;
        poll.value = std::move(*core.value);
        core.value.reset();
        // A value is delivered once; afterwards the slot reads as closed.
    } else if (core.senderDone) {
        poll.state = ReplyPoll::State::closed;
    }
    return poll;
}

// The wake-up runs under the slot's own lock so that a receiver which has
// stopped listening can rely on no wake-up still being under way: its
// stopListening() returns only after a running one has finished.
void wakeLocked(detail::ReplySlotCore& core) {
    if (!core.wake) return;
    auto wake = std::move(core.wake);
    core.wake = nullptr;
    wake();
}

}  // namespace

std::pair<ReplySender, ReplyReceiver> makeReplySlot() {
    auto core = std::make_shared<detail::ReplySlotCore>();
    return {ReplySender(core), ReplyReceiver(core)};
}

ReplySender& ReplySender::operator=(ReplySender&& other) noexcept {
    if (this != &other) {
        closeUnused();
        core_ = std::move(other.core_);
    }
    return *this;
}

ReplySender::~ReplySender() { closeUnused(); }

void ReplySender::closeUnused() {
    if (!core_) return;
    {
        std::lock_guard lock(core_->mutex);
        if (!core_->senderDone) {
            core_->senderDone = true;
            wakeLocked(*core_);
        }
    }
    core_.reset();
}

bool ReplySender::send(Json value) {
    if (!core_) return false;
    bool delivered = false;
    {
        std::lock_guard lock(core_->mutex);
        if (!core_->senderDone && !core_->receiverGone) {
            core_->value = std::move(value);
            delivered = true;
            wakeLocked(*core_);
        }
        core_->senderDone = true;
    }
    core_.reset();
    return delivered;
}

bool ReplySender::pairsWith(const ReplyReceiver& receiver) const { return core_ && core_ == receiver.core_; }

ReplyReceiver& ReplyReceiver::operator=(ReplyReceiver&& other) noexcept {
    if (this != &other) {
        stopListening();
        core_ = std::move(other.core_);
    }
    return *this;
}

ReplyReceiver::~ReplyReceiver() { stopListening(); }

ReplyPoll ReplyReceiver::poll() {
    if (!core_) return {ReplyPoll::State::closed, {}};
    std::lock_guard lock(core_->mutex);
    return takeLocked(*core_);
}

ReplyPoll ReplyReceiver::pollOrWatch(std::function<void()> wake) {
    if (!core_) return {ReplyPoll::State::closed, {}};
    std::lock_guard lock(core_->mutex);
    ReplyPoll poll = takeLocked(*core_);
    if (poll.state == ReplyPoll::State::pending) core_->wake = std::move(wake);
    return poll;
}

void ReplyReceiver::stopListening() {
    if (!core_) return;
    std::function<void()> discarded;
    {
        std::lock_guard lock(core_->mutex);
        core_->receiverGone = true;
        discarded = std::move(core_->wake);
        core_->wake = nullptr;
        core_->value.reset();
    }
}

}  // namespace quillory
