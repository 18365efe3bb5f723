#include "export/DocumentGeometry.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>

#include "canvas/model/CanvasScene.h"
#include "canvas/paint/ItemDisplayLists.h"

namespace quillory {

namespace {

Box toBox(const QRectF& rect) { return {rect.x(), rect.y(), rect.width(), rect.height()}; }

// The box of the first text a node draws: its label, as the capture from
// drawn items reads it.
std::optional<QRectF> labelBox(const DisplayList& list) {
    for (const auto& primitive : list.primitives) {
        if (primitive.editingDecoration) continue;
        if (const auto* text = std::get_if<TextRun>(&primitive.content)) {
            if (text->lines.empty()) return std::nullopt;
            return text->box.translated(list.origin);
        }
    }
    return std::nullopt;
}

// True when the entry's label, drawn at `width` × `height`, raises no
// content issue.
bool labelFits(CanvasNodeEntry entry, double width, double height) {
    entry.width = width;
    entry.height = height;
    const auto* data = std::get_if<DiagramNodeEntryData>(&entry.data);
    if (!data) return true;
    const auto label = labelBox(nodeDisplayList(entry, ResolvedTheme::Light));
    if (!label) return true;
    return !hasNodeContentIssue(data->nodeType, toBox(*label), Box{entry.position.x, entry.position.y, width, height});
}

// Colours do not move anything, so one theme measures for all; labels are
// measured as the canvas draws them, so the routes are the canvas's.
CanvasSceneOptions measuringOptions(bool shown = true) {
    CanvasSceneOptions options;
    options.labelChip = connectorLabelChipSize;
    options.rememberRoutes = shown;
    return options;
}

}  // namespace

GeometrySource documentGeometrySource(const Document& document) {
    const CanvasScene scene = buildCanvasScene(document, measuringOptions());
    std::unordered_map<std::string_view, const CanvasNodeEntry*> ends;
    ends.reserve(scene.nodes.size());
    for (const CanvasNodeEntry& entry : scene.nodes) ends.emplace(entry.id, &entry);
    const auto end = [&ends](const std::string& id) -> const CanvasNodeEntry* {
        const auto found = ends.find(id);
        return found == ends.end() ? nullptr : found->second;
    };

    GeometrySource source;
    // Connectors stack in scene order, all below the nodes.
    source.connectors.reserve(scene.connectors.size());
    for (const ConnectorEntry& entry : scene.connectors) {
        ConnectorDrawing drawing = connectorDrawing(entry, end(entry.source), end(entry.target), ResolvedTheme::Light);
        if (!drawing.drawn) continue;
        source.connectors.push_back({entry.id, std::move(drawing.path), drawing.labelBounds});
    }
    for (const CanvasNodeEntry& entry : scene.nodes) {
        if (entry.type != kDiagramNodeEntryType) continue;
        const auto* data = std::get_if<DiagramNodeEntryData>(&entry.data);
        if (!data || data->label.empty()) continue;
        const auto label = labelBox(nodeDisplayList(entry, ResolvedTheme::Light));
        if (!label) continue;
        source.nodeLabels.push_back(
            {entry.id, data->nodeType, QRectF(entry.position.x, entry.position.y, entry.width, entry.height), *label});
    }
    return source;
}

RenderedGeometry measureDocumentGeometry(const Document& document) {
    return measureGeometry(documentGeometrySource(document));
}

RenderedGeometry measureChangedGeometry(const Document& document, const RenderedGeometry& before,
                                        const std::vector<std::string>& nodeIds,
                                        const std::vector<std::string>& edgeIds) {
    const std::unordered_set<std::string_view> nodes(nodeIds.begin(), nodeIds.end());
    std::unordered_set<std::string_view> edges(edgeIds.begin(), edgeIds.end());
    // Connectors between the same two nodes spread around each other, so a
    // change to one may move the others.
    std::unordered_set<std::string> pairs;
    for (const EdgePtr& edge : document.edges) {
        if (edges.count(edge->id) > 0) pairs.insert(pairKey(*edge));
    }
    for (const EdgePtr& edge : document.edges) {
        const bool atChangedNode = (edge->sourceNodeId && nodes.count(*edge->sourceNodeId) > 0) ||
                                   (edge->targetNodeId && nodes.count(*edge->targetNodeId) > 0);
        if (atChangedNode || (!pairs.empty() && pairs.count(pairKey(*edge)) > 0)) edges.insert(edge->id);
    }
    std::unordered_map<std::string_view, const RenderedEdge*> drawnBefore;
    drawnBefore.reserve(before.edges.size());
    for (const RenderedEdge& drawn : before.edges) drawnBefore.emplace(drawn.id, &drawn);
    const std::unordered_set<std::string_view> issuesBefore(before.nodeContentIssueIds.begin(),
                                                            before.nodeContentIssueIds.end());

    const CanvasScene scene = buildCanvasScene(document, measuringOptions(false));
    std::unordered_map<std::string_view, const CanvasNodeEntry*> ends;
    ends.reserve(scene.nodes.size());
    for (const CanvasNodeEntry& entry : scene.nodes) ends.emplace(entry.id, &entry);
    const auto end = [&ends](const std::string& id) -> const CanvasNodeEntry* {
        const auto found = ends.find(id);
        return found == ends.end() ? nullptr : found->second;
    };

    GeometrySource redrawn;
    RenderedGeometry geometry;
    geometry.edges.reserve(scene.connectors.size());
    // Kept connectors are copied in place; redrawn ones are measured
    // together afterwards and put into the places left for them.
    std::vector<std::size_t> places;
    for (const ConnectorEntry& entry : scene.connectors) {
        const auto kept = drawnBefore.find(entry.id);
        // A change may reroute any orthogonal connector near it and move its
        // label: only straight and bezier ones and those through bends are
        // drawn as before for certain, when away from the change.
        const bool fixed = entry.data.lineType != LineType::SmoothStep || !entry.data.controlPoints.empty();
        if (fixed && edges.count(entry.id) == 0 && kept != drawnBefore.end()) {
            geometry.edges.push_back(*kept->second);
            continue;
        }
        ConnectorDrawing drawing = connectorDrawing(entry, end(entry.source), end(entry.target), ResolvedTheme::Light);
        if (!drawing.drawn) continue;
        places.push_back(geometry.edges.size());
        geometry.edges.emplace_back();
        redrawn.connectors.push_back({entry.id, std::move(drawing.path), drawing.labelBounds});
    }
    for (const CanvasNodeEntry& entry : scene.nodes) {
        if (entry.type != kDiagramNodeEntryType) continue;
        if (nodes.count(entry.id) == 0) {
            if (issuesBefore.count(entry.id) > 0) geometry.nodeContentIssueIds.push_back(entry.id);
            continue;
        }
        const auto* data = std::get_if<DiagramNodeEntryData>(&entry.data);
        if (!data || data->label.empty()) continue;
        const auto label = labelBox(nodeDisplayList(entry, ResolvedTheme::Light));
        if (!label) continue;
        if (hasNodeContentIssue(data->nodeType, toBox(*label),
                                Box{entry.position.x, entry.position.y, entry.width, entry.height})) {
            geometry.nodeContentIssueIds.push_back(entry.id);
        }
    }
    RenderedGeometry measured = measureGeometry(redrawn);
    for (std::size_t i = 0; i < places.size(); ++i) geometry.edges[places[i]] = std::move(measured.edges[i]);
    return geometry;
}

std::optional<Size> fittingNodeSize(const DiagramNode& node) {
    Document single;
    single.nodes.push_back(std::make_shared<const DiagramNode>(node));
    const std::vector<CanvasNodeEntry> entries = buildNodeEntries(single);
    if (entries.empty()) return std::nullopt;
    const CanvasNodeEntry& entry = entries.front();
    const double width = std::ceil(entry.width);
    const double height = std::ceil(entry.height);
    if (labelFits(entry, width, height)) return Size{width, height};

    const double widthLimit = std::max(width * 4, 1000.0);
    const double heightLimit = std::max(height * 4, 1000.0);
    constexpr double kStep = 10;
    const int widthSteps = static_cast<int>(std::ceil((widthLimit - width) / kStep));
    std::optional<Size> best;
    for (int i = 0; i <= widthSteps; ++i) {
        const double w = width + kStep * i;
        if (best && w * height >= best->width * best->height) break;  // only larger from here
        if (!labelFits(entry, w, heightLimit)) continue;
        // The least height that fits at this width: a taller box never
        // makes the label break out where a shorter one did not.
        double low = height;
        double high = heightLimit;
        if (labelFits(entry, w, low)) {
            high = low;
        } else {
            while (high - low > 1) {
                const double mid = std::floor((low + high) / 2);
                if (labelFits(entry, w, mid))
                    high = mid;
                else
                    low = mid;
            }
        }
        if (!best || w * high < best->width * best->height) best = Size{w, high};
    }
    return best;
}

}  // namespace quillory
