/*
 * Picks the roomiest toolbar arrangement that fits the bar by adding up measured widths. fitTopBar
 * tries each step from widest to tightest and asks toolbarWidth for its size.
 */
#include "shell/model/TopBarFit.h"

#include <algorithm>
#include <array>
#include <numeric>

namespace quillory {

int toolbarWidth(const TopBarMeasure& measure, const TopBarFit& fit) {
    const int count = static_cast<int>(measure.captionedButtons.size());
    // Clamped so that kept can't go negative, which would move the end iterator below before the
    // beginning.
    const int grouped = fit.exportsGrouped ? std::clamp(measure.exportButtons, 0, count) : 0;
    const int kept = count - grouped;
    int buttons = 0;
    if (fit.captionsShown) {
        buttons = std::accumulate(measure.captionedButtons.begin(), measure.captionedButtons.begin() + kept, 0);
    } else {
        buttons = kept * measure.compactButton;
    }
    int shown = kept;
    if (grouped > 0) {
        buttons += fit.captionsShown ? measure.captionedExportMenu : measure.compactButton;
        ++shown;
    }
    // Eleven buttons with two grouped leave 9 + 1 = 10 shown and 9 spacings.
    return buttons + std::max(0, shown - 1) * measure.buttonSpacing + measure.separators;
}

TopBarFit fitTopBar(const TopBarMeasure& measure, int available) {
    static constexpr std::array<TopBarFit, 3> kSteps{{{true, false}, {false, false}, {false, true}}};
    for (const TopBarFit& step : kSteps) {
        if (measure.besideToolbar + toolbarWidth(measure, step) <= available) return step;
    }
    return kSteps.back();
}

}  // namespace quillory
