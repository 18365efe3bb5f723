#include "export/ExportQueue.h"

#include <memory>
#include <utility>

namespace quillory {

void ExportQueue::enqueue(Job job) {
    jobs_.push_back(std::move(job));
    if (!running_) runNext();
}

void ExportQueue::runNext() {
    // A job that finishes at once starts the next from this loop rather than
    // from inside itself, so a long queue cannot grow the stack.
    while (!running_ && !jobs_.empty()) {
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        running_ = true;
        auto inLoop = std::make_shared<bool>(true);
        auto finishedAtOnce = std::make_shared<bool>(false);
        auto done = std::make_shared<bool>(false);
        job([this, inLoop, finishedAtOnce, done] {
            if (*done) return;  // a second call changes nothing
            *done = true;
            running_ = false;
            if (*inLoop) {
                *finishedAtOnce = true;
            } else {
                runNext();
            }
        });
        *inLoop = false;
        if (!*finishedAtOnce) return;
    }
}

}  // namespace quillory
