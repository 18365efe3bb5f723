/*
 * Checks the zoom and centre that fit a content box into a viewport whose bottom right corner is
 * covered. The table fixes exact answers for chosen layouts, while the second test maps fitted
 * boxes of many shapes back to viewport pixels and checks the result without knowing which band
 * was picked.
 */
#include "canvas/model/ViewFit.h"

#include <gtest/gtest.h>

namespace quillory {
namespace {

TEST(ViewFit, ContentStaysOutOfTheCoveredCorner) {
    struct Case {
        const char* name;
        // In order: content box, viewport size, padding, size of the covered corner, and two zoom
        // bounds, of which the last caps the zoom.
        ViewFitRequest request;
        // The centre is the content point shown at the viewport's middle, so moving content left
        // on screen means a larger centre x.
        ViewFit want;
    };
    // Padding enlarges the content before fitting: 1000 × 1.25 = 1250, and 1000 / 1250 gives zoom
    // 0.8. Shifts into a band are in pixels and must be divided by the zoom: a 40 px band has its
    // middle at 20, 30 px left of 50, which at zoom 3 is 10 units, so the centre moves from 5 to
    // 15.
    const Case cases[] = {
        {"nothing covered: the whole viewport", {{0, 0, 1000, 500}, {1000, 500}, 0, {}, 0.1, 3}, {1, {500, 250}}},
        {"padding shrinks the fit", {{0, 0, 1000, 500}, {1000, 500}, 0.25, {}, 0.1, 3}, {0.8, {500, 250}}},
        {"wide content clears the corner below it",
         {{0, 0, 1000, 200}, {1000, 600}, 0, {200, 150}, 0.1, 3},
         {1, {500, 100}}},
        {"square content fits left of the corner",
         {{0, 0, 400, 400}, {1000, 400}, 0, {400, 100}, 0.1, 3},
         // 600 × 400 band left of the corner: zoom 1, content centred at x 300.
         {1, {200 + 200, 200}}},
        {"a wide band above the corner wins for wide content",
         {{0, 0, 1000, 100}, {1000, 400}, 0, {200, 200}, 0.1, 3},
         // Whole-viewport zoom 1 puts the content's lower edge at 250,
         // inside the corner's rows 200..400 only if it reaches x > 800:
         // it does (x to 1000). Above the corner: 1000 × 200, zoom 1, its
         // centre 100 px above the viewport's.
         {1, {500, 50 + 100}}},
        {"tiny content at the zoom limit stays centred when clear",
         {{0, 0, 10, 10}, {1000, 500}, 0, {200, 150}, 0.1, 3},
         {3, {5, 5}}},
        {"the zoom limit holds in a band; ties go to the left band",
         {{0, 0, 10, 10}, {100, 100}, 0, {60, 60}, 0.1, 3},
         {3, {5 + 30 / 3.0, 5}}},
        {"a corner as wide as the viewport leaves the band above",
         {{0, 0, 100, 100}, {400, 400}, 0, {400, 200}, 0.1, 10},
         {2, {50, 50 + 100 / 2.0}}},
        {"empty content counts as one unit", {{5, 5, 0, 0}, {100, 100}, 0, {}, 0.1, 3}, {3, {5, 5}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ViewFit fit = fitContent(c.request);
        EXPECT_NEAR(fit.zoom, c.want.zoom, 1e-9);
        EXPECT_NEAR(fit.centre.x, c.want.centre.x, 1e-9);
        EXPECT_NEAR(fit.centre.y, c.want.centre.y, 1e-9);
    }
}

// Whatever the shapes, the fitted content's box in viewport pixels never
// reaches into the covered corner.
TEST(ViewFit, FittedContentNeverOverlapsTheCorner) {
    const Size viewport{900, 600};
    const Size corner{215, 165};
    for (double width : {50.0, 300.0, 900.0, 2000.0}) {
        for (double height : {50.0, 300.0, 600.0, 2000.0}) {
            SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
            const ViewBox content{-100, 40, width, height};
            const ViewFit fit = fitContent({content, viewport, 0.18, corner, 0.12, 3});
            // Inverse of the fit: the distance from the centre is scaled by the zoom and counted
            // from the viewport's middle.
            const double left = viewport.width / 2 + (content.x - fit.centre.x) * fit.zoom;
            const double top = viewport.height / 2 + (content.y - fit.centre.y) * fit.zoom;
            const double right = left + width * fit.zoom;
            const double bottom = top + height * fit.zoom;
            EXPECT_GE(left, -1e-6);
            EXPECT_GE(top, -1e-6);
            // Both conditions are needed: the corner starts at x 685 and y 435, and a box may pass
            // either line as long as it does not pass both.
            const bool overlaps =
                right > viewport.width - corner.width + 1e-6 && bottom > viewport.height - corner.height + 1e-6;
            EXPECT_FALSE(overlaps) << left << " " << top << " " << right << " " << bottom;
        }
    }
}

}  // namespace
}  // namespace quillory
