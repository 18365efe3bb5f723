#pragma once

// The command line of quillory-render, read into one job:
//
//   quillory-render IN OUT.png|OUT.svg [--scale S] [--theme light|dark] [--max-size W×H]
//   quillory-render -s SIZE IN OUT.png        (thumbnail mode)

#include <optional>
#include <string>
#include <variant>

#include <QStringList>

#include "document/Document.h"
#include "export/ExportBounds.h"
#include "export/ImageExport.h"

namespace quillory {

struct MaxSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const MaxSize&, const MaxSize&) = default;
};

struct RenderJob {
    std::string inputPath;
    std::string outputPath;
    ImageFormat format = ImageFormat::Png;
    std::optional<double> scale;
    std::optional<Theme> theme;
    std::optional<MaxSize> maxSize;
    // Thumbnail mode: the longer side of the PNG, in pixels.
    std::optional<int> thumbnailSize;
};

// What was asked instead of a render.
enum class RenderInfo { Help, Version };

// The job, an information request, or the message for a command line that
// cannot be run ("quillory-render: ..." is added by the caller).
using ParsedArguments = std::variant<RenderJob, RenderInfo, std::string>;

// `arguments` starts with the program name.
ParsedArguments parseRenderArguments(const QStringList& arguments);

// The help text printed for --help.
std::string renderHelpText();

// "W×H" or "WxH", both whole numbers from 1 on.
std::optional<MaxSize> parseMaxSize(const std::string& text);

// The largest scale up to `requested` (the PNG default when absent) at which
// the picture of `bounds` fits in `limit`, side by side, once rounded up to
// whole pixels.
double fittedScale(const ExportBounds& bounds, std::optional<double> requested, MaxSize limit);

}  // namespace quillory
