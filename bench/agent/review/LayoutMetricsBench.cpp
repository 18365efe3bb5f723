#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <map>

#include "LargeLayout.h"
#include "agent/review/LayoutMetrics.h"
#include "agent/review/LayoutReview.h"
#include "document/testing/SampleDocument.h"

namespace quillory {
namespace {

// 1000 nodes, 5000 connectors of 401 sampled points each. Arguments: the
// percent of connectors between nearby nodes (the rest join random nodes and
// cross a great deal), and 0 for step connectors (the default) or 1 for
// curved ones, which have no straight runs.
// Built once per argument set: sampling the connectors takes about as long as
// measuring them, and repetitions would otherwise repeat it.
const std::pair<Document, RenderedGeometry>& layoutFor(const benchmark::State& state) {
    static std::map<std::pair<std::int64_t, std::int64_t>, std::pair<Document, RenderedGeometry>> layouts;
    const std::pair key{state.range(0), state.range(1)};
    auto it = layouts.find(key);
    if (it == layouts.end()) {
        it = layouts
                 .emplace(key, bench::largeLayout(1000, 5000, static_cast<double>(key.first) / 100,
                                                  key.second == 0 ? LineType::SmoothStep : LineType::Bezier))
                 .first;
    }
    return it->second;
}

void connectorCases(benchmark::internal::Benchmark* b) {
    b->ArgNames({"nearby", "curved"});
    for (const auto& args : std::vector<std::vector<std::int64_t>>{{100, 0}, {80, 0}, {0, 0}, {100, 1}, {0, 1}}) {
        b->Args(args);
    }
    // On a shared machine the least of several repetitions is the steadiest
    // figure.
    b->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", [](const std::vector<double>& v) {
        return *std::min_element(v.begin(), v.end());
    });
}

// Processor time of the whole process, every thread, in milliseconds: the
// pair tests share their work between threads, and on a busy machine the
// wall time says more about the neighbours than about them.
double processMilliseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The metrics and their review, as a render computes them beside the image.
void measureMetrics(benchmark::State& state, const Document& document, const RenderedGeometry& geometry) {
    std::int64_t crossings = 0;
    const double before = processMilliseconds();
    for (auto _ : state) {
        const LayoutMetrics metrics = computeLayoutMetrics(document, geometry);
        crossings = metrics.crossingsEstimate;
        benchmark::DoNotOptimize(reviewLayout(metrics));
    }
    state.counters["crossings"] = static_cast<double>(crossings);
    state.counters["processor_ms"] = (processMilliseconds() - before) / static_cast<double>(state.iterations());
}

void BM_ComputeLayoutMetrics(benchmark::State& state) {
    const auto& [document, geometry] = layoutFor(state);
    measureMetrics(state, document, geometry);
}
BENCHMARK(BM_ComputeLayoutMetrics)->Apply(connectorCases);

// The connector-pair tests alone on one thread: the work that the threads
// of the full measurement share.
void BM_ConnectorPairsOneThread(benchmark::State& state) {
    const auto& [document, geometry] = layoutFor(state);
    for (auto _ : state) benchmark::DoNotOptimize(computeConnectorPairMetrics(geometry, 1));
}
BENCHMARK(BM_ConnectorPairsOneThread)->Apply(connectorCases);

// The 1000/5000 sample document that the render benchmark draws, its
// connectors routed as the canvas routes them: straight, curved and step
// lines mixed, many leaving the same side of a node together.
const std::pair<Document, RenderedGeometry>& sampleLayout() {
    static const std::pair<Document, RenderedGeometry> layout = [] {
        Document document = testing::makeSampleDocument({.nodeCount = 1000, .edgeCount = 5000, .groupCount = 4});
        RenderedGeometry geometry = bench::routedGeometry(document);
        return std::pair{std::move(document), std::move(geometry)};
    }();
    return layout;
}

void BM_SampleMetrics(benchmark::State& state) {
    const auto& [document, geometry] = sampleLayout();
    measureMetrics(state, document, geometry);
}
BENCHMARK(BM_SampleMetrics)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SamplePairsOneThread(benchmark::State& state) {
    const RenderedGeometry& geometry = sampleLayout().second;
    for (auto _ : state) benchmark::DoNotOptimize(computeConnectorPairMetrics(geometry, 1));
}
BENCHMARK(BM_SamplePairsOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReviewLayout(benchmark::State& state) {
    const auto [document, geometry] = bench::largeLayout(1000, 5000, 0.8);
    for (auto _ : state) benchmark::DoNotOptimize(reviewLayout(document, geometry));
}
BENCHMARK(BM_ReviewLayout)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace quillory

BENCHMARK_MAIN();
