#pragma once

// The scene sync: keeps the thin items of the graphics scene in step with
// the document shown. Each sync builds the pure scene (or updates its nodes
// in place), diffs it against the one drawn, and creates, redraws, stacks
// or deletes only the items whose entries changed, keyed by entry kind and
// id. It holds the pin that shows another document instead of the store's,
// and publishes the render stamp with every sync.

#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QColor>
#include <QRectF>

#include "canvas/gestures/HitTest.h"
#include "canvas/model/CanvasScene.h"
#include "canvas/model/RenderSnapshot.h"
#include "canvas/model/RenderStamp.h"
#include "canvas/paint/DisplayList.h"
#include "canvas/view/CanvasItems.h"
#include "canvas/view/CanvasMiniMap.h"
#include "document/Document.h"

class QGraphicsScene;

namespace quillory {

class LayerCache;
class SelectionModel;
struct SceneDiff;

class SceneSync {
public:
    // What the view adds while the items are drawn.
    class Decorator {
    public:
        virtual ~Decorator() = default;
        // Marks the entries whose look depends on the view's own state
        // (handles, the drop target) and lists those whose mark changed.
        virtual void markScene(CanvasScene& scene, SceneDiff& diff) = 0;
        // Adds the view's decorations to a diagram node's display list.
        virtual void decorateNode(DisplayList& list, const CanvasNodeEntry& entry) = 0;
        // Draws a connector entry into its item.
        virtual void drawConnector(ConnectorItem& item, bool created, const ConnectorEntry& entry,
                                   const CanvasNodeEntry* source, const CanvasNodeEntry* target) = 0;
        // After every changed connector is drawn, with the new scene.
        virtual void connectorsDrawn(const IndexedScene& scene) = 0;

    protected:
        Decorator() = default;
        Decorator(const Decorator&) = default;
        Decorator& operator=(const Decorator&) = default;
    };

    // A document shown instead of the store's, with optional overrides.
    struct Pin {
        Document document;
        std::optional<Theme> themeOverride;
        std::optional<Background> backgroundOverride;
    };

    // What a sync changed that the view shows around the items.
    struct Outcome {
        bool nodesChanged = false;       // content bounds and mini-map boxes are new
        bool backgroundChanged = false;  // the backdrop is painted anew
        std::vector<CanvasMiniMap::Box> miniMapBoxes;
    };

    SceneSync(QGraphicsScene& scene, Decorator& decorator);

    void pin(Pin pin) { pin_ = std::move(pin); }
    void unpin() { pin_.reset(); }
    const std::optional<Pin>& pinned() const { return pin_; }

    // Brings the items up to date with `document` (the shown one, with what
    // gestures draw) in `appTheme`, with `selection` marked. `gestureMoving`:
    // a gesture moves nodes, and the connectors a move reroutes keep their
    // plain step paths until it lands.
    Outcome sync(const Document& document, ResolvedTheme appTheme, const SelectionModel& selection, LayerCache& layers,
                 bool gestureMoving = false);

    bool built() const { return built_; }
    const CanvasScene& scene() const { return scene_; }
    IndexedScene indexedScene() const { return {scene_, endIndex_}; }
    ResolvedTheme theme() const { return theme_; }
    const std::optional<std::string>& background() const { return background_; }
    const CanvasRenderStamp& stamp() const { return stamp_; }
    QRectF contentBounds() const { return contentBounds_; }

    const NodeItemMap& nodeItems() const { return nodeItems_; }
    const std::unordered_map<std::string, ConnectorItem*>& connectorItems() const { return connectorItems_; }
    const CanvasItem* nodeItem(NodeEntryKind kind, const std::string& id) const;
    ConnectorItem* connectorItem(const std::string& id) const;
    // All drawn items in drawing order: frames, connectors, then anchors and nodes.
    std::vector<const CanvasItem*> itemsInDrawingOrder() const;
    std::vector<std::string> drawnNodeIds() const;
    std::vector<std::pair<std::string, std::optional<std::string>>> drawnConnectorPaths() const;
    RenderSnapshot renderSnapshot() const;

private:
    // Sets the entries' selected flags from the selection, and lists the
    // entries whose flag changed in `diff`.
    void applySelection(CanvasScene& scene, SceneDiff& diff, const SelectionModel& selection, ResolvedTheme appTheme);

    QGraphicsScene& graphicsScene_;
    Decorator& decorator_;
    std::optional<Pin> pin_;
    CanvasScene scene_;
    // The document scene_ was built from.
    std::optional<Document> sceneSource_;
    std::unordered_map<std::string, std::size_t> endIndex_;  // scene_.nodes index by id
    ResolvedTheme theme_ = ResolvedTheme::Light;
    std::optional<std::string> background_;
    bool built_ = false;
    NodeItemMap nodeItems_;
    std::unordered_map<std::string, ConnectorItem*> connectorItems_;
    CanvasRenderStamp stamp_;
    QRectF contentBounds_;
    bool sceneHasSelection_ = false;
    QColor selectionAccent_;
    std::vector<std::string> stackedSelection_;  // the selected nodes the stacking was made for, sorted
};

}  // namespace quillory
