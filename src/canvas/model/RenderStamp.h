#pragma once

// The render stamp: which document the canvas shows, at which revision, in
// which theme and on which background. The view keeps it typed; the
// readiness check and the agents read its fields as text.

#include <cstdint>
#include <optional>
#include <string>

#include "canvas/model/ThemePalette.h"

namespace quillory {

struct RenderStamp {
    std::string documentId;
    std::int64_t revision = 0;
    ResolvedTheme theme = ResolvedTheme::Light;
    std::optional<std::string> background;  // the colour drawn; none when transparent

    bool operator==(const RenderStamp&) const = default;
};

// The stamp's fields as published.
struct RenderStampText {
    std::string documentId;
    std::string documentRevision;   // the revision as text
    std::string diagramTheme;       // "light" or "dark"
    std::string diagramBackground;  // a colour or "transparent"
};

RenderStampText toText(const RenderStamp& stamp);

// The stamp as the canvas publishes it: the render stamp, and a generation
// raised by every rebuild, so a pinned copy with the same id and revision
// is told apart.
struct CanvasRenderStamp {
    RenderStamp stamp;
    std::uint64_t displayGeneration = 0;
    bool pinned = false;
};

}  // namespace quillory
