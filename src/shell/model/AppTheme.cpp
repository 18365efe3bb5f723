/*
 * Converts the theme preference to and from its stored text, and resolves it by asking for a
 * forced theme first and taking the system scheme when there is none.
 */
#include "shell/model/AppTheme.h"

namespace quillory {

std::string_view toString(AppThemePreference preference) {
    switch (preference) {
        case AppThemePreference::Light: return "light";
        case AppThemePreference::Dark: return "dark";
        case AppThemePreference::System: break;
    }
    return "system";
}

AppThemePreference parseAppThemePreference(std::optional<std::string_view> stored) {
    // An empty optional compares unequal to the literal, so a missing value needs no check of its
    // own and falls through to System.
    if (stored == "light") return AppThemePreference::Light;
    if (stored == "dark") return AppThemePreference::Dark;
    return AppThemePreference::System;
}

ResolvedTheme effectiveAppTheme(AppThemePreference preference, ResolvedTheme systemScheme) {
    return windowThemeOverride(preference).value_or(systemScheme);
}

std::optional<ResolvedTheme> windowThemeOverride(AppThemePreference preference) {
    switch (preference) {
        case AppThemePreference::Light: return ResolvedTheme::Light;
        case AppThemePreference::Dark: return ResolvedTheme::Dark;
        case AppThemePreference::System: break;
    }
    return std::nullopt;
}

}  // namespace quillory
