/*
 * Builds a strip with a message and two buttons, and passes their clicks on as the bar's own
 * signals, so that whoever listens decides what reloading or keeping involves.
 */
#include "shell/window/ConflictBar.h"

#include <QHBoxLayout>
#include <QLabel>

namespace quillory {

ConflictBar::ConflictBar(QWidget* parent) : SurfaceFrame(SurfaceFrame::Fill::Window, Qt::BottomEdge, parent) {
    setObjectName(QStringLiteral("conflictBar"));
    setMinimumHeight(40);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(18, 7, 18, 8);
    row->setSpacing(10);
    auto* headline = shellLabel(QStringLiteral("conflictHeadline"), this, 13);
    QFont strong = headline->font();
    strong.setBold(true);
    headline->setFont(strong);
    headline->setText(QStringLiteral("File changed on disk."));
    auto* detail = shellLabel(QStringLiteral("conflictDetail"), this, 13);
    detail->setText(QStringLiteral("Your local edits were kept."));
    auto* reload = new BarButton(QStringLiteral("Reload from disk"), this);
    reload->setObjectName(QStringLiteral("reloadFromDisk"));
    auto* keep = new BarButton(QStringLiteral("Keep local"), this);
    keep->setObjectName(QStringLiteral("keepLocal"));
    row->addWidget(headline);
    row->addWidget(detail);
    row->addWidget(reload);
    row->addWidget(keep);
    // The stretch takes up the spare width, which keeps the labels and buttons together at the
    // start of the row.
    row->addStretch(1);
    connect(reload, &QAbstractButton::clicked, this, [this] { Q_EMIT reloadClicked(); });
    connect(keep, &QAbstractButton::clicked, this, [this] { Q_EMIT keepLocalClicked(); });
    // A child widget would otherwise appear along with its parent; hidden explicitly, it waits
    // until it is shown.
    hide();
}

}  // namespace quillory
