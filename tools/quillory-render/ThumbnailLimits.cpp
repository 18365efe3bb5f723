#include "ThumbnailLimits.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

namespace quillory {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLimitMemory = false;
#else
constexpr bool kLimitMemory = true;
#endif

// Taken once, by the watchdog or by the writer.
std::atomic<bool> ending{false};

}  // namespace

void armThumbnailLimits() {
    if (kLimitMemory) {
        const rlimit limit{kThumbnailMemoryBytes, kThumbnailMemoryBytes};
        ::setrlimit(RLIMIT_AS, &limit);
    }
    std::thread([] {
        std::this_thread::sleep_for(kThumbnailTimeLimit);
        if (ending.exchange(true)) return;
        static constexpr char message[] = "quillory-render: the thumbnail took longer than its time limit\n";
        (void)!::write(STDERR_FILENO, message, sizeof message - 1);
        ::_exit(kThumbnailTimeoutExit);
    }).detach();
}

std::optional<std::string> thumbnailInputProblem(const std::string& path) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (error || !std::filesystem::is_regular_file(status)) return std::nullopt;
    const auto size = std::filesystem::file_size(path, error);
    if (error || size <= kMaxThumbnailInputBytes) return std::nullopt;
    return "Could not read " + path + ": too large for a thumbnail (" + std::to_string(size) + " bytes, the limit is " +
           std::to_string(kMaxThumbnailInputBytes) + ")";
}

bool claimImageWrite() { return !ending.exchange(true); }

}  // namespace quillory
