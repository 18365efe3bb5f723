#include "shell/look/PopupTheme.h"

#include <QApplication>
#include <QEvent>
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
    popup->setPalette(opener->palette());
    return false;
}

}  // namespace quillory
