#pragma once

// What the canvas's tools read and draw through, made of the view's rooms:
// the store, the session, the scene sync, the layer cache and the
// connection handles. It holds what the gestures draw until their batches
// land (the overlay), the rubber band, the smart guides and the selected
// groups' outlines.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QRectF>

#include "canvas/tools/CanvasTool.h"
#include "session/EditorSession.h"
#include "store/DocumentStore.h"

class QWidget;

namespace quillory {

class ConnectionHandlesController;
class LayerCache;
class SceneSync;

class CanvasToolContext final : public ToolContext {
public:
    // Every member must outlive the context.
    struct Rooms {
        const DocumentStore& store;
        EditorSession& session;
        const SceneSync& sync;
        LayerCache& layers;
        ConnectionHandlesController& handles;
        // The view's viewport, for the pointer's shape.
        QWidget& viewport;
        std::function<const Document&()> shownDocument;
        std::function<double()> zoom;
        // Syncs the scene again with the overlay's nodes.
        std::function<void()> rebuild;
        std::function<void(const std::string&)> redrawConnector;
    };
    explicit CanvasToolContext(Rooms rooms);

    const Document& shownDocument() const override { return rooms_.shownDocument(); }
    const Document& storedDocument() const override { return rooms_.store.document(); }
    const CanvasScene& scene() const override;
    const CanvasNodeEntry* diagramEntry(const std::string& id) const override;
    double zoom() const override { return rooms_.zoom(); }
    GestureOverlay& overlay() override { return overlay_; }
    const GestureOverlay& overlay() const { return overlay_; }
    void redrawNodes() override { rooms_.rebuild(); }
    void redrawConnector(const std::string& edgeId) override { rooms_.redrawConnector(edgeId); }
    void setDropTargetHighlight(std::optional<DropHighlight> highlight) override;
    void showConnectionPreview(std::optional<std::pair<Point, Point>> line, bool onHandle) override;
    void handlesChanged() override;
    // Replaces the session's selection; internal ids are dropped.
    void select(std::vector<std::string> nodeIds, std::vector<std::string> edgeIds) override;
    void showRubberBand(std::optional<QRectF> band) override;
    void setPointerShape(std::optional<Qt::CursorShape> shape) override;

    // The rubber band being drawn, in canvas units.
    const std::optional<QRectF>& rubberBand() const { return rubberBand_; }
    void showGuides(std::vector<GuideLine> guides) override;
    const std::vector<GuideLine>& guides() const { return guides_; }
    // The frames of the selected groups, outlined on the screen only; the
    // view hands them over after each sync.
    void showSelectedFrames(std::vector<QRectF> frames);
    const std::vector<QRectF>& selectedFrames() const { return selectedFrames_; }

private:
    Rooms rooms_;
    GestureOverlay overlay_;
    std::optional<QRectF> rubberBand_;
    std::vector<GuideLine> guides_;
    std::vector<QRectF> selectedFrames_;
};

}  // namespace quillory
