#pragma once

// The canvas view: the editor's drawing area. It is the viewport (zoom,
// pan, fit) and routes events to its rooms: the scene sync that keeps the
// items in step with the shown document and publishes the render stamp,
// the layer cache that paints them, the connector controls, the connection
// handles, and the tool of the gesture under way with the context the
// tools read and draw through. The selection, connect mode and app theme
// are the editing session's; the view reads and observes them.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QGraphicsView>

#include "canvas/gestures/NewConnector.h"
#include "canvas/model/CanvasScene.h"
#include "canvas/model/ThemePalette.h"
#include "canvas/view/CanvasCapture.h"
#include "canvas/view/SceneSync.h"
#include "canvas/view/ZoomLimits.h"
#include "document/Document.h"
#include "session/EditorSession.h"
#include "store/DocumentStore.h"

class QGraphicsScene;
class QVariantAnimation;

namespace quillory {

class CanvasChrome;
class CanvasItem;
class CanvasMiniMap;
class CanvasZoomControls;
class CanvasToolContext;
class CanvasToolDispatch;
class ConnectModeChip;
class ConnectionHandlesController;
class ConnectorControls;
class ConnectTool;
class ConnectorItem;
class LabelEditor;
class LayerCache;
class NodeItem;
class SceneDecorations;

class CanvasView : public QGraphicsView, public CanvasCapture {
    Q_OBJECT

public:
    // `store` and `session` must outlive the view. The view reads and
    // observes the session's selection, connect mode and app theme.
    CanvasView(DocumentStore& store, EditorSession& session, QWidget* parent = nullptr);
    ~CanvasView() override;

    // The editing session the view reads and observes: the selection (the
    // selected diagram nodes and connectors, in the order they were
    // selected; internal entries are never selected), connect mode and the
    // app theme.
    EditorSession& session() const { return *session_; }
    // The effective app theme: a document with theme "app" follows it.
    ResolvedTheme appTheme() const override { return session_->appTheme(); }

    // Shows `document` instead of the store's, with optional overrides, and
    // takes no gestures until unpin(). The store is not touched.
    void pinDocument(Document document, std::optional<Theme> themeOverride = std::nullopt,
                     std::optional<Background> backgroundOverride = std::nullopt) override;
    // Back to the store's document.
    void unpin() override;
    bool pinned() const { return sync_->pinned().has_value(); }

    // The document drawn now.
    const Document& shownDocument() const;
    // The scene drawn now.
    const CanvasScene& shownScene() const override { return sync_->scene(); }
    // The scene sync: the drawn theme, background, items and render stamp.
    const SceneSync& sceneSync() const { return *sync_; }
    // Ids of the drawn node entries in drawing order and the drawn
    // connectors' path texts, with the stamp.
    RenderSnapshot renderSnapshot() const override;

    // Items by entry id (for measuring and tests); null when not drawn.
    const NodeItem* nodeItem(const std::string& id) const;
    const ConnectorItem* connectorItem(const std::string& id) const;
    // All drawn items in drawing order: frames, connectors, then anchors and nodes.
    std::vector<const CanvasItem*> itemsInDrawingOrder() const override;

    // --- View ---------------------------------------------------------------
    double zoom() const { return zoom_; }
    // The canvas point at the viewport's centre.
    QPointF viewCentre() const { return centre_; }
    // Zooms to `zoom` (clamped) keeping the canvas point under `viewportAnchor` in place.
    void setZoom(double zoom, std::optional<QPointF> viewportAnchor = std::nullopt);
    void zoomIn();
    void zoomOut();
    // Fits every drawn entry into the viewport with `padding` (a fraction of
    // the size), at once or moving there over kFitAnimationMs.
    void fitView(double padding = kFitPadding, bool animated = false);
    bool animating() const;
    void centreOn(QPointF canvasPoint);
    // The canvas box the viewport shows.
    QRectF visibleCanvasRect() const;

    bool emptyMessageVisible() const;

    // --- Selection and editing -------------------------------------------------
    // Replaces the session's selection. Ids of entries that are not drawn
    // stay in it, as the shell keeps them; internal ids are dropped.
    void setSelection(std::vector<std::string> nodeIds, std::vector<std::string> edgeIds);
    // The rubber band being drawn, in canvas units.
    const std::optional<QRectF>& rubberBand() const;
    CanvasMiniMap* miniMap() const;
    // The in-place label editor: its open text editor and the node or
    // connector it edits.
    const LabelEditor& labelEditor() const { return *labelEditor_; }
    // Opens the label editor over the drawn node `nodeId`.
    void editLabel(const std::string& nodeId);
    CanvasZoomControls* zoomControls() const;
    // The editing controls selected connectors show, and their tooltip.
    const ConnectorControls& connectorControls() const { return *controls_; }

    // --- Connecting ---------------------------------------------------------------
    // Connect mode: two clicks make a connector, from a node's nearest side
    // or a free point to another. Node drags, handles, selection, pan-drags
    // and double-click zoom are off meanwhile; the wheel still works.
    // Switching the session's mode off drops a chosen source.
    bool connectMode() const { return session_->connectMode(); }
    // The tool of the gesture under way, and connect mode's chosen source.
    const CanvasToolDispatch& tools() const { return *dispatch_; }
    ConnectModeChip* connectModeChip() const;
    // The connection handles: hover, drop-target highlight, what each node draws.
    ConnectionHandlesController& handles() { return *handles_; }
    const ConnectionHandlesController& handles() const { return *handles_; }

Q_SIGNALS:
    // A rebuild published a new stamp.
    void renderStampChanged();
    // Zoom or centre moved.
    void viewChanged();
    // The session's selection changed, by a gesture, by setSelection or by
    // another of the session's readers.
    void selectionChanged();
    // A gesture's commit was refused; the message is for the status line.
    // The canvas shows the stored document again.
    void editFailed(const QString& message);
    // A message for the status line that is not a failure.
    void statusReported(const QString& message);
    // Connect mode has made its connector, or failed to: its commit has
    // finished. The shell leaves connect mode.
    void connectionToolCompleted();
    // A connector dragged from the handle `start` was let go on empty
    // canvas: the shell may offer the node to make there. Its line stays
    // drawn until handles().showPreview(std::nullopt, false).
    void connectorDroppedOnCanvas(const quillory::HandleRef& start, QPointF canvasPoint, QPoint viewportPoint);

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void settleFirstFit(bool atShow);

private:
    // The workspace, the document's background and the grid dots.
    void paintBackdrop(QPainter& painter, const QRect& rect);
    void paintRubberBand(QPainter& painter, double ratio);

    void rebuild();
    void applyView();
    // The label editor and the connect tool, wired to the view.
    void makeTools();
    void updateSceneRect();
    bool onEmptyCanvas(QPoint viewportPoint) const;
    // The node or connector item under a viewport point, topmost first.
    CanvasItem* pickItem(QPoint viewportPoint) const;
    IndexedScene indexedScene() const { return sync_->indexedScene(); }
    static Point toPoint(QPointF point) { return {point.x(), point.y()}; }
    // What the view does when the session's selection, connect mode or app
    // theme changed.
    void onSelectionChanged();
    void onConnectModeChanged();
    void onAppThemeChanged();
    // The pointer over a control tells what dragging it does.
    void showControlCursor(QPointF scenePoint);

    DocumentStore& store_;
    EditorSession* session_ = nullptr;
    std::array<Observers::Id, 3> sessionObservers_{};
    QGraphicsScene* graphicsScene_ = nullptr;

    std::unique_ptr<SceneDecorations> decorations_;
    std::unique_ptr<SceneSync> sync_;

    double zoom_ = 1;
    QPointF centre_;
    bool firstFitDone_ = false;
    bool firstFitArmed_ = false;
    bool lastChangeByAgent_ = false;
    std::string firstFitDocumentId_;
    std::optional<QPoint> panFrom_;
    QVariantAnimation* fitAnimation_ = nullptr;

    LayerCache* layers_ = nullptr;

    // The context the tools read and draw through, with what they draw
    // until their batches land, and the tool of the gesture under way.
    std::unique_ptr<CanvasToolContext> tools_;
    CanvasToolDispatch* dispatch_ = nullptr;
    LabelEditor* labelEditor_ = nullptr;
    ConnectorControls* controls_ = nullptr;
    std::optional<QPoint> clickFrom_;

    std::unique_ptr<ConnectionHandlesController> handles_;
    ConnectTool* connect_ = nullptr;
    std::unique_ptr<CanvasChrome> chrome_;
};

}  // namespace quillory
