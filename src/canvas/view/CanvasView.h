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

#include "canvas/model/CanvasScene.h"
#include "canvas/model/ThemePalette.h"
#include "canvas/view/CanvasCapture.h"
#include "canvas/view/CanvasRooms.h"
#include "canvas/view/FirstFit.h"
#include "canvas/view/ZoomLimits.h"
#include "document/Document.h"
#include "session/EditorSession.h"
#include "store/DocumentStore.h"

class QVariantAnimation;

namespace quillory {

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
    // The rooms the view routes its events to.
    CanvasRooms& rooms() { return *rooms_; }
    const CanvasRooms& rooms() const { return *rooms_; }

    // Shows `document` instead of the store's, with optional overrides, and
    // takes no gestures until unpin(). The store is not touched.
    void pinDocument(Document document, std::optional<Theme> themeOverride = std::nullopt,
                     std::optional<Background> backgroundOverride = std::nullopt) override;
    // Back to the store's document.
    void unpin() override;
    bool pinned() const;

    // The document drawn now.
    const Document& shownDocument() const;
    // The scene drawn now.
    const CanvasScene& shownScene() const override;
    // Ids of the drawn node entries in drawing order and the drawn
    // connectors' path texts, with the stamp.
    RenderSnapshot renderSnapshot() const override;
    // All drawn items in drawing order: frames, connectors, then anchors and nodes.
    std::vector<const CanvasItem*> itemsInDrawingOrder() const override;

    double zoom() const { return zoom_; }
    // The canvas point at the viewport's centre.
    QPointF viewCentre() const { return centre_; }
    // Zooms to `zoom` (clamped) keeping the canvas point under `viewportAnchor` in place.
    void setZoom(double zoom, std::optional<QPointF> viewportAnchor = std::nullopt);
    void zoomIn();
    void zoomOut();
    // Fits every drawn entry into the viewport with `padding` (a fraction of
    // the size), clear of the mini-map's corner, at once or moving there
    // over kFitAnimationMs.
    void fitView(double padding = kFitPadding, bool animated = false);
    // The same for the canvas box `bounds`.
    void fitCanvasRect(QRectF bounds, double padding = kFitPadding, bool animated = false);
    bool animating() const;
    void centreOn(QPointF canvasPoint);
    // The canvas box the viewport shows.
    QRectF visibleCanvasRect() const;

    // Replaces the session's selection. Ids of entries that are not drawn
    // stay in it, as the shell keeps them; internal ids are dropped.
    void setSelection(std::vector<std::string> nodeIds, std::vector<std::string> edgeIds);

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

private:
    void rebuild(bool changeByAgent = false);
    void applyView();
    void updateSceneRect();
    // Fits the view if this is the first fit's moment (`atShow`: the shown
    // window has its size).
    void settleFirstFit(bool atShow, bool changeByAgent = false);
    void wireRooms();
    // What the view does when the session's selection, connect mode or app
    // theme changed.
    void onSelectionChanged();
    void onConnectModeChanged();
    void onAppThemeChanged();

    DocumentStore& store_;
    EditorSession* session_ = nullptr;
    std::array<Observers::Id, 3> sessionObservers_{};
    std::unique_ptr<CanvasRooms> rooms_;

    double zoom_ = 1;
    QPointF centre_;
    FirstFit firstFit_;
    std::optional<QPoint> panFrom_;
    std::optional<QPoint> clickFrom_;
    QVariantAnimation* fitAnimation_ = nullptr;
};

}  // namespace quillory
