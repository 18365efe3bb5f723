#include "shell/model/ArrangeBarFit.h"

namespace quillory {

namespace {

bool groupStart(const ArrangeBarMeasure& measure, std::size_t index) {
    return index > 0 && index < measure.startsGroup.size() && measure.startsGroup[index];
}

}  // namespace

int arrangeBarWidth(const ArrangeBarMeasure& measure, std::size_t shown) {
    const std::size_t count = measure.buttons.size();
    if (shown > count) shown = count;
    int width = measure.padding;
    for (std::size_t i = 0; i < shown; ++i) {
        if (i > 0) width += measure.spacing + (groupStart(measure, i) ? measure.groupGap : 0);
        width += measure.buttons[i];
    }
    if (shown < count) width += (shown > 0 ? measure.spacing + measure.groupGap : 0) + measure.moreButton;
    return width;
}

std::size_t arrangeBarShown(const ArrangeBarMeasure& measure, int available) {
    const std::size_t count = measure.buttons.size();
    if (arrangeBarWidth(measure, count) <= available) return count;
    // Try the group ends from the right: a bar that ends at button k ends a
    // group when button k starts the next one.
    for (std::size_t shown = count - 1; shown > 0; --shown) {
        if (groupStart(measure, shown) && arrangeBarWidth(measure, shown) <= available) return shown;
    }
    return 0;
}

}  // namespace quillory
