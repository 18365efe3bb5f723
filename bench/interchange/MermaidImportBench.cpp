// Importing diagram-as-code: a 1000-node Mermaid flowchart (a tree with
// cross links, 1499 edges, in 10 subgraphs) read, made a document and laid
// out top to bottom; and the same document written back as Mermaid.
//
//   taskset -c 0,1 build/release/bench/interchange/interchange_bench

#include <string>

#include <benchmark/benchmark.h>

#include "interchange/DiagramText.h"

namespace quillory {
namespace {

const std::string& flowchart() {
    static const std::string text = [] {
        constexpr int kNodes = 1000;
        std::string out = "flowchart TD\n";
        for (int group = 0; group < 10; ++group) {
            out += "  subgraph g" + std::to_string(group) + " [Area " + std::to_string(group) + "]\n";
            for (int i = group * 100; i < (group + 1) * 100; ++i) {
                out += "    n" + std::to_string(i) + "[Step " + std::to_string(i) + "]\n";
            }
            out += "  end\n";
        }
        for (int i = 1; i < kNodes; ++i)
            out += "  n" + std::to_string((i - 1) / 2) + " --> n" + std::to_string(i) + "\n";
        for (int i = 0; i + 7 < kNodes; i += 2)
            out += "  n" + std::to_string(i) + " -.-> n" + std::to_string(i + 7) + "\n";
        return out;
    }();
    return text;
}

void BM_ImportMermaid1000(benchmark::State& state) {
    std::size_t edges = 0;
    for (auto _ : state) {
        const Document document = importDiagram(DiagramFormat::Mermaid, flowchart(), {.title = "Bench"});
        edges = document.edges.size();
        benchmark::DoNotOptimize(document.nodes.data());
    }
    state.counters["edges"] = static_cast<double>(edges);
}
BENCHMARK(BM_ImportMermaid1000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExportMermaid1000(benchmark::State& state) {
    const Document document = importDiagram(DiagramFormat::Mermaid, flowchart(), {.title = "Bench"});
    for (auto _ : state) benchmark::DoNotOptimize(exportDiagram(DiagramFormat::Mermaid, document).text.size());
}
BENCHMARK(BM_ExportMermaid1000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace quillory

BENCHMARK_MAIN();
