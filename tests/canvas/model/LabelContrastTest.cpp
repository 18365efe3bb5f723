/*
 * Checks how a node's label colour is picked from its fill, its stored text colour and the theme,
 * and the colour arithmetic beneath that choice. A table runs nodeLabelColor over fills that are
 * absent, opaque, see-through or unreadable, on both themes. Direct checks of contrastRatio and
 * composite then pin the numbers for known colours.
 */
#include "canvas/model/LabelContrast.h"

#include <gtest/gtest.h>

namespace quillory {
namespace {

// The names go by theme, not by shade: kLightText is the dark ink of a light diagram, kDarkText
// the near-white of a dark one.
constexpr const char* kLightText = "#0f172a";
constexpr const char* kDarkText = "#f8fafc";

TEST(LabelContrast, LabelColourFollowsTheFillTheNodeSets) {
    struct Case {
        const char* name;
        std::optional<std::string> fill;
        std::optional<std::string> textColor;
        ResolvedTheme theme;
        std::string want;
    };
    // The red #dc2626 contrasts about 4.6 to 1 with the near-white text but only 3.7 to 1 with the
    // ink, so it gets the near-white even on a light diagram.
    const Case cases[] = {
        {"no fill, light theme", std::nullopt, std::nullopt, ResolvedTheme::Light, kLightText},
        {"no fill, dark theme", std::nullopt, std::nullopt, ResolvedTheme::Dark, kDarkText},
        {"pale note fill on a dark diagram", "#fff7c2", std::nullopt, ResolvedTheme::Dark, kLightText},
        {"white fill on a dark diagram", "#ffffff", std::nullopt, ResolvedTheme::Dark, kLightText},
        {"navy fill on a light diagram", "#1e3a8a", std::nullopt, ResolvedTheme::Light, kDarkText},
        {"dark fill on a dark diagram keeps the theme's text", "#1e293b", std::nullopt, ResolvedTheme::Dark, kDarkText},
        {"pale fill on a light diagram keeps the theme's text", "#e8f0ff", std::nullopt, ResolvedTheme::Light,
         kLightText},
        {"saturated red reads better in white", "#dc2626", std::nullopt, ResolvedTheme::Light, kDarkText},
        {"yellow reads better in ink", "#facc15", std::nullopt, ResolvedTheme::Dark, kLightText},
        {"named colour", "black", std::nullopt, ResolvedTheme::Light, kDarkText},
        {"faint black over a light canvas stays light", "rgba(0, 0, 0, 0.1)", std::nullopt, ResolvedTheme::Light,
         kLightText},
        {"faint white over a dark canvas stays dark", "#ffffff1a", std::nullopt, ResolvedTheme::Dark, kDarkText},
        {"unreadable fill gives the theme's text", "not a colour", std::nullopt, ResolvedTheme::Dark, kDarkText},
        {"stored text colour wins", "#ffffff", "#ff0000", ResolvedTheme::Dark, "#ff0000"},
        {"stored text colour wins without a fill", std::nullopt, "#123456", ResolvedTheme::Light, "#123456"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(nodeLabelColor(c.fill, c.textColor, c.theme), c.want);
    }
}

TEST(LabelContrast, RatioAndCompositingFollowTheirDefinitions) {
    const RgbaColor black{0, 0, 0, 1};
    const RgbaColor white{255, 255, 255, 1};
    // The ratio is (lighter + 0.05) / (darker + 0.05) in relative luminance, so black and white
    // give 1.05 / 0.05 = 21 in either order.
    EXPECT_NEAR(contrastRatio(black, white), 21.0, 1e-9);
    EXPECT_NEAR(contrastRatio(white, black), 21.0, 1e-9);
    EXPECT_NEAR(contrastRatio(white, white), 1.0, 1e-9);
    // Half-covering red over white gives 0.5 × 0 + 0.5 × 255 = 127.5 in green and blue, rounded up
    // to 128, and the result is opaque.
    EXPECT_EQ(composite({255, 0, 0, 0.5}, white), (RgbaColor{255, 128, 128, 1}));
    EXPECT_EQ(composite({10, 20, 30, 1}, white), (RgbaColor{10, 20, 30, 1}));
    EXPECT_EQ(composite({10, 20, 30, 0}, black), black);
}

}  // namespace
}  // namespace quillory
