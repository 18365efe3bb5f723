#pragma once

// The per-theme colour table every default colour of the canvas and of
// exported images comes from, and the two rules that turn a document's
// appearance into one concrete theme and one background colour.

#include <optional>
#include <string>
#include <string_view>

#include "document/Document.h"

namespace quillory {

// "light" or "dark".
std::string_view toString(ResolvedTheme theme);
std::optional<ResolvedTheme> parseResolvedTheme(std::string_view text);

struct ThemePalette {
    std::string_view canvas;
    std::string_view nodeFill;
    std::string_view noteFill;
    std::string_view nodeStroke;
    std::string_view text;
    std::string_view edge;
    std::string_view edgeLabel;
    std::string_view edgeLabelBackground;
    std::string_view groupFill;
    std::string_view groupStroke;
    std::string_view grid;
};

// The constant colour table of one theme.
const ThemePalette& themePalette(ResolvedTheme theme);

// "app" follows the editor's own theme; "light" and "dark" ignore it.
ResolvedTheme resolveTheme(Theme documentTheme, ResolvedTheme appTheme);

// The background colour to draw, or nothing for a transparent background.
// Overrides (from an export or render request) take the place of the
// document's own background and theme. A stored custom colour that is not a
// readable colour gives the theme's background.
std::optional<std::string> resolveBackgroundColor(const Appearance& appearance, ResolvedTheme appTheme,
                                                  const std::optional<Background>& backgroundOverride = std::nullopt,
                                                  const std::optional<Theme>& themeOverride = std::nullopt);

// The effective app theme as the editor shell publishes it: "dark" means
// dark, anything else (including nothing published yet) light.
ResolvedTheme appThemeForExport(std::string_view publishedAppTheme);

}  // namespace quillory
