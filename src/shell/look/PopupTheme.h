#pragma once

// Drop-down lists and menus open in windows of their own, and a window
// takes the application's palette rather than its parent's, so a dark
// shell would open light lists. This hands every such popup of the shell's
// window the palette and font of the control that opened it, as it is
// shown, so lists and menus follow the theme like everything else.

#include <QObject>

class QWidget;

namespace quillory {

class PopupTheme : public QObject {
    Q_OBJECT

public:
    // Follows popups opened from within `root`'s window while it lives.
    explicit PopupTheme(QWidget& root);
    ~PopupTheme() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& root_;
};

}  // namespace quillory
