#pragma once

// The canvas view's settings a person's choice keeps from one run to the
// next, stored per user beside the app theme preference.

#include <optional>
#include <string_view>

namespace quillory {

// Whether the mini-map shows: "shown" or "hidden".
inline constexpr std::string_view kMiniMapPreferenceKey = "quillory-mini-map";

// The stored value read back: only "hidden" hides the map, so a missing or
// unreadable value shows it.
bool miniMapShown(std::optional<std::string_view> stored);

std::string_view miniMapPreferenceValue(bool shown);

}  // namespace quillory
