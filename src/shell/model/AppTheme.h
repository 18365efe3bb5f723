#pragma once

// The editor's own light or dark look: the person's stored preference, the
// system's colour scheme, and the effective theme derived from both.

#include <optional>
#include <string_view>

#include "canvas/model/ThemePalette.h"

namespace quillory {

enum class AppThemePreference { System, Light, Dark };

// The per-user preference key and its values "system", "light", "dark".
inline constexpr std::string_view kAppThemePreferenceKey = "quillory-app-theme";
std::string_view toString(AppThemePreference preference);

// The stored value, exactly "light" or "dark"; any other value, or none,
// counts as "system".
AppThemePreference parseAppThemePreference(std::optional<std::string_view> stored);

// The preference, or the system scheme when the preference is "system".
ResolvedTheme effectiveAppTheme(AppThemePreference preference, ResolvedTheme systemScheme);

// The theme to force on the native window, or nothing to let it follow the
// system.
std::optional<ResolvedTheme> windowThemeOverride(AppThemePreference preference);

}  // namespace quillory
