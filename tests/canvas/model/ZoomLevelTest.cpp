/*
 * Checks the zoom label: a factor becomes a whole percentage, and a zoom that is not positive and
 * finite becomes a dash.
 */
#include "canvas/model/ZoomLevel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quillory {
namespace {

TEST(ZoomLevelTest, ShowsAWholePercentage) {
    struct Case {
        double zoom;
        const char* expected;
    };
    // Halves round up: 0.125 is 12.5 % and shows 13, while 0.994 is 99.4 % and stays at 99.
    const Case cases[] = {
        {1, "100 %"},
        {0.12, "12 %"},
        {3, "300 %"},
        {1.2 * 1.2, "144 %"},
        {1 / 1.2, "83 %"},
        {0.125, "13 %"},
        {0.994, "99 %"},
        {0.995, "100 %"},
        {0, "\u2013"},
        {-1, "\u2013"},
        {std::numeric_limits<double>::quiet_NaN(), "\u2013"},
        {std::numeric_limits<double>::infinity(), "\u2013"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        EXPECT_EQ(zoomLevelText(c.zoom), c.expected);
    }
}

}  // namespace
}  // namespace quillory
