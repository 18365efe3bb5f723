#pragma once

// Where a shape added from the palette goes: in the middle of the view when
// that place is clear, else the first clear place down and to the right of
// it, so new shapes never land on top of each other or of what is drawn.

#include "document/Document.h"

namespace quillory {

// Between a new shape and every node it must keep clear of.
inline constexpr double kPlacementGap = 20;
// Each try lies this far right of and below the one before.
inline constexpr double kCascadeStep = 40;
// How many tries there are before the shape takes the middle anyway.
inline constexpr int kCascadeTries = 100;

// The centre for a new shape of `size` near `centre`: `centre` itself when
// the shape's box there keeps kPlacementGap from every node of `document`,
// else the first such centre of centre + k × (kCascadeStep, kCascadeStep),
// k = 1 .. kCascadeTries; `centre` when none of them is clear.
Point clearShapeCentre(const Document& document, Point centre, Size size);

}  // namespace quillory
