#pragma once

// The canvas view's zoom range, its steps, and how much room a fit leaves.

namespace quillory {

inline constexpr double kMinZoom = 0.12;
inline constexpr double kMaxZoom = 3;
inline constexpr double kFitPadding = 0.18;
inline constexpr double kFirstFitPadding = 0.2;
inline constexpr double kZoomStep = 1.2;
inline constexpr int kFitAnimationMs = 250;

}  // namespace quillory
