// Image export inside one process on the offscreen platform: the PNG
// encoder at each compression level (time and size), painting, whole
// exports of the sample diagrams, the readiness wait on a canvas that
// already shows the document, the longest GUI-thread stall while a large
// diagram is exported (a 10 ms probe timer), and librsvg drawing the
// exported SVG with and without its shadows.
//
//   QT_QPA_PLATFORM=offscreen build/release/bench/export/image_export_bench

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImageWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>

#include "canvas/view/CanvasView.h"
#include "canvas/view/SceneSync.h"
#include "document/testing/SampleDocument.h"
#include "export/ExportBounds.h"
#include "export/ExportLayer.h"
#include "export/GeometryCapture.h"
#include "export/ImageExport.h"
#include "export/PngExport.h"
#include "export/ReadinessWait.h"
#include "files/DesktopHostServices.h"
#include "store/DocumentStore.h"

namespace quillory {
namespace {

namespace fs = std::filesystem;

// One window with its canvas and exporter for the whole program.
struct Rig {
    DesktopHostServices host;
    DocumentStore store{host};
    EditorSession session;
    CanvasView view{store, session};
    ImageExporter exporter{host, [this] { return &view; }};
    fs::path folder = fs::temp_directory_path() / "quillory-image-bench";

    Rig() {
        fs::create_directories(folder);
        view.resize(1440, 900);
        view.show();
    }
};

// Made on first use and dropped before the application object: a window
// that outlived it would crash the program on its way out.
std::unique_ptr<Rig>& rigInstance() {
    static std::unique_ptr<Rig> instance;
    return instance;
}

Rig& rig() {
    if (!rigInstance()) rigInstance() = std::make_unique<Rig>();
    return *rigInstance();
}

const Document& sample(std::size_t nodes, std::size_t edges) {
    static std::map<std::pair<std::size_t, std::size_t>, Document> documents;
    auto it = documents.find({nodes, edges});
    if (it == documents.end()) {
        it = documents
                 .emplace(std::pair{nodes, edges},
                          testing::makeSampleDocument({.nodeCount = nodes, .edgeCount = edges, .groupCount = 4}))
                 .first;
    }
    return it->second;
}

// Runs the event loop until `finished` holds, sleeping between events as
// the editor's loop does. processEvents with a time limit never sleeps: it
// would spin on one of the two cores the painters need.
template <typename Condition>
void waitIdly(Condition finished) {
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (finished()) loop.quit();
    });
    check.start(1);
    if (!finished()) loop.exec();
}

ExportResult runExport(const Document& document, ImageFormat format, std::optional<double> scale) {
    Rig& r = rig();
    ExportOptions options;
    options.format = format;
    options.outputPath = (r.folder / (format == ImageFormat::Png ? "bench.png" : "bench.svg")).string();
    options.scale = scale;
    QFuture<ExportResult> future = r.exporter.exportImage(document, options);
    waitIdly([&future] { return future.isFinished(); });
    return future.result();
}

// The painted 200-node diagram at scale 2, encoded at each zlib level.
// Processor time of the whole process, every thread, in milliseconds: the
// encoder and painter work on several threads, and on a busy machine the
// wall time says more about the neighbours than about them.
double processMilliseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The processor time per iteration since `before`.
double perIteration(const benchmark::State& state, double before) {
    return (processMilliseconds() - before) /
           static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
}

// The 200/300 sample painted as an export at scale 2, once on white and
// once on a transparent background.
const QImage& sampleImage(bool transparent = false) {
    const auto paint = [](std::optional<QColor> background) {
        const Document& document = sample(200, 300);
        rig().view.pinDocument(document);
        const ExportLayer layer = captureExportLayer(rig().view);
        rig().view.unpin();
        const ExportBounds bounds = computeExportBounds(document);
        return paintExportLayer(layer, bounds, planRaster(bounds, 2), background);
    };
    if (transparent) {
        static const QImage image = paint(std::nullopt);
        return image;
    }
    static const QImage image = paint(QColor(Qt::white));
    return image;
}

void BM_EncodePng(benchmark::State& state) {
    const QImage& image = sampleImage();
    qsizetype bytes = 0;
    const double before = processMilliseconds();
    for (auto _ : state) bytes = encodePng(image, static_cast<int>(state.range(0))).size();
    state.counters["process_cpu_ms"] = perIteration(state, before);
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["megapixels"] = image.width() * image.height() / 1e6;
}
BENCHMARK(BM_EncodePng)->DenseRange(-1, 9)->Unit(benchmark::kMillisecond)->UseRealTime();

// The transparent picture by the fast encoder: RGBA rows, the painter's
// premultiplied pixels made straight first, as an export without a
// background does.
void BM_EncodePngWithAlpha(benchmark::State& state) {
    const QImage& image = sampleImage(true);
    qsizetype bytes = 0;
    const double before = processMilliseconds();
    for (auto _ : state) bytes = encodePng(image).size();
    state.counters["process_cpu_ms"] = perIteration(state, before);
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["megapixels"] = image.width() * image.height() / 1e6;
}
BENCHMARK(BM_EncodePngWithAlpha)->Unit(benchmark::kMillisecond)->UseRealTime();

// Qt's own PNG writer on the same image, at quality q (zlib level
// (100 − q) × 9 / 91): the yardstick the encoder was chosen against.
void BM_EncodePngWithQt(benchmark::State& state) {
    const QImage& image = sampleImage();
    qsizetype bytes = 0;
    for (auto _ : state) {
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        writer.setQuality(static_cast<int>(state.range(0)));
        writer.write(image);
        bytes = out.size();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodePngWithQt)->Arg(89)->Arg(39)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PaintLayer(benchmark::State& state) {
    const Document& document = sample(200, 300);
    rig().view.pinDocument(document);
    const ExportLayer layer = captureExportLayer(rig().view);
    rig().view.unpin();
    const ExportBounds bounds = computeExportBounds(document);
    const RasterSize size = planRaster(bounds, 2);
    const double before = processMilliseconds();
    for (auto _ : state) benchmark::DoNotOptimize(paintExportLayer(layer, bounds, size, QColor(Qt::white)));
    state.counters["process_cpu_ms"] = perIteration(state, before);
    state.counters["megapixels"] = size.width * size.height / 1e6;
}
BENCHMARK(BM_PaintLayer)->Unit(benchmark::kMillisecond)->UseRealTime();

// Whole exports: pin, readiness wait, capture, measure, paint or write, save.
void BM_Export(benchmark::State& state) {
    const auto nodes = static_cast<std::size_t>(state.range(0));
    const auto edges = static_cast<std::size_t>(state.range(1));
    const auto format = state.range(2) == 0 ? ImageFormat::Png : ImageFormat::Svg;
    const Document& document = sample(nodes, edges);
    // As for renderDocument: the canvas already shows the open document.
    rig().store.load(document);
    ExportResult result;
    const double before = processMilliseconds();
    for (auto _ : state) result = runExport(document, format, std::nullopt);
    state.counters["process_cpu_ms"] = perIteration(state, before);
    state.counters["width"] = result.width;
    state.counters["height"] = result.height;
    state.counters["bytes"] = static_cast<double>(fs::file_size(result.outputPath));
}
BENCHMARK(BM_Export)
    ->Args({200, 300, 0})
    ->Args({200, 300, 1})
    ->Args({1000, 5000, 0})
    ->Args({1000, 5000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Pinning the document the canvas already shows, and putting it back: the
// GUI-thread work an export of the open document starts and ends with.
void BM_PinOpenDocument(benchmark::State& state) {
    Rig& r = rig();
    r.store.load(sample(static_cast<std::size_t>(state.range(0)), static_cast<std::size_t>(state.range(1))));
    for (auto _ : state) {
        r.view.pinDocument(r.store.document());
        r.view.unpin();
    }
}
BENCHMARK(BM_PinOpenDocument)->Args({200, 300})->Args({1000, 5000})->Unit(benchmark::kMillisecond)->UseRealTime();

// Copying the drawn items and what measuring needs, on the GUI thread.
void BM_CaptureLayerAndGeometry(benchmark::State& state) {
    Rig& r = rig();
    r.store.load(sample(static_cast<std::size_t>(state.range(0)), static_cast<std::size_t>(state.range(1))));
    for (auto _ : state) {
        benchmark::DoNotOptimize(captureExportLayer(r.view));
        benchmark::DoNotOptimize(captureGeometrySource(r.view));
        benchmark::DoNotOptimize(r.view.renderSnapshot());
    }
}
BENCHMARK(BM_CaptureLayerAndGeometry)
    ->Args({200, 300})
    ->Args({1000, 5000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The wait alone when the canvas already shows the document.
void BM_ReadinessWaitWhenShown(benchmark::State& state) {
    Rig& r = rig();
    r.store.load(sample(200, 300));
    QObject context;
    for (auto _ : state) {
        bool done = false;
        waitUntilCanvasShows(
            &context, [&r]() -> const CanvasView* { return &r.view; }, r.store.document(),
            {r.view.rooms().sceneSync().theme(), r.view.rooms().sceneSync().background().value_or("transparent")},
            [&done](std::optional<std::string>) { done = true; });
        waitIdly([&done] { return done; });
    }
}
BENCHMARK(BM_ReadinessWaitWhenShown)->Unit(benchmark::kMillisecond)->UseRealTime();

// The longest gap between ticks of a 10 ms probe timer while `document`
// is exported as PNG at the default scale.
double longestStallDuringExport(const Document& document) {
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longest = 0;
    QTimer probe;
    probe.setInterval(10);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    probe.start();
    runExport(document, ImageFormat::Png, std::nullopt);
    return static_cast<double>(std::max(longest, clock.elapsed() - last));
}

// The longest GUI-thread stall while the 1000/5000 sample is exported. As
// for renderDocument of the open file, the canvas has drawn the document
// before the timed exports; the first export straight after loading, whose
// window includes the canvas's own first paint, is reported apart.
void BM_GuiStallDuringLargeExport(benchmark::State& state) {
    const Document& document = sample(1000, 5000);
    rig().store.load(document);
    const double afterLoad = longestStallDuringExport(document);
    double worst = 0;
    for (auto _ : state) worst = std::max(worst, longestStallDuringExport(document));
    state.counters["longest_stall_ms"] = worst;
    state.counters["first_after_load_stall_ms"] = afterLoad;
}
BENCHMARK(BM_GuiStallDuringLargeExport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// librsvg (rsvg-convert, the reader many wikis make thumbnails with)
// drawing the 200/300 sample's SVG as exported, and the same SVG with its
// shadows taken out. All shadows share one blur, so they should cost at
// most twice the drawing again: the goal is a ratio of at most 3.
void BM_LibrsvgDrawsTheSampleSvg(benchmark::State& state) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
    if (program.isEmpty()) {
        state.SkipWithError("rsvg-convert is not installed (Debian's librsvg2-bin)");
        return;
    }
    const ExportResult result = runExport(sample(200, 300), ImageFormat::Svg, std::nullopt);
    QFile exported(QString::fromStdString(result.outputPath));
    if (!exported.open(QIODevice::ReadOnly)) {
        state.SkipWithError("the exported SVG cannot be read");
        return;
    }
    const QStringList lines = QString::fromUtf8(exported.readAll()).split(QLatin1Char('\n'));
    // The writer puts the filter between <defs> lines and the shadows in
    // one group, each element on a line of its own.
    QStringList bare;
    bool skipping = false;
    for (const QString& line : lines) {
        if (line == QStringLiteral("<defs>") || line.startsWith(QStringLiteral("<g class=\"shadows\""))) {
            skipping = true;
        } else if (skipping && (line == QStringLiteral("</defs>") || line == QStringLiteral("</g>"))) {
            skipping = false;
        } else if (!skipping) {
            bare.append(line);
        }
    }
    const fs::path withShadows = rig().folder / "librsvg-shadows.svg";
    const fs::path withoutShadows = rig().folder / "librsvg-bare.svg";
    const auto write = [](const fs::path& path, const QStringList& text) {
        QFile file(QString::fromStdString(path.string()));
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               file.write(text.join(QLatin1Char('\n')).toUtf8()) > 0;
    };
    if (!write(withShadows, lines) || !write(withoutShadows, bare)) {
        state.SkipWithError("the SVGs cannot be written");
        return;
    }
    const QString output = QString::fromStdString((rig().folder / "librsvg.png").string());
    // Wall time of one rsvg-convert run, in milliseconds.
    const auto draw = [&](const fs::path& svg) {
        QElapsedTimer timer;
        timer.start();
        QProcess process;
        process.start(program, {QStringLiteral("--output"), output, QString::fromStdString(svg.string())});
        process.waitForFinished(600000);
        return static_cast<double>(timer.nsecsElapsed()) / 1e6;
    };
    double shadowed = 0, plain = 0;
    for (auto _ : state) {
        shadowed += draw(withShadows);
        plain += draw(withoutShadows);
    }
    const auto runs = static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["with_shadows_ms"] = shadowed / runs;
    state.counters["without_shadows_ms"] = plain / runs;
    state.counters["ratio"] = plain > 0 ? shadowed / plain : 0;
}
BENCHMARK(BM_LibrsvgDrawsTheSampleSvg)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
}  // namespace quillory

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    quillory::rigInstance().reset();
    return 0;
}
