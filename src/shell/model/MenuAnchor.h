#pragma once

// Where a context menu opened from the keyboard (the Menu key, Shift+F10)
// appears. It points at what it acts on: the corner of the selection as the
// person sees it, that is the elements' own outlines (not the handles drawn
// around them) cut to the part inside the canvas's viewport, and it stays
// whole on the screen.

#include <optional>

namespace quillory {

// A box in pixels: the viewport's, or the screen's.
struct MenuBox {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

struct MenuPoint {
    double x = 0;
    double y = 0;
    friend bool operator==(const MenuPoint&, const MenuPoint&) = default;
};

// In viewport pixels: the bottom-right corner of the part of `selection`
// inside `viewport`; the viewport's centre when nothing is selected or no
// part of the selection is in sight.
MenuPoint keyboardMenuAnchor(const std::optional<MenuBox>& selection, const MenuBox& viewport);

// In screen pixels: the top-left corner of a `width` × `height` menu opened
// at `anchor`, moved left and up just as far as it takes to lie on `screen`
// (against its left or top edge when the menu is the larger).
MenuPoint menuOnScreen(MenuPoint anchor, double width, double height, const MenuBox& screen);

}  // namespace quillory
