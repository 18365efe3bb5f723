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

#include "../support/WireBenchEditor.h"

#include "desktop_ipc/DesktopDescriptor.h"
#include "desktop_ipc/DesktopIpcClient.h"
#include "document/DocumentFile.h"
#include "document/DocumentJson.h"
#include "document/testing/SampleDocument.h"

namespace quillory {
namespace {

namespace fs = std::filesystem;
using namespace wirebench;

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
