/*
 * Works out write deadlines from times the caller passes in, which must all come from one clock.
 */
#include "recovery/RecoveryTiming.h"

#include <algorithm>

namespace quillory {

std::optional<std::int64_t> recoveryWriteDelay(const std::optional<PendingRecovery>& pending, std::int64_t nowMs) {
    if (!pending) return std::nullopt;
    // Changes at 0 and 4800 are due at 5000, not 5800; asked at 4800, the wait is 200.
    const std::int64_t due =
        std::min(pending->lastChangeMs + kRecoveryQuietMs, pending->firstChangeMs + kRecoveryMaxDelayMs);
    return std::max<std::int64_t>(0, due - nowMs);
}

PendingRecovery recoveryChanged(const std::optional<PendingRecovery>& pending, std::int64_t nowMs) {
    if (!pending) return PendingRecovery{nowMs, nowMs};
    return PendingRecovery{pending->firstChangeMs, nowMs};
}

}  // namespace quillory
