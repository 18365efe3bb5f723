/*
 * Builds a column of four flat buttons that passes each click on as one of the widget's own
 * signals and changes no zoom itself. The constructor creates and stacks the buttons, then runs
 * both setters once, so the column has colours, icons and a level text before its owner calls
 * anything. From then on the owner pushes the theme and the zoom in through those setters.
 */
#include "canvas/view/CanvasZoomControls.h"

#include <QToolButton>
#include <QVBoxLayout>

#include "canvas/model/ZoomLevel.h"
#include "canvas/paint/ChromeColors.h"
#include "canvas/paint/InterfaceIcons.h"

namespace quillory {

namespace {

constexpr int kControlSize = 28;
constexpr int kIconSize = 16;
constexpr int kZoomLevelWidth = 40;
constexpr int kZoomLevelHeight = 20;

}  // namespace

CanvasZoomControls::CanvasZoomControls(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("canvasZoomControls"));
    // The object name given here is also what the style sheet's `#zoomLevelButton` rule matches.
    // Each button is a child of the column, which deletes it.
    const auto button = [this](const QString& name, const QString& accessible) {
        auto* result = new QToolButton(this);
        result->setObjectName(name);
        result->setAccessibleName(accessible);
        result->setToolTip(accessible);
        result->setFixedSize(kControlSize, kControlSize);
        result->setAutoRaise(true);
        return result;
    };
    zoomIn_ = button(QStringLiteral("zoomInButton"), QStringLiteral("Zoom in"));
    zoomOut_ = button(QStringLiteral("zoomOutButton"), QStringLiteral("Zoom out"));
    fitView_ = button(QStringLiteral("fitViewButton"), QStringLiteral("Fit view"));
    zoomLevel_ = button(QStringLiteral("zoomLevelButton"), QStringLiteral("Actual size"));
    // Wide enough for "300 %" at its smaller size.
    zoomLevel_->setFixedSize(kZoomLevelWidth, kZoomLevelHeight);
    auto* layout = new QVBoxLayout(this);
    // One pixel on each side keeps the buttons off the border the style sheet draws.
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
    // Takes the layout's size: 3 × 28 + 20 for the buttons plus 2 of margins makes 106 high, and
    // 40 + 2 makes 42 wide.
    adjustSize();
}

void CanvasZoomControls::setAppTheme(ResolvedTheme theme) {
    const AppChromeColors& colors = appChromeColors(theme);
    // The id selector keeps background and border to the column itself. The level button matches
    // both button rules, and the more specific one brings its text from 16 down to 10 pixels.
    setStyleSheet(QStringLiteral("#canvasZoomControls { background: %1; border: 1px solid %2; border-radius: 8px; }"
                                 " QToolButton { color: %3; font-size: 16px; border: none; background: transparent; }"
                                 " QToolButton#zoomLevelButton { font-size: 10px; }")
                      .arg(cssColor(colors.surface), cssColor(colors.border), cssColor(colors.text)));
    // A plain QWidget subclass does not paint its style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    // The icons are drawn in the theme's text colour, so they are made anew
    // with every theme.
    zoomIn_->setIcon(interfaceIcon(InterfaceIcon::ZoomIn, colors.text));
    zoomOut_->setIcon(interfaceIcon(InterfaceIcon::ZoomOut, colors.text));
    fitView_->setIcon(interfaceIcon(InterfaceIcon::FitView, colors.text));
    for (QToolButton* control : {zoomIn_, zoomOut_, fitView_}) control->setIconSize(QSize(kIconSize, kIconSize));
}

void CanvasZoomControls::setZoomLevel(double zoom) { zoomLevel_->setText(QString::fromStdString(zoomLevelText(zoom))); }

}  // namespace quillory
