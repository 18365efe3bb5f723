#pragma once

// Proof that the canvas shows the document that was asked for: the render
// stamp the canvas publishes, the snapshot read back from it, and the
// readiness check comparing both with the document.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "canvas/model/ThemePalette.h"
#include "document/Document.h"

namespace quillory {

// Published by the canvas view with every scene rebuild.
struct RenderStamp {
    std::string documentId;
    std::string documentRevision;   // the revision as text
    std::string diagramTheme;       // "light" or "dark"
    std::string diagramBackground;  // a colour or "transparent"
};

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

// What the canvas must show.
struct ReadinessExpectation {
    ResolvedTheme theme = ResolvedTheme::Light;
    std::string background{"transparent"};
};

struct ReadinessResult {
    bool ready = false;
    std::vector<std::string> problems;
};

// Reads a snapshot from the canvas's stamp (none when it has published
// none) and the path texts of its drawn connectors: the revision text is
// read as a number (NaN when it is not one), a theme other than "light" or
// "dark" reads as none, path texts are trimmed and an empty one reads as
// none.
RenderSnapshot readRenderSnapshot(const std::optional<RenderStamp>& stamp, std::vector<std::string> nodeIds,
                                  const std::vector<std::pair<std::string, std::optional<std::string>>>& edgePaths);

// The ids of the node entries the scene of `document` has: its nodes, the
// frames of groups with members, the anchors of free ends.
std::vector<std::string> expectedNodeEntryIds(const Document& document);

// False for a missing path and for one holding the word NaN or Infinity in
// any letter case with no letter directly before or after it.
bool isValidPathText(const std::optional<std::string>& path);

// Every problem that keeps `snapshot` from showing `document` as expected,
// in a fixed order; ready when there is none.
ReadinessResult checkReadiness(const Document& document, const ReadinessExpectation& expectation,
                               const RenderSnapshot& snapshot);

// "Canonical renderer did not become ready: " and the problems joined by "; ".
std::string readinessFailureMessage(const std::vector<std::string>& problems);

// The problem reported before the canvas has ever been found.
inline constexpr std::string_view kCanvasNotMountedProblem = "the canonical canvas is not mounted";

}  // namespace quillory
