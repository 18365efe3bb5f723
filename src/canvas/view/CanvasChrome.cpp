/*
 * Builds the widgets that float over the canvas and keeps their looks and places in step. Here the
 * toggle button's checked state is the record of whether the mini-map shows: a click and
 * setMiniMapShown() both change it, and its toggled signal then shows or hides the map, renews the
 * button's texts and runs place() on the last area. The constructor neither places nor themes the
 * widgets; place() and setAppTheme() do that.
 */
#include "canvas/view/CanvasChrome.h"

#include <QToolButton>
#include <QWidget>

#include "canvas/paint/ChromeColors.h"
#include "canvas/paint/InterfaceIcons.h"

#include "canvas/view/CanvasMiniMap.h"
#include "canvas/view/CanvasZoomControls.h"
#include "canvas/view/ConnectModeChip.h"
#include "canvas/view/EmptyCanvasMessage.h"

namespace quillory {

namespace {

constexpr int kChromeMargin = 15;
constexpr int kToggleSize = 26;
constexpr int kToggleGap = 6;
// The connect-mode chip's box lies this far below the canvas's top.
constexpr int kConnectChipTop = 14;

}  // namespace

CanvasChrome::CanvasChrome(QWidget& view)
    : miniMap_(new CanvasMiniMap(&view)),
      zoomControls_(new CanvasZoomControls(&view)),
      emptyMessage_(new EmptyCanvasMessage(&view)),
      connectChip_(new ConnectModeChip(&view)),
      miniMapToggle_(new QToolButton(&view)) {
    miniMapToggle_->setObjectName(QStringLiteral("miniMapToggle"));
    miniMapToggle_->setCheckable(true);
    miniMapToggle_->setChecked(true);
    miniMapToggle_->setFixedSize(kToggleSize, kToggleSize);
    miniMapToggle_->setIconSize(QSize(16, 16));
    miniMapToggle_->setCursor(Qt::PointingHandCursor);
    // Checking the button above came before the connection below, so the handler has not run yet
    // and the first texts are set by hand.
    showToggleTexts();
    QObject::connect(miniMapToggle_, &QToolButton::toggled, miniMapToggle_, [this](bool shown) {
        miniMap_->setVisible(shown);
        showToggleTexts();
        // The button's own place depends on whether the map shows, so the layout runs again on the
        // area kept by the last place().
        place(area_);
    });
}

void CanvasChrome::showToggleTexts() {
    const QString text =
        miniMapToggle_->isChecked() ? QStringLiteral("Hide mini map") : QStringLiteral("Show mini map");
    miniMapToggle_->setToolTip(text);
    miniMapToggle_->setAccessibleName(text);
}

// Qt emits toggled only when the state changes, so asking for the state already set lays nothing
// out.
void CanvasChrome::setMiniMapShown(bool shown) { miniMapToggle_->setChecked(shown); }

bool CanvasChrome::miniMapShown() const { return miniMapToggle_->isChecked(); }

// With the map hidden the corner is 15 + 26 = 41 units each way. With a 200 × 150 map it is 15 +
// 200 = 215 wide and 15 + 150 + 6 + 26 = 197 high.
QSize CanvasChrome::coveredCorner() const {
    if (!miniMapShown()) return {kChromeMargin + kToggleSize, kChromeMargin + kToggleSize};
    return {kChromeMargin + miniMap_->width(), kChromeMargin + miniMap_->height() + kToggleGap + kToggleSize};
}

void CanvasChrome::setAppTheme(ResolvedTheme theme) {
    const AppChromeColors& colors = appChromeColors(theme);
    miniMapToggle_->setStyleSheet(
        QStringLiteral("QToolButton { background: %1; border: 1px solid %2; border-radius: 6px; }"
                       " QToolButton:hover { border-color: %3; }")
            .arg(cssColor(colors.surface), cssColor(colors.border), cssColor(colors.accent)));
    miniMapToggle_->setIcon(interfaceIcon(InterfaceIcon::MiniMap, colors.text));
    miniMap_->setAppTheme(theme);
    zoomControls_->setAppTheme(theme);
    emptyMessage_->setAppTheme(theme);
    connectChip_->setAppTheme(theme);
}

void CanvasChrome::place(QRect area) {
    area_ = area;
    // QRect::right() is left + width - 1, so an 800 × 600 area at the origin gives right = 784 and
    // bottom = 584.
    const int right = area.right() - kChromeMargin;
    const int bottom = area.bottom() - kChromeMargin;
    miniMap_->move(right - miniMap_->width(), bottom - miniMap_->height());
    // Above the map's right edge while it shows; in its corner when not.
    const int toggleBottom = miniMapShown() ? bottom - miniMap_->height() - kToggleGap : bottom;
    miniMapToggle_->move(right - kToggleSize, toggleBottom - kToggleSize);
    // The size is brought up to date first, because the move below works from the height.
    zoomControls_->adjustSize();
    zoomControls_->move(area.left() + kChromeMargin, area.bottom() - kChromeMargin - zoomControls_->height());
    emptyMessage_->adjustSize();
    emptyMessage_->move(area.center() - QPoint(emptyMessage_->width() / 2, emptyMessage_->height() / 2));
    placeConnectChip(area);
    miniMap_->raise();
    miniMapToggle_->raise();
    zoomControls_->raise();
    emptyMessage_->raise();
    connectChip_->raise();
}

void CanvasChrome::placeConnectChip(QRect area) {
    connectChip_->placeAt(area.center().x(), area.top() + kConnectChipTop);
}

}  // namespace quillory
