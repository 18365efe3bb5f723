/*
 * Guards a table of running tasks and a one-way stopped flag with one mutex, so tasks can register
 * and leave from different threads.
 */
#include "desktop_ipc/ConnectionManager.h"

#include <vector>

#include <asio/post.hpp>

namespace quillory {

std::optional<std::uint64_t> ConnectionManager::add(asio::any_io_executor executor, StopHook hook) {
    std::lock_guard lock(mutex_);
    if (stopped_) return std::nullopt;
    const std::uint64_t registration = nextRegistration_++;
    tasks_.emplace(registration, Entry{std::move(executor), std::move(hook)});
    return registration;
}

void ConnectionManager::remove(std::uint64_t registration) {
    std::lock_guard lock(mutex_);
    tasks_.erase(registration);
}

void ConnectionManager::stopAll() {
    std::map<std::uint64_t, Entry> tasks;
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        // Emptied under the lock that sets the flag, so a concurrent add() is either stopped here
        // or refused. Hooks are posted unlocked; a later remove() finds nothing.
        tasks.swap(tasks_);
    }
    for (auto& [registration, entry] : tasks) asio::post(entry.executor, std::move(entry.hook));
}

bool ConnectionManager::stopped() const {
    std::lock_guard lock(mutex_);
    return stopped_;
}

std::size_t ConnectionManager::size() const {
    std::lock_guard lock(mutex_);
    return tasks_.size();
}

}  // namespace quillory
