#pragma once

// The look of the shell's text fields and drop-downs: rounded boxes on the
// second surface colour with a border-coloured frame, and for a focused
// control an accent frame inside a soft accent ring. Every colour comes
// from the palette the control inherits, so the theme switch reaches them
// with the shell's palette and no style sheet carries a colour.

#include <optional>

#include <QColor>
#include <QPalette>
#include <QProxyStyle>
#include <QRectF>

namespace quillory {

// How one family of controls is framed.
struct ControlFrame {
    // Corner radius of the visible box.
    int radius = 7;
    // Width of the soft accent ring around a focused control; the control
    // keeps this much room on every side for it.
    int ringWidth = 2;
    // Space between the frame and the text.
    int paddingX = 8;
    int paddingY = 7;
};

// The inspector's fields.
ControlFrame inspectorControlFrame();
// The drop-downs of the appearance controls in the top bar.
ControlFrame appearanceControlFrame();

// What a control's box looks like in `rect`: the box inside the ring's
// room, its fill, its 1 px frame and, while focused, the ring.
struct ControlOutline {
    QRectF box;
    qreal radius = 0;
    QColor fill;
    QColor frame;
    std::optional<QColor> ring;
    int ringWidth = 0;
};

ControlOutline controlOutline(const ControlFrame& frame, const QRect& rect, const QPalette& palette, bool focused);

// Draws `outline`: the ring, then the filled box with its frame.
void paintControlOutline(QPainter& painter, const ControlOutline& outline);

// A style for the controls that carry the shell's look (check boxes get a
// rounded box 8 before their text); everything else
// is drawn by the base style. Set it on each control (a widget's style does
// not pass to its children); the style does not own the controls.
class ControlStyle : public QProxyStyle {
    Q_OBJECT

public:
    explicit ControlStyle(const ControlFrame& frame, QObject* parent = nullptr);

    const ControlFrame& frame() const { return frame_; }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override;
    QRect subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;
    void polish(QWidget* widget) override;
    void unpolish(QWidget* widget) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Ring room and frame: how far the text area starts inside the rect.
    int inset() const { return frame_.ringWidth + 1; }

    ControlFrame frame_;
};

// Sets `style` on every text field, text area, drop-down and check box
// below `root`.
void applyControlStyle(QWidget* root, ControlStyle* style);

}  // namespace quillory
