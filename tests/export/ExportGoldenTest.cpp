// Exported images against golden files, and the golden SVGs read by a
// second reader.
//
// The showcase documents (every shape with a long label, connectors
// arriving at every side of every shape, see-through connectors) are
// exported as SVG and as PNG at scale 1 and compared with the goldens in
// goldens/: the SVG as text, the PNG within the golden tolerance.
//
// Then every golden SVG is rasterised by librsvg's rsvg-convert, with a
// private font setup that holds none of the interface fonts, and compared
// with the golden PNG: the shapes agree, and no pixel of a label lies
// outside its node's outline, so a reader drawing another font keeps the
// labels inside their shapes.
//
// QUILLORY_UPDATE_GOLDENS=1 rewrites the goldens (made under Xvfb, like the
// canvas goldens).

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "canvas/view/CanvasView.h"
#include "export/ImageExport.h"
#include "files/DesktopHostServices.h"
#include "store/DocumentStore.h"
#include "support/GoldenImage.h"
#include "support/ShapeShowcase.h"
#include "support/TempFolder.h"

namespace quillory {
namespace {

struct ExportCase {
    std::string name;
    std::function<Document()> document;
};

const std::vector<ExportCase>& exportCases() {
    static const std::vector<ExportCase> cases = {
        {"shape-labels", testing::showcaseLabels},
        {"shape-ends", testing::showcaseEnds},
        {"see-through-connectors", testing::showcaseSeeThrough},
    };
    return cases;
}

QString goldenFolder() { return QStringLiteral(QUILLORY_SOURCE_DIR "/tests/export/goldens/"); }

QString readText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

bool writeText(const QString& path, const QString& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) >= 0;
}

class ExportGoldenTest : public ::testing::TestWithParam<std::size_t> {
protected:
    void SetUp() override {
        view_.resize(1000, 700);
        view_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view_));
        ASSERT_TRUE(folder_.isValid());
    }

    ExportResult exportTo(const Document& document, ImageFormat format, const std::string& path) {
        ExportOptions options;
        options.format = format;
        options.outputPath = path;
        options.scale = 1;
        QFuture<ExportResult> future = exporter_.exportImage(document, options);
        EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 30000));
        return future.result();
    }

    DesktopHostServices host_;
    DocumentStore store_{host_};
    EditorSession session_;
    CanvasView view_{store_, session_};
    ImageExporter exporter_{host_, [this] { return &view_; }};
    testing::TempFolder folder_;
};

TEST_P(ExportGoldenTest, WritesTheGoldenSvgAndPng) {
    const ExportCase& golden = exportCases()[GetParam()];
    Document document = golden.document();
    document.title = golden.name;
    document.appearance.theme = Theme::Light;
    document.appearance.background = {BackgroundType::Theme, {}};
    const std::string svgPath = folder_.file("golden.svg");
    const std::string pngPath = folder_.file("golden.png");
    const ExportResult result = exportTo(document, ImageFormat::Svg, svgPath);
    exportTo(document, ImageFormat::Png, pngPath);
    // The showcase sizes fit their labels: the review agrees.
    ASSERT_NE(result.geometry, nullptr);
    EXPECT_EQ(result.geometry->nodeContentIssueIds, std::vector<std::string>{});

    const QString svgGolden = goldenFolder() + QString::fromStdString(golden.name) + QStringLiteral(".svg");
    const QString svg = readText(QString::fromStdString(svgPath));
    ASSERT_FALSE(svg.isEmpty());
    if (qEnvironmentVariableIsSet("QUILLORY_UPDATE_GOLDENS")) {
        QDir().mkpath(goldenFolder());
        ASSERT_TRUE(writeText(svgGolden, svg));
    } else {
        const QStringList want = readText(svgGolden).split(QLatin1Char('\n'));
        const QStringList got = svg.split(QLatin1Char('\n'));
        ASSERT_GT(want.size(), 1) << "no golden at " << svgGolden.toStdString();
        for (qsizetype i = 0; i < std::min(want.size(), got.size()); ++i) {
            ASSERT_EQ(got[i].toStdString(), want[i].toStdString()) << "line " << i + 1;
        }
        EXPECT_EQ(got.size(), want.size());
    }
    testing::expectMatchesGolden(QImage(QString::fromStdString(pngPath)),
                                 goldenFolder() + QString::fromStdString(golden.name) + QStringLiteral(".png"),
                                 golden.name);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExportGoldenTest, ::testing::Range<std::size_t>(0, exportCases().size()),
                         [](const auto& info) {
                             std::string name = exportCases()[info.param].name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// --- A second reader ---------------------------------------------------------

// The SVG without its text: what the labels add is what differs.
QString withoutText(const QString& svg) {
    static const QRegularExpression text(QStringLiteral("<text[^>]*>[^<]*</text>"));
    return QString(svg).remove(text);
}

// Only the nodes, every piece of them opaque black: the area a node's
// outline covers. The writer puts each element on a line of its own.
QString nodeMask(const QString& svg) {
    static const QRegularExpression paint(
        QStringLiteral(R"( (fill|stroke)="#[0-9a-f]{6}"( (fill|stroke)-opacity="[^"]*")?)"));
    QStringList kept;
    bool inNode = false;
    for (const QString& line : svg.split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("<?xml")) || line.startsWith(QStringLiteral("<svg")) ||
            line.startsWith(QStringLiteral("<g transform"))) {
            kept.append(line);
        } else if (line.startsWith(QStringLiteral("</svg"))) {
            // The outer group ends just before the root.
            kept.append(QStringLiteral("</g>"));
            kept.append(line);
        } else if (line.startsWith(QStringLiteral("<g id=\"node-"))) {
            inNode = true;
            kept.append(line);
        } else if (inNode && line == QStringLiteral("</g>")) {
            inNode = false;
            kept.append(line);
        } else if (inNode && line.startsWith(QStringLiteral("<path"))) {
            QString shape = line;
            shape.replace(paint, QString());
            shape.replace(QStringLiteral(" fill=\"none\""), QString());
            shape.replace(QStringLiteral("<path "), QStringLiteral("<path fill=\"#000000\" stroke=\"#000000\" "));
            kept.append(shape);
        }
    }
    return kept.join(QLatin1Char('\n'));
}

class LibrsvgReader {
public:
    LibrsvgReader() {
        program_ = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
        if (program_.isEmpty() || !folder_.isValid()) return;
        // DejaVu only: none of the interface fonts the SVG names first.
        const QString fonts = QStringLiteral("/usr/share/fonts/truetype/dejavu");
        if (!QDir(fonts).exists()) {
            program_.clear();
            return;
        }
        config_ = folder_.filePath(QStringLiteral("fonts.conf"));
        writeText(config_, QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                                          "<fontconfig><dir>%1</dir><cachedir>%2</cachedir></fontconfig>\n")
                               .arg(fonts, folder_.filePath(QStringLiteral("cache"))));
    }

    bool available() const { return !program_.isEmpty(); }

    QImage rasterise(const QString& svg, const QString& name) {
        const QString in = folder_.filePath(name + QStringLiteral(".svg"));
        const QString out = folder_.filePath(name + QStringLiteral(".png"));
        if (!writeText(in, svg)) return {};
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("FONTCONFIG_FILE"), config_);
        process.setProcessEnvironment(environment);
        process.start(program_, {QStringLiteral("--format=png"), QStringLiteral("--output"), out, in});
        if (!process.waitForFinished(60000) || process.exitCode() != 0) {
            ADD_FAILURE() << "rsvg-convert failed: " << process.readAllStandardError().toStdString();
            return {};
        }
        return QImage(out).convertToFormat(QImage::Format_ARGB32);
    }

private:
    QString program_;
    QTemporaryDir folder_;
    QString config_;
};

int channelDifference(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)),
                     std::abs(qAlpha(a) - qAlpha(b))});
}

// Whether the mask covers (x, y) or a pixel next to it: antialiased glyph
// edges may touch the outline's own antialiased edge.
bool covered(const QImage& mask, int x, int y) {
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const int px = x + dx, py = y + dy;
            if (px >= 0 && py >= 0 && px < mask.width() && py < mask.height() && qAlpha(mask.pixel(px, py)) > 0) {
                return true;
            }
        }
    }
    return false;
}

// Whether the mask covers every pixel within `reach` of (x, y): the inside
// of a node, clear of its outline, where only its label differs between
// the readers.
bool deepInside(const QImage& mask, int x, int y, int reach) {
    for (int dy = -reach; dy <= reach; ++dy) {
        for (int dx = -reach; dx <= reach; ++dx) {
            const int px = x + dx, py = y + dy;
            if (px < 0 || py < 0 || px >= mask.width() || py >= mask.height() || qAlpha(mask.pixel(px, py)) == 0) {
                return false;
            }
        }
    }
    return true;
}

TEST(SvgInLibrsvg, LabelsStayInsideTheirShapesWithoutTheInterfaceFont) {
    LibrsvgReader reader;
    if (!reader.available()) {
        GTEST_SKIP() << "rsvg-convert (Debian's librsvg2-bin) or the DejaVu fonts are not installed: "
                        "scripts/install-deps.sh installs them";
    }
    const QStringList goldens = QDir(goldenFolder()).entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(goldens.isEmpty());
    for (const QString& file : goldens) {
        SCOPED_TRACE(file.toStdString());
        const QString name = file.chopped(4);
        const QString svg = readText(goldenFolder() + file);
        const QImage drawn = reader.rasterise(svg, name);
        const QImage shapes = reader.rasterise(withoutText(svg), name + QStringLiteral("-shapes"));
        const QImage mask = reader.rasterise(nodeMask(svg), name + QStringLiteral("-mask"));
        const QImage painted =
            QImage(goldenFolder() + name + QStringLiteral(".png")).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(drawn.isNull() || shapes.isNull() || mask.isNull() || painted.isNull());
        ASSERT_EQ(drawn.size(), painted.size());

        // Outlines, connectors, arrowheads, shadows and colours as the editor
        // paints them; inside the nodes the labels' font differs.
        double difference = 0;
        int compared = 0;
        int farOff = 0;
        int textPixels = 0;
        int outside = 0;
        QPoint firstOutside;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                if (!deepInside(mask, x, y, 3)) {
                    const int d = channelDifference(drawn.pixel(x, y), painted.pixel(x, y));
                    difference += d;
                    ++compared;
                    if (d > 96) ++farOff;
                }
                if (channelDifference(drawn.pixel(x, y), shapes.pixel(x, y)) <= 48) continue;
                ++textPixels;
                if (!covered(mask, x, y)) {
                    if (outside++ == 0) firstOutside = QPoint(x, y);
                }
            }
        }
        ASSERT_GT(compared, 0);
        EXPECT_LT(difference / compared, 1.0);
        EXPECT_LT(static_cast<double>(farOff) / compared, 0.002);
        if (svg.contains(QStringLiteral("<text"))) {
            EXPECT_GT(textPixels, 0) << "no label was drawn";
        }
        EXPECT_EQ(outside, 0) << "text pixels outside every node's outline, the first at (" << firstOutside.x() << ", "
                              << firstOutside.y() << ")";
    }
}

}  // namespace
}  // namespace quillory
