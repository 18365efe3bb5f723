/*
 * Paints a rounded, slightly translucent label with a soft shadow, in a widget larger than the
 * visible box by the shadow's room on every side. The size hint adds that room, while placing, the
 * reported box and the painting take it off again, so they must all use the same margin. The chip
 * starts hidden, and its owner sets the text, places it and shows it.
 */
#include "canvas/view/ConnectModeChip.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "canvas/paint/InterfaceIcons.h"
#include "canvas/view/CanvasMiniMap.h"

namespace quillory {

namespace {

constexpr double kTextSize = 11;
constexpr int kTextWeight = 650;
constexpr double kPaddingY = 6;
constexpr double kPaddingX = 10;
constexpr double kRadius = 7;
constexpr double kSurfaceOpacity = 0.94;
// Room around the chip for its soft shadow.
constexpr int kShadowRoom = 8;
// The outermost ring reaches 6 pixels out and sits 2 lower, so it ends 8 below the chip, just what
// `kShadowRoom` leaves. More steps need more room, or the widget's edge cuts the shadow.
constexpr int kShadowSteps = 6;

}  // namespace

ConnectModeChip::ConnectModeChip(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("connectModeChip"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    hide();
}

void ConnectModeChip::setAppTheme(ResolvedTheme theme) {
    theme_ = theme;
    update();
}

void ConnectModeChip::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    setAccessibleName(text);
    // Resizing keeps the top-left corner, so a chip that was centred needs `placeAt` again after
    // its text changes.
    resize(sizeHint());
    update();
}

// The interface font, whatever font the view was given.
QFont ConnectModeChip::chipFont() const { return interfaceFont(static_cast<int>(kTextSize), kTextWeight); }

// The extra 2 is for the border. A text 100 wide gives a box of 100 + 20 + 2 = 122 and a widget of
// 138.
QSize ConnectModeChip::sizeHint() const {
    const QFontMetricsF metrics(chipFont());
    const double width = std::ceil(metrics.horizontalAdvance(text_) + 2 * kPaddingX + 2);
    const double height = std::ceil(metrics.height() + 2 * kPaddingY + 2);
    return {static_cast<int>(width) + 2 * kShadowRoom, static_cast<int>(height) + 2 * kShadowRoom};
}

// Sizes first, because the centring reads `width()`. With a width of 138 and `centreX` 400 the
// widget starts at 331 and the visible box at 339.
void ConnectModeChip::placeAt(int centreX, int top) {
    resize(sizeHint());
    move(centreX - width() / 2, top - kShadowRoom);
}

QRect ConnectModeChip::chipRect() const {
    return geometry().adjusted(kShadowRoom, kShadowRoom, -kShadowRoom, -kShadowRoom);
}

void ConnectModeChip::paintEvent(QPaintEvent*) {
    const AppChromeColors& colors = appChromeColors(theme_);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half pixel puts the one-pixel border on pixel centres, so its straight edges stay sharp.
    const QRectF chip =
        QRectF(rect()).adjusted(kShadowRoom + 0.5, kShadowRoom + 0.5, -kShadowRoom - 0.5, -kShadowRoom - 0.5);
    // A soft shadow: rings fading outwards, a little below the chip.
    painter.setPen(Qt::NoPen);
    // Each ring is a filled box at 3.5 % opacity. Close to the chip all six overlap, at the rim
    // only one is left, and that makes the fade.
    for (int step = kShadowSteps; step >= 1; --step) {
        const double spread = step;
        QColor shade(15, 23, 42);
        shade.setAlphaF(0.035F);
        painter.setBrush(shade);
        painter.drawRoundedRect(chip.adjusted(-spread, -spread + 2, spread, spread + 2), kRadius + spread,
                                kRadius + spread);
    }
    QColor surface = colors.surface;
    surface.setAlphaF(static_cast<float>(kSurfaceOpacity));
    painter.setBrush(surface);
    painter.setPen(QPen(colors.border, 1));
    painter.drawRoundedRect(chip, kRadius, kRadius);
    painter.setFont(chipFont());
    painter.setPen(colors.text);
    painter.drawText(chip, Qt::AlignCenter, text_);
}

}  // namespace quillory
