#pragma once

// Keeps track of the server's live tasks (the accept loop and every
// connection) so that shutdown can stop each of them on its own strand and
// let them finish normally, instead of tearing the runtime down under them.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>

#include <asio/any_io_executor.hpp>

namespace quillory {

class ConnectionManager {
public:
    // Run on the task's own executor when everything is stopped; it should
    // close the task's socket and cancel its timers.
    using StopHook = std::function<void()>;

    // Registers a task. Returns nothing once stopAll() has run: the task
    // should then close its socket and end at once.
    std::optional<std::uint64_t> add(asio::any_io_executor executor, StopHook hook);

    // Forgets a task that has ended.
    void remove(std::uint64_t registration);

    // Posts every task's stop hook to its executor; later add() calls fail.
    void stopAll();

    [[nodiscard]] bool stopped() const;
    [[nodiscard]] std::size_t size() const;

private:
    struct Entry {
        asio::any_io_executor executor;
        StopHook hook;
    };
    mutable std::mutex mutex_;
    std::map<std::uint64_t, Entry> tasks_;
    std::uint64_t nextRegistration_ = 1;
    bool stopped_ = false;
};

}  // namespace quillory
