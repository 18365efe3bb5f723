#include "shell/window/PaletteDrag.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>

namespace quillory {

PaletteDrag::PaletteDrag(QAbstractButton& button) : QObject(&button), button_(button) {
    button_.installEventFilter(this);
}

PaletteDrag::~PaletteDrag() {
    if (dragging_) QApplication::restoreOverrideCursor();
}

void PaletteDrag::endDrag() {
    pressedAt_.reset();
    if (!dragging_) return;
    dragging_ = false;
    QApplication::restoreOverrideCursor();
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
            if (!dragging_ &&
                (move->position().toPoint() - *pressedAt_).manhattanLength() >= QApplication::startDragDistance()) {
                dragging_ = true;
                // A drag is no click: the button is no longer down.
                button_.setDown(false);
                QApplication::setOverrideCursor(Qt::DragCopyCursor);
            }
            return dragging_;
        }
        case QEvent::MouseButtonRelease: {
            const auto* release = static_cast<QMouseEvent*>(event);
            if (release->button() != Qt::LeftButton) return false;
            const bool dragged = dragging_;
            endDrag();
            if (!dragged) return false;
            Q_EMIT released(release->globalPosition().toPoint());
            return true;
        }
        case QEvent::FocusOut:
        case QEvent::Hide: endDrag(); return false;
        default: return false;
    }
}

}  // namespace quillory
