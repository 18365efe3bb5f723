/*
 * Passes named events from any thread to listeners on the owning thread through Qt's event queue.
 * The mutex guards only the closed flag and posting; the listener list has no lock, so adding,
 * removing and counting listeners belong on the owning thread.
 */
#include "agent/HostEvents.h"

#include <algorithm>
#include <utility>

#include <QMetaObject>

namespace quillory {

// The context object belongs to the constructing thread, which is what decides where posted events
// run.
HostEvents::HostEvents() : context_(std::make_unique<QObject>()) {}

HostEvents::~HostEvents() { close(); }

std::optional<std::string> HostEvents::emitEvent(std::string_view name, Json payload) {
    // The lock keeps close() from racing a post from a server thread; posted
    // events to a deleted context are discarded by Qt.
    std::lock_guard lock(emitMutex_);
    if (closed_) return std::string("Host event channel is closed");
    // Queued even when the caller is on the owning thread, so no listener runs inside emitEvent.
    // The name is copied because the view may not outlive the call.
    const bool posted = QMetaObject::invokeMethod(
        context_.get(),
        [this, eventName = std::string(name), eventPayload = std::move(payload)] { deliver(eventName, eventPayload); },
        Qt::QueuedConnection);
    if (!posted) return std::string("Host event could not be posted: ") + std::string(name);
    return std::nullopt;
}

std::function<void()> HostEvents::listen(std::string_view name, HostEventListener listener) {
    const std::uint64_t id = nextId_++;
    listeners_.push_back({id, std::string(name), std::make_shared<HostEventListener>(std::move(listener))});
    return [this, id] { std::erase_if(listeners_, [id](const Entry& entry) { return entry.id == id; }); };
}

void HostEvents::close() {
    std::lock_guard lock(emitMutex_);
    closed_ = true;
}

std::size_t HostEvents::listenerCount(std::string_view name) const {
    return static_cast<std::size_t>(
        std::count_if(listeners_.begin(), listeners_.end(), [name](const Entry& entry) { return entry.name == name; }));
}

void HostEvents::deliver(const std::string& name, const Json& payload) {
    {
        // Released before the listeners run: one that emits an event takes this same non-recursive
        // mutex.
        std::lock_guard lock(emitMutex_);
        if (closed_) return;
    }
    // A listener may remove itself or others while it runs.
    std::vector<std::shared_ptr<HostEventListener>> targets;
    for (const Entry& entry : listeners_) {
        if (entry.name == name) targets.push_back(entry.listener);
    }
    // Works on the snapshot, so a listener removed by an earlier one still receives this event.
    for (const auto& target : targets) (*target)(payload);
}

}  // namespace quillory
