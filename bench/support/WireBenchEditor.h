#pragma once

// The real editor program for benchmarks that talk to it over the agent
// channel: started once per benchmark program, offscreen, in a private
// LOCALAPPDATA, and asked over the loopback port; with the sample diagram
// files, the median counter and the editor's processor time those
// benchmarks report. QUILLORY_EXECUTABLE names the editor program.

#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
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

namespace quillory::wirebench {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

inline const fs::path& workFolder() {
    static const fs::path path = [] {
        std::string pattern = (fs::temp_directory_path() / "quillory-wire-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        ::setenv("LOCALAPPDATA", pattern.c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return fs::path(pattern);
    }();
    return path;
}

inline pid_t spawn(const std::string& program, std::vector<std::string> arguments) {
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

inline Editor& editor() {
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

inline Json send(const Json& command) {
    const Json response = sendDesktopCommand(editor().descriptor, "bench", command, std::chrono::seconds(120));
    if (!response.value("ok", false)) throw std::runtime_error(response.dump());
    return response["result"];
}

// The sample diagram of that size, laid out on its grid, saved once.
inline std::string diagramFile(std::size_t nodes, std::size_t edges) {
    static std::map<std::pair<std::size_t, std::size_t>, std::string> files;
    auto& path = files[{nodes, edges}];
    if (path.empty()) {
        path = (workFolder() / ("sample-" + std::to_string(nodes) + ".quillory.json")).string();
        std::ofstream(path, std::ios::binary) << writeDocumentFile(
            testing::makeSampleDocument({.nodeCount = nodes, .edgeCount = edges, .groupCount = 4}));
    }
    return path;
}

inline void reportMedian(benchmark::State& state, std::vector<double>& milliseconds) {
    if (milliseconds.empty()) return;
    std::nth_element(milliseconds.begin(), milliseconds.begin() + static_cast<long>(milliseconds.size() / 2),
                     milliseconds.end());
    state.counters["median_ms"] = milliseconds[milliseconds.size() / 2];
}

// The processor time a process has used, user and system, in milliseconds.
inline double processorMilliseconds(pid_t pid) {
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
inline void timed(benchmark::State& state, Step step) {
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

}  // namespace quillory::wirebench
