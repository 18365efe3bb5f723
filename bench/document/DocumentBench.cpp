// Benchmarks of the document's hot calls on the shared sample document of
// 1000 nodes and 5000 edges. Run from the release build.

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

#include "document/DocumentFile.h"
#include "document/DocumentJson.h"
#include "document/JsonReader.h"
#include "document/Validation.h"
#include "document/testing/SampleDocument.h"

namespace quillory {
namespace {

const Document& sampleDocument() {
    static const Document document = validateDocument(toJson(testing::makeSampleDocument()));
    return document;
}

void BM_ValidateDocument(benchmark::State& state) {
    const Json json = parseJson(writeDocumentFile(sampleDocument()));
    for (auto _ : state) {
        std::optional<Document> result = validateDocument(json);
        benchmark::DoNotOptimize(result);
        // Freeing the result is the caller's cost, not validation's.
        state.PauseTiming();
        result.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ValidateDocument)->Unit(benchmark::kMillisecond);

void BM_WriteDocumentFile(benchmark::State& state) {
    const Document& document = sampleDocument();
    for (auto _ : state) benchmark::DoNotOptimize(writeDocumentFile(document));
}
BENCHMARK(BM_WriteDocumentFile)->Unit(benchmark::kMillisecond);

void BM_ParseJson(benchmark::State& state) {
    const std::string text = writeDocumentFile(sampleDocument());
    for (auto _ : state) benchmark::DoNotOptimize(parseJson(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseJson)->Unit(benchmark::kMillisecond);

void BM_ReadDocumentText(benchmark::State& state) {
    const std::string text = writeDocumentFile(sampleDocument());
    for (auto _ : state) benchmark::DoNotOptimize(readDocumentText(text));
}
BENCHMARK(BM_ReadDocumentText)->Unit(benchmark::kMillisecond);

void BM_ToJson(benchmark::State& state) {
    const Document& document = sampleDocument();
    for (auto _ : state) benchmark::DoNotOptimize(toJson(document));
}
BENCHMARK(BM_ToJson)->Unit(benchmark::kMillisecond);

// What the operation engine pays after an updateNode batch: one changed
// node, everything else shared with the document it started from.
void BM_RevalidateOneChangedNode(benchmark::State& state) {
    const Document& known = sampleDocument();
    Document candidate = known;
    auto node = std::make_shared<DiagramNode>(*known.nodes[500]);
    node->label = "Renamed";
    candidate.nodes[500] = node;
    for (auto _ : state) benchmark::DoNotOptimize(revalidateDocument(candidate, known));
}
BENCHMARK(BM_RevalidateOneChangedNode)->Unit(benchmark::kMicrosecond);

void BM_CrossReferenceIssues(benchmark::State& state) {
    const Document& document = sampleDocument();
    for (auto _ : state) benchmark::DoNotOptimize(crossReferenceIssues(document));
}
BENCHMARK(BM_CrossReferenceIssues)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quillory
BENCHMARK_MAIN();
