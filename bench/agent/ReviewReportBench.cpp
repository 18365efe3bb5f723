// The parts of the review after a batch, in one process on the offscreen
// platform, on the sample documents: measuring what the canvas draws, the
// metrics, finding the problems, and the whole report with its repairs tried.
//
//   build/release/bench/agent/review_report_bench

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <map>
#include <utility>

#include "agent/ReviewReport.h"
#include "document/testing/SampleDocument.h"
#include "export/DocumentGeometry.h"

namespace quillory {
namespace {

// Keeps one document per pair of node and edge counts for the life of the process, since the
// library may call a benchmark function several times while it settles on an iteration count. The
// map never moves its entries, so a returned reference stays valid when another size is added
// later. Every caller has to be registered with two Args.
const Document& sample(benchmark::State& state) {
    static std::map<std::pair<std::int64_t, std::int64_t>, Document> documents;
    auto& document = documents[{state.range(0), state.range(1)}];
    // An empty id marks an entry that operator[] has just inserted, so the sample is built on
    // first use.
    if (document.id.empty()) {
        document = testing::makeSampleDocument({.nodeCount = static_cast<std::size_t>(state.range(0)),
                                                .edgeCount = static_cast<std::size_t>(state.range(1)),
                                                .groupCount = 4});
    }
    return document;
}

void BM_MeasureDocumentGeometry(benchmark::State& state) {
    const Document& document = sample(state);
    for (auto _ : state) benchmark::DoNotOptimize(measureDocumentGeometry(document));
}
BENCHMARK(BM_MeasureDocumentGeometry)->Args({200, 300})->Unit(benchmark::kMillisecond);

void BM_ComputeLayoutMetrics(benchmark::State& state) {
    const Document& document = sample(state);
    // Measured once ahead of the loop, so the timing covers the metrics alone.
    const RenderedGeometry geometry = measureDocumentGeometry(document);
    for (auto _ : state) benchmark::DoNotOptimize(computeLayoutMetrics(document, geometry));
}
BENCHMARK(BM_ComputeLayoutMetrics)->Args({200, 300})->Args({1000, 5000})->Unit(benchmark::kMillisecond);

void BM_FindLayoutProblems(benchmark::State& state) {
    const Document& document = sample(state);
    const RenderedGeometry geometry = measureDocumentGeometry(document);
    const LayoutMetrics metrics = computeLayoutMetrics(document, geometry);
    for (auto _ : state) benchmark::DoNotOptimize(findLayoutProblems(document, geometry, metrics, fittingNodeSize));
}
BENCHMARK(BM_FindLayoutProblems)->Args({200, 300})->Args({1000, 5000})->Unit(benchmark::kMillisecond);

void BM_ReviewDocument(benchmark::State& state) {
    const Document& document = sample(state);
    const GeometryMeasurer measurer{measureDocumentGeometry, fittingNodeSize, measureChangedGeometry};
    for (auto _ : state) {
        // Here the full measurement runs inside the loop, so its cost is part of each iteration,
        // unlike in the two benchmarks above.
        benchmark::DoNotOptimize(reviewDocument(document, measureDocumentGeometry(document), measurer));
    }
}
BENCHMARK(BM_ReviewDocument)->Args({200, 300})->Args({1000, 5000})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillory

int main(int argc, char** argv) {
    // Has to come before the application object, whose constructor picks the platform plugin. It
    // replaces a value already set in the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
