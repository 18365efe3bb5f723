/*
 * Turns the command line into a render job, a request for help or version, or an error message.
 * The first check that fails returns at once, so the user sees one problem at a time. Parsing and
 * the help text set up their parsers through the same function, so the options accepted and the
 * options listed stay the same. The number readers return nothing on bad input and leave the
 * wording of the message to their caller. Fitting a scale to a size limit stands apart and works
 * on picture bounds, not on arguments.
 */
#include "RenderArguments.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include <QCommandLineParser>

#include "export/PngExport.h"

namespace quillory {

namespace {

// Thumbnails larger than this are no thumbnails: file managers ask for 128,
// 256 or 512 pixels.
constexpr int kMaxThumbnailSize = 1024;

// The length test comes first because the subtraction is unsigned: for a text shorter than the
// suffix it would wrap round and compare() would throw. Case counts, so "a.PNG" does not end with
// ".png".
bool endsWith(const std::string& text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::optional<int> parsePositiveInt(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so the end check refuses "12px".
    // Empty text and values too large for int set the error, and "0" or "-5" parse but fall below
    // 1.
    if (error != std::errc() || end != text.data() + text.size() || value < 1) return std::nullopt;
    return value;
}

std::optional<double> parsePositiveNumber(const QString& text) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value <= 0) return std::nullopt;
    return value;
}

// One object supplies the options both for registering them and for looking them up, so no name is
// spelled twice.
struct Options {
    QCommandLineOption scale{QStringLiteral("scale"), QStringLiteral("PNG pixels per canvas unit (default 2)."),
                             QStringLiteral("S")};
    QCommandLineOption theme{QStringLiteral("theme"), QStringLiteral("Draw in the light or dark theme."),
                             QStringLiteral("light|dark")};
    QCommandLineOption maxSize{QStringLiteral("max-size"),
                               QStringLiteral("Scale a PNG down so that it fits in W by H pixels."),
                               QStringLiteral("W×H")};
    QCommandLineOption thumbnail{QStringList{QStringLiteral("s"), QStringLiteral("thumbnail")},
                                 QStringLiteral("Thumbnail mode: a PNG whose longer side is SIZE pixels, made within "
                                                "2 seconds and 512 MB or not at all."),
                                 QStringLiteral("SIZE")};
    QCommandLineOption help{QStringList{QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("Show this help.")};
    QCommandLineOption version{QStringList{QStringLiteral("v"), QStringLiteral("version")},
                               QStringLiteral("Show the version.")};
};

void describe(QCommandLineParser& parser, const Options& options) {
    parser.setApplicationDescription(
        QStringLiteral("Draws a diagram file as PNG or SVG with the editor's own export, without a display."));
    parser.addPositionalArgument(
        QStringLiteral("input"),
        QStringLiteral("The diagram file (.quillory.json), or Mermaid (.mmd) or DOT (.dot, .gv) text."));
    parser.addPositionalArgument(QStringLiteral("output"),
                                 QStringLiteral("The image to write; its extension (.png or .svg) picks the format."));
    parser.addOption(options.scale);
    parser.addOption(options.theme);
    parser.addOption(options.maxSize);
    parser.addOption(options.thumbnail);
    parser.addOption(options.help);
    parser.addOption(options.version);
}

}  // namespace

std::optional<MaxSize> parseMaxSize(const std::string& text) {
    // The sign × takes two bytes in UTF-8, so the second number starts after separator.size()
    // bytes, not one. "640x480" has no ×, splits at the x and gives 640 and 480. "1x2x3" splits at
    // the first x and fails, since "2x3" is no whole number.
    for (const std::string_view separator : {std::string_view("\u00d7"), std::string_view("x")}) {
        const auto at = text.find(separator);
        if (at == std::string::npos) continue;
        const auto width = parsePositiveInt(std::string_view(text).substr(0, at));
        const auto height = parsePositiveInt(std::string_view(text).substr(at + separator.size()));
        if (!width || !height) return std::nullopt;
        return MaxSize{*width, *height};
    }
    return std::nullopt;
}

double fittedScale(const ExportBounds& bounds, std::optional<double> requested, MaxSize limit) {
    // The tightest of three bounds wins. For a 300 by 100 picture, a limit of 150 by 150 and no
    // requested scale, the candidates are 2, 0.5 and 1.5, so the scale is 0.5 and the image 150 by
    // 50.
    double scale =
        std::min({requested.value_or(kDefaultPngScale), limit.width / bounds.width, limit.height / bounds.height});
    // Each side is rounded up to whole pixels: step below a quotient that
    // lands a hair above a whole number.
    while (scale > 0 &&
           (std::ceil(bounds.width * scale) > limit.width || std::ceil(bounds.height * scale) > limit.height)) {
        // Moves to the next smaller double, the least change possible, so the picture loses no
        // visible size. Heading for 0.0 makes sure the loop ends.
        scale = std::nextafter(scale, 0.0);
    }
    return scale;
}

ParsedArguments parseRenderArguments(const QStringList& arguments) {
    QCommandLineParser parser;
    const Options options;
    describe(parser, options);
    // parse() only reports, where process() would print and exit by itself, so messages and exit
    // codes stay with the caller. Help and version are answered before the file names are counted,
    // so "--help" alone is enough, but an unknown option beside it is still an error.
    if (!parser.parse(arguments)) return parser.errorText().toStdString();
    if (parser.isSet(options.help)) return RenderInfo::Help;
    if (parser.isSet(options.version)) return RenderInfo::Version;

    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 2) return std::string("expected an input file and an output file (see --help)");
    RenderJob job;
    job.inputPath = positional[0].toStdString();
    job.outputPath = positional[1].toStdString();

    if (parser.isSet(options.thumbnail)) {
        const auto size = parsePositiveInt(parser.value(options.thumbnail).toStdString());
        if (!size || *size > kMaxThumbnailSize) {
            return "the thumbnail size must be a whole number from 1 to " + std::to_string(kMaxThumbnailSize);
        }
        // Refused rather than ignored, since each would set the size a second time. --theme stays
        // allowed.
        if (parser.isSet(options.scale) || parser.isSet(options.maxSize)) {
            return std::string("a thumbnail takes its size from -s alone, not --scale or --max-size");
        }
        job.thumbnailSize = size;
    }

    // The output's extension picks the format; a thumbnail is always a PNG,
    // whatever name the file manager gives its temporary file.
    if (job.thumbnailSize) {
        job.format = ImageFormat::Png;
    } else if (endsWith(job.outputPath, ".png")) {
        job.format = ImageFormat::Png;
    } else if (endsWith(job.outputPath, ".svg")) {
        job.format = ImageFormat::Svg;
    } else {
        return "cannot tell the image format of " + job.outputPath + ": name it .png or .svg";
    }

    if (parser.isSet(options.scale)) {
        // An absent --scale leaves the field empty, which fittedScale reads as the PNG default; a
        // bad value never gets that far.
        job.scale = parsePositiveNumber(parser.value(options.scale));
        if (!job.scale) return "the scale must be a number above 0, not " + parser.value(options.scale).toStdString();
    }
    if (parser.isSet(options.theme)) {
        const QString theme = parser.value(options.theme);
        if (theme == QStringLiteral("light")) {
            job.theme = Theme::Light;
        } else if (theme == QStringLiteral("dark")) {
            job.theme = Theme::Dark;
        } else {
            return "the theme must be light or dark, not " + theme.toStdString();
        }
    }
    if (parser.isSet(options.maxSize)) {
        job.maxSize = parseMaxSize(parser.value(options.maxSize).toStdString());
        if (!job.maxSize) {
            return "the largest size must be written W\u00d7H (or WxH) in whole pixels, not " +
                   parser.value(options.maxSize).toStdString();
        }
    }
    return job;
}

// Uses a fresh parser that has read no arguments, as the text depends on the declared options and
// not on what was typed.
std::string renderHelpText() {
    QCommandLineParser parser;
    const Options options;
    describe(parser, options);
    return parser.helpText().toStdString();
}

}  // namespace quillory
