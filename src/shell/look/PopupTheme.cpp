#include "shell/look/PopupTheme.h"

#include <QApplication>
#include <QEvent>
#include <QPalette>
#include <QWidget>

namespace quillory {

PopupTheme::PopupTheme(QWidget& root) : QObject(&root), root_(root) { qApp->installEventFilter(this); }

PopupTheme::~PopupTheme() { qApp->removeEventFilter(this); }

bool PopupTheme::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
    auto* popup = static_cast<QWidget*>(watched);
    if (popup->windowType() != Qt::Popup) return false;
    QWidget* opener = popup->parentWidget();
    if (opener == nullptr || opener->window() != root_.window()) return false;
    // An inherited palette marks no role as set, and a window would ignore
    // it for the application's; every role is marked so all of it counts.
    QPalette palette = opener->palette();
    palette.setResolveMask(~QPalette::ResolveMask(0));
    popup->setPalette(palette);
    return false;
}

}  // namespace quillory
