/*
 * Builds a small panel that stays hidden until announce places it and starts its timer. The
 * timeout or a press of the button hides it again. The press also emits showRequested, and moving
 * the view is left to whoever listens.
 */
#include "canvas/view/AgentChangeNotice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "canvas/paint/ChromeColors.h"
#include "canvas/paint/InterfaceIcons.h"

namespace quillory {
namespace {

// Above the zoom controls' and mini-map's row.
constexpr int kBottomMargin = 24;

}  // namespace

AgentChangeNotice::AgentChangeNotice(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("agentChangeNotice"));
    // Without this attribute a QWidget subclass does not paint its style sheet background.
    setAttribute(Qt::WA_StyledBackground);
    text_ = new QLabel(QStringLiteral("An agent changed the diagram outside the view"), this);
    text_->setFont(interfaceFont(12));
    show_ = new QPushButton(QStringLiteral("Show"), this);
    show_->setObjectName(QStringLiteral("agentChangeShow"));
    show_->setFont(interfaceFont(12, QFont::DemiBold));
    show_->setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 6, 6);
    row->setSpacing(10);
    row->addWidget(text_);
    row->addWidget(show_);
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    timer_->setInterval(kShownMs);
    connect(timer_, &QTimer::timeout, this, &QWidget::hide);
    connect(show_, &QPushButton::clicked, this, [this] {
        // The timer runs on, harmlessly: its later hide finds the notice hidden, and a new
        // announce restarts it.
        hide();
        Q_EMIT showRequested();
    });
    setAppTheme(ResolvedTheme::Light);
    hide();
}

void AgentChangeNotice::setAppTheme(ResolvedTheme theme) {
    const AppChromeColors& colors = appChromeColors(theme);
    setStyleSheet(
        QStringLiteral("#agentChangeNotice { background: %1; border: 1px solid %2; border-radius: 8px; }"
                       " QLabel { color: %3; background: transparent; }"
                       " QPushButton { color: %4; background: transparent; border: 1px solid %4;"
                       " border-radius: 6px; padding: 3px 10px; }")
            .arg(cssColor(colors.surface), cssColor(colors.border), cssColor(colors.text), cssColor(colors.accent)));
}

void AgentChangeNotice::announce(QRect area) {
    // The size must be settled first, as the position is worked out from it. In an 800 by 600 area
    // at the origin, a 300 by 40 notice lands at 249, 535.
    adjustSize();
    move(area.center().x() - width() / 2, area.bottom() - kBottomMargin - height());
    show();
    raise();
    // Starting a running timer restarts it, so a repeated notice gets its full time.
    timer_->start();
}

QString AgentChangeNotice::text() const { return text_->text(); }

}  // namespace quillory
