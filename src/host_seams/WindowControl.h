#pragma once

// The window operations the editor uses on its own window: agents bring it
// forward with them, the forwarding of a second launch restores it. The host
// half implements them on its real window.

namespace quillory {

// The look forced on the native window: light, dark, or none, so the window
// follows the system.
enum class WindowTheme { System, Light, Dark };

class WindowControl {
public:
    virtual ~WindowControl() = default;

    // Each throws HostError with the host's text when the window
    // cannot be reached.
    virtual void show() = 0;
    virtual bool isMinimized() const = 0;
    virtual void restore() = 0;
    virtual void focus() = 0;
    // Forces the window's light or dark look, or with System lets it follow
    // the system again.
    virtual void setTheme(WindowTheme theme) = 0;
};

// Brings the window forward: show, restore when minimised, and with `focus`
// give it the keyboard focus, each after the previous one.
void bringWindowForward(WindowControl& window, bool focus);

}  // namespace quillory
