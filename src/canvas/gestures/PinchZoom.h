#pragma once

// The zoom a pinch on a touchpad leads to. Each step of a pinch reports how
// much the fingers' spread grew since the step before (0.1 is a tenth
// wider), and the zoom grows by as much, about the point between them.

namespace quillory {

// The most one step may change the zoom by, either way: a stray reading
// never jumps the view.
inline constexpr double kMostPinchStepFactor = 2;

// The zoom after a pinch step of `growth` at `zoom`, before the view clamps
// it to its range. A reading that is not a finite number changes nothing.
double pinchedZoom(double zoom, double growth);

}  // namespace quillory
