#pragma once

// Host events: messages the host sends to the editor by name
// ("quillory://ipc-request", "quillory://open-path"). They may be emitted
// from any thread (the agent server's worker threads among them) and are
// always delivered on the thread that owns the HostEvents object, the GUI
// thread, in the order they were emitted.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QObject>

#include "desktop_ipc/HostNames.h"
#include "document/Document.h"

namespace quillory {

using HostEventListener = std::function<void(const Json& payload)>;

class HostEvents {
public:
    // Delivers on the thread that creates the object.
    HostEvents();
    ~HostEvents();
    HostEvents(const HostEvents&) = delete;
    HostEvents& operator=(const HostEvents&) = delete;

    // Hands the event over for delivery and returns at once; the listeners
    // run later on the owning thread. Safe from any thread. Gives the
    // mechanism's error text when the event cannot be handed over (after
    // close()).
    std::optional<std::string> emitEvent(std::string_view name, Json payload);

    // Adds a listener for `name`. The returned function removes it again;
    // call it on the owning thread, before this object is destroyed.
    std::function<void()> listen(std::string_view name, HostEventListener listener);

    // Refuses every later emitEvent; events already handed over are dropped.
    void close();

    std::size_t listenerCount(std::string_view name) const;

private:
    void deliver(const std::string& name, const Json& payload);

    struct Entry {
        std::uint64_t id;
        std::string name;
        std::shared_ptr<HostEventListener> listener;
    };

    std::unique_ptr<QObject> context_;
    std::mutex emitMutex_;
    bool closed_ = false;
    std::vector<Entry> listeners_;
    std::uint64_t nextId_ = 1;
};

}  // namespace quillory
