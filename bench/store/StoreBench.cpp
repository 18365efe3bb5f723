// Benchmarks of the Document store on the 1000-node / 5000-edge document:
// the memory a 100-step undo history costs, and what a save costs.
//
// Run from the release build:
//   build/<dir>/bench/store/store_bench --benchmark_repetitions=10 --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "document/DocumentFile.h"
#include "document/DocumentJson.h"
#include "document/Validation.h"
#include "document/testing/SampleDocument.h"
#include "files/DesktopHostServices.h"
#include "files/FileCommands.h"
#include "store/DocumentStore.h"

// Counts the bytes the program holds, so that the history's cost can be
// measured as allocated bytes rather than guessed from sizeof.
namespace {
std::atomic<long long> liveBytes{0};

void* countedAllocate(std::size_t size) {
    // The size is stored in front of the block so that delete can subtract it.
    auto* block = static_cast<std::size_t*>(std::malloc(size + sizeof(std::max_align_t)));
    if (!block) throw std::bad_alloc();
    *block = size;
    liveBytes.fetch_add(static_cast<long long>(size), std::memory_order_relaxed);
    return reinterpret_cast<char*>(block) + sizeof(std::max_align_t);
}

void countedFree(void* pointer) noexcept {
    if (!pointer) return;
    auto* block = reinterpret_cast<std::size_t*>(static_cast<char*>(pointer) - sizeof(std::max_align_t));
    liveBytes.fetch_sub(static_cast<long long>(*block), std::memory_order_relaxed);
    std::free(block);
}
}  // namespace

void* operator new(std::size_t size) { return countedAllocate(size); }
void* operator new[](std::size_t size) { return countedAllocate(size); }
void operator delete(void* pointer) noexcept { countedFree(pointer); }
void operator delete[](void* pointer) noexcept { countedFree(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { countedFree(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { countedFree(pointer); }

namespace quillory {
namespace {

const Document& benchmarkDocument() {
    static const Document document = validateDocument(toJson(testing::makeSampleDocument()));
    return document;
}

// A copy that shares nothing with `document`: every record copied.
Document deepCopy(const Document& document) {
    Document copy = document;
    for (auto& node : copy.nodes) node = std::make_shared<const DiagramNode>(*node);
    for (auto& edge : copy.edges) edge = std::make_shared<const DiagramEdge>(*edge);
    for (auto& group : copy.groups) group = std::make_shared<const DiagramGroup>(*group);
    return copy;
}

template <typename T>
void finish(QFuture<T> future) {
    if (!QTest::qWaitFor([&] { return future.isFinished(); }, 60000)) std::abort();
    future.waitForFinished();
}

// 100 undo steps, each one updateNode: the extra bytes the store holds
// afterwards, against the bytes of one independent deep copy.
void BM_HistoryMemory(benchmark::State& state) {
    const Document& document = benchmarkDocument();
    long long deepCopyBytes = 0;
    {
        const long long before = liveBytes.load();
        const Document copy = deepCopy(document);
        deepCopyBytes = liveBytes.load() - before;
    }
    for (auto _ : state) {
        DesktopHostServices host;
        DocumentStore store(host);
        store.load(document);
        // One batch first, so that nothing allocated once (the worker thread,
        // the engine's tables) is counted as history.
        finish(store.commitWithOptions(Json::array(
            {Json{{"type", "updateNode"}, {"nodeId", document.nodes[0]->id}, {"patch", {{"label", "warm-up"}}}}})));
        store.undo();
        store.redo();
        while (store.history().canUndo()) store.undo();
        store.load(document);
        const long long baseline = liveBytes.load();
        for (int step = 0; step < 100; ++step) {
            const std::string& id = document.nodes[static_cast<std::size_t>(step * 7) % document.nodes.size()]->id;
            finish(store.commitWithOptions(Json::array({Json{
                {"type", "updateNode"}, {"nodeId", id}, {"patch", {{"label", "step " + std::to_string(step)}}}}})));
        }
        const long long extra = liveBytes.load() - baseline;
        if (store.history().pastSize() != 100) std::abort();
        state.counters["historyExtraBytes"] = static_cast<double>(extra);
        state.counters["deepCopyBytes"] = static_cast<double>(deepCopyBytes);
        state.counters["extraInDeepCopies"] = static_cast<double>(extra) / static_cast<double>(deepCopyBytes);
    }
}
BENCHMARK(BM_HistoryMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// The whole saveDocument: serialise, write the temporary file, flush,
// rename, flush the folder, read the modification time.
void BM_SaveDocument(benchmark::State& state) {
    QTemporaryDir folder;
    const std::string path = folder.filePath(QStringLiteral("bench.quillory.json")).toStdString();
    DesktopHostServices host;
    DocumentStore store(host);
    store.load(benchmarkDocument(), path);
    for (auto _ : state) finish(store.saveDocument());
}
BENCHMARK(BM_SaveDocument)->Unit(benchmark::kMillisecond)->UseRealTime();

// The serialisation part alone.
void BM_SerialiseDocument(benchmark::State& state) {
    const Document& document = benchmarkDocument();
    for (auto _ : state) {
        std::string text = writeDocumentFile(document);
        benchmark::DoNotOptimize(text);
    }
    state.counters["bytes"] = static_cast<double>(writeDocumentFile(document).size());
}
BENCHMARK(BM_SerialiseDocument)->Unit(benchmark::kMillisecond);

// The atomic write alone (temporary file, flush, rename, folder flush).
void BM_AtomicWrite(benchmark::State& state) {
    QTemporaryDir folder;
    const std::string path = folder.filePath(QStringLiteral("bench.quillory.json")).toStdString();
    const std::string text = writeDocumentFile(benchmarkDocument());
    for (auto _ : state) files::saveTextFile(path, text);
}
BENCHMARK(BM_AtomicWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace quillory

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
