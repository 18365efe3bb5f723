#pragma once

#include <string_view>

namespace quillory {

// Names the canvas rendering implementation: the `implementation` of every
// export result and the `renderer` of "getStatus", so the two always agree.
inline constexpr std::string_view kRendererIdentifier = "qt-graphics-scene";

}  // namespace quillory
