/*
 * Settles which theme and which background colour a diagram is drawn with. A background is chosen
 * by its type: transparent gives no colour, a custom colour is passed on as written, and otherwise
 * the theme is resolved first and the canvas colour read from its table. Nothing is kept between
 * calls, so they may come in any order.
 */
#include "canvas/model/ThemePalette.h"

#include "canvas/model/CssColor.h"

namespace quillory {

namespace {

// The views point at string literals, so they stay valid for the whole run.
constexpr ThemePalette kLight{
    .canvas = "#ffffff",
    .nodeFill = "#ffffff",
    .noteFill = "#fff7c2",
    .nodeStroke = "#334155",
    .text = "#0f172a",
    .edge = "#64748b",
    .edgeLabel = "#334155",
    .edgeLabelBackground = "#ffffff",
    .groupFill = "rgba(241, 245, 249, 0.5)",
    .groupStroke = "#94a3b8",
    .grid = "#94a3b8",
};

constexpr ThemePalette kDark{
    .canvas = "#0f172a",
    .nodeFill = "#1e293b",
    .noteFill = "#453c16",
    .nodeStroke = "#94a3b8",
    .text = "#f8fafc",
    .edge = "#a5b4c7",
    .edgeLabel = "#e2e8f0",
    .edgeLabelBackground = "#1e293b",
    .groupFill = "rgba(30, 41, 59, 0.55)",
    .groupStroke = "#64748b",
    .grid = "#64748b",
};

}  // namespace

std::string_view toString(ResolvedTheme theme) { return theme == ResolvedTheme::Dark ? "dark" : "light"; }

// The match is exact: "Dark" or an empty text gives nothing, where appThemeForExport falls back to
// light.
std::optional<ResolvedTheme> parseResolvedTheme(std::string_view text) {
    if (text == "light") return ResolvedTheme::Light;
    if (text == "dark") return ResolvedTheme::Dark;
    return std::nullopt;
}

const ThemePalette& themePalette(ResolvedTheme theme) { return theme == ResolvedTheme::Dark ? kDark : kLight; }

ResolvedTheme resolveTheme(Theme documentTheme, ResolvedTheme appTheme) {
    switch (documentTheme) {
        case Theme::Light: return ResolvedTheme::Light;
        case Theme::Dark: return ResolvedTheme::Dark;
        case Theme::App: return appTheme;
    }
    return appTheme;
}

std::optional<std::string> resolveBackgroundColor(const Appearance& appearance, ResolvedTheme appTheme,
                                                  const std::optional<Background>& backgroundOverride,
                                                  const std::optional<Theme>& themeOverride) {
    // An override replaces type and colour together, so one of type Theme hides a stored custom
    // colour.
    const Background& background = backgroundOverride ? *backgroundOverride : appearance.background;
    switch (background.type) {
        case BackgroundType::Transparent: return std::nullopt;
        case BackgroundType::Custom:
            // A stored colour nobody can read must not stop every render: the
            // theme's is drawn instead. An override is the caller's to get right.
            if (backgroundOverride || parseCssColor(background.color)) return background.color;
            [[fallthrough]];
        case BackgroundType::Theme: {
            // The theme override counts whichever background was chosen: Dark gives "#0f172a" even
            // when the document and the app are light.
            const Theme theme = themeOverride ? *themeOverride : appearance.theme;
            return std::string(themePalette(resolveTheme(theme, appTheme)).canvas);
        }
    }
    return std::nullopt;
}

ResolvedTheme appThemeForExport(std::string_view publishedAppTheme) {
    return publishedAppTheme == "dark" ? ResolvedTheme::Dark : ResolvedTheme::Light;
}

}  // namespace quillory
