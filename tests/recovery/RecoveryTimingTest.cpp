/*
 * Checks on plain numbers, with no clock or timer, when a pending copy is due and how further
 * changes move that moment.
 */
#include "recovery/RecoveryTiming.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillory {
namespace {

TEST(RecoveryTimingTest, TheCopyIsDueAfterASecondStillOrFiveSecondsOfChanges) {
    struct Case {
        const char* name;
        std::optional<PendingRecovery> pending;
        std::int64_t now;
        std::optional<std::int64_t> delay;
    };
    // The delay is the nearer of last change + 1000 and first change + 5000, less now, and not
    // below 0. For {0, 4500} at 4500 stillness would allow 1000, but the limit leaves 500.
    const std::vector<Case> cases = {
        {"nothing pending", std::nullopt, 100, std::nullopt},
        {"just changed", PendingRecovery{100, 100}, 100, 1000},
        {"still for half a second", PendingRecovery{100, 100}, 600, 500},
        {"still for a second", PendingRecovery{100, 100}, 1100, 0},
        {"overdue", PendingRecovery{100, 100}, 9000, 0},
        {"changing for three seconds", PendingRecovery{0, 3000}, 3000, 1000},
        {"changing for four and a half", PendingRecovery{0, 4500}, 4500, 500},
        {"changing for five", PendingRecovery{0, 4900}, 5000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(recoveryWriteDelay(c.pending, c.now), c.delay);
    }
}

TEST(RecoveryTimingTest, AChangeKeepsTheFirstPendingMoment) {
    PendingRecovery pending = recoveryChanged(std::nullopt, 40);
    EXPECT_EQ(pending.firstChangeMs, 40);
    EXPECT_EQ(pending.lastChangeMs, 40);
    // If the first moment moved along too, steady changes would put off the copy for ever.
    pending = recoveryChanged(pending, 900);
    EXPECT_EQ(pending.firstChangeMs, 40);
    EXPECT_EQ(pending.lastChangeMs, 900);
}

}  // namespace
}  // namespace quillory
