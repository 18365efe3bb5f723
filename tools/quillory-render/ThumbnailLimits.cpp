/*
 * Holds a thumbnail run to its time, memory, input and thread limits. Arming comes first, then the
 * input check, the thread limits, the element check once the document is read, and last the claim
 * to write. The watchdog thread and the writer share one atomic flag, and whichever sets it first
 * decides how the run ends.
 */
#include "ThumbnailLimits.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <new>
#include <thread>

#include <QThreadPool>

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

constexpr int kThumbnailThreads = 2;
constexpr unsigned kThumbnailThreadStack = 1u << 20;

// Runs when operator new has failed, so it must not allocate: the message is static, and write()
// and _exit() skip stdio buffers and destructors. Returning would make operator new try again.
void outOfMemory() {
    static constexpr char message[] = "quillory-render: the thumbnail needs more memory than its limit\n";
    (void)!::write(STDERR_FILENO, message, sizeof message - 1);
    ::_exit(1);
}

}  // namespace

void armThumbnailLimits() {
    if (kLimitMemory) {
        const rlimit limit{kThumbnailMemoryBytes, kThumbnailMemoryBytes};
        ::setrlimit(RLIMIT_AS, &limit);
    }
    std::set_new_handler(outOfMemory);
    std::thread([] {
        std::this_thread::sleep_for(kThumbnailTimeLimit);
        // exchange() gives the old value: true means the writer came first, and ending the process
        // now could leave half an image.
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
    // A file of exactly 4194304 bytes still passes.
    if (error || size <= kMaxThumbnailInputBytes) return std::nullopt;
    return "Could not read " + path + ": too large for a thumbnail (" + std::to_string(size) + " bytes, the limit is " +
           std::to_string(kMaxThumbnailInputBytes) + ")";
}

void limitThumbnailThreads() {
    QThreadPool::globalInstance()->setMaxThreadCount(kThumbnailThreads);
    // The pool applies the stack size only to threads it creates later, so call this before any
    // work reaches the pool.
    QThreadPool::globalInstance()->setStackSize(kThumbnailThreadStack);
}

std::optional<std::string> thumbnailDocumentProblem(std::size_t nodes, std::size_t edges, std::size_t groups) {
    const std::size_t elements = nodes + edges + groups;
    if (elements <= kMaxThumbnailElements) return std::nullopt;
    return "the diagram has too many elements for a thumbnail (" + std::to_string(elements) + ", the limit is " +
           std::to_string(kMaxThumbnailElements) + ")";
}

// Only the first call can return true, so claim once, just before saving.
bool claimImageWrite() { return !ending.exchange(true); }

}  // namespace quillory
