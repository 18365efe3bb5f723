#pragma once

// The zoom-control column in the editing canvas's bottom-left corner.

#include <QWidget>

#include "canvas/model/ThemePalette.h"

class QToolButton;

namespace quillory {

// Zoom in, zoom out and fit view, one above the other, and the zoom level
// under them, which goes back to 100 % when clicked.
class CanvasZoomControls : public QWidget {
    Q_OBJECT

public:
    explicit CanvasZoomControls(QWidget* parent = nullptr);
    void setAppTheme(ResolvedTheme theme);

    QToolButton* zoomInButton() const { return zoomIn_; }
    QToolButton* zoomOutButton() const { return zoomOut_; }
    QToolButton* fitViewButton() const { return fitView_; }
    QToolButton* zoomLevelButton() const { return zoomLevel_; }
    // Shows `zoom` as the level ("100 %").
    void setZoomLevel(double zoom);

Q_SIGNALS:
    void zoomInClicked();
    void zoomOutClicked();
    void fitViewClicked();
    void actualSizeClicked();

private:
    QToolButton* zoomIn_ = nullptr;
    QToolButton* zoomOut_ = nullptr;
    QToolButton* fitView_ = nullptr;
    QToolButton* zoomLevel_ = nullptr;
};

}  // namespace quillory
