/*
 * Works out the rectangle an exported image covers by growing one box over nodes, then connector
 * bends, then the extra drawn boxes.
 */
#include "export/ExportBounds.h"

#include <algorithm>
#include <cmath>

namespace quillory {

namespace {

constexpr double kEmptyWidth = 800;
constexpr double kEmptyHeight = 500;

}  // namespace

ExportBounds computeExportBounds(const Document& document, double margin, const std::vector<Box>& drawn) {
    // Without nodes, edges and drawn boxes are ignored, and the margin is not added to the fixed
    // size.
    if (document.nodes.empty()) return {0, 0, kEmptyWidth, kEmptyHeight, margin};
    // Starting from a real node rather than zero keeps a diagram far from the origin from being
    // stretched back to it.
    const auto& first = *document.nodes.front();
    double left = first.position.x;
    double top = first.position.y;
    double right = first.position.x + first.size.width;
    double bottom = first.position.y + first.size.height;
    for (const auto& node : document.nodes) {
        left = std::min(left, node->position.x);
        top = std::min(top, node->position.y);
        right = std::max(right, node->position.x + node->size.width);
        bottom = std::max(bottom, node->position.y + node->size.height);
    }
    for (const auto& edge : document.edges) {
        if (!edge->controlPoints) continue;
        for (const auto& point : *edge->controlPoints) {
            left = std::min(left, point.x);
            top = std::min(top, point.y);
            right = std::max(right, point.x);
            bottom = std::max(bottom, point.y);
        }
    }
    for (const Box& box : drawn) {
        if (!std::isfinite(box.x) || !std::isfinite(box.y) || !std::isfinite(box.width) || !std::isfinite(box.height)) {
            continue;
        }
        left = std::min(left, box.x);
        top = std::min(top, box.y);
        // A negative width or height counts as zero, so such a box still contributes its corner.
        right = std::max(right, box.x + std::max(0.0, box.width));
        bottom = std::max(bottom, box.y + std::max(0.0, box.height));
    }
    // The corner is returned without the margin; only the size includes it. Content 50.5 wide with
    // margin 72 gives 194.5, rounded up to 195.
    return {left, top, std::ceil(right - left + 2 * margin), std::ceil(bottom - top + 2 * margin), margin};
}

}  // namespace quillory
