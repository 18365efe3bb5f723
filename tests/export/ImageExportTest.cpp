// Image export on the real canvas in an offscreen window: sizes, placement,
// backgrounds, the raster cap, the SVG writer against the PNG painter, bad
// output paths, and the geometry measured from the drawn items.

#include "export/ImageExport.h"

#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>
#include <QTest>
#include <QXmlStreamReader>

#include <gtest/gtest.h>
#include <zlib.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "canvas/model/CanvasScene.h"
#include "canvas/paint/ItemDisplayLists.h"
#include "canvas/view/CanvasItems.h"
#include "canvas/view/CanvasView.h"
#include "document/DocumentFile.h"
#include "document/HostError.h"
#include "export/DocumentGeometry.h"
#include "export/ExportBounds.h"
#include "export/ExportError.h"
#include "export/ExportLayer.h"
#include "export/GeometryCapture.h"
#include "export/PngExport.h"
#include "export/SvgExport.h"
#include "files/DesktopHostServices.h"
#include "routing/RouteGeometry.h"
#include "store/DocumentStore.h"
#include "support/DocumentBuilder.h"
#include "support/GoldenImage.h"
#include "support/TempFolder.h"

namespace quillory {
namespace {

using testing::makeDocument;
using testing::makeEdge;
using testing::makeFreeEdge;
using testing::makeNode;
using testing::TempFolder;

// What one export came to. run() fills result when the future yields a value and error when it
// throws, so a test can look at a refusal without catching anything itself.
struct Outcome {
    std::optional<ExportResult> result;
    std::string error;
};

// Gives each test a shown canvas window, an exporter that draws on it and a temporary folder. A
// test takes options from png() or svg(), passes them to run() when it expects a refusal or to
// exported() when it expects an image, and reads the written file back from the folder.
class ImageExportTest : public ::testing::Test {
protected:
    // The window has to be exposed before a test exports from it. A failed ASSERT in SetUp makes
    // GoogleTest skip the test body, so no test runs on a half-ready canvas or without its folder.
    void SetUp() override {
        view_.resize(1000, 700);
        view_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view_));
        ASSERT_TRUE(folder_.isValid());
    }

    Outcome run(const Document& document, ExportOptions options) {
        QFuture<ExportResult> future = exporter_.exportImage(document, std::move(options));
        // qWaitFor keeps the event loop turning while it waits, so work posted to this thread can
        // go on. Blocking on the future straight away would hold up such work, and the wait might
        // never end.
        EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 30000));
        Outcome outcome;
        try {
            // result() rethrows an exception stored in the future, which is how a refused export
            // reaches the catch below. After a timeout it would block here until the future
            // finishes.
            outcome.result = future.result();
        } catch (const std::exception& error) {
            outcome.error = error.what();
        }
        return outcome;
    }

    // For exports that must succeed. A failure is recorded with its error text and a default
    // result is returned, so the caller's later checks fail one by one instead of reading an empty
    // optional.
    ExportResult exported(const Document& document, ExportOptions options) {
        Outcome outcome = run(document, std::move(options));
        EXPECT_TRUE(outcome.result) << outcome.error;
        return outcome.result.value_or(ExportResult{});
    }

    // Without a scale the option stays unset and the exporter uses its own default, which the size
    // test below pins at 2.
    static ExportOptions png(std::string path, std::optional<double> scale = std::nullopt) {
        ExportOptions options;
        options.format = ImageFormat::Png;
        options.outputPath = std::move(path);
        options.scale = scale;
        return options;
    }

    static ExportOptions svg(std::string path) {
        ExportOptions options;
        options.format = ImageFormat::Svg;
        options.outputPath = std::move(path);
        return options;
    }

    // Order matters from here on: the store is built from host_, the view from the store and
    // session, and the exporter hands out the view's address. Members are destroyed in reverse, so
    // the exporter goes before the view it points to.
    DesktopHostServices host_;
    DocumentStore store_{host_};
    EditorSession session_;
    CanvasView view_{store_, session_};
    ImageExporter exporter_{host_, [this] { return &view_; }};
    TempFolder folder_;
};

// Works on its own copy, so a document passed as a named variable keeps its appearance.
Document withAppearance(Document document, Theme theme, Background background) {
    document.appearance.theme = theme;
    document.appearance.background = std::move(background);
    return document;
}

// The string is stored as given, with no check that it is a colour; the test of unreadable
// backgrounds depends on that.
Background custom(std::string color) { return {BackgroundType::Custom, std::move(color)}; }

QColor pixel(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

TEST_F(ImageExportTest, PngSizeIsTheBoundsTimesTheScaleRoundedUp) {
    struct Case {
        const char* name;
        Document document;
        std::optional<double> scale;
        int width;
        int height;
        // Worked out as 96 × scale / 0.0254 and rounded: scale 1 gives 3779.5, so 3780, and scale
        // 1.5 gives 5669.3, so 5669.
        int dotsPerMetre;  // 96 × scale to the inch
    };
    // 157 wide plus two margins of 72 make a bounds width of 301.
    const Case cases[] = {
        {"empty document at the default scale", makeDocument({}), std::nullopt, 1600, 1000, 7559},
        {"one 180 x 90 node at scale 2", makeDocument({makeNode("a", 0, 0)}), 2, 648, 468, 7559},
        {"301 wide at scale 1.5", makeDocument({makeNode("a", 0, 0, 157, 90)}), 1.5, 452, 351, 5669},
        {"scale 1", makeDocument({makeNode("a", 10, 20)}), 1, 324, 234, 3780},
    };
    // A node is 180 × 90 unless told otherwise, so with its margins it takes 324 × 234, or 648 ×
    // 468 at scale 2. At 1.5 the bounds width of 301 comes to 451.5 and is rounded up to 452.
    // Where the node lies does not change the size.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same path serves every case, so each export also has to replace the file the one
        // before it left.
        const std::string path = folder_.file("size.png");
        const ExportResult result = exported(c.document, png(path, c.scale));
        EXPECT_EQ(result.width, c.width);
        EXPECT_EQ(result.height, c.height);
        EXPECT_FALSE(result.capped);
        const QImage image(QString::fromStdString(path));
        EXPECT_EQ(image.size(), QSize(c.width, c.height));
        // Office programs read the resolution, so a scale-2 image keeps its size.
        EXPECT_EQ(image.dotsPerMeterX(), c.dotsPerMetre);
        EXPECT_EQ(image.dotsPerMeterY(), c.dotsPerMetre);
        EXPECT_EQ(toJson(result)["mimeType"], "image/png");
        EXPECT_EQ(toJson(result)["implementation"], std::string(kRendererIdentifier));
    }
}

TEST_F(ImageExportTest, PlacesTheBoundsCornerAtTheMarginInPixels) {
    DiagramNode node = makeNode("a", 0, 0);
    // Fill and outline share one colour, so a probe near the edge reads red whichever of the two
    // covers it.
    node.style.fill = "#ff0000";
    node.style.stroke = "#ff0000";
    const Document document = withAppearance(makeDocument({node}), Theme::Light, custom("#00ff00"));
    const std::string path = folder_.file("corner.png");
    exported(document, png(path, 2));
    const QImage image(QString::fromStdString(path));
    ASSERT_EQ(image.size(), QSize(648, 468));
    // The node's corner is at (144, 144): red just inside, background just outside.
    EXPECT_EQ(pixel(image, 146, 146), QColor(255, 0, 0));
    // Left of the corner: the background, at most tinted by the shadow.
    EXPECT_LT(pixel(image, 141, 200).red(), 64);
    EXPECT_GT(pixel(image, 141, 200).green(), 192);
    // The probes stay a few pixels clear of antialiased edges. The node covers 360 × 180 pixels
    // from (144, 144), so this one lies 2 pixels inside its left side and the next one 4 pixels
    // inside its right side, at half the height.
    EXPECT_EQ(pixel(image, 146, 200), QColor(255, 0, 0));
    EXPECT_EQ(pixel(image, 144 + 356, 144 + 90), QColor(255, 0, 0));
    // The first and last pixels of the image show that the background fills the margin out to the
    // very corners.
    EXPECT_EQ(pixel(image, 0, 0), QColor(0, 255, 0));
    EXPECT_EQ(pixel(image, 647, 467), QColor(0, 255, 0));
}

TEST_F(ImageExportTest, EmptyDocumentShowsOnlyTheBackground) {
    const Document document = withAppearance(makeDocument({}), Theme::Light, custom("#123456"));
    const std::string path = folder_.file("empty.png");
    exported(document, png(path));
    const QImage image(QString::fromStdString(path));
    ASSERT_EQ(image.size(), QSize(1600, 1000));
    // Besides two corners and the middle, (144, 144) is probed because a node at the origin would
    // have its corner there: a margin of 72 at scale 2.
    for (const QPoint probe : {QPoint(0, 0), QPoint(800, 500), QPoint(1599, 999), QPoint(144, 144)}) {
        EXPECT_EQ(pixel(image, probe.x(), probe.y()), QColor(0x12, 0x34, 0x56)) << probe.x() << ',' << probe.y();
    }
}

TEST_F(ImageExportTest, BackgroundsFillTheImageAndAreNamedInTheResult) {
    struct Case {
        const char* name;
        Theme theme;
        Background background;
        // Left unset, the document's own background is used. The name is allowed because override
        // is only a keyword in certain places of a declaration.
        std::optional<Background> override;
        // The result reports the background that was really used: an override's colour in place of
        // the document's, or the word transparent.
        std::string resultBackground;
        QColor corner;
    };
    const Case cases[] = {
        {"custom white behind a dark diagram", Theme::Dark, custom("#ffffff"), std::nullopt, "#ffffff",
         QColor(255, 255, 255)},
        {"an override replaces the document's background",
         Theme::Dark,
         {BackgroundType::Transparent, ""},
         custom("#ffffff"),
         "#ffffff",
         QColor(255, 255, 255)},
        {"transparent",
         Theme::Light,
         {BackgroundType::Transparent, ""},
         std::nullopt,
         "transparent",
         QColor(0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Document document = withAppearance(makeDocument({makeNode("a", 0, 0)}), c.theme, c.background);
        const std::string path = folder_.file("background.png");
        ExportOptions options = png(path, 1);
        options.background = c.override;
        const ExportResult result = exported(document, options);
        EXPECT_EQ(result.background, c.resultBackground);
        EXPECT_EQ(toJson(result)["theme"], std::string(toString(result.theme)));
        const QImage image(QString::fromStdString(path));
        ASSERT_FALSE(image.isNull());
        // At scale 1 the image is 324 × 234, so these are its four corner pixels.
        for (const QPoint probe : {QPoint(0, 0), QPoint(323, 0), QPoint(0, 233), QPoint(323, 233)}) {
            // Comparing the packed values takes the alpha in as well. By red, green and blue
            // alone, a transparent corner could not be told from a black one.
            EXPECT_EQ(pixel(image, probe.x(), probe.y()).rgba(), c.corner.rgba());
        }
    }
}

TEST_F(ImageExportTest, DarkThemeDrawsDarkNodes) {
    const Document document = withAppearance(makeDocument({makeNode("a", 0, 0)}), Theme::Dark, custom("#ffffff"));
    const std::string path = folder_.file("dark.png");
    const ExportResult result = exported(document, png(path, 1));
    EXPECT_EQ(result.theme, ResolvedTheme::Dark);
    const QImage image(QString::fromStdString(path));
    // The probe lies halfway across the node and 20 below its top edge. The background is white
    // whatever the theme, so a dark reading has to come from the node.
    EXPECT_LT(pixel(image, 72 + 90, 72 + 20).lightness(), 128);
}

// What nodes and control points leave out but is drawn (a free end, a
// label wider than its node) widens the image, so nothing drawn is cut off.
TEST_F(ImageExportTest, FreeEndsAndOverflowingLabelsStayInsideTheImage) {
    DiagramEdge edge = makeEdge("e", "a", std::nullopt);
    // The node ends at x 180 and its margin at 252, so an end at 452 lies 200 beyond the image
    // that the node alone would get. At y 45, half the node's height, a straight line from the
    // right side runs level and can be probed along one row.
    edge.targetPoint = Point{180 + 72 + 200, 45};
    edge.sourceHandle = "right";
    edge.lineType = LineType::Straight;
    edge.style.stroke = "#0000ff";
    const Document freeEnd =
        withAppearance(makeDocument({makeNode("a", 0, 0)}, {edge}), Theme::Light, custom("#ffffff"));
    const std::string path = folder_.file("free.png");
    ExportResult result = exported(freeEnd, png(path, 1));
    // The end at x 452 with the margin beyond it.
    EXPECT_EQ(result.width, 452 + 2 * 72);
    const QImage image(QString::fromStdString(path));
    // This probe sits on the line, 12 short of its free end. The low red reading below rules out
    // white paper, whose blue is 255 too.
    EXPECT_EQ(pixel(image, 72 + 440, 72 + 45).blue(), 255);
    EXPECT_LT(pixel(image, 72 + 440, 72 + 45).red(), 128);
    // 18 past the end the margin is blank, so the line stops where the document says.
    EXPECT_EQ(pixel(image, 72 + 470, 72 + 45), QColor(Qt::white));

    // A long word broken into many lines runs far above and below a small node.
    DiagramNode small = makeNode("n", 0, 0, 40, 40);
    small.label = "Supercalifragilisticexpialidocious";
    result = exported(makeDocument({small}), svg(folder_.file("tall.svg")));
    // The node alone would give 40 + 144 = 184, so the label has to add more than 100 to the
    // height. SVG is used because its size is in document units, with no scale to reckon with.
    EXPECT_GT(result.height, 40 + 2 * 72 + 100);
}

TEST_F(ImageExportTest, HugeRastersAreCappedAndTheResultSaysWhatWasWritten) {
    struct Case {
        const char* name;
        // Corner of the second node, which sets the size of the bounds. The 40090 makes up for a
        // node being 90 wider than it is high: 40000 + 180 + 144 and 40090 + 90 + 144 both come to
        // 40324.
        Point far;
        int width;
        int height;
    };
    const Case cases[] = {
        // 100324 × 2 wide: the longer side goes down to 16384.
        {"too wide", {100000, 0}, 16384, 38},
        // 40324 square at scale 2: the area goes down to 64 megapixels.
        {"too large an area", {40000, 40090}, 8192, 8192},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Document document = makeDocument({makeNode("a", 0, 0), makeNode("b", c.far.x, c.far.y)});
        const std::string path = folder_.file("huge.png");
        const ExportResult result = exported(document, png(path, 2));
        EXPECT_TRUE(result.capped);
        // Both sides shrink by the same factor. The wide case asks for 200648 × 468 pixels, and
        // 468 × 16384 / 200648 is 38.2, cut to 38.
        EXPECT_EQ(result.width, c.width);
        EXPECT_EQ(result.height, c.height);
        // Checked against the exporter's own limits as well as the table, so the table cannot
        // quietly drift past them.
        EXPECT_LE(std::max(result.width, result.height), kMaxRasterSide);
        EXPECT_LE(static_cast<double>(result.width) * result.height, kMaxRasterPixels);
        // The reader takes the size from the PNG header, which spares decoding an image of 64
        // megapixels.
        QImageReader reader(QString::fromStdString(path));
        EXPECT_EQ(reader.size(), QSize(result.width, result.height));
    }
}

TEST_F(ImageExportTest, SvgKeepsTheBoundsSizeAtAnyScale) {
    const Document document = makeDocument({makeNode("a", 0, 0)});
    const std::string path = folder_.file("plan.svg");
    ExportOptions options = svg(path);
    // An SVG is written in document units, so this scale must leave the size at 324 × 234 rather
    // than 972 × 702.
    options.scale = 3;
    const ExportResult result = exported(document, options);
    EXPECT_EQ(result.width, 324);
    EXPECT_EQ(result.height, 234);
    EXPECT_EQ(toJson(result)["mimeType"], "image/svg+xml");
    const QString text = QString::fromStdString(TempFolder::read(path));
    QXmlStreamReader xml(text);
    ASSERT_TRUE(xml.readNextStartElement());
    EXPECT_EQ(xml.name(), QStringLiteral("svg"));
    EXPECT_EQ(xml.attributes().value(QStringLiteral("width")), QStringLiteral("324"));
    EXPECT_EQ(xml.attributes().value(QStringLiteral("height")), QStringLiteral("234"));
    // The viewBox starts at 0 0 although the margin reaches to -72 in the document, so the drawing
    // itself has to be shifted by the margin.
    EXPECT_EQ(xml.attributes().value(QStringLiteral("viewBox")), QStringLiteral("0 0 324 234"));
    while (!xml.atEnd()) xml.readNext();
    // The reader notes an error only when it comes to it, so this says the document is well formed
    // only because the loop above read to the end.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    // Shadows are blur filters, never embedded bitmaps.
    EXPECT_TRUE(text.contains(QStringLiteral("feGaussianBlur")));
    EXPECT_FALSE(text.contains(QStringLiteral("<image")));
}

TEST_F(ImageExportTest, SvgOfNodesFarApartReportsTheWholeBoundsSize) {
    struct Case {
        const char* name;
        Document document;
        // Whether its labels and free ends lie inside the node boxes.
        bool nothingOutside;
    };
    // The source folder comes from the build as a macro, so the sample is found whatever folder
    // the tests run in.
    const std::filesystem::path files = std::filesystem::path(QUILLORY_SOURCE_DIR) / "tests/document/files";
    const Case cases[] = {
        // A node at y = 1e21, and a label wider than its node.
        {"the hand-written sample", readDocumentText(TempFolder::read((files / "handwritten.quillory.json").string())),
         false},
        {"9e16 apart", makeDocument({makeNode("a", 0, 0), makeNode("b", 9e16, 0)}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder_.file("far.svg");
        const ExportResult result = exported(c.document, svg(path));
        const ExportBounds nodes = computeExportBounds(c.document);
        // Holds for the sample too, although its label sticks out: with a node at y = 1e21
        // neighbouring doubles are 131072 apart, so a small overhang is lost in the rounding.
        EXPECT_EQ(result.height, nodes.height);
        if (c.nothingOutside) {
            // Nothing sticks out, so the nodes' bounds are the whole image. In the other case only
            // the lower limit below can be asked for.
            EXPECT_EQ(result.width, nodes.width);
        }
        EXPECT_GE(result.width, nodes.width);
        // Takes the size the export reported, so that the JSON and the SVG are both held to that
        // figure. They must read back as exactly the same double, which a number printed with too
        // few digits would not.
        const ExportBounds bounds{nodes.x, nodes.y, result.width, result.height, nodes.margin};
        const Json reported = toJson(result);
        EXPECT_EQ(reported["width"].get<double>(), bounds.width);
        EXPECT_EQ(reported["height"].get<double>(), bounds.height);
        QXmlStreamReader xml(QString::fromStdString(TempFolder::read(path)));
        ASSERT_TRUE(xml.readNextStartElement());
        EXPECT_EQ(xml.attributes().value(QStringLiteral("width")).toDouble(), bounds.width);
        EXPECT_EQ(xml.attributes().value(QStringLiteral("height")).toDouble(), bounds.height);
    }
}

TEST_F(ImageExportTest, StoredBackgroundThatIsNoColourIsDrawnAsTheThemes) {
    struct Case {
        const char* name;
        Theme theme;
        ImageFormat format;
        // The colour in the form QColor::name() gives, lower case with a leading #, because it is
        // compared as text with the result, the pixel and the SVG attribute.
        const char* expected;
    };
    const Case cases[] = {
        {"light PNG", Theme::Light, ImageFormat::Png, "#ffffff"},
        {"dark PNG", Theme::Dark, ImageFormat::Png, "#0f172a"},
        {"light SVG", Theme::Light, ImageFormat::Svg, "#ffffff"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Document document = withAppearance(makeDocument({makeNode("a", 0, 0)}), c.theme, custom("#12node"));
        const std::string path = folder_.file(c.format == ImageFormat::Png ? "unreadable.png" : "unreadable.svg");
        const ExportResult result = exported(document, c.format == ImageFormat::Png ? png(path, 1) : svg(path));
        EXPECT_EQ(result.background, c.expected);
        if (c.format == ImageFormat::Png) {
            // (2, 2) lies well inside the margin of 72, where nothing but the background is drawn.
            EXPECT_EQ(pixel(QImage(QString::fromStdString(path)), 2, 2).name().toStdString(), c.expected);
        } else {
            EXPECT_NE(TempFolder::read(path).find(std::string("fill=\"") + c.expected + '"'), std::string::npos);
        }
    }
}

// A node with a fill of its own and no text colour gets the label colour
// that reads on it, in both formats, as the canvas draws it.
TEST_F(ImageExportTest, LabelsOnAFillOfTheirOwnTakeTheContrastingColour) {
    DiagramNode pale = makeNode("pale", 0, 0);
    pale.label = "Pale";
    // A pale fill in a dark diagram: the theme's usual light label would hardly show on it, so the
    // colour has to be chosen from the fill and not from the theme.
    pale.style.fill = "#fff7c2";
    const Document document =
        withAppearance(makeDocument({pale}), Theme::Dark, Background{BackgroundType::Transparent, {}});
    const std::string svgPath = folder_.file("pale.svg");
    exported(document, svg(svgPath));
    // Each label line's fill as SVG inherits it: its own or its nearest
    // ancestor's.
    QXmlStreamReader xml(QString::fromStdString(TempFolder::read(svgPath)));
    QStringList textFills;
    // A stack with one entry for each open element, and an empty one at the bottom for the level
    // outside the root. With that entry back() has something to read even at the first element.
    QStringList inherited{QString()};
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView own = xml.attributes().value(QStringLiteral("fill"));
            // An element without a fill takes its parent's, so a text inside a group with fill X
            // is recorded as X. Every start pushes one entry and every end removes one, which
            // keeps the top level with the reader.
            inherited.append(own.isEmpty() ? inherited.back() : own.toString());
            if (xml.name() == QStringLiteral("text")) textFills.append(inherited.back());
        } else if (token == QXmlStreamReader::EndElement) {
            inherited.removeLast();
        }
    }
    // Comparing the whole list also fixes the number of lines: "Pale" must come out as a single
    // text element.
    EXPECT_EQ(textFills, QStringList{QStringLiteral("#0f172a")});

    // In the PNG the darkest drawn pixel is the label's ink: the outline and
    // fill of a dark diagram's node are light.
    const std::string pngPath = folder_.file("pale.png");
    exported(document, png(pngPath, 1));
    const QImage image(QString::fromStdString(pngPath));
    int darkest = 255;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor color = image.pixelColor(x, y);
            // Only opaque pixels count. The background is transparent, and a clear black pixel has
            // lightness 0, so counting it would end the search at once; the half-clear pixels of
            // shadows and edges are left out too.
            if (color.alpha() == 255) darkest = std::min(darkest, color.lightness());
        }
    }
    // The label colour #0f172a has a lightness of about 28. The limit of 80 leaves room for thin
    // strokes whose antialiased pixels never reach the full ink.
    EXPECT_LT(darkest, 80);
}

TEST_F(ImageExportTest, SvgEscapesTextAndNormalisesColours) {
    // The node is 900 wide to keep the label on one line. Broken over several, the escaped text
    // searched for below would not stand in the output in one piece.
    DiagramNode node = makeNode("a", 0, 0, 900);
    node.label = "\"/><script>alert('x') & co</script>";
    // Three ways of writing a colour, a name in capitals, rgb() and capital hex digits, all have
    // to come out as lower-case #rrggbb.
    node.style.fill = "RED";
    node.style.stroke = "rgb(0, 128, 255)";
    const Document document = withAppearance(makeDocument({node}), Theme::Light, custom("#ABCDEF"));
    const std::string path = folder_.file("escaped.svg");
    exported(document, svg(path));
    const std::string text = TempFolder::read(path);
    EXPECT_EQ(text.find("<script"), std::string::npos);
    EXPECT_NE(text.find("&quot;/&gt;&lt;script&gt;alert(&apos;x&apos;) &amp; co&lt;/script&gt;"), std::string::npos);
    EXPECT_NE(text.find("fill=\"#ff0000\""), std::string::npos);
    EXPECT_NE(text.find("stroke=\"#0080ff\""), std::string::npos);
    EXPECT_NE(text.find("fill=\"#abcdef\""), std::string::npos);
    QXmlStreamReader xml(QString::fromStdString(text));
    QString labelText;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QStringLiteral("text")) {
            // readElementText() undoes the escaping, so the label must read back with its literal
            // tag: the markup is neither acted on nor dropped.
            labelText += xml.readElementText();
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_TRUE(labelText.contains(QStringLiteral("<script>"))) << labelText.toStdString();
}

// What an SVG reader other than ours needs: named, classed and titled
// elements, a labelled root, weights and anchors every reader takes, a font
// list that ends in a generic family, closed outlines and one shared blur.
TEST_F(ImageExportTest, SvgIsPortableAndNamesWhatItDraws) {
    DiagramNode a = makeNode("a", 0, 0);
    a.label = "Alpha & co";
    // The space in this ID cannot stand in an XML id, so the node must come out as node-b_b
    // further down.
    DiagramNode b = makeNode("b b", 320, 160, 180, 110, NodeType::Diamond);
    b.label = "Beta";
    DiagramEdge edge = makeEdge("e", "a", "b b");
    edge.label = "calls";
    DiagramGroup group = testing::makeGroup("g", {"a"});
    group.label = "Front";
    Document document = withAppearance(makeDocument({a, b}, {edge}, {group}), Theme::Light, custom("#ffffff"));
    document.title = "Plan <draft>";
    const std::string path = folder_.file("portable.svg");
    exported(document, svg(path));

    // One group that carries an id. Its title is a child element and comes later in the stream, so
    // it is filled in when the reader gets there.
    struct Element {
        QString id, cssClass, title;
    };
    std::vector<Element> elements;
    std::vector<QString> closedPaths;  // the d of every filled path
    std::vector<QString> openPaths;    // and of the connector's line
    // How many filter definitions there are, how many groups use one, and how many outlines lie in
    // the shadows group. Taken together they tell one shared blur from a blur for each node.
    int filters = 0, filtered = 0, shadowShapes = 0;
    QString role, ariaLabel;
    QXmlStreamReader xml(QString::fromStdString(TempFolder::read(path)));
    QStringList open;  // classes of the groups the reader is inside
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        // Groups are pushed at their start and popped here, ahead of the line that skips
        // everything but start elements. Moved below it, the pop would never run and the list
        // would only grow.
        if (token == QXmlStreamReader::EndElement && xml.name() == QStringLiteral("g")) open.removeLast();
        if (token != QXmlStreamReader::StartElement) continue;
        const auto attributes = xml.attributes();
        const QStringView name = xml.name();
        if (name == QStringLiteral("svg")) {
            role = attributes.value(QStringLiteral("role")).toString();
            ariaLabel = attributes.value(QStringLiteral("aria-label")).toString();
        } else if (name == QStringLiteral("g")) {
            const QString cssClass = attributes.value(QStringLiteral("class")).toString();
            open.append(cssClass);
            if (attributes.hasAttribute(QStringLiteral("filter"))) ++filtered;
            if (attributes.hasAttribute(QStringLiteral("id"))) {
                elements.push_back({attributes.value(QStringLiteral("id")).toString(), cssClass, {}});
            }
            // A group with a font weight is one that sets the type for label text, so the font
            // rules are checked on it and not on each text element.
            if (attributes.hasAttribute(QStringLiteral("font-weight"))) {
                SCOPED_TRACE(attributes.value(QStringLiteral("font-family")).toString().toStdString());
                EXPECT_EQ(attributes.value(QStringLiteral("text-anchor")), QStringLiteral("middle"));
                EXPECT_TRUE(attributes.value(QStringLiteral("font-family")).endsWith(QStringLiteral(", sans-serif")));
                EXPECT_EQ(attributes.value(QStringLiteral("font-weight")).toInt() % 100, 0);
                // The label's own group was pushed just above and is the last entry, so the group
                // around it is the one before. Only labels directly inside a node have to be
                // weight 600.
                if (open.size() > 1 && open[open.size() - 2].startsWith(QStringLiteral("node"))) {
                    EXPECT_EQ(attributes.value(QStringLiteral("font-weight")), QStringLiteral("600"));
                }
            }
        } else if (name == QStringLiteral("title") && !elements.empty() && open.size() > 1) {
            // Belongs to the group with an id met last. The depth condition leaves out a title
            // that stands directly under the root, which names no element. Reading the text also
            // consumes the closing tag, which is harmless because only g elements are counted in
            // open.
            elements.back().title = xml.readElementText();
        } else if (name == QStringLiteral("filter")) {
            ++filters;
        } else if (name == QStringLiteral("path")) {
            // A blur may be set on a group, never on a single path.
            EXPECT_FALSE(attributes.hasAttribute(QStringLiteral("filter")));
            if (open.last() == QStringLiteral("shadows")) ++shadowShapes;
            const QString d = attributes.value(QStringLiteral("d")).toString();
            // A path with no fill attribute counts as filled too, since SVG fills by default
            // unless told none.
            if (attributes.value(QStringLiteral("fill")) != QStringLiteral("none")) {
                closedPaths.push_back(d);
            } else if (open.last() == QStringLiteral("edge")) {
                openPaths.push_back(d);
            }
        }
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(role, QStringLiteral("img"));
    EXPECT_EQ(ariaLabel, QStringLiteral("Plan <draft>"));
    // Drawing order: the group frame, the connector, then the nodes.
    ASSERT_EQ(elements.size(), 4u);
    // The class of a node is the word node followed by its shape, and titles are compared after
    // decoding, so "Alpha & co" shows that the ampersand was escaped properly.
    const Element want[] = {{QStringLiteral("group-g"), QStringLiteral("group"), QStringLiteral("Front")},
                            {QStringLiteral("edge-e"), QStringLiteral("edge"), QStringLiteral("calls")},
                            {QStringLiteral("node-a"), QStringLiteral("node rectangle"), QStringLiteral("Alpha & co")},
                            {QStringLiteral("node-b_b"), QStringLiteral("node diamond"), QStringLiteral("Beta")}};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(want[i].id.toStdString());
        EXPECT_EQ(elements[i].id, want[i].id);
        EXPECT_EQ(elements[i].cssClass, want[i].cssClass);
        EXPECT_EQ(elements[i].title, want[i].title);
    }
    // Both nodes' shadows blurred once, together.
    EXPECT_EQ(filters, 1);
    EXPECT_EQ(filtered, 1);
    // One outline for each of the two nodes, both inside the single filtered group.
    EXPECT_EQ(shadowShapes, 2);
    // Every filled outline (node bodies, the arrowhead, label chips) is closed.
    ASSERT_FALSE(closedPaths.empty());
    for (const QString& d : closedPaths) EXPECT_TRUE(d.endsWith(QLatin1Char('Z'))) << d.toStdString();
    // The connector's line is not.
    ASSERT_FALSE(openPaths.empty());
    for (const QString& d : openPaths) EXPECT_FALSE(d.contains(QLatin1Char('Z'))) << d.toStdString();
}

TEST(SvgTextTest, EscapesMarkupAndDropsWhatXmlCannotHold) {
    struct Case {
        QString text;
        std::string escaped;
    };
    // A \x escape takes in every hex digit that follows it, so the characters after each one
    // matter: the space after \x07 and the x after \xBD end the escape, where a letter from a to f
    // would change the byte.
    const Case cases[] = {
        {QStringLiteral("a < b & c > d"), "a &lt; b &amp; c &gt; d"},
        {QStringLiteral("\"quoted\" 'single'"), "&quot;quoted&quot; &apos;single&apos;"},
        {QString::fromUtf8("bell\x07 tab\t"), "bell tab\t"},
        // An unpaired surrogate becomes the replacement character.
        {QString(QChar(0xD800)) + QStringLiteral("x"), "\xEF\xBF\xBDx"},
        {QString::fromUtf8("caf\xC3\xA9 \xF0\x9F\x98\x80"), "caf\xC3\xA9 \xF0\x9F\x98\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(escapeXml(c.text), c.escaped);
    }
    // svgColor() has to give one spelling whether the colour came from hex digits or from a name.
    EXPECT_EQ(svgColor(QColor(QStringLiteral("#ABCDEF"))), "#abcdef");
    EXPECT_EQ(svgColor(QColor(QStringLiteral("Red"))), "#ff0000");
}

// The SVG writer and the PNG painter translate the same display lists: the
// SVG drawn by Qt's own SVG renderer matches the PNG up to antialiasing and
// text rendering.
TEST_F(ImageExportTest, SvgRasterisedMatchesThePng) {
    DiagramNode a = makeNode("a", 0, 0);
    a.label = "Alpha";
    DiagramNode b = makeNode("b", 320, 160, 180, 90, NodeType::Database);
    b.label = "Beta";
    DiagramEdge edge = makeEdge("e", "a", "b");
    edge.label = "calls";
    const Document document = withAppearance(makeDocument({a, b}, {edge}), Theme::Light, custom("#ffffff"));
    const std::string pngPath = folder_.file("same.png");
    const std::string svgPath = folder_.file("same.svg");
    exported(document, png(pngPath, 1));
    exported(document, svg(svgPath));
    const QImage painted = QImage(QString::fromStdString(pngPath)).convertToFormat(QImage::Format_ARGB32);
    QSvgRenderer renderer(QString::fromStdString(svgPath));
    ASSERT_TRUE(renderer.isValid());
    QImage drawn(painted.size(), QImage::Format_ARGB32);
    // Starts out transparent, so the SVG has to paint its own white background. If it did not, the
    // blank areas would read as black and fail the comparison.
    drawn.fill(Qt::transparent);
    {
        // The block ends the painter before the pixels are read and before the image it paints on
        // can go away.
        QPainter painter(&drawn);
        renderer.render(&painter);
    }
    double difference = 0;
    int farOff = 0;
    for (int y = 0; y < painted.height(); ++y) {
        for (int x = 0; x < painted.width(); ++x) {
            const QColor p = painted.pixelColor(x, y);
            const QColor s = drawn.pixelColor(x, y);
            // The three channel differences added up, from 0 for equal pixels to 765 for black
            // against white.
            const int d = std::abs(p.red() - s.red()) + std::abs(p.green() - s.green()) + std::abs(p.blue() - s.blue());
            difference += d;
            // The mean alone could hide a small shape that is missing, so pixels that are clearly
            // wrong are counted as well. Two renderers shade glyph edges differently, which is why
            // a few are allowed.
            if (d > 96) ++farOff;
        }
    }
    const double pixels = static_cast<double>(painted.width()) * painted.height();
    // With this variable naming an existing folder, both images are kept there for comparing by
    // eye when the limits below are missed.
    if (const char* keep = std::getenv("QUILLORY_KEEP_EXPORTS")) {
        painted.save(QString::fromUtf8(keep) + QStringLiteral("/painted.png"));
        drawn.save(QString::fromUtf8(keep) + QStringLiteral("/drawn.png"));
    }
    // On average a pixel may differ by less than 3 of the 765 possible, and fewer than one in a
    // hundred may be far off.
    EXPECT_LT(difference / pixels, 3.0);
    EXPECT_LT(farOff / pixels, 0.01);
}

TEST_F(ImageExportTest, BadOutputPathsFailClearlyAndWriteNothing) {
    const std::string locked = folder_.file("locked");
    std::filesystem::create_directories(locked);
    ::chmod(locked.c_str(), 0500);
    // Root writes anywhere it has permission bits for; /proc refuses it files.
    const std::string unwritable = ::geteuid() == 0 ? std::string("/proc/quillory-export.png") : locked + "/a.png";
    struct Case {
        const char* name;
        std::string path;
        // A part of the error text, so that the wording round it can change.
        std::string message;
    };
    const Case cases[] = {
        {"missing folder", folder_.file("missing/a.png"), "does not exist"},
        {"folder without write permission", unwritable, "Could not"},
        {"names a folder", folder_.path().string(), "it is a folder"},
    };
    const Document document = makeDocument({makeNode("a", 0, 0)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both formats are tried on each path, as the PNG and the SVG are written by different
        // code but must refuse alike.
        for (const ExportOptions& options : {png(c.path), svg(c.path)}) {
            const Outcome outcome = run(document, options);
            EXPECT_FALSE(outcome.result);
            EXPECT_NE(outcome.error.find(c.message), std::string::npos) << outcome.error;
            // Asks for a regular file rather than for existence, because the last case names a
            // folder that does exist and must remain one.
            EXPECT_FALSE(std::filesystem::is_regular_file(c.path));
        }
    }
    ::chmod(locked.c_str(), 0700);
    // Nothing half written anywhere in the folder.
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_.path())) {
        if (entry.is_regular_file()) ++files;
    }
    // Counts through all subfolders, so a temporary file left beside any of the refused targets
    // would show up here.
    EXPECT_EQ(files, 0u);
    // The path used when running as root lies outside the folder just walked, so it needs a check
    // of its own.
    EXPECT_FALSE(std::filesystem::exists("/proc/quillory-export.png.tmp"));
}

TEST_F(ImageExportTest, RefusesScalesThatAreNotAboveZero) {
    for (const double scale :
         {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(scale);
        const Outcome outcome = run(makeDocument({}), png(folder_.file("scale.png"), scale));
        EXPECT_FALSE(outcome.result);
        EXPECT_NE(outcome.error.find("Invalid export scale"), std::string::npos) << outcome.error;
    }
}

TEST_F(ImageExportTest, TheCanvasGoesBackToTheStoresDocumentAfterwards) {
    store_.load(makeDocument({makeNode("open", 0, 0)}));
    Document other = makeDocument({makeNode("other", 0, 0)});
    // An ID of its own makes this a different document from the one the store holds, not a newer
    // state of it.
    other.id = "diagram_other";
    exported(other, png(folder_.file("other.png"), 1));
    // The export borrows the one canvas there is. Afterwards the view must not be pinned to the
    // exported document, and its items must be those of the store's document again.
    EXPECT_FALSE(view_.pinned());
    EXPECT_NE(view_.rooms().nodeItem("open"), nullptr);
    EXPECT_EQ(view_.rooms().nodeItem("other"), nullptr);
}

// What a person has selected on the canvas (the resizer, the radius
// controls, the connector's halo and editing controls) never shows in an image.
TEST_F(ImageExportTest, SelectedElementsExportPixelIdentical) {
    DiagramEdge edge = makeEdge("e", "a", "b");
    edge.controlPoints = std::vector<Point>{{300, 45}, {300, 245}};
    const Document document = withAppearance(makeDocument({makeNode("a", 0, 0), makeNode("b", 400, 200)}, {edge}),
                                             Theme::Light, custom("#ffffff"));
    store_.load(document);
    // The canvas may build its items after load() has returned. Without the wait the selection
    // below could be set before there is anything to select.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view_.rooms().nodeItem("a") != nullptr; }, 5000));
    const std::string plainPath = folder_.file("plain.png");
    // Taken before anything is selected, as the image that the second export must match.
    exported(store_.document(), png(plainPath, 2));

    view_.setSelection({"a"}, {"e"});
    // Counts the primitives of an item that are marked as editing controls, which are the ones an
    // image has to leave out.
    const auto decorations = [](const CanvasItem* item) {
        const auto& primitives = item->displayList().primitives;
        return std::count_if(primitives.begin(), primitives.end(),
                             [](const auto& primitive) { return primitive.editingDecoration; });
    };
    // The canvas does draw the controls, so the comparison means something.
    ASSERT_GT(decorations(view_.rooms().nodeItem("a")), 0);
    ASSERT_GT(decorations(view_.rooms().connectorItem("e")), 0);
    const std::string selectedPath = folder_.file("selected.png");
    exported(store_.document(), png(selectedPath, 2));

    const QImage plain(QString::fromStdString(plainPath));
    const QImage selected(QString::fromStdString(selectedPath));
    // Two images that failed to load would be equal, so the comparison needs at least one known to
    // be real.
    ASSERT_FALSE(plain.isNull());
    // QImage compares size and pixels exactly. No tolerance is needed, since the same drawing is
    // painted twice by the same code.
    EXPECT_EQ(selected, plain);
    // The selection is still shown on the canvas afterwards.
    EXPECT_EQ(view_.session().selection().nodeIds(), std::vector<std::string>{"a"});
}

TEST_F(ImageExportTest, FourQueuedExportsAllFinishInOrder) {
    std::vector<QFuture<ExportResult>> futures;
    for (int i = 0; i < 4; ++i) {
        // Each node is 100 wider than the one before, so the image widths 324, 424, 524 and 624
        // show which request a result belongs to.
        futures.push_back(exporter_.exportImage(makeDocument({makeNode("a", 0, 0, 180 + i * 100.0)}),
                                                png(folder_.file("queued" + std::to_string(i) + ".png"), 1)));
    }
    // Asked before the event loop is given a turn, while the requests are still outstanding.
    EXPECT_TRUE(exporter_.queue().busy());
    // Waits only for the last one. That the earlier ones are finished by then is what shows the
    // order.
    ASSERT_TRUE(QTest::qWaitFor([&] { return futures.back().isFinished(); }, 30000));
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(futures[static_cast<std::size_t>(i)].isFinished());
        EXPECT_EQ(futures[static_cast<std::size_t>(i)].result().width, 324 + i * 100);
    }
}

TEST_F(ImageExportTest, MeasuresSampledRoutesFromTheDrawnConnectors) {
    struct Case {
        const char* name;
        Point from;
        Point to;
        // Number of sampled points, both ends included. 4000 units give 400 steps, 10 long on
        // average, and 100 units give 13 steps of about 7.7, so the count does not simply grow
        // with the length. A connector of no length still gets 3 points.
        std::size_t points;
    };
    const Case cases[] = {
        {"zero length", {50, 50}, {50, 50}, 3},
        {"4000 long", {0, 0}, {4000, 0}, 401},
        {"100 long", {0, 0}, {100, 0}, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both ends are free points, not attached to a node, so the samples must begin and end at
        // exactly the given coordinates. The node lies 200 lower, out of the line's way.
        DiagramEdge edge = makeFreeEdge("e", c.from, c.to);
        edge.lineType = LineType::Straight;
        const ExportResult result =
            exported(makeDocument({makeNode("a", 0, 200)}, {edge}), png(folder_.file("route.png"), 1));
        ASSERT_NE(result.geometry, nullptr);
        // Checked before the entry is read, since indexing an empty list would end the whole run
        // instead of failing one case.
        ASSERT_EQ(result.geometry->edges.size(), 1u);
        const auto& points = result.geometry->edges[0].points;
        ASSERT_EQ(points.size(), c.points);
        EXPECT_EQ(points.front(), c.from);
        EXPECT_EQ(points.back(), c.to);
        if (c.points == 3) {
            // With no length to divide by, all three samples must be the same point; the
            // comparison would also catch a NaN, which never equals itself.
            EXPECT_EQ(points[0], points[1]);
            EXPECT_EQ(points[1], points[2]);
        }
    }
}

TEST_F(ImageExportTest, NodeContentIssuesUseTheDrawnLabels) {
    struct Case {
        const char* name;
        NodeType type;
        std::string label;
        double height;
        // Whether the node's ID has to be among the content issues. The same four lines are fine
        // in a rectangle and not in a server or a diamond, so the verdict depends on the shape and
        // not only on the box.
        bool listed;
    };
    const Case cases[] = {
        {"server with four lines crosses its lines", NodeType::Server, "one\ntwo\nthree\nfour", 90, true},
        {"server with one line", NodeType::Server, "one", 90, false},
        {"rectangle with four lines fits", NodeType::Rectangle, "one\ntwo\nthree\nfour", 90, false},
        {"rectangle too short for its lines", NodeType::Rectangle, "one\ntwo\nthree\nfour\nfive\nsix", 40, true},
        // Inside the diamond's box, but over its tips.
        {"diamond with four lines crosses its edges", NodeType::Diamond, "eleven\ntwelve\nthirteen\nfourteen", 90,
         true},
        {"diamond with one line", NodeType::Diamond, "one", 90, false},
        {"cloud with three lines crosses its outline", NodeType::Cloud, "one\ntwo\nthree", 90, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiagramNode node = makeNode("n", 0, 0, 180, c.height, c.type);
        node.label = c.label;
        // The font size is fixed so that the line counts keep their meaning. Four lines of at
        // least 15 fit a height of 90, and six do not fit 40. In the diamond, four lines reach at
        // least 30 from the middle, where the shape is only 180 × (1 - 30/45) = 60 wide.
        node.style.fontSize = 15;
        const ExportResult result = exported(makeDocument({node}), svg(folder_.file("issues.svg")));
        ASSERT_NE(result.geometry, nullptr);
        // Compares the full list, so a node that fits must give an empty one.
        EXPECT_EQ(result.geometry->nodeContentIssueIds,
                  c.listed ? std::vector<std::string>{"n"} : std::vector<std::string>{});
    }
}

TEST_F(ImageExportTest, LabelBoundsAreTheDrawnChips) {
    DiagramEdge edge = makeEdge("e", "a", "b");
    edge.label = "a label";
    const Document document = makeDocument({makeNode("a", 0, 0), makeNode("b", 400, 200)}, {edge});
    const ExportResult result = exported(document, png(folder_.file("chip.png"), 1));
    ASSERT_NE(result.geometry, nullptr);
    ASSERT_EQ(result.geometry->edges.size(), 1u);
    ASSERT_TRUE(result.geometry->edges[0].labelBounds);
    // The chip is the filled path drawn just before the label's text.
    view_.pinDocument(document);
    // Reads the chip from the connector as the canvas draws it, to have a source other than the
    // export's own measurement. Pinning the document is what gives the view an item for it.
    const ConnectorItem* item = view_.rooms().connectorItem("e");
    ASSERT_NE(item, nullptr);
    std::optional<QRectF> chip;
    const auto& primitives = item->displayList().primitives;
    // Starts at 1 because it looks at the primitive before each text. Should that not be a path,
    // std::get throws and the test fails.
    for (std::size_t i = 1; i < primitives.size(); ++i) {
        if (std::holds_alternative<TextRun>(primitives[i].content)) {
            // The path is in the item's own coordinates. Moving its box by the list's origin
            // brings it into document coordinates, the ones labelBounds uses.
            chip = std::get<PathPrimitive>(primitives[i - 1].content)
                       .path.boundingRect()
                       .translated(item->displayList().origin);
        }
    }
    // The chip is a copy, so nothing below reads the item once the view has let the document go.
    view_.unpin();
    ASSERT_TRUE(chip);
    const Box box = *result.geometry->edges[0].labelBounds;
    EXPECT_DOUBLE_EQ(box.x, chip->x());
    EXPECT_DOUBLE_EQ(box.y, chip->y());
    EXPECT_DOUBLE_EQ(box.width, chip->width());
    EXPECT_DOUBLE_EQ(box.height, chip->height());
}

// Where a box of one colour lies in an image: its first and last columns
// and rows (none when the colour is not there).
std::optional<QRect> colourBox(const QImage& image, const QColor& colour) {
    // Starts as a null rectangle, which united() ignores, so the first match sets the box instead
    // of stretching it from (0, 0). A single match at (3, 4) gives a box of 1 × 1 there.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).rgb() == colour.rgb()) box = box.united(QRect(x, y, 1, 1));
    // Still null means that no pixel matched. Callers have to check for that before using the rows
    // and columns.
    if (box.isNull()) return std::nullopt;
    return box;
}

// Pixels close to `colour` in the columns of `box` but outside its rows.
int pixelsAboveOrBelow(const QImage& image, const QRect& box, const QColor& colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        // bottom() is the last row inside the box, not the one after it, hence <= here and for the
        // columns below.
        if (y >= box.top() && y <= box.bottom()) continue;
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor p = image.pixelColor(x, y);
            // Adds up the three channel differences. Against pure red, (235, 20, 15) is 55 away
            // and counts, while red half blended into white is about 256 away and does not.
            if (std::abs(p.red() - colour.red()) + std::abs(p.green() - colour.green()) +
                    std::abs(p.blue() - colour.blue()) <
                60)
                ++count;
        }
    }
    return count;
}

// One drawing, a node between two connected ones: the scene routes the
// connector around it, and the canvas, the readiness snapshot, the PNG, the
// SVG and the review's measure all draw that one route.
TEST_F(ImageExportTest, EveryViewDrawsTheSceneRouteAroundANodeBetween) {
    // The three nodes stand in one row, at x 0 to 180, 300 to 480 and 600 to 780, so a direct
    // connector from a to c at half height would cut through this one.
    DiagramNode between = makeNode("mid", 300, 0);
    between.style.fill = "#0000ff";
    between.style.stroke = "#0000ff";
    DiagramEdge edge = makeEdge("e", "a", "c");
    edge.label = "calls";
    edge.style.stroke = "#ff0000";
    const Document document = withAppearance(
        makeDocument({makeNode("a", 0, 0), between, makeNode("c", 600, 0)}, {edge}), Theme::Light, custom("#ffffff"));
    // Given as left, top, right and bottom, not as a width and height.
    const routing::Box middle{300, 0, 480, 90};

    CanvasSceneOptions options;
    // The scene is given the chip size of connector labels as the canvas measures it. A different
    // size could place the label, and with it the route, elsewhere than in the drawings compared
    // below.
    options.labelChip = connectorLabelChipSize;
    const CanvasScene scene = buildCanvasScene(document, options);
    ASSERT_EQ(scene.connectors.size(), 1u);
    const std::vector<Point>& route = scene.connectors[0].data.placed.points;
    // Passing around the node takes corners. Four points are the fewest that can go up, across and
    // down again; a straight run would have two.
    ASSERT_GE(route.size(), 4u) << "the straight step path would run through the middle node";
    for (std::size_t i = 1; i < route.size(); ++i)
        EXPECT_FALSE(routing::segmentMeetsBox(route[i - 1], route[i], middle, false)) << i;
    // The scene's route turned into path text is the reference for the canvas item and the
    // snapshot, and comparing text makes the match exact.
    const std::string drawn = pathText(orthogonalPath(route));

    view_.pinDocument(document);
    const ConnectorItem* item = view_.rooms().connectorItem("e");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->pathText(), drawn);
    const RenderSnapshot snapshot = view_.renderSnapshot();
    ASSERT_EQ(snapshot.edgePaths.size(), 1u);
    EXPECT_EQ(snapshot.edgePaths[0].path, drawn);
    // Unpinned before the exports, because the exporter draws on this same view.
    view_.unpin();

    const std::string pngPath = folder_.file("routed.png");
    const std::string svgPath = folder_.file("routed.svg");
    const ExportResult result = exported(document, png(pngPath, 1));
    exported(document, svg(svgPath));
    ASSERT_NE(result.geometry, nullptr);
    // Worked out from the document alone, without the view being passed in, yet it has to give the
    // very points that the export took from the drawn items.
    const RenderedGeometry measured = measureDocumentGeometry(document);
    ASSERT_EQ(result.geometry->edges.size(), 1u);
    ASSERT_EQ(measured.edges.size(), 1u);
    EXPECT_EQ(measured.edges[0].points, result.geometry->edges[0].points);
    ASSERT_TRUE(measured.edges[0].labelBounds && result.geometry->edges[0].labelBounds);
    EXPECT_DOUBLE_EQ(measured.edges[0].labelBounds->x, result.geometry->edges[0].labelBounds->x);
    EXPECT_DOUBLE_EQ(measured.edges[0].labelBounds->y, result.geometry->edges[0].labelBounds->y);
    for (const Point& p : measured.edges[0].points)
        EXPECT_FALSE(p.x > middle.left && p.x < middle.right && p.y > middle.top && p.y < middle.bottom);

    // In both images the red connector passes over or under the blue node.
    const QImage painted = QImage(QString::fromStdString(pngPath)).convertToFormat(QImage::Format_ARGB32);
    QSvgRenderer renderer(QString::fromStdString(svgPath));
    ASSERT_TRUE(renderer.isValid());
    QImage rasterised(painted.size(), QImage::Format_ARGB32);
    rasterised.fill(Qt::white);
    {
        QPainter painter(&rasterised);
        renderer.render(&painter);
    }
    // The cast makes both entries const QImage pointers. painted is const and rasterised is not,
    // and a braced list of two different pointer types would not compile here.
    for (const QImage* image : {&painted, static_cast<const QImage*>(&rasterised)}) {
        SCOPED_TRACE(image == &painted ? "png" : "svg");
        const auto blue = colourBox(*image, QColor(0, 0, 255));
        ASSERT_TRUE(blue);
        // Four columns are cut off at each side so that upright parts of the route beside the node
        // do not count. At scale 1 that leaves about 172 columns, so a line across gives well over
        // 100 red pixels even where the label chip hides some of it.
        EXPECT_GT(pixelsAboveOrBelow(*image, blue->adjusted(4, 0, -4, 0), QColor(255, 0, 0)), 100);
    }
}

// Connectors leaving a diamond's bottom at ports spread along it: the
// review's measure and the export's capture start each one where the scene
// placed its end, on the diamond's edge above the port.
TEST_F(ImageExportTest, TheMeasureStartsSpreadConnectorsOnTheDiamondsEdge) {
    std::vector<DiagramEdge> edges;
    // The targets lie to the left of the diamond, below it and to the right, and all three
    // connectors leave by the bottom handle, so their starts have to be spread.
    for (const char* id : {"a", "b", "c"}) {
        DiagramEdge edge = makeEdge(std::string("to-") + id, "pay", id);
        edge.sourceHandle = "bottom";
        edge.targetHandle = "top";
        edges.push_back(edge);
    }
    const Document document = makeDocument({makeNode("pay", 300, 0, 200, 100, NodeType::Diamond), makeNode("a", 0, 300),
                                            makeNode("b", 310, 300), makeNode("c", 620, 300)},
                                           edges);
    CanvasSceneOptions options;
    options.labelChip = connectorLabelChipSize;
    const CanvasScene scene = buildCanvasScene(document, options);
    const RenderedGeometry measured = measureDocumentGeometry(document);
    const ExportResult result = exported(document, png(folder_.file("diamond.png"), 1));
    ASSERT_NE(result.geometry, nullptr);
    // The loop pairs the lists by index, so measure and scene must agree on the number of
    // connectors and on their order.
    ASSERT_EQ(measured.edges.size(), scene.connectors.size());
    for (std::size_t i = 0; i < scene.connectors.size(); ++i) {
        SCOPED_TRACE(scene.connectors[i].id);
        const Point start = scene.connectors[i].data.placed.points.front();
        // On the edge, or the stroke's reach past the tip at the middle:
        // well above the handle line 5 below the box, where the port was.
        EXPECT_LT(start.y, 102);
        // The diamond spans y 0 to 100 around x 400, and its lower edge is at 100 - d/2 at a
        // distance d from the middle: a connector 20 to the side starts near y 90, not at the tip.
        for (const RenderedGeometry* geometry : {&measured, result.geometry.get()}) {
            ASSERT_FALSE(geometry->edges[i].points.empty());
            // The small tolerance is there for rounding only, since each value may be reached
            // through different arithmetic.
            EXPECT_NEAR(geometry->edges[i].points.front().x, start.x, 1e-6);
            EXPECT_NEAR(geometry->edges[i].points.front().y, start.y, 1e-6);
        }
    }
}

// Editing controls are display primitives of their own kind: an image made
// with one painted over a node equals the image without it.
TEST(ExportLayerTest, LeavesEditingDecorationsOut) {
    DisplayList plain;
    plain.origin = QPointF(10, 10);
    QPainterPath box;
    box.addRect(0, 0, 50, 30);
    plain.add(PathPrimitive{box, QColor(Qt::red), std::nullopt});
    DisplayList decorated = plain;
    QPainterPath handle;
    // The circle lies on the box's corner, partly over the red and partly beyond it, so it would
    // show both on the node and on the background if it were painted.
    handle.addEllipse(QPointF(50, 30), 6, 6);
    // The second argument of add() marks the primitive as an editing control. Without it the
    // circle would be an ordinary part of the drawing.
    decorated.add(
        PathPrimitive{handle, QColor(Qt::blue), StrokeStyle{QColor(Qt::white), 2, {}, Qt::FlatCap, Qt::MiterJoin}},
        true);

    const ExportBounds bounds{0, 0, 200, 200, 72};
    const RasterSize size = planRaster(bounds, 2);
    const QImage withDecoration = paintExportLayer(ExportLayer{{decorated}}, bounds, size, QColor(Qt::white));
    const QImage without = paintExportLayer(ExportLayer{{plain}}, bounds, size, QColor(Qt::white));
    EXPECT_EQ(withDecoration, without);
    // Of the two primitives only the node's box is left.
    EXPECT_EQ(withoutEditingDecorations(decorated).primitives.size(), 1u);
    // The painter did draw the node itself.
    EXPECT_EQ(without.pixelColor((72 + 30) * 2, (72 + 20) * 2), QColor(Qt::red));
}

// Large rasters are painted in tiles, each cutting long strokes to itself;
// the tiles must join into the image one painter would draw in one go.
TEST(ExportLayerTest, TilesJoinIntoTheImageOfOnePainter) {
    DisplayList list;
    list.origin = QPointF(5, 5);
    QPainterPath box;
    box.addRoundedRect(480, 470, 90, 80, 8, 8);
    list.add(
        PathPrimitive{box, QColor(Qt::yellow), StrokeStyle{QColor(Qt::darkGreen), 3, {}, Qt::FlatCap, Qt::MiterJoin}});
    QPainterPath diagonal;
    diagonal.moveTo(-30, 10);
    // The stroke runs off the raster on purpose: with origin and margin added, this point lies at
    // (1327, 1087) of an image of 1200 × 1000. Cutting it to tiles then has to cope with parts
    // that no tile shows.
    diagonal.lineTo(1250, 1010);
    diagonal.cubicTo(1300, 1040, 200, 1100, 20, 600);
    list.add(PathPrimitive{diagonal, std::nullopt, StrokeStyle{QColor(Qt::blue), 6, {}, Qt::RoundCap, Qt::RoundJoin}});
    // A dashed line across many tiles keeps its dashes where one painter
    // puts them, and text shaped once by a painting thread draws the glyphs
    // QPainter::drawText draws.
    QPainterPath dashed;
    dashed.moveTo(10, 900);
    dashed.cubicTo(400, 700, 800, 1100, 1190, 880);
    list.add(PathPrimitive{dashed, std::nullopt, StrokeStyle{QColor(Qt::red), 2, {9, 5}, Qt::FlatCap, Qt::MiterJoin}});
    // The size is set in pixels and not in points, so it does not change with the resolution of
    // the device painted on.
    QFont font(QStringLiteral("Inter"));
    font.setPixelSize(15);
    list.add(TextRun{font,
                     QColor(Qt::black),
                     QRectF(100, 195, 200, 40),
                     20,
                     {{QStringLiteral("Checkout API"), QPointF(100, 210), 100},
                      {QStringLiteral("handles refunds"), QPointF(100, 230), 110}}});
    const ExportLayer layer{{list}};

    struct Case {
        const char* name;
        double scale;
    };
    const Case cases[] = {{"scale 1, partial last tiles", 1}, {"scale 1.5", 1.5}};
    const ExportBounds bounds{0, 0, 1200, 1000, 72};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RasterSize size = planRaster(bounds, c.scale);
        const QImage tiled = paintExportLayer(layer, bounds, size, QColor(Qt::white));

        // The reference: one painter over the whole raster, with no tiles and so no places where
        // cut strokes meet.
        QImage whole(size.width, size.height, QImage::Format_RGB32);
        whole.fill(Qt::white);
        {
            QPainter painter(&whole);
            // Calls made later apply to a point first, so a point is moved by origin and margin in
            // document units and then scaled. At 1.5 the document's (0, 0) lands at 108, not at
            // 72.
            painter.scale(c.scale, c.scale);
            painter.translate(bounds.margin - bounds.x, bounds.margin - bounds.y);
            painter.translate(list.origin);
            paintDisplayList(painter, list, false);
        }
        ASSERT_EQ(tiled.size(), whole.size());
        // Antialiased edges may round a step apart where a cut stroke meets.
        EXPECT_LE(testing::largestChannelDifference(tiled, whole).largest, 8);
        // A PNG export paints the same bands, encoding each as it goes.
        QImage encoded;
        // Made without a sink, so finish() returns the whole file.
        ASSERT_TRUE(encoded.loadFromData(PngPainting(layer, bounds, size, QColor(Qt::white)).finish(), "PNG"));
        EXPECT_EQ(encoded.convertToFormat(QImage::Format_RGB32), tiled);
        // With no background the file must keep its alpha channel; an opaque one would put a solid
        // colour where nothing is drawn.
        ASSERT_TRUE(encoded.loadFromData(PngPainting(layer, bounds, size, std::nullopt).finish(), "PNG"));
        EXPECT_TRUE(encoded.hasAlphaChannel());
        EXPECT_EQ(encoded.convertToFormat(QImage::Format_ARGB32),
                  paintExportLayer(layer, bounds, size, std::nullopt).convertToFormat(QImage::Format_ARGB32));
        // The painter drew the shapes: the box's fill at its middle.
        const QPoint middle(static_cast<int>((72 + 5 + 525) * size.scale),
                            static_cast<int>((72 + 5 + 510) * size.scale));
        // The box runs from (480, 470) and is 90 × 80, so its middle is (525, 510), which lands on
        // pixel (602, 587) at scale 1 and (903, 880) at 1.5. Without this check two blank images
        // would pass.
        EXPECT_EQ(tiled.pixelColor(middle), QColor(Qt::yellow));
    }
}

// The zlib stream of a PNG file inflated by zlib itself, which checks the
// stream's checksum as well as its data (image readers may not).
bool inflatesWithItsChecksum(const QByteArray& png) {
    std::string idat;
    // A PNG begins with 8 signature bytes, and each chunk has 12 bytes besides its data: length,
    // type and checksum. The IHDR chunk at 8 holds 13 bytes, so the next one starts at 33.
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(png.constData() + at);
        // The length is stored with its highest byte first: the bytes 0, 0, 1, 0 mean 256.
        const qsizetype length = (qsizetype{bytes[0]} << 24) | (bytes[1] << 16) | (bytes[2] << 8) | bytes[3];
        // One zlib stream may be divided over several IDAT chunks, so their data is joined before
        // it is inflated.
        if (png.mid(at + 4, 4) == "IDAT") idat.append(png.constData() + at + 8, static_cast<std::size_t>(length));
        at += length + 12;
    }
    // Zeroed, because zlib takes null allocator fields as a request for its own.
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return false;
    // Filled again on each round and never read: only the status matters here, and the callers
    // compare pixels themselves.
    std::vector<unsigned char> out(1 << 20);
    stream.next_in = reinterpret_cast<Bytef*>(idat.data());
    stream.avail_in = static_cast<uInt>(idat.size());
    int status = Z_OK;
    // Stops at the stream's end or at the first error. A truncated stream cannot loop forever,
    // because inflate reports a buffer error once it can make no progress.
    while (status == Z_OK) {
        stream.next_out = out.data();
        stream.avail_out = static_cast<uInt>(out.size());
        status = inflate(&stream, Z_NO_FLUSH);
    }
    inflateEnd(&stream);
    // zlib gives this status only after the checksum at the end has matched; a wrong one is
    // reported as a data error.
    return status == Z_STREAM_END;
}

// Shapes down a tall raster, so that a PNG export of it is painted in
// several bands.
ExportLayer tallLayer() {
    DisplayList list;
    // A box every 100 units down to y 860, each with its own hue and shifted sideways by 0, 40 or
    // 80. Bands that were swapped, repeated or lost would therefore change the picture.
    for (int row = 0; row < 9; ++row) {
        QPainterPath box;
        box.addRoundedRect(20 + 40 * (row % 3), 100 * row, 300, 60, 8, 8);
        list.add(PathPrimitive{box, QColor::fromHsv(row * 40, 120, 240),
                               StrokeStyle{QColor(Qt::black), 2, {}, Qt::FlatCap, Qt::MiterJoin}});
    }
    // Runs down past all the rows, so that it crosses from one band to the next wherever they are
    // divided.
    QPainterPath diagonal;
    diagonal.moveTo(0, 0);
    diagonal.cubicTo(600, 200, -100, 700, 500, 880);
    list.add(PathPrimitive{diagonal, std::nullopt, StrokeStyle{QColor(Qt::blue), 3, {}, Qt::RoundCap, Qt::RoundJoin}});
    return ExportLayer{{list}};
}

TEST(PngPaintingTest, TheSinkGetsTheWholeFileInOrder) {
    const ExportLayer layer = tallLayer();
    const ExportBounds bounds{0, 0, 600, 900, 72};
    const RasterSize size = planRaster(bounds, 1);
    // An opaque and a transparent background give PNGs without and with alpha, and both must pass
    // through the sink whole.
    for (const std::optional<QColor>& background : {std::optional<QColor>(Qt::white), std::optional<QColor>()}) {
        SCOPED_TRACE(background ? "opaque" : "transparent");
        std::vector<std::string> pieces;
        // Each piece is copied into a string, as a view need not stay valid after the call that
        // passes it.
        PngPainting painting(layer, bounds, size, background,
                             [&pieces](std::string_view bytes) { pieces.emplace_back(bytes); });
        // With a sink the bytes have already gone out, so finish() has nothing to return.
        EXPECT_TRUE(painting.finish().isEmpty());
        // Band by band, not gathered first.
        EXPECT_GT(pieces.size(), 2u);
        std::string file;
        // Joined in the order received. A piece out of place would break the chunks or the
        // checksum tested next.
        for (const std::string& piece : pieces) file += piece;
        const QByteArray png(file.data(), static_cast<qsizetype>(file.size()));
        EXPECT_TRUE(inflatesWithItsChecksum(png));
        QImage decoded;
        ASSERT_TRUE(decoded.loadFromData(png, "PNG"));
        EXPECT_EQ(decoded.convertToFormat(QImage::Format_ARGB32),
                  paintExportLayer(layer, bounds, size, background).convertToFormat(QImage::Format_ARGB32));
    }
}

TEST(PngPaintingTest, ASinkThatFailsStopsThePaintingAndItsErrorIsThrown) {
    const ExportLayer layer = tallLayer();
    const ExportBounds bounds{0, 0, 600, 900, 72};
    int calls = 0;
    PngPainting painting(layer, bounds, planRaster(bounds, 1), QColor(Qt::white), [&calls](std::string_view) {
        // The first piece is accepted and the second refused, so the failure comes in the middle
        // of a file and not before it has begun.
        if (++calls == 2) throw HostError("Could not write temporary file: No space left on device (os error 28)");
    });
    try {
        painting.finish();
        ADD_FAILURE() << "finish() did not throw";
    } catch (const HostError& error) {
        // The sink's own exception must arrive with its type and text unchanged, not wrapped in an
        // export error.
        EXPECT_STREQ(error.what(), "Could not write temporary file: No space left on device (os error 28)");
    }
    // Once the sink has thrown it must not be called again, although the drawing has further
    // bands.
    EXPECT_EQ(calls, 2);
}

// The encoder writes the rows in slices compressed on several threads; the
// file must decode to exactly the pixels it was given.
TEST(PngEncoderTest, DecodesToTheSamePixels) {
    struct Case {
        const char* name;
        QSize size;
        QImage::Format format;
        int level;
    };
    // The odd widths and heights keep the last slice from coming out as a full one by chance, and
    // the levels run from 0, which only stores the data, to 9.
    const Case cases[] = {
        {"one pixel", {1, 1}, QImage::Format_RGB32, kPngFastCompression},
        {"opaque, several slices", {301, 1025}, QImage::Format_RGB32, kPngFastCompression},
        {"transparent, several slices", {257, 777}, QImage::Format_ARGB32_Premultiplied, kPngFastCompression},
        {"zlib's fastest, several slices", {301, 1025}, QImage::Format_RGB32, 1},
        {"stored", {64, 600}, QImage::Format_ARGB32_Premultiplied, 0},
        {"smallest", {120, 520}, QImage::Format_RGB32, 9},
    };
    // A fixed seed gives the same pixels on every run, so a failure can be repeated. The unsigned
    // arithmetic below wraps round by rule, which the generator relies on.
    std::uint32_t seed = 7;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        // The lowest bits of such a generator repeat after a few steps, so they are dropped; 24
        // bits remain.
        return seed >> 8;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image(c.size, c.format);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Runs of one colour with noise, as diagrams look.
                const int alpha = c.format == QImage::Format_RGB32 ? 255 : static_cast<int>(next() % 256);
                // Squares of 16 × 16 pixels, of which every third one along a row or column keeps
                // a single colour. The square at (16, 32) does, since 1 + 2 is divisible by 3.
                const QRgb colour = (x / 16 + y / 16) % 3 == 0
                                        ? qRgba(20, 40, 60, alpha)
                                        : qRgba(static_cast<int>(next() % 256), x % 256, y % 256, alpha);
                // setPixel() stores the value as it is, so the premultiplied format needs a
                // premultiplied colour. At alpha 255 this changes nothing, which is why RGB32 can
                // share the line.
                image.setPixel(x, y, qPremultiply(colour));
            }
        }
        const QByteArray bytes = encodePng(image, c.level);
        EXPECT_TRUE(inflatesWithItsChecksum(bytes));
        QImage decoded;
        ASSERT_TRUE(decoded.loadFromData(bytes, "PNG"));
        ASSERT_EQ(decoded.size(), image.size());
        EXPECT_EQ(decoded.hasAlphaChannel(), image.hasAlphaChannel());
        // Both sides go through the same conversion, so any rounding from undoing the
        // premultiplication is the same on each.
        EXPECT_EQ(decoded.convertToFormat(QImage::Format_ARGB32), image.convertToFormat(QImage::Format_ARGB32));
    }
    // A null image has no rows to write and must be refused rather than give an empty file.
    EXPECT_THROW(encodePng(QImage()), ExportError);
}

// Rows of every shape the encoder treats apart: a few pixels (shorter than
// its four-pixel steps), odd widths, rows longer than deflate's 32 KiB
// window, in opaque RGB and in RGBA with transparent pixels.
TEST(PngEncoderTest, DecodesEveryRowShapeToTheSamePixels) {
    enum class Pattern { OneColour, Noise, RepeatedRows, FallingByOne, Transparent };
    const std::pair<Pattern, const char*> patterns[] = {
        {Pattern::OneColour, "one colour"},
        {Pattern::Noise, "noise"},
        {Pattern::RepeatedRows, "repeated rows"},
        // Every byte filters to 0xff, the largest the checksum sums.
        {Pattern::FallingByOne, "falling by one"},
        {Pattern::Transparent, "transparent"},
    };
    std::uint32_t seed = 23;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32}) {
        // At 11000 pixels a row takes 33000 bytes in RGB and 44000 in RGBA, both more than the
        // window of 32768.
        for (const int width : {1, 2, 3, 5, 301, 11000}) {
            for (const auto& [pattern, name] : patterns) {
                SCOPED_TRACE(std::string(name) + ", " + std::to_string(width) + " wide" +
                             (format == QImage::Format_RGB32 ? ", opaque" : ", with alpha"));
                QImage image(width, 7, format);
                // RGB32 expects its top byte to be 0xff, so it is forced there; with alpha the
                // mask is 0 and leaves the pattern's own value alone.
                const QRgb opaqueMask = format == QImage::Format_RGB32 ? 0xff000000 : 0;
                for (int y = 0; y < image.height(); ++y) {
                    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
                    for (int x = 0; x < width; ++x) {
                        QRgb pixel = 0;
                        switch (pattern) {
                            case Pattern::OneColour: pixel = qRgba(90, 140, 200, 128); break;
                            case Pattern::Noise: pixel = next(); break;
                            case Pattern::RepeatedRows:
                                // Row 0 is random and rows 1 to 3 repeat it. Row 4 differs from
                                // them in its middle pixel alone, and rows 5 and 6 repeat row 4.
                                // Testing y == 0 first keeps the copy from reading a row above the
                                // image.
                                pixel = y == 0 || (y == 4 && x == width / 2)
                                            ? next()
                                            : reinterpret_cast<const QRgb*>(image.constScanLine(y - 1))[x];
                                break;
                            case Pattern::FallingByOne:
                                pixel = 0x01010101u * static_cast<QRgb>((255 - x) & 0xff);
                                break;
                            // Coloured at x 3, 10, 17 and so on, and clear in between. Widths up
                            // to 3 have no such pixel and are clear throughout.
                            case Pattern::Transparent: pixel = x % 7 == 3 ? qRgba(10, 200, 30, 40) : 0; break;
                        }
                        row[x] = pixel | opaqueMask;
                    }
                }
                const QByteArray bytes = encodePng(image);
                EXPECT_TRUE(inflatesWithItsChecksum(bytes));
                QImage decoded;
                ASSERT_TRUE(decoded.loadFromData(bytes, "PNG"));
                ASSERT_EQ(decoded.size(), image.size());
                // ARGB32 is not premultiplied, so even the colours of nearly clear pixels must
                // come back exactly, with no rounding allowed for.
                EXPECT_EQ(decoded.convertToFormat(format), image);
            }
        }
    }
}

TEST(RasterPlanTest, CapsTheLongerSideAndTheArea) {
    struct Case {
        const char* name;
        double width;
        double height;
        double scale;
        RasterSize expected;
    };
    // Sizes are rounded up while they fit but down once capped, so rounding cannot break the
    // limit: 8193 × 2 is 16386, the factor is 16384 / 16386, and the height of 199.98 becomes 199.
    const Case cases[] = {
        {"fits", 324, 234, 2, {648, 468, 2, false}},
        {"rounds up", 301, 100, 1.5, {452, 150, 1.5, false}},
        {"exactly at the side", 8192, 100, 2, {16384, 200, 2, false}},
        {"one over the side", 8193, 100, 2, {16384, 199, 2 * 16384.0 / 16386, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RasterSize size = planRaster(ExportBounds{0, 0, c.width, c.height, 72}, c.scale);
        EXPECT_EQ(size.width, c.expected.width);
        EXPECT_EQ(size.height, c.expected.height);
        EXPECT_DOUBLE_EQ(size.scale, c.expected.scale);
        EXPECT_EQ(size.capped, c.expected.capped);
    }
    // planRaster() refuses a zero scale itself, whoever calls it.
    EXPECT_THROW(planRaster(ExportBounds{0, 0, 100, 100, 72}, 0), ExportError);
}

TEST(RasterPlanTest, FitsTheScaleToTheLargestSidesAsked) {
    struct Case {
        const char* name;
        double scale;
        std::optional<int> maxWidth;
        std::optional<int> maxHeight;
        int width;  // of the raster planned at the fitted scale
        int height;
    };
    // Bounds of 301 × 97 units, awkward quotients on purpose.
    const Case cases[] = {
        {"no bounds", 2, std::nullopt, std::nullopt, 602, 194},
        {"bounds larger than the raster", 2, 1568, 1568, 602, 194},
        {"width below", 2, 100, std::nullopt, 100, 33},
        {"height below", 2, std::nullopt, 10, 32, 10},
        {"one pixel", 8, 1, 1, 1, 1},
        {"the scale is never raised", 0.5, 16384, 16384, 151, 49},
    };
    const ExportBounds bounds{0, 0, 301, 97, 72};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double scale = fitScale(bounds, c.scale, c.maxWidth, c.maxHeight);
        // A limit can only lower the scale. At 0.5 the raster stays at 151 × 49 however much room
        // is offered.
        EXPECT_LE(scale, c.scale);
        // Planned with the fitted scale because the rounding up happens here. 301 × (100 / 301)
        // may come out a hair above 100 in floating point, and would then give 101 pixels where
        // 100 were allowed.
        const RasterSize size = planRaster(bounds, scale);
        EXPECT_EQ(size.width, c.width);
        EXPECT_EQ(size.height, c.height);
    }
}

}  // namespace
}  // namespace quillory
