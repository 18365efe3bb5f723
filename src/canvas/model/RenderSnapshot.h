#pragma once

// What the readiness check reads off the canvas: the stamp's fields, the
// drawn node entries and the drawn connectors' path texts.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "canvas/model/RenderStamp.h"

namespace quillory {

struct EdgePathSnapshot {
    std::string id;
    std::optional<std::string> path;  // trimmed; null when missing or empty
};

struct RenderSnapshot {
    std::optional<std::string> documentId;
    std::optional<double> revision;
    std::optional<ResolvedTheme> theme;
    std::optional<std::string> background;
    std::vector<std::string> nodeIds;         // all drawn node entries, drawing order
    std::vector<EdgePathSnapshot> edgePaths;  // all drawn connectors, drawing order
};

// Reads a snapshot from the canvas's stamp (none when it has published
// none) and the path texts of its drawn connectors: the revision text is
// read as a number (NaN when it is not one), a theme other than "light" or
// "dark" reads as none, path texts are trimmed and an empty one reads as
// none.
RenderSnapshot readRenderSnapshot(const std::optional<RenderStampText>& stamp, std::vector<std::string> nodeIds,
                                  const std::vector<std::pair<std::string, std::optional<std::string>>>& edgePaths);

}  // namespace quillory
