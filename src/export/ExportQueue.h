#pragma once

// One export at a time: the toolbar's and the agents' exports share the one
// canvas, so each job runs only when the one before it has finished.

#include <cstddef>
#include <deque>
#include <functional>

namespace quillory {

class ExportQueue {
public:
    // A job calls `finished` exactly once, possibly later, when it is done.
    using Job = std::function<void(std::function<void()> finished)>;

    // Runs `job` now when nothing runs, otherwise after the jobs before it.
    void enqueue(Job job);

    bool busy() const { return running_; }
    // Jobs waiting behind the running one.
    std::size_t waiting() const { return jobs_.size(); }

private:
    void runNext();

    std::deque<Job> jobs_;
    bool running_ = false;
};

}  // namespace quillory
