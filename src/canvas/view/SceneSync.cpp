/*
 * Turns one document into changes on the graphics scene's items, with a diff as the work list for
 * everything that follows. A sync settles theme and background, obtains the new scene and its
 * diff, then lets the selection and the decorator add entries to that diff before any item is
 * touched. Removals come next, then node redraws, connector redraws and stacking, and only then
 * does the new scene replace the stored one. The item maps and the id index are kept between
 * syncs, and the lookups and drawing-order lists at the end read from them.
 */
#include "canvas/view/SceneSync.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string_view>
#include <unordered_set>

#include <QGraphicsScene>

#include "canvas/model/SceneDiff.h"
#include "canvas/paint/ChromeColors.h"
#include "canvas/paint/ItemDisplayLists.h"
#include "canvas/view/LayerCache.h"
#include "session/SelectionModel.h"

namespace quillory {

namespace {

// Index steps of the stacking order; a million entries stay within one layer.
constexpr double kStackStep = 1e-7;
constexpr double kFrameLayer = -1;
constexpr double kConnectorLayer = 0;
constexpr double kNodeLayer = 1;
// Bounds the walk up the parents, so entries that are each other's parent cannot loop forever.
constexpr int kMaxParentDepth = 1000;
// A selected node lies above unselected ones of its parent depth, still
// beneath its own children.
constexpr double kSelectedRaise = 0.5;
// More changed items than this in one sync are painted into the pictures
// at once rather than drawn live.
constexpr std::size_t kMostLiveChanges = 300;
constexpr const char* kMiniMapFrameColor = "#f1f5f9";

// False for NaN as well as for infinities. One such box would spoil the united content bounds, so
// sync leaves it out.
bool finite(const QRectF& rect) {
    return std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width()) &&
           std::isfinite(rect.height());
}

// Negative sizes become 0, and so does a NaN size, because std::max keeps its first argument when
// the comparison is false. A NaN position or an infinite size passes through, which is why callers
// still need finite().
QRectF entryBox(const CanvasNodeEntry& entry) {
    return QRectF(entry.position.x, entry.position.y, std::max(0.0, entry.width), std::max(0.0, entry.height));
}

// How many parents lie above each diagram node; a parent cycle stops at the cap.
std::unordered_map<std::string_view, int> parentDepths(const CanvasScene& scene) {
    // The keys are views into the entries' own ids, so this map and the returned one hold only
    // while the scene's nodes stay put. With a duplicate id the first entry wins.
    std::unordered_map<std::string_view, const CanvasNodeEntry*> nodes;
    for (const auto& entry : scene.nodes) {
        if (kindOf(entry) == NodeEntryKind::DiagramNode) nodes.emplace(entry.id, &entry);
    }
    std::unordered_map<std::string_view, int> depths;
    for (const auto& [id, entry] : nodes) {
        int depth = 0;
        const CanvasNodeEntry* current = entry;
        // A node inside B, itself inside C, gets depth 2. A parent id that names no diagram node
        // ends the walk with the depth counted so far.
        while (current->parentId && depth < kMaxParentDepth) {
            const auto parent = nodes.find(*current->parentId);
            if (parent == nodes.end()) break;
            current = parent->second;
            ++depth;
        }
        depths.emplace(id, depth);
    }
    return depths;
}

}  // namespace

SceneSync::SceneSync(QGraphicsScene& scene, Decorator& decorator) : graphicsScene_(scene), decorator_(decorator) {}

SceneSync::Outcome SceneSync::sync(const Document& document, ResolvedTheme appTheme, const SelectionModel& selection,
                                   LayerCache& layers, bool gestureMoving) {
    Outcome outcome;
    // Only the pin's overrides are read here. The document itself comes from the caller, so a
    // pinned document has to be passed in as `document`.
    const std::optional<Theme> themeOverride = pin_ ? pin_->themeOverride : std::nullopt;
    const std::optional<Background> backgroundOverride = pin_ ? pin_->backgroundOverride : std::nullopt;
    const ResolvedTheme theme = resolveTheme(themeOverride.value_or(document.appearance.theme), appTheme);
    auto background = resolveBackgroundColor(document.appearance, appTheme, backgroundOverride, themeOverride);
    // The background and its dots are repainted only when they change; the
    // items repaint their own regions.
    outcome.backgroundChanged = !built_ || background != background_ || theme != theme_;
    background_ = std::move(background);

    CanvasSceneOptions options;
    options.theme = theme;
    options.labelChip = connectorLabelChipSize;
    options.draftRoutes = gestureMoving;

    // Items draw theme colours of their own (chips, fallbacks): a theme
    // switch redraws every item, keeping the items themselves.
    const bool redrawAll = !built_ || theme != theme_;
    if (redrawAll) {
        // Without a source the in-place update below is skipped and the scene is built anew under
        // the new theme. scene_ itself is kept, so the diff still finds which entries are gone.
        sceneSource_.reset();
        layers.forgetLiveItems();
        layers.invalidate();
    }
    theme_ = theme;
    // Nodes changed in place are brought up to date in the scene itself;
    // anything else builds the scene anew and compares the two.
    std::optional<SceneDiff> update;
    if (sceneSource_) update = updateCanvasSceneNodes(scene_, *sceneSource_, document, options);
    CanvasScene rebuilt;
    if (!update) rebuilt = buildCanvasScene(document, options);
    SceneDiff diff = update ? std::move(*update) : diffCanvasScenes(scene_, rebuilt);
    // In the rebuild case scene_ stays the old scene until the items are done, so everything up to
    // that point must read `next`.
    CanvasScene& next = update ? scene_ : rebuilt;
    if (redrawAll) {
        // The list is overwritten from the start, so no index appears twice: three nodes give 0,
        // 1, 2.
        diff.changedNodes.resize(next.nodes.size());
        std::iota(diff.changedNodes.begin(), diff.changedNodes.end(), std::size_t{0});
        diff.changedConnectors.resize(next.connectors.size());
        std::iota(diff.changedConnectors.begin(), diff.changedConnectors.end(), std::size_t{0});
        diff.stackingChanged = true;
        diff.connectorOrderChanged = true;
    }
    // Both this and markScene can add to the diff, so they have to run before the changes are
    // counted and before the loops that draw them.
    applySelection(next, diff, selection, appTheme);
    decorator_.markScene(next, diff);
    // A new stacking order holds for the layers' pictures too: every item
    // drawn live goes back into them first.
    if (diff.stackingChanged || diff.connectorOrderChanged) layers.settleLiveItems();
    // 200 nodes and 100 connectors may still be drawn live; one more change and they may not.
    layers.allowLive(diff.changedNodes.size() + diff.changedConnectors.size() <= kMostLiveChanges);
    // The scene's index takes items out and back one by one as they change,
    // which costs with every item there is; many changes at once rebuild it
    // once afterwards instead.
    const bool reindex = !layers.liveAllowed() && graphicsScene_.itemIndexMethod() == QGraphicsScene::BspTreeIndex;
    if (reindex) graphicsScene_.setItemIndexMethod(QGraphicsScene::NoIndex);

    for (const auto& key : diff.removedNodeKeys) {
        const auto it = nodeItems_.find(key);
        if (it == nodeItems_.end()) continue;
        // The layers let go of the item while its pointer is still valid; deleting it then also
        // takes it out of the graphics scene.
        layers.dropItem(it->second);
        delete it->second;
        nodeItems_.erase(it);
    }
    for (const auto& id : diff.removedConnectorIds) {
        const auto it = connectorItems_.find(id);
        if (it == connectorItems_.end()) continue;
        layers.dropItem(it->second);
        delete it->second;
        connectorItems_.erase(it);
    }

    for (const std::size_t index : diff.changedNodes) {
        const CanvasNodeEntry& entry = next.nodes[index];
        // The key holds the kind as well as the id, so a frame and a node with the same id keep
        // separate items.
        const NodeEntryKey key = nodeEntryKey(entry);
        auto it = nodeItems_.find(key);
        const bool created = it == nodeItems_.end();
        if (created) {
            CanvasItem* item = nullptr;
            if (kindOf(entry) == NodeEntryKind::GroupFrame) {
                item = new GroupFrameItem(entry.id);
            } else if (kindOf(entry) == NodeEntryKind::FreeEndpoint) {
                item = new AnchorItem(entry.id);
            } else {
                item = new NodeItem(entry.id);
            }
            // The graphics scene takes ownership; the map only refers to the item. A new item has
            // z 0 until the stacking pass places it, so an added entry depends on stackingChanged
            // being set.
            graphicsScene_.addItem(item);
            it = nodeItems_.emplace(key, item).first;
        }
        CanvasItem* item = it->second;
        // Every redraw of a node item sits between beginChange and endChange, so a new branch must
        // not leave the loop body early.
        layers.beginChange(item, created);
        if (kindOf(entry) == NodeEntryKind::GroupFrame) {
            item->setDisplayList(groupFrameDisplayList(entry, theme));
        } else if (kindOf(entry) == NodeEntryKind::FreeEndpoint) {
            item->setDisplayList(anchorDisplayList(entry));
        } else {
            DisplayList list = nodeDisplayList(entry, theme);
            const auto* data = std::get_if<DiagramNodeEntryData>(&entry.data);
            if (entry.selected) {
                addNodeSelectionControls(list, entry.width, entry.height);
                if (data) addCornerRadiusControls(list, data->nodeType, entry.width, entry.height, data->cornerRadius);
            }
            decorator_.decorateNode(list, entry);
            item->setDisplayList(std::move(list));
            // The cast holds because the kind is part of the key: an item found for this branch
            // was also created by it. The box is in the item's own coordinates, hence the origin
            // at 0, 0.
            static_cast<NodeItem*>(item)->setHitBox(QRectF(0, 0, entry.width, entry.height));
            // The empty string clears a tooltip left from a description that has since been
            // removed.
            item->setToolTip(data && data->description ? QString::fromStdString(*data->description) : QString());
        }
        layers.endChange(item);
    }

    // Connector ends by id, the first entry with an id winning. Entries keep
    // their places when the scene is updated in place.
    if (!update) {
        endIndex_.clear();
        endIndex_.reserve(next.nodes.size());
        for (std::size_t i = 0; i < next.nodes.size(); ++i) endIndex_.emplace(next.nodes[i].id, i);
    }
    // Null when a connector's end names no entry, so drawConnector has to cope with a missing
    // source or target. The pointers lead into next.nodes and must not be kept past the sync.
    const auto endEntry = [this, &next](const std::string& id) -> const CanvasNodeEntry* {
        const auto it = endIndex_.find(id);
        return it == endIndex_.end() ? nullptr : &next.nodes[it->second];
    };
    for (const std::size_t index : diff.changedConnectors) {
        const ConnectorEntry& entry = next.connectors[index];
        auto it = connectorItems_.find(entry.id);
        const bool created = it == connectorItems_.end();
        if (created) {
            auto* item = new ConnectorItem(entry.id);
            graphicsScene_.addItem(item);
            it = connectorItems_.emplace(entry.id, item).first;
        }
        decorator_.drawConnector(*it->second, created, entry, endEntry(entry.source), endEntry(entry.target));
    }
    // After a rebuild endIndex_ already holds places in `next` while scene_ is still the old
    // scene. The pair is therefore handed over here, and indexedScene() must not be used by the
    // decorator during a sync.
    decorator_.connectorsDrawn({next, endIndex_});

    // Stacking: frames beneath everything, connectors beneath nodes, a child
    // above its parent, and otherwise the scene's own order.
    if (diff.stackingChanged) {
        const auto depths = parentDepths(next);
        for (std::size_t i = 0; i < next.nodes.size(); ++i) {
            const CanvasNodeEntry& entry = next.nodes[i];
            const auto it = nodeItems_.find(nodeEntryKey(entry));
            if (it == nodeItems_.end()) continue;
            double z = static_cast<double>(i) * kStackStep;
            if (kindOf(entry) == NodeEntryKind::GroupFrame) {
                z += kFrameLayer;
            } else {
                const auto depth = depths.find(entry.id);
                // A selected node at index 5 and depth 2 gets 0.0000005 + 1 + 2 + 0.5 = 3.5000005:
                // above unselected nodes of depth 2, below its children, which start at 4. An id
                // without a depth counts as depth 0.
                z += kNodeLayer + (depth == depths.end() ? 0 : depth->second) + (entry.selected ? kSelectedRaise : 0);
            }
            // The same index, depth and selection give exactly the same double, so the plain
            // comparison skips unmoved items and spares their part of the layer pictures.
            if (it->second->zValue() != z) {
                it->second->setZValue(z);
                layers.invalidateSceneRect(it->second->sceneBoundingRect(), layerOf(it->second));
            }
        }
    }
    if (diff.connectorOrderChanged) {
        for (std::size_t i = 0; i < next.connectors.size(); ++i) {
            const auto it = connectorItems_.find(next.connectors[i].id);
            const double z = kConnectorLayer + static_cast<double>(i) * kStackStep;
            if (it != connectorItems_.end() && it->second->zValue() != z) {
                it->second->setZValue(z);
                layers.invalidateSceneRect(it->second->sceneBoundingRect(), layerOf(it->second));
            }
        }
    }

    if (reindex) graphicsScene_.setItemIndexMethod(QGraphicsScene::BspTreeIndex);
    // Selection and decorator marks are in changedNodes too, so selecting a node also renews the
    // bounds and mini-map boxes.
    outcome.nodesChanged = !built_ || !diff.changedNodes.empty() || !diff.removedNodeKeys.empty();
    // After this move `next` refers to an emptied scene in the rebuild case; the code below reads
    // scene_ instead.
    if (!update) scene_ = std::move(rebuilt);
    // A copy, kept as the baseline that the next sync's in-place update compares with its
    // document.
    sceneSource_ = document;
    built_ = true;

    if (outcome.nodesChanged) {
        // Starts from null again so that the bounds can shrink; with no usable box they stay null.
        contentBounds_ = QRectF();
        std::vector<CanvasMiniMap::Box>& boxes = outcome.miniMapBoxes;
        boxes.reserve(scene_.nodes.size());
        // Most nodes share a few fills; each is read once.
        std::unordered_map<std::string_view, QColor> colors;
        const QColor frameColor = QColor::fromString(QLatin1String(kMiniMapFrameColor));
        for (const auto& entry : scene_.nodes) {
            const QRectF box = entryBox(entry);
            if (!finite(box)) continue;
            contentBounds_ = contentBounds_.isNull() ? box : contentBounds_.united(box);
            // Entries without diagram node data keep the frame colour.
            QColor color = frameColor;
            if (const auto* data = std::get_if<DiagramNodeEntryData>(&entry.data)) {
                // The keys view the fill strings inside scene_, which does not change during this
                // loop.
                auto found = colors.find(data->style.fill);
                if (found == colors.end()) {
                    found =
                        colors.emplace(data->style.fill, canvasColor(data->style.fill, themePalette(theme).nodeFill))
                            .first;
                }
                color = found->second;
            }
            boxes.push_back({box, color});
        }
    }

    stamp_.stamp = RenderStamp{document.id, document.revision, theme, background_};
    stamp_.pinned = pin_.has_value();
    // Counts syncs, not changes: it goes up even when the diff was empty.
    ++stamp_.displayGeneration;
    return outcome;
}

void SceneSync::applySelection(CanvasScene& scene, SceneDiff& diff, const SelectionModel& selection,
                               ResolvedTheme appTheme) {
    const QColor accent = appChromeColors(appTheme).accent;
    // A new accent colour redraws the selected entries although their flags stay the same. The
    // accent is stored before the early return, so a change made while nothing is selected is not
    // taken for one later.
    const bool recolour = accent != selectionAccent_;
    selectionAccent_ = accent;
    const bool anySelected = !selection.nodeIds().empty() || !selection.edgeIds().empty();
    // Nothing is selected and nothing was last time, so there are no flags to clear. The sync that
    // empties a selection still gets past this, because sceneHasSelection_ is true until the end
    // of that pass.
    if (!anySelected && !sceneHasSelection_) return;
    const std::unordered_set<std::string_view> nodes(selection.nodeIds().begin(), selection.nodeIds().end());
    const std::unordered_set<std::string_view> edges(selection.edgeIds().begin(), selection.edgeIds().end());
    // Marks what the diff already lists, so an entry that changed and was also selected is not
    // listed, and drawn, twice.
    std::vector<bool> changedNode(scene.nodes.size(), false);
    for (const std::size_t index : diff.changedNodes) changedNode[index] = true;
    std::vector<bool> changedConnector(scene.connectors.size(), false);
    for (const std::size_t index : diff.changedConnectors) changedConnector[index] = true;
    for (std::size_t i = 0; i < scene.nodes.size(); ++i) {
        CanvasNodeEntry& entry = scene.nodes[i];
        // Only diagram nodes take the mark; a frame or free endpoint whose id is in the selection
        // stays unmarked.
        const bool want = kindOf(entry) == NodeEntryKind::DiagramNode && nodes.contains(entry.id);
        if (entry.selected == want && !(want && recolour)) continue;
        entry.selected = want;
        if (!changedNode[i]) diff.changedNodes.push_back(i);
    }
    for (std::size_t i = 0; i < scene.connectors.size(); ++i) {
        ConnectorEntry& entry = scene.connectors[i];
        const bool want = edges.contains(entry.id);
        if (entry.selected == want && !(want && recolour)) continue;
        entry.selected = want;
        if (!changedConnector[i]) diff.changedConnectors.push_back(i);
    }
    sceneHasSelection_ = anySelected;
    // A selected node is stacked above the others: a new set of selected
    // nodes restacks.
    std::vector<std::string> stacked = selection.nodeIds();
    // Sorted so that picking a then b compares equal to picking b then a and causes no restacking.
    // Selecting connectors alone leaves this list empty.
    std::sort(stacked.begin(), stacked.end());
    if (stacked != stackedSelection_) {
        diff.stackingChanged = true;
        stackedSelection_ = std::move(stacked);
    }
}

RenderSnapshot SceneSync::renderSnapshot() const {
    return readRenderSnapshot(toText(stamp_.stamp), drawnNodeIds(), drawnConnectorPaths());
}

std::vector<const CanvasItem*> SceneSync::itemsInDrawingOrder() const {
    std::vector<const CanvasItem*> items;
    items.reserve(nodeItems_.size() + connectorItems_.size());
    for (const auto& [key, item] : nodeItems_) items.push_back(item);
    for (const auto& [id, item] : connectorItems_) {
        if (item->drawn()) items.push_back(item);
    }
    // The order comes from z alone, as the last stacking pass set it: frames near -1, connectors
    // from 0, other entries from 1 up.
    std::sort(items.begin(), items.end(),
              [](const CanvasItem* a, const CanvasItem* b) { return a->zValue() < b->zValue(); });
    return items;
}

std::vector<std::string> SceneSync::drawnNodeIds() const {
    std::vector<std::string> ids;
    for (const CanvasItem* item : itemsInDrawingOrder()) {
        // Filters out connectors only, so frames and free endpoints are listed along with the
        // diagram nodes.
        if (item->type() != kConnectorItemType) ids.push_back(item->id());
    }
    return ids;
}

std::vector<std::pair<std::string, std::optional<std::string>>> SceneSync::drawnConnectorPaths() const {
    std::vector<std::pair<std::string, std::optional<std::string>>> paths;
    for (const CanvasItem* item : itemsInDrawingOrder()) {
        if (item->type() != kConnectorItemType) continue;
        // The type check above makes this cast valid. Connectors that are not drawn were already
        // left out by itemsInDrawingOrder.
        const auto* connector = static_cast<const ConnectorItem*>(item);
        paths.emplace_back(connector->id(), connector->pathText());
    }
    return paths;
}

// Null when no item has this id under this very kind, even if another kind uses the id.
const CanvasItem* SceneSync::nodeItem(NodeEntryKind kind, const std::string& id) const {
    const auto it = nodeItems_.find(NodeEntryKey{kind, id});
    return it == nodeItems_.end() ? nullptr : it->second;
}

// Also returns a connector that is currently not drawn, unlike the drawing-order lists; null for
// an unknown id.
ConnectorItem* SceneSync::connectorItem(const std::string& id) const {
    const auto it = connectorItems_.find(id);
    return it == connectorItems_.end() ? nullptr : it->second;
}

}  // namespace quillory
