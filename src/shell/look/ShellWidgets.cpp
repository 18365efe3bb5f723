/*
 * Paints the shell's small widgets by hand. Theme colours are looked up in the inherited palette
 * on each paint and not cached, so a new palette needs only a repaint. Setters store state and
 * request that repaint, with a layout update where the size depends on the state. Size hints
 * measure text in the font the painting uses, so the two must change together. Outlines of 1 px
 * run half a pixel inside the widget, which puts them squarely on its outermost pixels.
 */
#include "shell/look/ShellWidgets.h"

#include <algorithm>

#include <QEnterEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include "shell/look/ShellPalette.h"

namespace quillory {

namespace {

constexpr int kToolbarButtonMinWidth = 55;
constexpr int kToolbarButtonHeight = 58;
constexpr int kPaletteButtonHeight = 40;
constexpr double kDisabledOpacity = 0.35;
constexpr qreal kPaletteRadius = 7;
constexpr qreal kSeparatedLowerRadius = 3;

// A box with `upper` rounded corners above and `lower` ones below.
QPainterPath roundedBox(const QRectF& box, qreal upper, qreal lower) {
    // Runs clockwise from the end of the top left corner. Each corner is a quadratic curve with
    // the box's own corner as control point, so a radius of 0 gives a square corner. Two radii
    // sharing a side must fit into its length, or the path would cross itself.
    QPainterPath path;
    path.moveTo(box.left() + upper, box.top());
    path.lineTo(box.right() - upper, box.top());
    path.quadTo(box.right(), box.top(), box.right(), box.top() + upper);
    path.lineTo(box.right(), box.bottom() - lower);
    path.quadTo(box.right(), box.bottom(), box.right() - lower, box.bottom());
    path.lineTo(box.left() + lower, box.bottom());
    path.quadTo(box.left(), box.bottom(), box.left(), box.bottom() - lower);
    path.lineTo(box.left(), box.top() + upper);
    path.quadTo(box.left(), box.top(), box.left() + upper, box.top());
    path.closeSubpath();
    return path;
}

// A toolbar button without its caption: the icon in a square of the
// button's height, less its rounded hover box.
constexpr int kCompactToolbarButtonWidth = 38;

}  // namespace

// The length is passed along because a string_view need not end in a null character.
QString shellText(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The parent owns the label; with a null parent the caller does.
QLabel* shellLabel(const QString& objectName, QWidget* parent, int pixelSize, bool muted) {
    auto* widget = new QLabel(parent);
    widget->setObjectName(objectName);
    widget->setFont(shellFont(pixelSize));
    // Choosing a role rather than a fixed colour lets the label follow later palette changes.
    if (muted) widget->setForegroundRole(QPalette::PlaceholderText);
    return widget;
}

// The shadow fixes the strip's height, 7 px for the top bar's, so the owner only has to set its
// position and width.
EdgeShadow::EdgeShadow(const BoxShadow& shadow, QWidget* parent) : QWidget(parent), shadow_(shadow) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Keeps Qt from filling the strip before paintEvent, so the widgets beneath stay visible
    // through the translucent rows.
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setFixedHeight(shadowReach(shadow_));
}

void EdgeShadow::paintEvent(QPaintEvent*) {
    // One line per pixel row: a strip this thin needs no blur pass, and
    // whatever repaints beneath it costs only these few lines again.
    QPainter painter(this);
    for (int row = 0; row < height(); ++row) {
        QColor color = shadow_.color;
        // Strength is sampled at the middle of the pixel row, hence the 0.5; it scales the alpha
        // the shadow colour already has.
        color.setAlphaF(static_cast<float>(shadow_.color.alphaF() * shadowStrength(shadow_, row + 0.5)));
        painter.fillRect(QRect(0, row, width(), 1), color);
    }
}

SurfaceFrame::SurfaceFrame(Fill fill, Qt::Edges borders, QWidget* parent)
    : QWidget(parent), fill_(fill), borders_(borders) {}

// Any radius above 0 also switches paintEvent to an outline on all four sides, whatever `borders_`
// holds.
void SurfaceFrame::setCornerRadius(int radius) {
    cornerRadius_ = radius;
    update();
}

void SurfaceFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& colors = palette();
    const QColor fill = fill_ == Fill::Surface    ? surfaceColor(colors)
                        : fill_ == Fill::Surface2 ? surface2Color(colors)
                                                  : colors.color(QPalette::Window);
    if (cornerRadius_ > 0) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(borderColor(colors), 1));
        painter.setBrush(fill);
        // The pen straddles the path by half a pixel on either side. With a radius of 8 the path
        // bends at 7.5, so the outer rim of the line has the full 8. The area outside the corners
        // is left unpainted.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius_ - 0.5,
                                cornerRadius_ - 0.5);
        return;
    }
    painter.fillRect(rect(), fill);
    const QColor line = borderColor(colors);
    const QRect box = rect();
    if (borders_ & Qt::TopEdge) painter.fillRect(QRect(0, 0, box.width(), 1), line);
    if (borders_ & Qt::BottomEdge) painter.fillRect(QRect(0, box.height() - 1, box.width(), 1), line);
    if (borders_ & Qt::LeftEdge) painter.fillRect(QRect(0, 0, 1, box.height()), line);
    if (borders_ & Qt::RightEdge) painter.fillRect(QRect(box.width() - 1, 0, 1, box.height()), line);
}

// The label goes into text(), which captionedWidth measures and paintEvent draws. Without a focus
// policy a click leaves the keyboard focus where it was, for example in the canvas or a text
// field.
ShellToolButton::ShellToolButton(Kind kind, InterfaceIcon icon, const QString& label, QWidget* parent)
    : QAbstractButton(parent),
      kind_(kind),
      icon_(icon),
      minimumWidth_(kind == Kind::Toolbar ? kToolbarButtonMinWidth : 0) {
    setText(label);
    setToolTip(label);
    setAccessibleName(label);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    if (kind_ == Kind::Palette) setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The layout asks for sizeHint again only after updateGeometry. The width matters to a toolbar
// button showing its caption; the other size hints do not use it.
void ShellToolButton::setMinimumButtonWidth(int width) {
    if (width == minimumWidth_) return;
    minimumWidth_ = width;
    updateGeometry();
}

void ShellToolButton::setCaptionShown(bool shown) {
    if (shown == captionShown_) return;
    captionShown_ = shown;
    updateGeometry();
    update();
}

// Answers as if the caption were shown, even while it is hidden, so both widths can be compared at
// any time. With the default minimum of 55, a label 30 px wide gives 55 and one 50 px wide gives
// 62. The font must match the one paintEvent uses for the caption.
int ShellToolButton::captionedWidth() const {
    const int labelWidth = QFontMetrics(shellFont(10)).horizontalAdvance(text()) + 12;
    return std::max(minimumWidth_, labelWidth);
}

int ShellToolButton::compactWidth() const { return kCompactToolbarButtonWidth; }

QSize ShellToolButton::sizeHint() const {
    // The width of 40 is only a lower bound, since the Expanding policy lets the layout stretch
    // the button.
    if (kind_ == Kind::Palette) return QSize(40, kPaletteButtonHeight);
    return QSize(captionShown_ ? captionedWidth() : compactWidth(), kToolbarButtonHeight);
}

// The flag is kept for disabled buttons too; paintEvent combines it with isEnabled, so a button
// enabled under the pointer lights up at its next repaint.
void ShellToolButton::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ShellToolButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ShellToolButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colors = palette();
    const bool hot = hovered_ && isEnabled();
    QColor ink = textColor(colors);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);

    if (kind_ == Kind::Toolbar) {
        // Set before anything is drawn so that icon and caption fade together. It is needed
        // because textColor returns the full colour for a disabled button as well.
        if (!isEnabled()) painter.setOpacity(kDisabledOpacity);
        if (hot || isDown()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(accentSoftColor(colors));
            painter.drawRoundedRect(box, 8, 8);
            ink = accentColor(colors);
        }
        if (!captionShown_) {
            // At a height of 58 the 22 px icon box starts at 18, leaving equal space above and
            // below.
            drawInterfaceIcon(painter, icon_, QRectF(0, (height() - 22) / 2.0, width(), 22), ink);
            return;
        }
        painter.setPen(ink);
        // The icon in a 22 px box, 3 px above the one-line label.
        const int top = (height() - 22 - 3 - 13) / 2;
        // At a height of 58 `top` is 10: the 18 px icon spans 12 to 30 within its 22 px box, and
        // the caption spans 35 to 48, leaving 10 px below.
        drawInterfaceIcon(painter, icon_, QRectF(0, top + 2, width(), 18), ink);
        painter.setFont(shellFont(10));
        painter.drawText(QRect(0, top + 25, width(), 13), Qt::AlignCenter, text());
        return;
    }

    // Palette: the glyph alone, centred; the pressed connection tool has an
    // accent frame with an inner ring on the soft accent. A button set
    // apart from those below it has flatter lower corners and keeps its
    // lower edge in the border colour in every state.
    const qreal lower = separatedBelow_ ? kSeparatedLowerRadius : kPaletteRadius;
    const QPainterPath frame = roundedBox(box, kPaletteRadius, lower);
    QColor iconInk = ink;
    // Tested before hovering, so a checked button looks the same with the pointer over it.
    if (isChecked()) {
        painter.setBrush(accentSoftColor(colors));
        painter.setPen(QPen(accentColor(colors), 1));
        painter.drawPath(frame);
        painter.setBrush(Qt::NoBrush);
        // The ring lies 1 px further in, so its radii shrink by 1 to stay parallel to the frame: 7
        // becomes 6 and a lower 3 becomes 2.
        painter.drawPath(roundedBox(box.adjusted(1, 1, -1, -1), kPaletteRadius - 1, std::max(0.0, lower - 1)));
        iconInk = accentColor(colors);
    } else if (hot) {
        painter.setBrush(surface2Color(colors));
        painter.setPen(QPen(borderColor(colors), 1));
        painter.drawPath(frame);
        iconInk = accentColor(colors);
    }
    // Drawn after the frame so that it covers the accent or hover outline along the bottom. The
    // curves repeat the lower half of roundedBox and must be kept in step with it.
    if (separatedBelow_) {
        QPainterPath edge;
        edge.moveTo(box.left(), box.bottom() - lower);
        edge.quadTo(box.left(), box.bottom(), box.left() + lower, box.bottom());
        edge.lineTo(box.right() - lower, box.bottom());
        edge.quadTo(box.right(), box.bottom(), box.right(), box.bottom() - lower);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(borderColor(colors), 1));
        painter.drawPath(edge);
    }
    // Taking 10 px off top and bottom leaves a 20 px high icon box in the 40 px button.
    drawInterfaceIcon(painter, icon_, QRectF(QPointF(0, 0), QSizeF(size())).marginsRemoved(QMarginsF(0, 10, 0, 10)),
                      iconInk);
}

// The size does not depend on this flag, so a repaint is enough.
void ShellToolButton::setSeparatedBelow(bool separated) {
    separatedBelow_ = separated;
    update();
}

BrandMark::BrandMark(QWidget* parent) : QWidget(parent) {
    setFixedSize(34, 34);
    setAccessibleName(QStringLiteral("QL"));
}

void BrandMark::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fixed_colors::kBrand);
    painter.drawRoundedRect(rect(), 9, 9);
    QFont font = shellFont(12, 800);
    // Percentage spacing counts 100 as normal, so 104 sets the letters slightly apart.
    font.setLetterSpacing(QFont::PercentageSpacing, 104);
    painter.setFont(font);
    painter.setPen(fixed_colors::kBrandText);
    painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("QL"));
}

StatusMark::StatusMark(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("statusMark"));
    setFixedSize(6, 6);
}

// The early return spares the layout a pass when the status repeats, since the fixed size changes
// with the state and moves the neighbours.
void StatusMark::setFailed(bool failed) {
    if (failed == failed_) return;
    failed_ = failed;
    // The failure's triangle needs room the 6 px dot does not.
    setFixedSize(failed ? QSize(12, 12) : QSize(6, 6));
    update();
}

void StatusMark::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (failed_) {
        drawInterfaceIcon(painter, InterfaceIcon::StatusFailed, rect(), failureColor(palette()));
        return;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(fixed_colors::kStatusDot);
    painter.drawEllipse(rect());
}

BarButton::BarButton(const QString& text, QWidget* parent) : QAbstractButton(parent) {
    setText(text);
    setAccessibleName(text);
    // Set on the widget itself, so sizeHint and the painter in paintEvent both start from this
    // font.
    setFont(shellFont(13));
}

QSize BarButton::sizeHint() const {
    const QFontMetrics metrics(font());
    // Padding of 9 px at each side and 4 px above and below, plus 1 px of frame on every side.
    return QSize(metrics.horizontalAdvance(text()) + 18 + 2, metrics.height() + 8 + 2);
}

void BarButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colors = palette();
    painter.setBrush(colors.color(QPalette::Button));
    painter.setPen(QPen(colors.color(QPalette::Dark), 1));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter.setPen(colors.color(QPalette::ButtonText));
    painter.drawText(rect(), Qt::AlignCenter, text());
}

}  // namespace quillory

namespace quillory {

ColorSwatch::ColorSwatch(QWidget* parent) : QAbstractButton(parent), color_(Qt::white) { setFixedSize(30, 30); }

// Only the display changes: no signal is emitted, so setting the colour from code cannot loop back
// through a handler.
void ColorSwatch::setColor(const QColor& color) {
    if (color == color_) return;
    color_ = color;
    update();
}

void ColorSwatch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(color_);
    // The outline comes from the palette, which keeps a swatch visible when its colour equals the
    // background.
    painter.setPen(QPen(borderColor(palette()), 1));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
}

}  // namespace quillory

namespace quillory {

Badge::Badge(QWidget* parent) : QWidget(parent) {
    setFont(shellFont(10, 700));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The width depends on the text, so the layout has to be told as well as the painting.
void Badge::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    updateGeometry();
    update();
}

QSize Badge::sizeHint() const {
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(text_) + 14, metrics.height() + 6);
}

void Badge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(accentSoftColor(palette()));
    // Qt caps a radius at half the side, so a badge less than 20 px high gets fully curved ends.
    painter.drawRoundedRect(QRectF(rect()), 10, 10);
    painter.setPen(accentColor(palette()));
    painter.drawText(rect(), Qt::AlignCenter, text_);
}

}  // namespace quillory
