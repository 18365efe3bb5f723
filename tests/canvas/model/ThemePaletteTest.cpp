/*
 * Pins the colours that a diagram's theme and background settings turn into. A theme setting is
 * resolved to light or dark against the app's own theme, the resolved theme selects a palette, and
 * a background then becomes a colour string or no colour at all. The background table expects the
 * same canvas colours, #ffffff and #0f172a, that the palette table fixes, so a change to either
 * has to be made in both.
 */
#include "canvas/model/ThemePalette.h"

#include <gtest/gtest.h>

namespace quillory {
namespace {

TEST(ThemePalette, BothThemesCarryTheirColours) {
    const ThemePalette& light = themePalette(ResolvedTheme::Light);
    const ThemePalette& dark = themePalette(ResolvedTheme::Dark);
    struct Case {
        const char* key;
        // These views borrow their text instead of copying it; `light` and `dark` stay bound until
        // the test ends, so the palettes outlive the table.
        std::string_view light;
        std::string_view dark;
        std::string_view wantLight;
        std::string_view wantDark;
    };
    const Case cases[] = {
        {"canvas", light.canvas, dark.canvas, "#ffffff", "#0f172a"},
        {"nodeFill", light.nodeFill, dark.nodeFill, "#ffffff", "#1e293b"},
        {"noteFill", light.noteFill, dark.noteFill, "#fff7c2", "#453c16"},
        {"nodeStroke", light.nodeStroke, dark.nodeStroke, "#334155", "#94a3b8"},
        {"text", light.text, dark.text, "#0f172a", "#f8fafc"},
        {"edge", light.edge, dark.edge, "#64748b", "#a5b4c7"},
        {"edgeLabel", light.edgeLabel, dark.edgeLabel, "#334155", "#e2e8f0"},
        {"edgeLabelBackground", light.edgeLabelBackground, dark.edgeLabelBackground, "#ffffff", "#1e293b"},
        {"groupFill", light.groupFill, dark.groupFill, "rgba(241, 245, 249, 0.5)", "rgba(30, 41, 59, 0.55)"},
        {"groupStroke", light.groupStroke, dark.groupStroke, "#94a3b8", "#64748b"},
        {"grid", light.grid, dark.grid, "#94a3b8", "#64748b"},
    };
    for (const auto& c : cases) {
        // The key is added to a failure's message, and since EXPECT_EQ does not stop the test, one
        // run reports every colour that differs.
        SCOPED_TRACE(c.key);
        EXPECT_EQ(c.light, c.wantLight);
        EXPECT_EQ(c.dark, c.wantDark);
    }
}

TEST(ThemePalette, AppThemeIsFollowedOnlyByApp) {
    EXPECT_EQ(resolveTheme(Theme::App, ResolvedTheme::Dark), ResolvedTheme::Dark);
    EXPECT_EQ(resolveTheme(Theme::App, ResolvedTheme::Light), ResolvedTheme::Light);
    // A fixed theme is paired with the opposite app theme, so a resolver that merely returned its
    // second argument would fail here.
    EXPECT_EQ(resolveTheme(Theme::Light, ResolvedTheme::Dark), ResolvedTheme::Light);
    EXPECT_EQ(resolveTheme(Theme::Dark, ResolvedTheme::Light), ResolvedTheme::Dark);
}

TEST(ThemePalette, BackgroundColourResolution) {
    const Background transparent{BackgroundType::Transparent, ""};
    const Background themed{BackgroundType::Theme, ""};
    const Background custom{BackgroundType::Custom, "#2563eb"};
    struct Case {
        const char* name;
        Appearance appearance;
        ResolvedTheme app;
        // An empty override leaves the diagram's own setting in force; one that is set replaces
        // it, even when it is Transparent.
        std::optional<Background> backgroundOverride;
        std::optional<Theme> themeOverride;
        std::optional<std::string> want;
    };
    // Where a row tests precedence, the losing inputs point to the other colour. With a dark
    // diagram in a dark app, only the Light override can give #ffffff. An unreadable custom colour
    // falls back to the canvas of the diagram's resolved theme: "#12node" on a light diagram in a
    // dark app gives #ffffff, not the app's #0f172a.
    const Case cases[] = {
        {"theme background on a dark diagram", {Theme::Dark, themed}, ResolvedTheme::Light, {}, {}, "#0f172a"},
        {"theme background on a light diagram", {Theme::Light, themed}, ResolvedTheme::Dark, {}, {}, "#ffffff"},
        {"theme override light beats a dark diagram",
         {Theme::Dark, themed},
         ResolvedTheme::Dark,
         {},
         Theme::Light,
         "#ffffff"},
        {"app theme follows the editor", {Theme::App, themed}, ResolvedTheme::Dark, {}, {}, "#0f172a"},
        {"app theme override follows the editor",
         {Theme::Light, themed},
         ResolvedTheme::Dark,
         {},
         Theme::App,
         "#0f172a"},
        {"custom under light", {Theme::Light, custom}, ResolvedTheme::Light, {}, {}, "#2563eb"},
        {"custom under dark", {Theme::Dark, custom}, ResolvedTheme::Dark, {}, {}, "#2563eb"},
        {"unreadable custom colour gives the light theme's",
         {Theme::Light, Background{BackgroundType::Custom, "#12node"}},
         ResolvedTheme::Dark,
         {},
         {},
         "#ffffff"},
        {"unreadable custom colour gives the dark theme's",
         {Theme::Dark, Background{BackgroundType::Custom, "not a colour"}},
         ResolvedTheme::Light,
         {},
         {},
         "#0f172a"},
        {"transparent under light", {Theme::Light, transparent}, ResolvedTheme::Light, {}, {}, std::nullopt},
        {"transparent under dark", {Theme::Dark, transparent}, ResolvedTheme::Dark, {}, {}, std::nullopt},
        {"background override replaces the document's",
         {Theme::Dark, transparent},
         ResolvedTheme::Light,
         Background{BackgroundType::Custom, "#ffffff"},
         {},
         "#ffffff"},
        {"transparent override hides a theme background",
         {Theme::Dark, themed},
         ResolvedTheme::Light,
         transparent,
         {},
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Optionals are compared whole: an expected nullopt matches only a result without a
        // colour, never an empty string.
        EXPECT_EQ(resolveBackgroundColor(c.appearance, c.app, c.backgroundOverride, c.themeOverride), c.want);
    }
}

// Any shell value tried here other than "dark" gives Light, "system" included, so an export does
// not fail on a word it cannot resolve.
TEST(ThemePalette, ExportUsesDarkOnlyWhenTheShellSaysDark) {
    EXPECT_EQ(appThemeForExport("dark"), ResolvedTheme::Dark);
    EXPECT_EQ(appThemeForExport("light"), ResolvedTheme::Light);
    EXPECT_EQ(appThemeForExport(""), ResolvedTheme::Light);
    EXPECT_EQ(appThemeForExport("system"), ResolvedTheme::Light);
}

}  // namespace
}  // namespace quillory
