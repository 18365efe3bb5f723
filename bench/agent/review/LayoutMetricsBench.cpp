#include <benchmark/benchmark.h>

#include "LargeLayout.h"
#include "agent/review/LayoutMetrics.h"
#include "agent/review/LayoutReview.h"

namespace quillory {
namespace {

// 1000 nodes, 5000 connectors of 401 sampled points each. Argument: percent
// of connectors between nearby nodes (the rest join random nodes and cross
// a great deal).
void BM_ComputeLayoutMetrics(benchmark::State& state) {
    const auto [document, geometry] = bench::largeLayout(1000, 5000, static_cast<double>(state.range(0)) / 100);
    std::int64_t crossings = 0;
    for (auto _ : state) {
        const LayoutMetrics metrics = computeLayoutMetrics(document, geometry);
        crossings = metrics.crossingsEstimate;
        benchmark::DoNotOptimize(metrics);
    }
    state.counters["crossings"] = static_cast<double>(crossings);
}
BENCHMARK(BM_ComputeLayoutMetrics)->Arg(100)->Arg(80)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same with curved connectors, which have no straight runs.
void BM_ComputeLayoutMetricsBezier(benchmark::State& state) {
    const auto [document, geometry] =
        bench::largeLayout(1000, 5000, static_cast<double>(state.range(0)) / 100, LineType::Bezier);
    std::int64_t crossings = 0;
    for (auto _ : state) {
        const LayoutMetrics metrics = computeLayoutMetrics(document, geometry);
        crossings = metrics.crossingsEstimate;
        benchmark::DoNotOptimize(metrics);
    }
    state.counters["crossings"] = static_cast<double>(crossings);
}
BENCHMARK(BM_ComputeLayoutMetricsBezier)->Arg(100)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The connector-pair tests alone on one thread: the work that the threads
// of the full measurement share.
void BM_ConnectorPairsOneThread(benchmark::State& state) {
    const auto [document, geometry] = bench::largeLayout(1000, 5000, static_cast<double>(state.range(0)) / 100);
    for (auto _ : state) benchmark::DoNotOptimize(computeConnectorPairMetrics(geometry, 1));
}
BENCHMARK(BM_ConnectorPairsOneThread)->Arg(100)->Arg(80)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ConnectorPairsOneThreadBezier(benchmark::State& state) {
    const auto [document, geometry] =
        bench::largeLayout(1000, 5000, static_cast<double>(state.range(0)) / 100, LineType::Bezier);
    for (auto _ : state) benchmark::DoNotOptimize(computeConnectorPairMetrics(geometry, 1));
}
BENCHMARK(BM_ConnectorPairsOneThreadBezier)->Arg(100)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReviewLayout(benchmark::State& state) {
    const auto [document, geometry] = bench::largeLayout(1000, 5000, 0.8);
    for (auto _ : state) benchmark::DoNotOptimize(reviewLayout(document, geometry));
}
BENCHMARK(BM_ReviewLayout)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace quillory

BENCHMARK_MAIN();
