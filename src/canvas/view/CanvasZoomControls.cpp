#include "canvas/view/CanvasZoomControls.h"

#include <array>

#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include "canvas/model/ZoomLevel.h"
#include "canvas/paint/ChromeColors.h"

namespace quillory {

namespace {

constexpr int kControlSize = 28;
constexpr int kZoomLevelWidth = 40;
constexpr int kZoomLevelHeight = 20;

// Four corner brackets, drawn rather than taken from a font: the usual
// symbol for "fit" is missing from many desktop fonts.
QIcon fitViewIcon(const QColor& color) {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, 2.5);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    constexpr double a = 7, b = 25, arm = 6;
    for (const auto& [x, y, dx, dy] :
         {std::array<double, 4>{a, a, 1, 1}, {b, a, -1, 1}, {b, b, -1, -1}, {a, b, 1, -1}}) {
        QPainterPath bracket;
        bracket.moveTo(x, y + dy * arm);
        bracket.lineTo(x, y);
        bracket.lineTo(x + dx * arm, y);
        painter.drawPath(bracket);
    }
    return QIcon(pixmap);
}

}  // namespace

CanvasZoomControls::CanvasZoomControls(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("canvasZoomControls"));
    const auto button = [this](const QString& name, const QString& text, const QString& accessible) {
        auto* result = new QToolButton(this);
        result->setObjectName(name);
        result->setText(text);
        result->setAccessibleName(accessible);
        result->setToolTip(accessible);
        result->setFixedSize(kControlSize, kControlSize);
        result->setAutoRaise(true);
        return result;
    };
    zoomIn_ = button(QStringLiteral("zoomInButton"), QStringLiteral("+"), QStringLiteral("Zoom in"));
    zoomOut_ = button(QStringLiteral("zoomOutButton"), QStringLiteral("\u2212"), QStringLiteral("Zoom out"));
    fitView_ = button(QStringLiteral("fitViewButton"), QString(), QStringLiteral("Fit view"));
    fitView_->setIcon(fitViewIcon(palette().color(QPalette::ButtonText)));
    zoomLevel_ = button(QStringLiteral("zoomLevelButton"), QString(), QStringLiteral("Actual size"));
    zoomLevel_->setObjectName(QStringLiteral("zoomLevelButton"));
    // Wide enough for "300 %" at its smaller size.
    zoomLevel_->setFixedSize(kZoomLevelWidth, kZoomLevelHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(zoomIn_, 0, Qt::AlignHCenter);
    layout->addWidget(zoomOut_, 0, Qt::AlignHCenter);
    layout->addWidget(fitView_, 0, Qt::AlignHCenter);
    layout->addWidget(zoomLevel_, 0, Qt::AlignHCenter);
    connect(zoomIn_, &QToolButton::clicked, this, &CanvasZoomControls::zoomInClicked);
    connect(zoomOut_, &QToolButton::clicked, this, &CanvasZoomControls::zoomOutClicked);
    connect(fitView_, &QToolButton::clicked, this, &CanvasZoomControls::fitViewClicked);
    connect(zoomLevel_, &QToolButton::clicked, this, &CanvasZoomControls::actualSizeClicked);
    setZoomLevel(1);
    setAppTheme(ResolvedTheme::Light);
    adjustSize();
}

void CanvasZoomControls::setAppTheme(ResolvedTheme theme) {
    const AppChromeColors& colors = appChromeColors(theme);
    setStyleSheet(QStringLiteral("#canvasZoomControls { background: %1; border: 1px solid %2; border-radius: 8px; }"
                                 " QToolButton { color: %3; font-size: 16px; border: none; background: transparent; }"
                                 " QToolButton#zoomLevelButton { font-size: 10px; }")
                      .arg(cssColor(colors.surface), cssColor(colors.border), cssColor(colors.text)));
    setAttribute(Qt::WA_StyledBackground);
}

void CanvasZoomControls::setZoomLevel(double zoom) { zoomLevel_->setText(QString::fromStdString(zoomLevelText(zoom))); }

}  // namespace quillory
