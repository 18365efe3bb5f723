#pragma once

// How big the in-place label editor is: as wide as its text, between a
// small minimum and the room it has (a node's width), and then as tall as
// the text wrapped to that width, so every line shows and the first never
// scrolls away. All sizes are in screen pixels.

namespace quillory {

// The room the field's frame takes around its text: padding 6 and the
// 1-pixel outline at each side, and a little more for the cursor.
inline constexpr double kLabelEditorSideChrome = 2 * 6 + 2 * 1 + 4;
// Padding 3 above and below and the outline.
inline constexpr double kLabelEditorTopChrome = 2 * 3 + 2 * 1 + 4;
// A connector's label has no node around it: the field grows to this many
// canvas units before it wraps.
inline constexpr double kConnectorLabelEditorRoom = 240;
// An empty field still takes a few characters.
inline constexpr double kLabelEditorMinimumWidth = 48;

// The editor's width for text whose widest line is `widestLine` wide, with
// at most `room`. A room smaller than the minimum is all there is.
double labelEditorWidth(double widestLine, double room);

// The editor's height for `lines` lines (at least one) of `lineSpacing`.
double labelEditorHeight(int lines, double lineSpacing);

}  // namespace quillory
