/*
 * Checks the width of a toolbar in each arrangement and the choice of arrangement for the space
 * available. All tests start from the same set of measurements, and the choice rests on the widths
 * the first test pins down: captions go first, then the exports share one menu.
 */
#include "shell/model/TopBarFit.h"

#include <gtest/gtest.h>

namespace quillory {
namespace {

// Eleven buttons as the toolbar has them: nine at 55 px, two exports at
// 66 px; 40 px without captions; 2 px gaps; two separators of 11 px.
TopBarMeasure toolbarOfEleven(int besideToolbar) {
    TopBarMeasure measure;
    measure.besideToolbar = besideToolbar;
    // The last two are the exports; grouping replaces both with a single menu button.
    measure.captionedButtons = {55, 55, 55, 55, 55, 55, 55, 67, 55, 66, 66};
    measure.exportButtons = 2;
    measure.captionedExportMenu = 55;
    measure.compactButton = 40;
    measure.buttonSpacing = 2;
    measure.separators = 22;
    return measure;
}

TEST(TopBarFit, ToolbarWidthAddsButtonsGapsAndSeparators) {
    const TopBarMeasure measure = toolbarOfEleven(0);
    struct Case {
        const char* name;
        TopBarFit fit;
        int want;
    };
    // There is one gap fewer than there are buttons. Grouping leaves ten buttons, so with captions
    // the sum is 440 + 67 + 55 + 18 + 22 = 602 px.
    const Case cases[] = {
        {"captions", {true, false}, 55 * 8 + 67 + 66 * 2 + 10 * 2 + 22},
        {"no captions", {false, false}, 11 * 40 + 10 * 2 + 22},
        {"grouped, no captions", {false, true}, 10 * 40 + 9 * 2 + 22},
        {"grouped with captions", {true, true}, 55 * 8 + 67 + 55 + 9 * 2 + 22},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(toolbarWidth(measure, c.fit), c.want);
    }
}

TEST(TopBarFit, TheToolbarGivesWayStepByStep) {
    // Captioned: 681 px; compact: 482 px; grouped: 440 px.
    struct Case {
        const char* name;
        int beside;
        int available;
        TopBarFit want;
    };
    // What counts is available minus beside, and an exact fit is enough. With 680 px left the
    // grouped bar with captions (602 px) would fit, yet the captions are dropped first.
    const Case cases[] = {
        {"wide window keeps everything", 560, 1440, {true, false}},
        {"captioned bar exactly fits", 560, 560 + 681, {true, false}},
        {"one pixel short drops the captions", 560, 560 + 680, {false, false}},
        {"compact bar exactly fits", 500, 500 + 482, {false, false}},
        {"one pixel short groups the exports", 500, 500 + 481, {false, true}},
        {"grouped bar exactly fits", 500, 500 + 440, {false, true}},
        {"nothing fits: the smallest arrangement", 900, 1000, {false, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fitTopBar(toolbarOfEleven(c.beside), c.available), c.want);
    }
}

TEST(TopBarFit, AToolbarWithoutExportsNeverGroups) {
    TopBarMeasure measure = toolbarOfEleven(0);
    measure.exportButtons = 0;
    // Without exports there is nothing to group, so the flag must not add a menu button.
    EXPECT_EQ(toolbarWidth(measure, {false, true}), toolbarWidth(measure, {false, false}));
}

}  // namespace
}  // namespace quillory
