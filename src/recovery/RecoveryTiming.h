#pragma once

// When the recovery copy of unsaved changes is written: once the document
// has been still for a second, and while changes keep coming at least every
// five seconds, so a crash loses at most the last few seconds of work and a
// drag does not write a file per mouse move.

#include <cstdint>
#include <optional>

namespace quillory {

inline constexpr std::int64_t kRecoveryQuietMs = 1000;
inline constexpr std::int64_t kRecoveryMaxDelayMs = 5000;

// The changes not yet in the copy: when the first and the last of them
// were made (milliseconds on any steady clock).
struct PendingRecovery {
    std::int64_t firstChangeMs = 0;
    std::int64_t lastChangeMs = 0;
};

// Milliseconds from `nowMs` until the copy is due (0: now); nothing when no
// change is pending.
std::optional<std::int64_t> recoveryWriteDelay(const std::optional<PendingRecovery>& pending, std::int64_t nowMs);

// `pending` after a change at `nowMs`.
PendingRecovery recoveryChanged(const std::optional<PendingRecovery>& pending, std::int64_t nowMs);

}  // namespace quillory
