#include "shell/model/ArrangeBarFit.h"

#include <gtest/gtest.h>

namespace quillory {
namespace {

// Three groups of 2, 3 and 1 buttons, 40 px each; 2 px apart, 10 more in
// front of a group, 12 px padding, a 30 px "More" button. Whole: 12 + 6 x 40
// + 5 x 2 + 2 x 10 = 282.
ArrangeBarMeasure threeGroups(int moreButton = 30) {
    return ArrangeBarMeasure{
        {40, 40, 40, 40, 40, 40}, {true, false, true, false, false, true}, 2, 10, 12, moreButton,
    };
}

TEST(ArrangeBarFit, WidthAddsTheButtonsGapsAndMoreButton) {
    const ArrangeBarMeasure measure = threeGroups();
    struct Case {
        std::size_t shown;
        int width;
    };
    const Case cases[] = {
        {6, 282},
        // The first two groups, then the gap and "More": 12 + 200 + 4 x 2 + 10 + 2 + 10 + 30.
        {5, 272},
        {2, 12 + 80 + 2 + 2 + 10 + 30},
        // Only "More".
        {0, 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(arrangeBarWidth(measure, c.shown), c.width);
    }
}

TEST(ArrangeBarFit, GroupsLeaveWholeFromTheRight) {
    const ArrangeBarMeasure measure = threeGroups();
    struct Case {
        const char* name;
        int available;
        std::size_t shown;
    };
    const Case cases[] = {
        {"everything fits", 282, 6},
        {"wide room to spare", 1000, 6},
        {"one pixel short: the last group makes room for More", 281, 5},
        {"two groups beside More", 272, 5},
        {"one short of two groups", 271, 2},
        {"the first group beside More", 136, 2},
        {"not even the first group", 135, 0},
        {"nothing fits at all", 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(arrangeBarShown(measure, c.available), c.shown);
    }
}

// A "More" button wider than the last group cannot take its place alone:
// one pixel short of the whole bar, the group before it goes too.
TEST(ArrangeBarFit, AWideMoreButtonTakesTheGroupBeforeToo) {
    EXPECT_EQ(arrangeBarShown(threeGroups(50), 282), 6U);
    EXPECT_EQ(arrangeBarShown(threeGroups(50), 281), 2U);
}

TEST(ArrangeBarFit, AnEmptyBarShowsNothing) { EXPECT_EQ(arrangeBarShown(ArrangeBarMeasure{}, 100), 0U); }

}  // namespace
}  // namespace quillory
