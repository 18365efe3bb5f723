#pragma once

// The widgets over the canvas: the mini-map, the zoom controls, the
// empty-state message and the connect-mode chip. They are children of the
// view, which owns them; this places and themes them together.

#include <QRect>

#include "canvas/model/ThemePalette.h"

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

    void setAppTheme(ResolvedTheme theme);
    // Lays the widgets out over `area`, the viewport's box, and raises them.
    void place(QRect area);
    // The chip sits centred near the top of `area`.
    void placeConnectChip(QRect area);

private:
    CanvasMiniMap* miniMap_ = nullptr;
    CanvasZoomControls* zoomControls_ = nullptr;
    EmptyCanvasMessage* emptyMessage_ = nullptr;
    ConnectModeChip* connectChip_ = nullptr;
};

}  // namespace quillory
