// The serial export queue: one job at a time, in order, each started only
// when the one before it has said it finished.

#include "export/ExportQueue.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace quillory {
namespace {

TEST(ExportQueueTest, RunsOneJobAtATimeInOrder) {
    ExportQueue queue;
    std::vector<std::string> log;
    std::vector<std::function<void()>> finishers;
    for (const char* name : {"first", "second", "third"}) {
        queue.enqueue([&log, &finishers, name](std::function<void()> finished) {
            log.push_back(name);
            finishers.push_back(std::move(finished));
        });
    }
    EXPECT_EQ(log, std::vector<std::string>{"first"});
    EXPECT_TRUE(queue.busy());
    EXPECT_EQ(queue.waiting(), 2u);

    finishers[0]();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
    // A second call of the same completion starts nothing more.
    finishers[0]();
    EXPECT_EQ(log.size(), 2u);

    finishers[1]();
    finishers[2]();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_FALSE(queue.busy());
    EXPECT_EQ(queue.waiting(), 0u);
}

TEST(ExportQueueTest, JobsThatFinishAtOnceDoNotNest) {
    ExportQueue queue;
    int depth = 0;
    int deepest = 0;
    int ran = 0;
    std::function<void()> held;
    // The first job holds the queue so the rest pile up behind it.
    queue.enqueue([&held](std::function<void()> finished) { held = std::move(finished); });
    for (int i = 0; i < 10000; ++i) {
        queue.enqueue([&](std::function<void()> finished) {
            ++depth;
            deepest = std::max(deepest, depth);
            ++ran;
            finished();
            --depth;
        });
    }
    held();
    EXPECT_EQ(ran, 10000);
    EXPECT_EQ(deepest, 1);
    EXPECT_FALSE(queue.busy());
}

}  // namespace
}  // namespace quillory
