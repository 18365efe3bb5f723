#pragma once

// The widgets over the canvas: the mini-map with the button that hides and
// shows it, the zoom controls, the empty-state message and the connect-mode
// chip. They are children of the view, which owns them; this places and
// themes them together.

#include <QRect>
#include <QSize>

#include "canvas/model/ThemePalette.h"

class QToolButton;
class QWidget;

namespace quillory {

class CanvasMiniMap;
class CanvasZoomControls;
class ConnectModeChip;
class EmptyCanvasMessage;

class CanvasChrome {
public:
    // Makes the four widgets as children of `view`.
    explicit CanvasChrome(QWidget& view);

    CanvasMiniMap& miniMap() const { return *miniMap_; }
    CanvasZoomControls& zoomControls() const { return *zoomControls_; }
    EmptyCanvasMessage& emptyMessage() const { return *emptyMessage_; }
    ConnectModeChip& connectChip() const { return *connectChip_; }
    // Checked while the mini-map shows; a person's click toggles it.
    QToolButton& miniMapToggle() const { return *miniMapToggle_; }
    void setMiniMapShown(bool shown);
    bool miniMapShown() const;
    // The bottom-right corner of the viewport the mini-map and its button
    // cover, margins included: a fit keeps the diagram out of it.
    QSize coveredCorner() const;

    void setAppTheme(ResolvedTheme theme);
    // Lays the widgets out over `area`, the viewport's box, and raises them.
    void place(QRect area);
    // The chip sits centred near the top of `area`.
    void placeConnectChip(QRect area);

private:
    void showToggleTexts();

    QRect area_;
    CanvasMiniMap* miniMap_ = nullptr;
    CanvasZoomControls* zoomControls_ = nullptr;
    EmptyCanvasMessage* emptyMessage_ = nullptr;
    ConnectModeChip* connectChip_ = nullptr;
    QToolButton* miniMapToggle_ = nullptr;
};

}  // namespace quillory
