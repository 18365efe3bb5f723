#pragma once

// Proof that the canvas shows the document that was asked for: the
// readiness check comparing the snapshot read off the canvas with the
// document.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "canvas/model/RenderSnapshot.h"
#include "document/Document.h"

namespace quillory {

// What the canvas must show.
struct ReadinessExpectation {
    ResolvedTheme theme = ResolvedTheme::Light;
    std::string background{"transparent"};
};

struct ReadinessResult {
    bool ready = false;
    std::vector<std::string> problems;
};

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
