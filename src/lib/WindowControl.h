#pragma once

// The window operations the editor uses on its own window: agents bring it
// forward with them, the forwarding of a second launch restores it.

#include <QPointer>
#include <QWidget>

namespace quillory {

class WindowControl {
public:
    virtual ~WindowControl() = default;
    // Each throws HostError with the host's text when the window
    // cannot be reached.
    virtual void show() = 0;
    virtual bool isMinimized() const = 0;
    virtual void restore() = 0;
    virtual void focus() = 0;
};

// Brings the window forward: show, restore when minimised, and with `focus`
// give it the keyboard focus, each after the previous one.
void bringWindowForward(WindowControl& window, bool focus);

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
