/*
 * Computes the rectangle for an export limited to chosen nodes. The box starts inside out at
 * infinity and grows over the corners of the matching nodes, then over the bends of connectors
 * with both ends chosen. IDs that match nothing throw before the connectors are looked at.
 */
#include "export/FocusBounds.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

#include "export/ExportError.h"

namespace quillory {

ExportBounds computeFocusBounds(const Document& document, const std::vector<std::string>& nodeIds, double margin) {
    const std::unordered_set<std::string> wanted(nodeIds.begin(), nodeIds.end());
    std::unordered_set<std::string> found;
    double left = std::numeric_limits<double>::infinity();
    double top = left;
    double right = -left;
    double bottom = -left;
    const auto include = [&](double x, double y) {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x);
        bottom = std::max(bottom, y);
    };
    for (const auto& node : document.nodes) {
        if (!wanted.contains(node->id)) continue;
        found.insert(node->id);
        include(node->position.x, node->position.y);
        include(node->position.x + node->size.width, node->position.y + node->size.height);
    }
    std::string missing;
    for (const std::string& id : nodeIds) {
        // The quotes keep an ID from matching inside a longer one; an ID asked for twice is named
        // once.
        if (found.contains(id) || missing.find("\"" + id + "\"") != std::string::npos) continue;
        missing += (missing.empty() ? "\"" : ", \"") + id + "\"";
    }
    if (!missing.empty()) throw ExportError("No node to focus on with the ID " + missing);
    for (const auto& edge : document.edges) {
        if (!edge->controlPoints || !edge->sourceNodeId || !edge->targetNodeId) continue;
        if (!wanted.contains(*edge->sourceNodeId) || !wanted.contains(*edge->targetNodeId)) continue;
        for (const auto& point : *edge->controlPoints) include(point.x, point.y);
    }
    // The margin enlarges the size only, while left and top stay the content's edge: 10 to 110.5
    // with margin 20 gives ceil(140.5) = 141. Without IDs the infinities would remain, so callers
    // pass at least one.
    return {left, top, std::ceil(right - left + 2 * margin), std::ceil(bottom - top + 2 * margin), margin};
}

}  // namespace quillory
