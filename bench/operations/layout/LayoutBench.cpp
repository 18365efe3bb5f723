// Speed of layoutDocument on the shared benchmark graphs (release build).

#include <benchmark/benchmark.h>

#include "bench/operations/layout/BenchGraph.h"
#include "operations/layout/Layout.h"

namespace {

using namespace quillory;

void layoutGraph(benchmark::State& state, const char* name, LayoutDirection direction) {
    const auto graph = bench::readNamedBenchGraph(name);
    LayoutOptions options;
    options.direction = direction;
    for (auto _ : state) {
        Document laidOut = layoutDocument(graph.document, options);
        benchmark::DoNotOptimize(laidOut.nodes.data());
    }
}

BENCHMARK_CAPTURE(layoutGraph, loops_parallel_right, "loops_parallel", LayoutDirection::Right)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(layoutGraph, arch30_right, "arch30", LayoutDirection::Right)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(layoutGraph, arch30_down, "arch30", LayoutDirection::Down)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(layoutGraph, tree127_right, "tree127", LayoutDirection::Right)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(layoutGraph, dag100_200_right, "dag100_200", LayoutDirection::Right)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(layoutGraph, dag300_900_right, "dag300_900", LayoutDirection::Right)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(layoutGraph, cyc200_400_right, "cyc200_400", LayoutDirection::Right)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(layoutGraph, dag1000_2000_right, "dag1000_2000", LayoutDirection::Right)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(layoutGraph, cyc1000_5000_right, "cyc1000_5000", LayoutDirection::Right)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
