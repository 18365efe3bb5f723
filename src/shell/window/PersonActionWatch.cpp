#include "shell/window/PersonActionWatch.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

namespace quillory {

namespace {

bool modifierOnly(int key) {
    switch (key) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Meta:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_CapsLock:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R: return true;
        default: return false;
    }
}

}  // namespace

PersonActionWatch::PersonActionWatch(QWidget& window, QObject* parent) : QObject(parent), window_(window) {
    qApp->installEventFilter(this);
}

PersonActionWatch::~PersonActionWatch() { qApp->removeEventFilter(this); }

bool PersonActionWatch::inWindow(const QObject* receiver) const {
    // Menus and dialogs are windows of their own, owned by the window's
    // widgets; actions and shortcuts are owned by them too.
    const QWidget* window = window_.window();
    for (const QObject* item = receiver; item != nullptr; item = item->parent()) {
        if (item == window) return true;
    }
    return false;
}

bool PersonActionWatch::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Shortcut: break;
        case QEvent::KeyPress: {
            if (modifierOnly(static_cast<QKeyEvent*>(event)->key())) return false;
            // A key a control ignores travels on to its parents: only the
            // first delivery is the person's.
            const QWidget* focus = QApplication::focusWidget();
            const auto* receiver = qobject_cast<const QWidget*>(watched);
            if (focus != nullptr ? watched != focus : receiver == nullptr || !receiver->isWindow()) return false;
            break;
        }
        default: return false;
    }
    if (inWindow(watched)) Q_EMIT acted();
    return false;
}

}  // namespace quillory
