#pragma once

// The hint chip over the canvas in connect mode: a small rounded label
// saying which end to click next. It lets the pointer through and, being a
// widget over the view, never appears in an image of the diagram.

#include <QString>
#include <QWidget>

#include "canvas/model/ThemePalette.h"

namespace quillory {

class ConnectModeChip : public QWidget {
    Q_OBJECT

public:
    explicit ConnectModeChip(QWidget* parent = nullptr);

    void setAppTheme(ResolvedTheme theme);
    void setText(const QString& text);
    const QString& text() const { return text_; }
    // Places the chip centred on `centreX` with its box `top` below the
    // parent's top.
    void placeAt(int centreX, int top);
    // The chip's drawn box in the parent's coordinates, without the room
    // around it for the shadow.
    QRect chipRect() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont chipFont() const;

    ResolvedTheme theme_ = ResolvedTheme::Light;
    QString text_;
};

}  // namespace quillory
