#pragma once

// Tells when the person acts in a window: a mouse button or a key pressed on
// one of its controls, its menus or dialogs, or a shortcut of its actions
// fired. Each key press counts once, at the control it goes to first;
// modifier keys alone, pointer moves and the wheel are not actions. The
// watch reads the events before anything handles them and never takes one.

#include <QObject>

class QWidget;

namespace quillory {

class PersonActionWatch : public QObject {
    Q_OBJECT

public:
    // Watches the application's events for `window`'s, which must outlive
    // the watch; the watch reads them before the filters installed earlier.
    explicit PersonActionWatch(QWidget& window, QObject* parent = nullptr);
    ~PersonActionWatch() override;

Q_SIGNALS:
    // Emitted before the action's event is handled.
    void acted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool inWindow(const QObject* receiver) const;

    QWidget& window_;
};

}  // namespace quillory
