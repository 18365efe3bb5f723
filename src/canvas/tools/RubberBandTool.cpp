#include "canvas/tools/RubberBandTool.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_set>

namespace quillory {

RubberBandTool::RubberBandTool(ToolContext& context, QPointF from, std::vector<std::string> selectedNodes,
                               std::vector<std::string> selectedEdges)
    : context_(context), from_(from), nodesBefore_(std::move(selectedNodes)), edgesBefore_(std::move(selectedEdges)) {
    select(from, false);
}

void RubberBandTool::move(QPointF scenePoint, QPoint) { select(scenePoint, false); }

std::vector<Operation> RubberBandTool::finish(QPointF scenePoint, QPoint) {
    select(scenePoint, true);
    context_.showRubberBand(std::nullopt);
    return {};
}

void RubberBandTool::cancel() {
    context_.showRubberBand(std::nullopt);
    context_.select(nodesBefore_, edgesBefore_);
}

void RubberBandTool::select(QPointF scenePoint, bool finished) {
    const QRectF band = QRectF(from_, scenePoint).normalized();
    context_.showRubberBand(band);
    // Nodes lying wholly inside, and every connector attached to one.
    std::vector<std::string> nodes;
    std::unordered_set<std::string_view> inside;
    const CanvasScene& scene = context_.scene();
    for (const auto& entry : scene.nodes) {
        if (kindOf(entry) != NodeEntryKind::DiagramNode) continue;
        const QRectF box(entry.position.x, entry.position.y, std::max(0.0, entry.width), std::max(0.0, entry.height));
        const bool finite = std::isfinite(box.x()) && std::isfinite(box.y()) && std::isfinite(box.width()) &&
                            std::isfinite(box.height());
        if (finite && band.contains(box)) {
            nodes.push_back(entry.id);
            inside.insert(entry.id);
        }
    }
    // The connectors join when the band is let go: while it moves, a band
    // across a large diagram would restyle hundreds of connectors on every
    // move, and those run across the whole view.
    std::vector<std::string> edges;
    if (finished && !inside.empty()) {
        for (const auto& entry : scene.connectors) {
            if (inside.contains(entry.source) || inside.contains(entry.target)) edges.push_back(entry.id);
        }
    }
    context_.select(std::move(nodes), std::move(edges));
}

}  // namespace quillory
