#pragma once

// The shapes offered where a new connector was let go on empty canvas: a
// small popup with one entry per palette shape, its glyph and name, reached
// with the pointer or the arrow keys and Enter. Choosing one reports it;
// Escape or a click elsewhere closes the popup and nothing is made.

#include <QMenu>

#include "canvas/gestures/NewConnector.h"
#include "document/Document.h"
#include "shell/model/ShellCommands.h"

namespace quillory {

class QuickConnectMenu : public QMenu {
    Q_OBJECT

public:
    explicit QuickConnectMenu(QWidget* parent = nullptr);

    // Shows the shapes at `globalPoint` for a connector from `start` let go
    // at `drop` on the canvas; a popup already open is replaced.
    void offer(const HandleRef& start, Point drop, QPoint globalPoint);

    const HandleRef& start() const { return start_; }
    Point drop() const { return drop_; }

Q_SIGNALS:
    // `shape` (an entry of paletteShapes()) was chosen for the offer shown.
    void shapeChosen(const quillory::HandleRef& start, quillory::Point drop, const quillory::PaletteShape& shape);

private:
    HandleRef start_;
    Point drop_;
};

}  // namespace quillory
