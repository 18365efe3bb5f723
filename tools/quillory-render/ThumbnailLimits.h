#pragma once

// Thumbnailers run on every file a file manager shows, downloaded ones
// included, so thumbnail mode works within hard limits: input files over
// kMaxThumbnailInputBytes are refused before they are read and documents of
// more than kMaxThumbnailElements before they are drawn, the process may
// take kThumbnailMemoryBytes of address space (an allocation that fails ends
// it with a message), and kThumbnailTimeLimit after start a watchdog ends it
// with kThumbnailTimeoutExit, unless the image is already being written.
//
// The input and element limits keep the memory well below its limit: Qt
// does not survive every failed allocation, and parsing takes about thirty
// times the file's size.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace quillory {

inline constexpr std::chrono::milliseconds kThumbnailTimeLimit{2000};
inline constexpr std::size_t kThumbnailMemoryBytes = std::size_t{512} << 20;
inline constexpr std::size_t kMaxThumbnailInputBytes = std::size_t{4} << 20;
inline constexpr std::size_t kMaxThumbnailElements = 20000;
inline constexpr int kThumbnailTimeoutExit = 3;

// Sets the memory limit (not in sanitizer builds, whose shadow memory alone
// is larger) and the handler of failed allocations, and starts the watchdog.
void armThumbnailLimits();

// After the application exists: a thumbnail draws on two threads with
// small stacks, which keeps their address space inside the limit.
void limitThumbnailThreads();

// The refusal for an input too large for a thumbnail; nothing otherwise,
// also for a path that cannot be looked at (reading it reports that).
std::optional<std::string> thumbnailInputProblem(const std::string& path);

// The refusal for a document with too many elements for a thumbnail.
std::optional<std::string> thumbnailDocumentProblem(std::size_t nodes, std::size_t edges, std::size_t groups);

// Claims the right to write the image. False once the watchdog has fired:
// the process is ending and must write nothing.
bool claimImageWrite();

}  // namespace quillory
