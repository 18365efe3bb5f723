#include <benchmark/benchmark.h>

#include <vector>

#include "canvas/model/ConnectorPath.h"
#include "export/PathSampling.h"

namespace quillory {
namespace {

// Sampling the drawn routes of 5000 connectors, as geometry capture does
// after every render: step routes with rounded corners and bezier curves.
void BM_SampleRoutes(benchmark::State& state) {
    std::vector<ConnectorPath> routes;
    for (int i = 0; i < 5000; ++i) {
        const Point source{static_cast<double>(i % 40) * 280, static_cast<double>(i / 40) * 170};
        const Point target{static_cast<double>((i * 7) % 40) * 280, static_cast<double>((i * 13) % 25) * 170};
        const ConnectorEnd from{source, HandleSide::Right};
        const ConnectorEnd to{target, HandleSide::Left};
        routes.push_back(i % 2 == 0 ? stepPath(from, to).path : bezierPath(from, to).path);
    }
    for (auto _ : state) {
        std::size_t points = 0;
        for (const auto& route : routes) points += samplePath(route).size();
        benchmark::DoNotOptimize(points);
    }
}
BENCHMARK(BM_SampleRoutes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace quillory

BENCHMARK_MAIN();
