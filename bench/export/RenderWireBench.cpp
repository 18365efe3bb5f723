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

#include "../support/WireBenchEditor.h"

#include "desktop_ipc/DesktopDescriptor.h"
#include "desktop_ipc/DesktopIpcClient.h"
#include "document/DocumentFile.h"
#include "document/DocumentJson.h"
#include "document/testing/SampleDocument.h"
#include "export/ExportBounds.h"

namespace quillory {
namespace {

namespace fs = std::filesystem;
using namespace wirebench;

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
