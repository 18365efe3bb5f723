#pragma once

#include <QPointer>
#include <QWidget>

#include "agent/WindowControl.h"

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

private:
    QWidget& window() const;

    QPointer<QWidget> window_;
};

}  // namespace quillory
