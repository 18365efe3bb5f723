// renderDocument and previewOperations as an agent sees them: requests over
// the loopback port to the real editor program (offscreen, private
// LOCALAPPDATA), timed from sending to the answer, with the median in the
// counter median_ms, the editor's processor time per request in editor_cpu_ms
// (user and system, all threads; steadier than the wall time on a busy
// machine) and the image's file size in bytes. Graphviz's
// `neato -n2 -Tpng` drawing the same boxes and lines at the same pixel size
// is timed in the same run as a yardstick when it is installed (it is never
// needed to build or test).
//
//   build/release/bench/export/render_wire_bench

#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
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
#include "export/ExportBounds.h"

extern char** environ;

namespace quillory {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const fs::path& workFolder() {
    static const fs::path path = [] {
        std::string pattern = (fs::temp_directory_path() / "quillory-render-bench-XXXXXX").string();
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

// Args: nodes, edges, format (0 png, 1 svg), scale × 100 (0 for the default).
void BM_RenderDocument(benchmark::State& state) {
    const std::string path =
        diagramFile(static_cast<std::size_t>(state.range(0)), static_cast<std::size_t>(state.range(1)));
    const bool png = state.range(2) == 0;
    const std::string output = (workFolder() / (png ? "render.png" : "render.svg")).string();
    Json command = {
        {"type", "renderDocument"}, {"path", path}, {"format", png ? "png" : "svg"}, {"outputPath", output}};
    if (state.range(3) > 0) command["scale"] = static_cast<double>(state.range(3)) / 100;
    // The first render after the file is opened also fills the editor's
    // caches (shaped labels, shadows): reported on its own, outside the
    // timing.
    send({{"type", "getDocument"}, {"path", path}});
    const auto first = Clock::now();
    Json result = send(command);
    const double firstMilliseconds = std::chrono::duration<double, std::milli>(Clock::now() - first).count();
    timed(state, [&] { result = send(command); });
    state.counters["first_ms"] = firstMilliseconds;
    state.counters["width"] = result["width"].get<double>();
    state.counters["height"] = result["height"].get<double>();
    state.counters["megapixels"] = png ? result["width"].get<double>() * result["height"].get<double>() / 1e6 : 0;
    state.counters["bytes"] = static_cast<double>(fs::file_size(output));
}
// 200/300 at scale 1: the sample's grid makes about 7 megapixels; scale 2
// (the default) is the same image at four times the pixels.
BENCHMARK(BM_RenderDocument)
    ->Args({200, 300, 0, 100})
    ->Args({200, 300, 0, 0})
    ->Args({200, 300, 1, 0})
    ->Args({1000, 5000, 0, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2);

// Args: nodes, edges, the side of the square the PNG is fitted into (what
// the MCP server asks for when the agent gives no size).
void BM_RenderDocumentFitted(benchmark::State& state) {
    const std::string path =
        diagramFile(static_cast<std::size_t>(state.range(0)), static_cast<std::size_t>(state.range(1)));
    const std::string output = (workFolder() / "fitted.png").string();
    const Json command = {{"type", "renderDocument"},
                          {"path", path},
                          {"format", "png"},
                          {"outputPath", output},
                          {"maxWidth", state.range(2)},
                          {"maxHeight", state.range(2)}};
    send({{"type", "getDocument"}, {"path", path}});
    Json result = send(command);
    timed(state, [&] { result = send(command); });
    state.counters["width"] = result["width"].get<double>();
    state.counters["height"] = result["height"].get<double>();
    state.counters["bytes"] = static_cast<double>(fs::file_size(output));
}
BENCHMARK(BM_RenderDocumentFitted)->Args({1000, 5000, 1568})->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void BM_PreviewOneAddNode(benchmark::State& state) {
    const std::string path = diagramFile(200, 300);
    const Json document = send({{"type", "getDocument"}, {"path", path}, {"includeDocument", true}})["document"];
    const Json command = {{"type", "previewOperations"},
                          {"document", document},
                          {"operations", Json::array({{{"type", "addNode"}, {"node", {{"label", "New"}}}}})},
                          {"outputPath", (workFolder() / "preview.png").string()}};
    timed(state, [&] { send(command); });
}
BENCHMARK(BM_PreviewOneAddNode)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// The same boxes and straight lines for neato -n2, in points at the
// export's placement; dpi 72 × scale gives the same pixel size.
std::string dotFile(std::size_t nodes, std::size_t edges, double scale) {
    const Document document = testing::makeSampleDocument({.nodeCount = nodes, .edgeCount = edges, .groupCount = 4});
    const ExportBounds bounds = computeExportBounds(document);
    std::ostringstream dot;
    dot << "digraph G {\n graph [dpi=" << 72 * scale << ", bb=\"0,0," << bounds.width << ',' << bounds.height
        << "\", splines=line, pad=0, margin=0];\n node [shape=box, fixedsize=true, fontsize=14];\n";
    for (const auto& node : document.nodes) {
        const double x = node->position.x - bounds.x + bounds.margin + node->size.width / 2;
        const double y = bounds.height - (node->position.y - bounds.y + bounds.margin + node->size.height / 2);
        std::string label = node->label;
        std::replace(label.begin(), label.end(), '"', '\'');
        dot << " \"" << node->id << "\" [pos=\"" << x << ',' << y << "\", width=" << node->size.width / 72
            << ", height=" << node->size.height / 72 << ", label=\"" << label << "\"];\n";
    }
    for (const auto& edge : document.edges) {
        if (!edge->sourceNodeId || !edge->targetNodeId) continue;
        dot << " \"" << *edge->sourceNodeId << "\" -> \"" << *edge->targetNodeId << "\";\n";
    }
    dot << "}\n";
    const std::string path = (workFolder() / ("sample-" + std::to_string(nodes) + ".dot")).string();
    std::ofstream(path) << dot.str();
    return path;
}

void BM_GraphvizNeato(benchmark::State& state) {
    const double scale = static_cast<double>(state.range(2)) / 100;
    const std::string input =
        dotFile(static_cast<std::size_t>(state.range(0)), static_cast<std::size_t>(state.range(1)), scale);
    const std::string output = (workFolder() / "neato.png").string();
    if (spawn("neato", {"-V"}) < 0) {
        state.SkipWithError("neato is not installed");
        return;
    }
    timed(state, [&] {
        const pid_t pid = spawn("neato", {"-n2", "-Tpng", "-o", output, input});
        int status = 0;
        ::waitpid(pid, &status, 0);
    });
    state.counters["bytes"] = fs::exists(output) ? static_cast<double>(fs::file_size(output)) : 0;
}
BENCHMARK(BM_GraphvizNeato)
    ->Args({200, 300, 100})
    ->Args({200, 300, 200})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2);

}  // namespace
}  // namespace quillory

BENCHMARK_MAIN();
