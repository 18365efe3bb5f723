/*
 * Checks the size of the box in which a label is edited: its width follows the widest line of
 * text, its height the number of lines.
 */
#include "canvas/gestures/LabelEditorBox.h"

#include <gtest/gtest.h>

#include <limits>

namespace quillory {
namespace {

TEST(LabelEditorBox, WidthFollowsTheTextWithinItsRoom) {
    struct Case {
        const char* name;
        double widestLine;
        double room;
        double expected;
    };
    const double chrome = kLabelEditorSideChrome;
    // The room is applied after the minimum, so a room of 30 wins over it and a negative room
    // gives 0. Text 180 wide in a room of 180 stays at 180, since its frame no longer fits beside
    // it.
    const Case cases[] = {
        {"short text: the text and its frame", 60, 180, 60 + chrome},
        {"empty text: the minimum", 0, 180, kLabelEditorMinimumWidth},
        {"text that would fit the minimum", 10, 180, kLabelEditorMinimumWidth},
        {"text as wide as the room: the room, so it wraps", 180, 180, 180},
        {"longer text: still the room", 900, 180, 180},
        {"a room below the minimum is all there is", 0, 30, 30},
        {"no room at all", 50, -5, 0},
        {"a width that cannot be measured fills the room", std::numeric_limits<double>::quiet_NaN(), 120, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(labelEditorWidth(c.widestLine, c.room), c.expected);
    }
}

TEST(LabelEditorBox, HeightShowsEveryLine) {
    struct Case {
        const char* name;
        int lines;
        double lineSpacing;
        double expected;
    };
    const double chrome = kLabelEditorTopChrome;
    // Lines count as at least one, then lines × spacing + chrome: 3 × 18 = 54 plus the chrome.
    const Case cases[] = {
        {"one line", 1, 18, 18 + chrome},
        {"three wrapped lines", 3, 18, 54 + chrome},
        {"no text still takes a line", 0, 18, 18 + chrome},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(labelEditorHeight(c.lines, c.lineSpacing), c.expected);
    }
}

}  // namespace
}  // namespace quillory
