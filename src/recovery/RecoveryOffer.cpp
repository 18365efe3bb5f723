/*
 * Builds a row with a text and two buttons, and fills it once from the offer that exists at
 * construction. A click calls into CrashRecovery, and the row hides only when offerClosed comes
 * back, so a failed restore leaves it open for another try.
 */
#include "recovery/RecoveryOffer.h"

#include <exception>

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "recovery/CrashRecovery.h"

namespace quillory {

std::string recoveryOfferText(std::int64_t savedAtMs, std::int64_t nowMs) {
    const QDateTime saved = QDateTime::fromMSecsSinceEpoch(savedAtMs);
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(nowMs);
    // Local calendar days are compared, not elapsed time: a copy from 23:59:50 read at 00:00:10
    // already shows its date.
    const QString time = saved.date() == now.date() ? saved.toString(QStringLiteral("HH:mm:ss"))
                                                    : saved.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    return "Restore unsaved changes from " + time.toStdString();
}

RecoveryOffer::RecoveryOffer(CrashRecovery& recovery, DiscardGuard guard, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("recoveryOffer"));
    auto* text = new QLabel(this);
    text->setObjectName(QStringLiteral("recoveryOfferText"));
    auto* restore = new QPushButton(QStringLiteral("Restore"), this);
    restore->setObjectName(QStringLiteral("restoreRecovery"));
    auto* discard = new QPushButton(QStringLiteral("Discard"), this);
    discard->setObjectName(QStringLiteral("discardRecovery"));
    for (QPushButton* button : {restore, discard}) {
        button->setFont(text->font());
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
    }
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(text);
    row->addWidget(restore);
    row->addWidget(discard);

    if (recovery.offer()) {
        text->setText(QString::fromStdString(
            recoveryOfferText(recovery.offer()->savedAtMs, QDateTime::currentMSecsSinceEpoch())));
    }
    // One check is enough, since CrashRecovery takes an offer only in its constructor.
    setVisible(recovery.offer().has_value());
    connect(restore, &QPushButton::clicked, this, [&recovery, text, guard = std::move(guard)] {
        // The guard may keep this and call it after the click has returned, so it captures what it
        // needs by itself; the label and the recovery object must still exist then.
        auto restoreNow = [&recovery, text] {
            try {
                recovery.restore();
            } catch (const std::exception& error) {
                // The reason replaces the offer's text, while both buttons stay usable.
                text->setText(QString::fromUtf8(error.what()));
            }
        };
        // Changes made while the offer was open are not replaced unasked.
        if (guard) {
            guard(restoreNow);
        } else {
            restoreNow();
        }
    });
    connect(discard, &QPushButton::clicked, this, [&recovery] { recovery.discardOffer(); });
    connect(&recovery, &CrashRecovery::offerClosed, this, [this] { hide(); });
}

}  // namespace quillory
