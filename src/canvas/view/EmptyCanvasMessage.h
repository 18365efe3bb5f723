#pragma once

// The message an empty canvas shows in its middle.

#include <QWidget>

#include "canvas/model/ThemePalette.h"

class QLabel;

namespace quillory {

// Shown centred on an empty canvas, in the interface font and the app
// theme's colours; lets the pointer through.
class EmptyCanvasMessage : public QWidget {
    Q_OBJECT

public:
    explicit EmptyCanvasMessage(QWidget* parent = nullptr);
    void setAppTheme(ResolvedTheme theme);
    QLabel* heading() const { return heading_; }
    QLabel* text() const { return text_; }

private:
    QWidget* icon_ = nullptr;
    QLabel* heading_ = nullptr;
    QLabel* text_ = nullptr;
};

}  // namespace quillory
