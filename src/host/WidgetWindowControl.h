#pragma once

#include <QPointer>
#include <QWidget>

#include "host_seams/WindowControl.h"

namespace quillory {

// Window operations on a top-level widget. The widget may go away first;
// then every operation is refused with "Window not found: main".
class WidgetWindowControl : public WindowControl {
public:
    explicit WidgetWindowControl(QWidget* window) : window_(window) {}

    void show() override;
    bool isMinimized() const override;
    void restore() override;
    void focus() override;
    // Qt has no per-window colour scheme: the window's palette is the
    // theme's, which its dialogs and controls inherit, or the application's
    // own for System.
    void setTheme(WindowTheme theme) override;

private:
    QWidget& window() const;

    QPointer<QWidget> window_;
};

}  // namespace quillory
