// quillory-mcp as an agent host sees it: a fresh server answering
// initialize, tools/list, and a getStatus tool call through the server to a
// real editor (offscreen, private LOCALAPPDATA). Round trips report their
// median in the counter median_ms.
//
//   build/release/bench/tools/mcp_bench

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "desktop_ipc/DesktopDescriptor.h"
#include "document/Document.h"

// Times a server process over its standard input and output, one line of JSON per request and one
// per answer. Child spawns a process and carries those lines. The editor is started on first need,
// shared from then on, and ended by main. Every benchmark calls appData() or editor() before it
// spawns a server, because a child takes its environment at spawn time and must see the private
// folder. Failures are thrown as std::runtime_error.
extern char** environ;

namespace quillory {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The closing newline is the end of the message: requests are framed by lines, so the JSON itself
// must stay on one line.
const std::string kInitialize =
    R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18",)"
    R"("capabilities":{},"clientInfo":{"name":"bench","version":"1"}}})"
    "\n";
const std::string kToolsList = R"({"jsonrpc":"2.0","id":2,"method":"tools/list"})"
                               "\n";
const std::string kGetStatus =
    R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"getStatus","arguments":{}}})"
    "\n";

// A private LOCALAPPDATA for the whole program, so that a person's editor
// is never touched.
const fs::path& appData() {
    // The first call makes the folder and changes this process's environment; later calls only
    // return the path. A QT_QPA_PLATFORM that is already set is kept.
    static const fs::path path = [] {
        // mkdtemp replaces the six X characters in place, so pattern holds the real folder name
        // afterwards.
        std::string pattern = (fs::temp_directory_path() / "quillory-mcp-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        ::setenv("LOCALAPPDATA", pattern.c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return fs::path(pattern);
    }();
    return path;
}

// A child process with pipes to its standard input and output.
class Child {
public:
    // Without pipes the child shares this program's input and output, and input_ and output_ stay
    // -1, so write and readLine may only be used with pipes.
    Child(const std::string& program, const std::vector<std::string>& arguments, bool pipes) {
        int in[2] = {-1, -1};
        int out[2] = {-1, -1};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (pipes) {
            // Close-on-exec keeps the original pipe ends out of the child; the copies made by dup2
            // do not carry the flag and stay open as its standard streams.
            if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
            posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
            posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        }
        std::vector<std::string> words{program};
        words.insert(words.end(), arguments.begin(), arguments.end());
        // These pointers point into the strings of words, which must not change or go away before
        // posix_spawn returns.
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        if (::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
            throw std::runtime_error("could not start " + program);
        }
        posix_spawn_file_actions_destroy(&actions);
        // The child's ends are closed here, or the parent's own copy of the output's write end
        // would keep readLine from ever seeing end of file.
        if (pipes) {
            ::close(in[0]);
            ::close(out[1]);
            input_ = in[1];
            output_ = out[0];
        }
    }
    // Closes the pipes, asks the process to end and waits until it has, so no zombie remains and
    // its files can be removed afterwards.
    ~Child() {
        if (input_ >= 0) ::close(input_);
        if (output_ >= 0) ::close(output_);
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    // A copy would close the same descriptors and signal the same process a second time.
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return pid_; }

    // A pipe may take only part of the bytes, so the loop goes on from done until all are written.
    void write(const std::string& bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(input_, bytes.data() + done, bytes.size() - done);
            if (n <= 0) throw std::runtime_error("write failed");
            done += static_cast<std::size_t>(n);
        }
    }

    // Bytes after the newline stay in buffer_ for the next call: a read of "a\nb" returns "a" and
    // keeps "b" as the start of the next line.
    std::string readLine() {
        for (;;) {
            const auto newline = buffer_.find('\n');
            if (newline != std::string::npos) {
                std::string line = buffer_.substr(0, newline);
                buffer_.erase(0, newline + 1);
                return line;
            }
            char chunk[65536];
            const ssize_t n = ::read(output_, chunk, sizeof chunk);
            if (n <= 0) throw std::runtime_error("the server closed its output");
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }

private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string buffer_;
};

// The editor, started once, ready when its discovery file names it.
std::optional<Child>& editorProcess() {
    // Kept apart from editor() so that main can reset it without starting an editor that no
    // benchmark needed.
    static std::optional<Child> child;
    return child;
}

Child& editor() {
    auto& child = editorProcess();
    if (child) return *child;
    appData();
    child.emplace(QUILLORY_EXECUTABLE, std::vector<std::string>{}, false);
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    const fs::path descriptor = appData() / "Quillory" / "ipc.json";
    while (Clock::now() < deadline) {
        const auto found = readDesktopDescriptor(descriptor);
        // The process id must match, so a descriptor naming another process does not count as
        // ready.
        if (found && static_cast<pid_t>(found->pid) == child->pid()) return *child;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    throw std::runtime_error("the editor did not start");
}

void reportMedian(benchmark::State& state, std::vector<double>& milliseconds) {
    if (milliseconds.empty()) return;
    // Only the middle element is put in place, which reorders the caller's vector. For 50 times it
    // is index 25, the upper of the two middle values.
    std::nth_element(milliseconds.begin(), milliseconds.begin() + static_cast<long>(milliseconds.size() / 2),
                     milliseconds.end());
    state.counters["median_ms"] = milliseconds[milliseconds.size() / 2];
}

template <typename Step>
void timed(benchmark::State& state, Step step) {
    std::vector<double> milliseconds;
    for (auto _ : state) {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(step());
        milliseconds.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    reportMedian(state, milliseconds);
}

// From spawning the server to its answer to initialize.
void BM_StartToInitialize(benchmark::State& state) {
    appData();
    std::vector<double> milliseconds;
    for (auto _ : state) {
        // Declared empty so that the clock starts before the spawn and the process can be ended
        // while timing is paused.
        std::optional<Child> server;
        const auto start = Clock::now();
        server.emplace(QUILLORY_MCP_EXECUTABLE, std::vector<std::string>{"--no-launch"}, true);
        server->write(kInitialize);
        benchmark::DoNotOptimize(server->readLine());
        milliseconds.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        // Ending it is not part of the start.
        state.PauseTiming();
        server.reset();
        state.ResumeTiming();
    }
    reportMedian(state, milliseconds);
}
BENCHMARK(BM_StartToInitialize)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_ToolsList(benchmark::State& state) {
    appData();
    Child server(QUILLORY_MCP_EXECUTABLE, {"--no-launch"}, true);
    // The initialize exchange is finished before timing; its answer must be read here, or the
    // first timed readLine would return it.
    server.write(kInitialize);
    server.readLine();
    timed(state, [&] {
        server.write(kToolsList);
        return server.readLine();
    });
}
BENCHMARK(BM_ToolsList)->Unit(benchmark::kMillisecond);

// tools/call getStatus through the server to the real editor and back.
void BM_GetStatusRoundTrip(benchmark::State& state) {
    editor();
    Child server(QUILLORY_MCP_EXECUTABLE, {"--no-launch"}, true);
    server.write(kInitialize);
    server.readLine();
    timed(state, [&] {
        server.write(kGetStatus);
        std::string line = server.readLine();
        // A failed tool call also answers with a line, so the text is checked to keep failures out
        // of the times. The match is exact, with no space after the colon.
        if (line.find(R"("isError":false)") == std::string::npos) throw std::runtime_error("getStatus failed: " + line);
        return line;
    });
}
BENCHMARK(BM_GetStatusRoundTrip)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillory

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The editor cleans up in its folder as it ends; remove the folder after.
    quillory::editorProcess().reset();
    // With an error code remove_all reports failure without throwing. If no benchmark ran,
    // appData() makes the folder here and it is removed at once.
    std::error_code ignored;
    std::filesystem::remove_all(quillory::appData(), ignored);
    return 0;
}
