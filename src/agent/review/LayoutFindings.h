#pragma once

// The review's findings: one entry per problem, naming the elements by id
// and by their labels, with the operations that may repair it. Detecting
// and proposing are pure; which proposal becomes the finding's `repair` is
// decided by trying them (ReviewReport), since only a measurement of the
// repaired document shows that a move or a new size helps.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "agent/review/LayoutMetrics.h"
#include "document/Document.h"
#include "export/RenderedGeometry.h"

namespace quillory {

// Kinds of finding, as agents read them.
inline constexpr const char* kLabelOverflowFinding = "labelOverflow";
inline constexpr const char* kOverlappingNodesFinding = "overlappingNodes";
inline constexpr const char* kConnectorThroughNodeFinding = "connectorThroughNode";
inline constexpr const char* kOverlappingConnectorsFinding = "overlappingConnectors";
inline constexpr const char* kDetourFinding = "detour";
inline constexpr const char* kOverlappingGroupsFinding = "overlappingGroups";
inline constexpr const char* kGroupCoversNodeFinding = "groupCoversNode";
inline constexpr const char* kCrowdedLabelFinding = "crowdedLabel";
inline constexpr const char* kIsolatedNodeFinding = "isolatedNode";

struct LayoutFinding {
    std::string kind;
    std::vector<std::string> ids;     // the elements concerned, most concerned first
    std::vector<std::string> labels;  // one per id: “Label”, or “Source” → “Target” (label) for a connector
    std::string message;
    // Operation lists that may fix the problem, the least change first;
    // empty where no deterministic fix exists.
    std::vector<Json> candidates;
    // Where proposing costs (fitting a label measures text), the proposals
    // are made only when asked for; empty otherwise.
    std::function<std::vector<Json>()> propose;
    // The candidate that was tried and found to fix it, when one was.
    std::optional<Json> repair;

    // Findings are the same problem when kind and ids agree.
    bool sameProblem(const LayoutFinding& other) const { return kind == other.kind && ids == other.ids; }
};

// The smallest size at which a node's label fits it, measured with the
// canvas's text layout; nothing when none does.
using LabelFit = std::function<std::optional<Size>(const DiagramNode&)>;

// The problems of a (validated) document as drawn (`geometry`, `metrics`
// measured from them), in the order of the review's deductions, then the
// group frames. With `fit` empty, label overflows get no candidates.
std::vector<LayoutFinding> findLayoutProblems(const Document& document, const RenderedGeometry& geometry,
                                              const LayoutMetrics& metrics, const LabelFit& fit = {});

// Whether `finding` is still a problem of `document` as measured by
// `metrics`: read from the metrics' lists, or for group frames from the
// frames drawn for the document.
bool stillFound(const Document& document, const LayoutMetrics& metrics, const LayoutFinding& finding);

// {"kind", "ids", "labels", "message", "repair"?}
Json toJson(const LayoutFinding& finding);
Json toJson(const std::vector<LayoutFinding>& findings);

}  // namespace quillory
