/*
 * Filters one button's mouse events to tell a drag from a click. A left press stores its position,
 * moves past the drag distance start the drag and carry the ghost, and the release ends it and
 * emits `released`. Events are swallowed only during a drag, so plain clicks still reach the
 * button.
 */
#include "shell/window/PaletteDrag.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>

namespace quillory {

PaletteDrag::PaletteDrag(QAbstractButton& button) : QObject(&button), button_(button) {
    button_.installEventFilter(this);
}

PaletteDrag::~PaletteDrag() {
    // Override cursors stack application-wide; one left behind would outlive the button.
    if (dragging_) QApplication::restoreOverrideCursor();
}

void PaletteDrag::endDrag() {
    // Cleared even without a drag, so later moves do nothing until a new press.
    pressedAt_.reset();
    if (!dragging_) return;
    dragging_ = false;
    QApplication::restoreOverrideCursor();
    ghost_.reset();
}

void PaletteDrag::moveGhost(QPoint globalPoint) {
    if (!ghost_) {
        ghost_ = std::make_unique<QLabel>(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
        ghost_->setObjectName(QStringLiteral("paletteDragGhost"));
        ghost_->setAttribute(Qt::WA_TransparentForMouseEvents);
        ghost_->setAttribute(Qt::WA_ShowWithoutActivating);
        // Grabbed at the first move of the drag, after setDown(false), so the picture shows the
        // button raised.
        ghost_->setPixmap(button_.grab());
        ghost_->setWindowOpacity(0.7);
        ghost_->adjustSize();
    }
    // Centres the ghost: at 60 by 40, with the pointer at (200, 100), it goes to (170, 80).
    ghost_->move(globalPoint - QPoint(ghost_->width() / 2, ghost_->height() / 2));
    ghost_->show();
}

bool PaletteDrag::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &button_) return false;
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const auto* press = static_cast<QMouseEvent*>(event);
            if (press->button() == Qt::LeftButton) pressedAt_ = press->position().toPoint();
            return false;
        }
        case QEvent::MouseMove: {
            const auto* move = static_cast<QMouseEvent*>(event);
            if (!pressedAt_ || !(move->buttons() & Qt::LeftButton)) return false;
            // The distance is the sum of both axes: with a limit of 10, 6 across and 4 down is
            // enough.
            if (!dragging_ &&
                (move->position().toPoint() - *pressedAt_).manhattanLength() >= QApplication::startDragDistance()) {
                dragging_ = true;
                // A drag is no click: the button is no longer down.
                button_.setDown(false);
                QApplication::setOverrideCursor(Qt::DragCopyCursor);
            }
            if (dragging_) moveGhost(move->globalPosition().toPoint());
            return dragging_;
        }
        case QEvent::MouseButtonRelease: {
            const auto* release = static_cast<QMouseEvent*>(event);
            if (release->button() != Qt::LeftButton) return false;
            // Read before endDrag, which resets it.
            const bool dragged = dragging_;
            endDrag();
            if (!dragged) return false;
            Q_EMIT released(release->globalPosition().toPoint());
            return true;
        }
        // Losing focus or being hidden cancels the drag without emitting `released`.
        case QEvent::FocusOut:
        case QEvent::Hide: endDrag(); return false;
        default: return false;
    }
}

}  // namespace quillory
