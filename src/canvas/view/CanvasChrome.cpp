#include "canvas/view/CanvasChrome.h"

#include <QWidget>

#include "canvas/view/CanvasMiniMap.h"
#include "canvas/view/CanvasZoomControls.h"
#include "canvas/view/ConnectModeChip.h"
#include "canvas/view/EmptyCanvasMessage.h"

namespace quillory {

namespace {

constexpr int kChromeMargin = 15;
// The connect-mode chip's box lies this far below the canvas's top.
constexpr int kConnectChipTop = 14;

}  // namespace

CanvasChrome::CanvasChrome(QWidget& view)
    : miniMap_(new CanvasMiniMap(&view)),
      zoomControls_(new CanvasZoomControls(&view)),
      emptyMessage_(new EmptyCanvasMessage(&view)),
      connectChip_(new ConnectModeChip(&view)) {}

void CanvasChrome::setAppTheme(ResolvedTheme theme) {
    miniMap_->setAppTheme(theme);
    zoomControls_->setAppTheme(theme);
    emptyMessage_->setAppTheme(theme);
    connectChip_->setAppTheme(theme);
}

void CanvasChrome::place(QRect area) {
    miniMap_->move(area.right() - kChromeMargin - miniMap_->width(),
                   area.bottom() - kChromeMargin - miniMap_->height());
    zoomControls_->adjustSize();
    zoomControls_->move(area.left() + kChromeMargin, area.bottom() - kChromeMargin - zoomControls_->height());
    emptyMessage_->adjustSize();
    emptyMessage_->move(area.center() - QPoint(emptyMessage_->width() / 2, emptyMessage_->height() / 2));
    placeConnectChip(area);
    miniMap_->raise();
    zoomControls_->raise();
    emptyMessage_->raise();
    connectChip_->raise();
}

void CanvasChrome::placeConnectChip(QRect area) {
    connectChip_->placeAt(area.center().x(), area.top() + kConnectChipTop);
}

}  // namespace quillory
