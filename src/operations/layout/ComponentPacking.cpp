/*
 * Separates a layout graph into independent parts and arranges boxes in rows. The parts come from
 * a union-find over the edges, the corners from one greedy pass over the sizes. Neither function
 * keeps state between calls.
 */
#include "operations/layout/ComponentPacking.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace quillory::layered {

namespace {

constexpr double kTargetAspect = 1.6;

// Points visited nodes at their grandparent on the way up, which shortens later searches: with the
// chain 3, 2, 1, 0, a search from 3 leaves 3 attached to 1.
int findRoot(std::vector<int>& parent, int v) {
    while (parent[static_cast<std::size_t>(v)] != v) {
        auto& p = parent[static_cast<std::size_t>(v)];
        p = parent[static_cast<std::size_t>(p)];
        v = p;
    }
    return v;
}

}  // namespace

// A node without edges forms a part of its own. Edge ends must be valid indices into `nodeSizes`.
std::vector<std::vector<int>> connectedComponents(const LayoutGraph& graph) {
    const int n = static_cast<int>(graph.nodeSizes.size());
    std::vector<int> parent(static_cast<std::size_t>(n));
    std::iota(parent.begin(), parent.end(), 0);
    for (const auto& edge : graph.edges) {
        const int a = findRoot(parent, edge.source);
        const int b = findRoot(parent, edge.target);
        // The smaller index becomes the root so each part is named by its first node.
        if (a != b) parent[static_cast<std::size_t>(std::max(a, b))] = std::min(a, b);
    }
    // -1 marks a root whose part has not been opened yet.
    std::vector<int> partOfRoot(static_cast<std::size_t>(n), -1);
    std::vector<std::vector<int>> parts;
    for (int v = 0; v < n; ++v) {
        const int root = findRoot(parent, v);
        auto& part = partOfRoot[static_cast<std::size_t>(root)];
        if (part < 0) {
            part = static_cast<int>(parts.size());
            parts.emplace_back();
        }
        parts[static_cast<std::size_t>(part)].push_back(v);
    }
    return parts;
}

std::vector<Point> packComponents(const std::vector<Size>& sizes, double spacing) {
    std::vector<Point> corners(sizes.size());
    if (sizes.empty()) return corners;
    double area = 0;
    double widest = 0;
    for (const auto& size : sizes) {
        area += (size.width + spacing) * (size.height + spacing);
        widest = std::max(widest, size.width);
    }
    // Width W and height H with W * H = area and W / H = 1.6 give W = sqrt(1.6 * area). Four boxes
    // of 100 by 50 at spacing 20 have area 33600 and a limit near 232, so two fit per row and the
    // third starts at (0, 70).
    const double rowLimit = std::max(widest, std::sqrt(area * kTargetAspect));
    double x = 0;
    double y = 0;
    double rowHeight = 0;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        if (x > 0 && x + sizes[i].width > rowLimit) {
            x = 0;
            y += rowHeight + spacing;
            rowHeight = 0;
        }
        corners[i] = {x, y};
        x += sizes[i].width + spacing;
        rowHeight = std::max(rowHeight, sizes[i].height);
    }
    return corners;
}

}  // namespace quillory::layered
