// Speed of layoutDocument on the sample graphs (release build).

#include <benchmark/benchmark.h>

#include "bench/operations/layout/SampleGraphs.h"
#include "operations/layout/Layout.h"

namespace {

using namespace quillory;

// The conversion happens once, before the timed loop. Every iteration lays out the same const
// document, so no run starts from positions an earlier one produced. Destroying laidOut at the end
// of the body does count towards the time.
void layOut(benchmark::State& state, const bench::SampleGraph& graph, LayoutDirection direction) {
    const Document document = bench::toDocument(graph);
    LayoutOptions options;
    options.direction = direction;
    for (auto _ : state) {
        Document laidOut = layoutDocument(document, options);
        benchmark::DoNotOptimize(laidOut.nodes.data());
    }
}

// The lookup builds the whole reference set and throws std::invalid_argument for an unknown name;
// none of that falls inside the timed loop.
void layoutReference(benchmark::State& state, const char* name, LayoutDirection direction) {
    layOut(state, bench::referenceGraph(name), direction);
}

// The second macro argument only labels the case in the report. The string after it picks the
// graph and must match a name in referenceGraphs().
BENCHMARK_CAPTURE(layoutReference, loops_parallel_right, "loops_parallel", LayoutDirection::Right)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(layoutReference, arch30_right, "arch30", LayoutDirection::Right)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(layoutReference, arch30_down, "arch30", LayoutDirection::Down)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(layoutReference, tree127_right, "tree127", LayoutDirection::Right)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(layoutReference, dag100_200_right, "dag100_200", LayoutDirection::Right)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(layoutReference, dag300_900_right, "dag300_900", LayoutDirection::Right)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(layoutReference, cyc200_400_right, "cyc200_400", LayoutDirection::Right)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(layoutReference, dag1000_2000_right, "dag1000_2000", LayoutDirection::Right)
    ->Unit(benchmark::kMillisecond);
// With 1000 nodes and 5000 edges this is the largest case, so it is measured for at least three
// seconds to gather more iterations.
BENCHMARK_CAPTURE(layoutReference, cyc1000_5000_right, "cyc1000_5000", LayoutDirection::Right)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0);

// The kinds people draw most, at the sizes of the charts that prompted the work.
void layoutForest(benchmark::State& state) {
    // The seed is fixed at 1, so the size argument alone decides the graph.
    layOut(state, bench::forestGraph(static_cast<int>(state.range(0)), 1), LayoutDirection::Right);
}
BENCHMARK(layoutForest)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

// The argument counts the steps of the main chain; side paths add nodes, so 120 steps can give
// more than 120 boxes.
void layoutFlowchart(benchmark::State& state) {
    layOut(state, bench::flowchartGraph(static_cast<int>(state.range(0)), 1), LayoutDirection::Right);
}
BENCHMARK(layoutFlowchart)->Arg(120)->Arg(300)->Unit(benchmark::kMillisecond);

// Self-transitions and repeats are dropped, so 60 states give at most 240 edges.
void layoutStateMachine(benchmark::State& state) {
    layOut(state, bench::stateMachineGraph(static_cast<int>(state.range(0)), 1), LayoutDirection::Right);
}
BENCHMARK(layoutStateMachine)->Arg(25)->Arg(60)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
