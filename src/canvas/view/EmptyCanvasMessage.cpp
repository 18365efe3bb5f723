#include "canvas/view/EmptyCanvasMessage.h"

#include <QLabel>
#include <QVBoxLayout>

#include "canvas/paint/ChromeColors.h"

namespace quillory {

EmptyCanvasMessage::EmptyCanvasMessage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("emptyCanvasMessage"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    icon_ = new QLabel(QStringLiteral("\u25c7"), this);
    icon_->setObjectName(QStringLiteral("emptyCanvasIcon"));
    icon_->setFixedSize(64, 64);
    icon_->setAlignment(Qt::AlignCenter);
    heading_ = new QLabel(QStringLiteral("Build your diagram"), this);
    heading_->setObjectName(QStringLiteral("emptyCanvasHeading"));
    heading_->setAlignment(Qt::AlignCenter);
    text_ = new QLabel(QStringLiteral("Add a shape or connection from the palette."), this);
    text_->setObjectName(QStringLiteral("emptyCanvasText"));
    text_->setAlignment(Qt::AlignCenter);
    text_->setWordWrap(true);
    text_->setMaximumWidth(340);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(icon_, 0, Qt::AlignHCenter);
    layout->addWidget(heading_, 0, Qt::AlignHCenter);
    layout->addWidget(text_, 0, Qt::AlignHCenter);
    setAppTheme(ResolvedTheme::Light);
}

void EmptyCanvasMessage::setAppTheme(ResolvedTheme theme) {
    const AppChromeColors& colors = appChromeColors(theme);
    icon_->setStyleSheet(QStringLiteral("background: %1; border: 1px solid %2; border-radius: 16px; font-size: 30px;"
                                        " color: %3;")
                             .arg(cssColor(colors.surface), cssColor(colors.border), cssColor(colors.muted)));
    heading_->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: bold; color: %1; background: transparent;")
                                .arg(cssColor(colors.text)));
    text_->setStyleSheet(
        QStringLiteral("font-size: 13px; color: %1; background: transparent;").arg(cssColor(colors.muted)));
    adjustSize();
}

}  // namespace quillory
