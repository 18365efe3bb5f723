/*
 * Builds a centred column of icon tile, heading and hint, and colours it by theme. The constructor
 * makes the three children and the layout, then calls setAppTheme, which later theme changes use
 * as well. The tile paints itself from its own copy of the colours, while the labels take theirs
 * through their palettes.
 */
#include "canvas/view/EmptyCanvasMessage.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "canvas/paint/ChromeColors.h"
#include "canvas/paint/InterfaceIcons.h"

namespace quillory {
namespace {

constexpr int kIconBox = 64;
constexpr double kIconRadius = 16;
constexpr int kIconSize = 30;
constexpr int kTextWidth = 340;

// The rounded tile with the shape icon above the heading.
class EmptyCanvasIcon : public QWidget {
public:
    explicit EmptyCanvasIcon(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("emptyCanvasIcon"));
        setFixedSize(kIconBox, kIconBox);
    }
    void setColors(const AppChromeColors& colors) {
        colors_ = colors;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath tile;
        // The half-pixel inset puts the one-pixel border on whole pixels: in the 64-pixel box the
        // edge runs from 0.5 to 63.5 and is not cut off.
        tile.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kIconRadius, kIconRadius);
        painter.fillPath(tile, colors_.surface);
        painter.setPen(QPen(colors_.border, 1));
        painter.drawPath(tile);
        // Centred in the tile: (64 - 30) / 2 leaves 17 pixels on each side.
        const QRectF icon((width() - kIconSize) / 2.0, (height() - kIconSize) / 2.0, kIconSize, kIconSize);
        drawInterfaceIcon(painter, InterfaceIcon::Diamond, icon, colors_.muted);
    }

private:
    AppChromeColors colors_ = appChromeColors(ResolvedTheme::Light);
};

void setTextColor(QLabel* label, const QColor& color) {
    QPalette palette = label->palette();
    // Labels draw their text in the WindowText role; the rest of the palette is kept.
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

}  // namespace

EmptyCanvasMessage::EmptyCanvasMessage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("emptyCanvasMessage"));
    // This covers the child widgets too, so clicks on the text reach what lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    icon_ = new EmptyCanvasIcon(this);
    heading_ = new QLabel(QStringLiteral("Build your diagram"), this);
    heading_->setObjectName(QStringLiteral("emptyCanvasHeading"));
    heading_->setAlignment(Qt::AlignCenter);
    heading_->setFont(interfaceFont(17, QFont::Bold));
    text_ = new QLabel(QStringLiteral("Add a shape or connection from the palette."), this);
    text_->setObjectName(QStringLiteral("emptyCanvasText"));
    text_->setAlignment(Qt::AlignCenter);
    text_->setFont(interfaceFont(13));
    text_->setWordWrap(true);
    // Wrapped text asks its width of the layout; a fixed one keeps the
    // message from being laid out narrower than its words and cut.
    text_->setFixedWidth(kTextWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // Holds the widget at the layout's size hint, so it cannot be stretched or squeezed from
    // outside.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(icon_, 0, Qt::AlignHCenter);
    layout->addWidget(heading_, 0, Qt::AlignHCenter);
    layout->addWidget(text_, 0, Qt::AlignHCenter);
    // Has to come last, as it uses all three children.
    setAppTheme(ResolvedTheme::Light);
}

void EmptyCanvasMessage::setAppTheme(ResolvedTheme theme) {
    const AppChromeColors& colors = appChromeColors(theme);
    // The cast holds because the constructor puts nothing but an EmptyCanvasIcon here.
    static_cast<EmptyCanvasIcon*>(icon_)->setColors(colors);
    setTextColor(heading_, colors.text);
    setTextColor(text_, colors.muted);
    adjustSize();
}

}  // namespace quillory
