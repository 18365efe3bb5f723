#pragma once

// How the floating arrange bar fits a narrow canvas. Its buttons come in
// groups (the horizontal aligns, the vertical aligns, the distributes, node
// order, grouping); when the whole bar is wider than the canvas, groups
// leave it from the right, whole, for a "More" menu button at its end, so
// every command stays one click or two away and nothing is clipped. Widths
// are measured by the widgets; the rule only adds them up.

#include <cstddef>
#include <vector>

namespace quillory {

struct ArrangeBarMeasure {
    // Every button's width, in bar order.
    std::vector<int> buttons;
    // Whether each button starts a new group (the first one's is ignored).
    std::vector<bool> startsGroup;
    // Between two neighbouring items of the bar.
    int spacing = 0;
    // The extra gap in front of a group, beside the spacing.
    int groupGap = 0;
    // The bar's left and right padding together.
    int padding = 0;
    // The "More" menu button, which follows the last group shown after a
    // group gap.
    int moreButton = 0;
};

// The bar's width with the first `shown` buttons and, when that is not all
// of them, the "More" button.
int arrangeBarWidth(const ArrangeBarMeasure& measure, std::size_t shown);

// How many buttons, from the left, stay on a bar at most `available` pixels
// wide: all of them when they fit, else as many whole groups as fit beside
// the "More" button (none when even the first group does not).
std::size_t arrangeBarShown(const ArrangeBarMeasure& measure, int available);

}  // namespace quillory
