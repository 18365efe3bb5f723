// applyOperations with and without `review` as an agent sees it: requests
// over the loopback port to the real editor program (offscreen, private
// LOCALAPPDATA), timed from sending to the answer, with the median in the
// counter median_ms and the editor's processor time per request in
// editor_cpu_ms. Each batch moves one node of the 200-node / 300-edge sample
// and is written to its file, as every agent batch is.
//
//   build/release/bench/agent/review_wire_bench
//   taskset -c 0,1 build/release/bench/agent/review_wire_bench   (two cores)

#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "desktop_ipc/DesktopDescriptor.h"
#include "desktop_ipc/DesktopIpcClient.h"
#include "document/DocumentFile.h"
#include "document/DocumentJson.h"
#include "document/testing/SampleDocument.h"

extern char** environ;

namespace quillory {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const fs::path& workFolder() {
    static const fs::path path = [] {
        std::string pattern = (fs::temp_directory_path() / "quillory-review-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        ::setenv("LOCALAPPDATA", pattern.c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return fs::path(pattern);
    }();
    return path;
}

pid_t spawn(const std::string& program, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), program);
    std::vector<char*> argv;
    for (std::string& word : arguments) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

// The editor, started once for the whole program.
struct Editor {
    pid_t pid = -1;
    DesktopDescriptor descriptor;
    ~Editor() {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            int status = 0;
            ::waitpid(pid, &status, 0);
        }
    }
};

Editor& editor() {
    static Editor instance = [] {
        workFolder();
        Editor started;
        started.pid = spawn(QUILLORY_EXECUTABLE, {});
        if (started.pid < 0) throw std::runtime_error("could not start the editor");
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        while (Clock::now() < deadline) {
            const auto found = readDesktopDescriptor(workFolder() / "Quillory" / "ipc.json");
            if (found && static_cast<pid_t>(found->pid) == started.pid) {
                started.descriptor = *found;
                return started;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        throw std::runtime_error("the editor did not start");
    }();
    return instance;
}

Json send(const Json& command) {
    const Json response = sendDesktopCommand(editor().descriptor, "bench", command, std::chrono::seconds(120));
    if (!response.value("ok", false)) throw std::runtime_error(response.dump());
    return response["result"];
}

// The sample diagram of that size, laid out on its grid, saved once.
std::string diagramFile(std::size_t nodes, std::size_t edges) {
    static std::map<std::pair<std::size_t, std::size_t>, std::string> files;
    auto& path = files[{nodes, edges}];
    if (path.empty()) {
        path = (workFolder() / ("sample-" + std::to_string(nodes) + ".quillory.json")).string();
        std::ofstream(path, std::ios::binary) << writeDocumentFile(
            testing::makeSampleDocument({.nodeCount = nodes, .edgeCount = edges, .groupCount = 4}));
    }
    return path;
}

void reportMedian(benchmark::State& state, std::vector<double>& milliseconds) {
    if (milliseconds.empty()) return;
    std::nth_element(milliseconds.begin(), milliseconds.begin() + static_cast<long>(milliseconds.size() / 2),
                     milliseconds.end());
    state.counters["median_ms"] = milliseconds[milliseconds.size() / 2];
}

// The processor time a process has used, user and system, in milliseconds.
double processorMilliseconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The fields after the command name, which is in parentheses and may hold spaces.
    const std::size_t nameEnd = text.rfind(')');
    if (nameEnd == std::string::npos) return 0;
    std::istringstream fields(text.substr(nameEnd + 1));
    std::string field;
    double ticks = 0;
    for (int index = 3; fields >> field; ++index) {
        if (index == 14 || index == 15) ticks += std::stod(field);
        if (index == 15) break;
    }
    return ticks * 1000.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

template <typename Step>
void timed(benchmark::State& state, Step step) {
    std::vector<double> milliseconds;
    const double processorBefore = processorMilliseconds(editor().pid);
    for (auto _ : state) {
        const auto start = Clock::now();
        step();
        milliseconds.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    if (!milliseconds.empty()) {
        state.counters["editor_cpu_ms"] =
            (processorMilliseconds(editor().pid) - processorBefore) / static_cast<double>(milliseconds.size());
    }
    reportMedian(state, milliseconds);
}

// Args: nodes, edges, review (0 or 1).
void BM_ApplyOperations(benchmark::State& state) {
    const std::string path =
        diagramFile(static_cast<std::size_t>(state.range(0)), static_cast<std::size_t>(state.range(1)));
    const bool review = state.range(2) != 0;
    const Json document = send({{"type", "getDocument"}, {"path", path}, {"includeDocument", true}})["document"];
    const Json& moved = document["nodes"][0];
    const double x = moved["position"]["x"].get<double>();
    const double y = moved["position"]["y"].get<double>();
    int step = 0;
    Json result;
    timed(state, [&] {
        // Back and forth, so that every batch changes the document.
        const double dx = (step++ % 2 == 0) ? 37 : 0;
        Json command = {
            {"type", "applyOperations"},
            {"path", path},
            {"operations",
             Json::array({{{"type", "moveNode"}, {"nodeId", moved["id"]}, {"position", {{"x", x + dx}, {"y", y}}}}})}};
        if (review) command["review"] = true;
        result = send(command);
    });
    if (review) {
        state.counters["score"] = result["review"]["score"].get<double>();
        state.counters["findings"] = static_cast<double>(result["findings"].size());
    }
}
BENCHMARK(BM_ApplyOperations)
    ->Args({200, 300, 0})
    ->Args({200, 300, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2);

}  // namespace
}  // namespace quillory

BENCHMARK_MAIN();
