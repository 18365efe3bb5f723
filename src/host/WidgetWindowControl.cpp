/*
 * Carries out window requests on one widget, which each method fetches through window(), so a null
 * window_ gives a HostError instead of a null dereference.
 */
#include "host/WidgetWindowControl.h"

#include "document/HostError.h"
#include "shell/look/ShellPalette.h"

namespace quillory {

QWidget& WidgetWindowControl::window() const {
    if (window_.isNull()) throw HostError("Window not found: main");
    return *window_;
}

void WidgetWindowControl::show() {
    QWidget& widget = window();
    // show() on a minimised window keeps it minimised; restoring is a step of its own.
    if (!widget.isVisible()) widget.show();
}

bool WidgetWindowControl::isMinimized() const { return window().isMinimized(); }

void WidgetWindowControl::restore() {
    QWidget& widget = window();
    // Only the minimised bit is cleared, so a window that was maximised before comes back
    // maximised.
    widget.setWindowState(widget.windowState() & ~Qt::WindowMinimized);
    widget.show();
}

void WidgetWindowControl::focus() {
    QWidget& widget = window();
    // raise() changes only the stacking order; activateWindow() asks for keyboard focus, which the
    // window system may refuse.
    widget.raise();
    widget.activateWindow();
}

}  // namespace quillory

namespace quillory {

void WidgetWindowControl::setTheme(WindowTheme theme) {
    QWidget& widget = window();
    switch (theme) {
        // A default palette sets no colours of its own, so the widget inherits them again.
        case WindowTheme::System: widget.setPalette(QPalette()); break;
        case WindowTheme::Light: widget.setPalette(shellPalette(ResolvedTheme::Light)); break;
        case WindowTheme::Dark: widget.setPalette(shellPalette(ResolvedTheme::Dark)); break;
    }
}

}  // namespace quillory
