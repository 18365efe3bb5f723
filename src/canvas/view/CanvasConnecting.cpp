// The canvas view's handle drags and connect mode; the handles themselves
// are the ConnectionHandlesController's.

#include "canvas/tools/ConnectTool.h"
#include "canvas/tools/HandleDragTool.h"
#include "canvas/view/CanvasChrome.h"
#include "canvas/view/CanvasItems.h"
#include "canvas/view/CanvasToolContext.h"
#include "canvas/view/CanvasToolDispatch.h"
#include "canvas/view/CanvasView.h"
#include "canvas/view/ConnectModeChip.h"
#include "canvas/view/ConnectionHandlesController.h"

namespace quillory {

namespace {}  // namespace

// --- Handle drags ----------------------------------------------------------------

// --- Connect mode ---------------------------------------------------------------

void CanvasView::onConnectModeChanged() {
    const bool on = session_->connectMode();
    // The tool learns of the new mode first; its hint is read for the chip further down.
    connect_->modeChanged(on);
    // The drag is dropped before the handles forget the pointer, since they are told whether a
    // drag ended here.
    const bool handleDragEnded = dispatch_->dropHandleDrag();
    handles_->forgetPointer(handleDragEnded);
    dispatch_->followConnectPointer(std::nullopt);
    // Pan and click starts from before the switch are cleared, so later pointer events cannot
    // carry them on in the new mode.
    panFrom_.reset();
    clickFrom_.reset();
    if (on) {
        viewport()->setCursor(Qt::CrossCursor);
    } else {
        viewport()->unsetCursor();
    }
    chrome_->connectChip().setText(connect_->hint());
    chrome_->connectChip().setVisible(on);
    // The chip is placed on every switch, after its text has been replaced by the new hint.
    chrome_->placeConnectChip(viewport()->geometry());
    handles_->refresh();
}

}  // namespace quillory
