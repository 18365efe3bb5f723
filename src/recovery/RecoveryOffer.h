#pragma once

// The status bar's offer of an earlier run's unsaved changes: "Restore
// unsaved changes from {time}" with Restore and Discard. Thin: the buttons
// call CrashRecovery, and the offer hides itself once answered.

#include <cstdint>
#include <functional>
#include <string>

#include <QWidget>

namespace quillory {

class CrashRecovery;

// "Restore unsaved changes from {time}": the time of day ("14:05:09") for a
// copy recorded today, otherwise the date too ("2026-12-31 14:05").
std::string recoveryOfferText(std::int64_t savedAtMs, std::int64_t nowMs);

class RecoveryOffer : public QWidget {
    Q_OBJECT

public:
    // Runs its argument once the open document may be replaced (after the
    // discard question, when there are unsaved changes).
    using DiscardGuard = std::function<void(std::function<void()> carryOn)>;

    // Shown only while `recovery` has an offer; `recovery` must outlive it.
    // Restore goes through `guard` when one is given.
    RecoveryOffer(CrashRecovery& recovery, DiscardGuard guard = {}, QWidget* parent = nullptr);
};

}  // namespace quillory
