#pragma once

// The zoom-control column in the editing canvas's bottom-left corner.

#include <QWidget>

#include "canvas/model/ThemePalette.h"

class QToolButton;

namespace quillory {

// Zoom in, zoom out and fit view, one above the other.
class CanvasZoomControls : public QWidget {
    Q_OBJECT

public:
    explicit CanvasZoomControls(QWidget* parent = nullptr);
    void setAppTheme(ResolvedTheme theme);

    QToolButton* zoomInButton() const { return zoomIn_; }
    QToolButton* zoomOutButton() const { return zoomOut_; }
    QToolButton* fitViewButton() const { return fitView_; }

Q_SIGNALS:
    void zoomInClicked();
    void zoomOutClicked();
    void fitViewClicked();

private:
    QToolButton* zoomIn_ = nullptr;
    QToolButton* zoomOut_ = nullptr;
    QToolButton* fitView_ = nullptr;
};

}  // namespace quillory
