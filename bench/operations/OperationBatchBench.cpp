// Batches on the generated document of 1000 nodes and 5000 edges (labels,
// styles, data, groups): the cost of one revision, copy and final
// validation included. Run from the release build; the figures of interest
// are the medians of the repetitions.

#include <benchmark/benchmark.h>

#include "document/Validation.h"
#include "document/testing/SampleDocument.h"
#include "operations/OperationBatch.h"

namespace quillory {
namespace {

const Document& sample() {
    static const Document document = testing::makeSampleDocument();
    return document;
}

void BM_UpdateNodeLabelFromJson(benchmark::State& state) {
    const Document& document = sample();
    const std::string id = document.nodes[document.nodes.size() / 2]->id;
    const Json batch = Json::array({Json{{"type", "updateNode"}, {"nodeId", id}, {"patch", {{"label", "Renamed"}}}}});
    for (auto _ : state) {
        BatchResult result = applyOperationBatch(document, batch);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_UpdateNodeLabelFromJson)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

void BM_UpdateNodeLabelTyped(benchmark::State& state) {
    const Document& document = sample();
    NodePatch patch;
    patch.label = "Renamed";
    const std::vector<Operation> batch{op::UpdateNode{document.nodes[document.nodes.size() / 2]->id, patch}};
    for (auto _ : state) {
        BatchResult result = applyOperationBatch(document, batch);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_UpdateNodeLabelTyped)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

// The floor under every batch: copying the document and re-validating it
// with nothing changed (the shared validation layer's cost), for comparison.
void BM_CopyAndRevalidateUnchanged(benchmark::State& state) {
    const Document& document = sample();
    for (auto _ : state) {
        Document copy = document;
        Document validated = revalidateDocument(copy, document);
        benchmark::DoNotOptimize(validated);
    }
}
BENCHMARK(BM_CopyAndRevalidateUnchanged)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

void BM_MoveEveryNode(benchmark::State& state) {
    const Document& document = sample();
    Json batch = Json::array();
    for (const NodePtr& node : document.nodes) {
        batch.push_back(Json{{"type", "moveNode"},
                             {"nodeId", node->id},
                             {"position", {{"x", node->position.x + 10}, {"y", node->position.y + 5}}}});
    }
    for (auto _ : state) {
        BatchResult result = applyOperationBatch(document, batch);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_MoveEveryNode)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_AutoLayout(benchmark::State& state) {
    const Document& document = sample();
    const Json batch = Json::parse(R"([{"type": "autoLayout", "options": {"direction": "RIGHT"}}])");
    for (auto _ : state) {
        BatchResult result = applyOperationBatch(document, batch);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_AutoLayout)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace quillory

BENCHMARK_MAIN();
