/*
 * Checks where a menu opened from the keyboard appears. keyboardMenuAnchor turns the selection
 * into a point inside the viewport, and menuOnScreen moves a menu's top-left corner so that the
 * menu fits on the screen.
 */
#include "shell/model/MenuAnchor.h"

#include <gtest/gtest.h>

#include <ostream>

namespace quillory {

void PrintTo(const MenuPoint& point, std::ostream* os) { *os << "(" << point.x << ", " << point.y << ")"; }

namespace {

// A box holds its left, top, right and bottom edges, not a width and height.
constexpr MenuBox kViewport{0, 0, 800, 600};

TEST(MenuAnchor, PointsAtTheSelectionsVisibleCorner) {
    struct Case {
        const char* name;
        std::optional<MenuBox> selection;
        MenuPoint anchor;
    };
    const Case cases[] = {
        {"wholly in sight", MenuBox{100, 50, 300, 150}, {300, 150}},
        {"running off the right", MenuBox{700, 50, 1000, 150}, {800, 150}},
        {"running off the bottom", MenuBox{100, 500, 300, 900}, {300, 600}},
        {"larger than the viewport", MenuBox{-100, -100, 2000, 2000}, {800, 600}},
        {"only its top-left in sight", MenuBox{-50, -50, 20, 10}, {20, 10}},
        {"wholly out of sight", MenuBox{900, 50, 1000, 150}, {400, 300}},
        {"touching the edge from outside", MenuBox{-100, 50, 0, 150}, {400, 300}},
        {"nothing selected", std::nullopt, {400, 300}},
    };
    // The anchor is the bottom-right corner of the selection's part in sight: a right edge at 1000
    // is cut to 800. If no area is in sight, as with a right edge at exactly 0, the viewport's
    // middle (400, 300) is used.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(keyboardMenuAnchor(c.selection, kViewport), c.anchor);
    }
}

TEST(MenuAnchor, TheMenuStaysWholeOnTheScreen) {
    constexpr MenuBox screen{0, 0, 1920, 1080};
    struct Case {
        const char* name;
        MenuPoint anchor;
        double width;
        double height;
        MenuPoint topLeft;
    };
    const Case cases[] = {
        {"room to spare", {500, 400}, 200, 300, {500, 400}},
        {"at the right edge", {1800, 400}, 200, 300, {1720, 400}},
        {"at the bottom edge", {500, 1000}, 200, 300, {500, 780}},
        {"in the bottom-right corner", {1910, 1070}, 200, 300, {1720, 780}},
        {"exactly fitting", {1720, 780}, 200, 300, {1720, 780}},
        {"taller than the screen", {500, 400}, 200, 1500, {500, 0}},
    };
    // At x 1800 a menu 200 wide would end at 2000, so it moves to 1920 - 200 = 1720. A menu of
    // height 1500 cannot fit in 1080; its top stays at 0 and its bottom runs off.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(menuOnScreen(c.anchor, c.width, c.height, screen), c.topLeft);
    }
    // A screen that does not start at the origin (a second monitor).
    EXPECT_EQ(menuOnScreen({3900, 500}, 200, 300, MenuBox{1920, 0, 3840, 1080}), (MenuPoint{3640, 500}));
    // The left limit is the screen's own edge 1920, not 0.
    EXPECT_EQ(menuOnScreen({1000, 500}, 200, 300, MenuBox{1920, 0, 3840, 1080}), (MenuPoint{1920, 500}));
}

}  // namespace
}  // namespace quillory
