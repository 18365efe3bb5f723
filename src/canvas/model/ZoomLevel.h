#pragma once

// The zoom level as the canvas's controls show it.

#include <string>

namespace quillory {

// The zoom as a whole percentage, halves rounded up: "100 %", "12 %",
// "300 %"; "–" for a zoom that is not a finite number above 0.
std::string zoomLevelText(double zoom);

}  // namespace quillory
