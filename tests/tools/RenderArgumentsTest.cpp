// The renderer's command line and the scale that fits a picture into a
// size: parsing as a table, fitting checked against the pixels it gives.

#include "RenderArguments.h"

#include <cmath>

#include <gtest/gtest.h>

namespace quillory {
namespace {

// The program's name goes first, as in argv, so the options and paths under test start at index 1.
QStringList command(std::initializer_list<const char*> arguments) {
    QStringList list{QStringLiteral("quillory-render")};
    for (const char* argument : arguments) list.append(QString::fromUtf8(argument));
    return list;
}

TEST(RenderArguments, ReadsTheJob) {
    const auto parsed = parseRenderArguments(
        command({"in.quillory.json", "out.svg", "--scale", "1.5", "--theme", "dark", "--max-size", "640x480"}));
    // The error text is read only when the check fails; after a successful parse std::get for the
    // string would throw.
    ASSERT_TRUE(std::holds_alternative<RenderJob>(parsed)) << std::get<std::string>(parsed);
    const RenderJob& job = std::get<RenderJob>(parsed);
    EXPECT_EQ(job.inputPath, "in.quillory.json");
    EXPECT_EQ(job.outputPath, "out.svg");
    EXPECT_EQ(job.format, ImageFormat::Svg);
    EXPECT_EQ(job.scale, 1.5);
    EXPECT_EQ(job.theme, Theme::Dark);
    EXPECT_EQ(job.maxSize, (MaxSize{640, 480}));
    EXPECT_FALSE(job.thumbnailSize);

    // A thumbnail is a PNG whatever its file is called.
    const auto thumbnail = parseRenderArguments(command({"-s", "128", "in.quillory.json", "/tmp/thumbnail-XYZ"}));
    ASSERT_TRUE(std::holds_alternative<RenderJob>(thumbnail));
    EXPECT_EQ(std::get<RenderJob>(thumbnail).thumbnailSize, 128);
    EXPECT_EQ(std::get<RenderJob>(thumbnail).format, ImageFormat::Png);

    // Help and version need no file names. std::get throws when something other than RenderInfo
    // comes back, which fails the test.
    EXPECT_EQ(std::get<RenderInfo>(parseRenderArguments(command({"--help"}))), RenderInfo::Help);
    EXPECT_EQ(std::get<RenderInfo>(parseRenderArguments(command({"--version"}))), RenderInfo::Version);
}

TEST(RenderArguments, RefusesWhatCannotBeRun) {
    // The scale "nan" has its own row because NaN compares false with every number, so a check for
    // scale <= 0 alone would let it through.
    const std::vector<std::pair<std::vector<const char*>, const char*>> cases = {
        {{"in.quillory.json"}, "expected an input file and an output file"},
        {{"a", "b.png", "c.png"}, "expected an input file and an output file"},
        {{"in.quillory.json", "out.jpg"}, "name it .png or .svg"},
        {{"in.quillory.json", "out.png", "--scale", "-1"}, "the scale must be a number above 0"},
        {{"in.quillory.json", "out.png", "--scale", "nan"}, "the scale must be a number above 0"},
        {{"in.quillory.json", "out.png", "--theme", "app"}, "the theme must be light or dark"},
        {{"in.quillory.json", "out.png", "--max-size", "0x10"}, "W\u00d7H"},
        {{"in.quillory.json", "out.png", "--max-size", "10x"}, "W\u00d7H"},
        {{"-s", "0", "in.quillory.json", "out.png"}, "from 1 to 1024"},
        {{"-s", "256", "in.quillory.json", "out.png", "--max-size", "10x10"}, "takes its size from -s alone"},
        {{"in.quillory.json", "out.png", "--frobnicate"}, "Unknown option"},
    };
    for (const auto& [arguments, message] : cases) {
        // command() takes an initializer_list, which cannot be made from a vector at run time, so
        // the list is built again here.
        QStringList list{QStringLiteral("quillory-render")};
        for (const char* argument : arguments) list.append(QString::fromUtf8(argument));
        SCOPED_TRACE(list.join(QLatin1Char(' ')).toStdString());
        const auto parsed = parseRenderArguments(list);
        ASSERT_TRUE(std::holds_alternative<std::string>(parsed));
        // Only a fragment has to occur, which leaves the rest of the wording free to change.
        EXPECT_NE(std::get<std::string>(parsed).find(message), std::string::npos) << std::get<std::string>(parsed);
    }
}

// In the first row 152 / 304 gives 0.5, so the picture is 152 by 102 pixels. In the third, 97 /
// 2911.971 multiplied back may land just above 97, and rounding up would then give 98, one pixel
// past the limit.
TEST(FittedScale, NeverRoundsPastTheLimit) {
    struct Case {
        double width;
        double height;
        std::optional<double> requested;
        MaxSize limit;
        int expectedWidth;  // the pixels of the longer-fitting side
    };
    // Widths whose quotient lands a hair above a whole number of pixels
    // once multiplied back.
    const std::vector<Case> cases = {
        {304, 204, std::nullopt, {152, 400}, 152}, {304, 204, 1.0, {4000, 4000}, 304},
        {2911.971, 10, 100.0, {97, 97}, 97},       {2823.275, 7, 50.0, {48, 48}, 48},
        {2431.7, 2431.7, 10.0, {333, 333}, 333},   {800, 500, std::nullopt, {1, 1}, 1},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.width);
        const ExportBounds bounds{0, 0, row.width, row.height};
        const double scale = fittedScale(bounds, row.requested, row.limit);
        // A partly covered pixel counts as a whole one, hence the rounding up: 800 by 500 at 1/800
        // is 1 by 0.625, which takes 1 by 1.
        EXPECT_LE(std::ceil(row.width * scale), row.limit.width);
        EXPECT_LE(std::ceil(row.height * scale), row.limit.height);
        // The upper limits alone would also pass a scale that is far too small, even 0; this pins
        // the width from below as well.
        EXPECT_EQ(static_cast<int>(std::ceil(row.width * scale)), row.expectedWidth);
        // A limit never enlarges a picture past the request: 304 wide at 1.0 stays 304 under a
        // limit of 4000. Without a request the scale may reach 2.0 at most.
        EXPECT_LE(scale, row.requested.value_or(2.0));
    }
}

}  // namespace
}  // namespace quillory
