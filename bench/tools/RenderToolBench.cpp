// quillory-render as a file manager or a script meets it: the whole
// process, start to exit, drawing the 200-node / 300-edge sample to a PNG
// at the default scale and as a 256-pixel thumbnail. Run on two cores:
//
//   taskset -c 0,1 build/release/bench/tools/render_tool_bench

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "document/DocumentFile.h"
#include "document/testing/SampleDocument.h"

// The parent's environment, handed to posix_spawn so that the renderer runs with the same
// variables as the benchmark.
extern char** environ;

namespace quillory {
namespace {

namespace fs = std::filesystem;

// The static is made on the first call, so both benchmarks draw the same sample file. Should the
// lambda throw, the next call tries again.
const fs::path& folder() {
    static const fs::path path = [] {
        // mkdtemp replaces the X's in place, so it needs this writable string, and the path is
        // built from it afterwards.
        std::string pattern = (fs::temp_directory_path() / "quillory-render-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        const fs::path made(pattern);
        // The stream is a temporary: it is flushed and closed at the end of the statement, before
        // a renderer can read the file.
        std::ofstream(made / "sample.quillory.json", std::ios::binary)
            << writeDocumentFile(testing::makeSampleDocument({.nodeCount = 200, .edgeCount = 300, .groupCount = 4}));
        return made;
    }();
    return path;
}

// Runs quillory-render with `arguments` to its exit, output silenced.
void runRender(const std::vector<std::string>& arguments) {
    // The pointers refer into `program` and `copies`, so neither may change or go away before
    // posix_spawn returns.
    std::vector<char*> argv;
    std::string program = QUILLORY_RENDER_EXECUTABLE;
    argv.push_back(program.data());
    std::vector<std::string> copies = arguments;
    for (std::string& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawn returns the error number itself, and `pid` has a meaning only when that is 0.
    const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) throw std::runtime_error("could not start quillory-render");
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The exit code is defined only after a normal exit, so that is tested first; a renderer
    // killed by a signal fails the run too.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("quillory-render failed");
}

void BM_RenderSampleToPng(benchmark::State& state) {
    // The first call of folder() writes the sample, so it stays outside the timed loop.
    const std::string input = (folder() / "sample.quillory.json").string();
    const std::string output = (folder() / "sample.png").string();
    for (auto _ : state) runRender({input, output});
    state.counters["bytes"] = static_cast<double>(fs::file_size(output));
}
// The drawing happens in a child process, whose processor time is not the benchmark's own, so wall
// time is what counts.
BENCHMARK(BM_RenderSampleToPng)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

void BM_ThumbnailOfSample(benchmark::State& state) {
    const std::string input = (folder() / "sample.quillory.json").string();
    const std::string output = (folder() / "thumbnail.png").string();
    for (auto _ : state) runRender({"-s", "256", input, output});
    state.counters["bytes"] = static_cast<double>(fs::file_size(output));
}
BENCHMARK(BM_ThumbnailOfSample)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

}  // namespace
}  // namespace quillory

BENCHMARK_MAIN();
