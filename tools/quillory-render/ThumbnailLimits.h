#pragma once

// Thumbnailers run on every file a file manager shows, downloaded ones
// included, so thumbnail mode works within hard limits: input files over
// kMaxThumbnailInputBytes are refused before they are read, the process may
// take kThumbnailMemoryBytes of address space, and kThumbnailTimeLimit after
// start a watchdog ends it with kThumbnailTimeoutExit, unless the image is
// already being written.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace quillory {

inline constexpr std::chrono::milliseconds kThumbnailTimeLimit{2000};
inline constexpr std::size_t kThumbnailMemoryBytes = std::size_t{512} << 20;
inline constexpr std::size_t kMaxThumbnailInputBytes = std::size_t{16} << 20;
inline constexpr int kThumbnailTimeoutExit = 3;

// Sets the memory limit (not in sanitizer builds, whose shadow memory alone
// is larger) and starts the watchdog.
void armThumbnailLimits();

// The refusal for an input too large for a thumbnail; nothing otherwise,
// also for a path that cannot be looked at (reading it reports that).
std::optional<std::string> thumbnailInputProblem(const std::string& path);

// Claims the right to write the image. False once the watchdog has fired:
// the process is ending and must write nothing.
bool claimImageWrite();

}  // namespace quillory
