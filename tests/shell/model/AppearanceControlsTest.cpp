/*
 * Checks the rules behind the theme and background choices as plain functions, with no window
 * involved. One group turns a stored text into an app theme preference, then combines it with the
 * system's scheme into the effective theme and an optional window override. The other goes from a
 * document's appearance to the indices and colour the controls show, and from a user's choice back
 * to an operation that changes the document. The cases are tables, and each row is traced so that
 * a failure names its case.
 */
#include "shell/model/AppearanceControls.h"

#include <gtest/gtest.h>

#include "shell/model/AppTheme.h"

namespace quillory {
namespace {

// Builds the expected operation by hand: the appearance patch is filled in and everything else
// keeps its default. A member left empty in that patch means the change does not touch it.
Operation metadataChange(AppearancePatch appearance) {
    DocumentMetadataPatch patch;
    patch.appearance = std::move(appearance);
    return Operation(op::SetDocumentMetadata{std::move(patch)});
}

// Matching is exact. A missing value, an empty one, different case ("Dark"), a leading space or an
// unknown word all fall back to System rather than failing, so a damaged setting still yields a
// usable theme.
TEST(AppThemeTest, ReadsTheStoredPreference) {
    const struct {
        std::optional<std::string_view> stored;
        AppThemePreference expected;
    } cases[] = {
        {"light", AppThemePreference::Light},   {"dark", AppThemePreference::Dark},
        {"system", AppThemePreference::System}, {std::nullopt, AppThemePreference::System},
        {"", AppThemePreference::System},       {"Dark", AppThemePreference::System},
        {" light", AppThemePreference::System}, {"app", AppThemePreference::System},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.value_or("<none>"));
        EXPECT_EQ(parseAppThemePreference(c.stored), c.expected);
    }
}

TEST(AppThemeTest, StoresThePreferenceItReadsBack) {
    for (const auto& choice : appThemeChoices()) {
        SCOPED_TRACE(choice.text);
        // Goes through the offered choices rather than a fixed list, so a new choice is covered at
        // once. A name the parser does not know would come back as System and fail here for any
        // other choice.
        EXPECT_EQ(parseAppThemePreference(toString(choice.value)), choice.value);
    }
}

TEST(AppThemeTest, DerivesTheEffectiveThemeAndTheWindowOverride) {
    using R = ResolvedTheme;
    const struct {
        const char* name;
        AppThemePreference preference;
        ResolvedTheme system;
        ResolvedTheme effective;
        // Empty when the preference is System: the window is then left to follow the desktop. A
        // fixed preference is forced even where the system already agrees, as in
        // LightOnLightSystem.
        std::optional<ResolvedTheme> windowOverride;
    } cases[] = {
        {"SystemFollowsLightScheme", AppThemePreference::System, R::Light, R::Light, std::nullopt},
        {"SystemFollowsDarkScheme", AppThemePreference::System, R::Dark, R::Dark, std::nullopt},
        {"LightStaysLightOnDarkSystem", AppThemePreference::Light, R::Dark, R::Light, R::Light},
        {"LightOnLightSystem", AppThemePreference::Light, R::Light, R::Light, R::Light},
        {"DarkStaysDarkOnLightSystem", AppThemePreference::Dark, R::Light, R::Dark, R::Dark},
        {"DarkOnDarkSystem", AppThemePreference::Dark, R::Dark, R::Dark, R::Dark},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(effectiveAppTheme(c.preference, c.system), c.effective);
        // Takes the preference alone, so the override cannot change when the system's scheme does.
        // Only the effective theme depends on both.
        EXPECT_EQ(windowThemeOverride(c.preference), c.windowOverride);
    }
}

TEST(AppearanceControlsTest, ShowsTheDocumentsAppearance) {
    const struct {
        const char* name;
        Appearance appearance;
        // The values are the diagram theme's index, the background's index, whether a custom
        // colour applies, and that colour. A dark diagram on the theme's background gives 1, 1,
        // false and no colour.
        AppearanceView expected;
    } cases[] = {
        {"LightTransparent", Appearance{Theme::Light, {BackgroundType::Transparent, ""}}, {0, 0, false, ""}},
        {"DarkOnTheme", Appearance{Theme::Dark, {BackgroundType::Theme, ""}}, {1, 1, false, ""}},
        {"MatchAppCustom", Appearance{Theme::App, {BackgroundType::Custom, "#2563eb"}}, {2, 2, true, "#2563eb"}},
        // A colour left over from an earlier custom background is not shown.
        {"StaleColourHidden", Appearance{Theme::Light, {BackgroundType::Theme, "#123456"}}, {0, 1, false, ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const AppearanceView view = appearanceView(c.appearance);
        EXPECT_EQ(view, c.expected);
        // Looks the index up in the list that fills the control. Reordering the choices without
        // adjusting the view would otherwise select the wrong entry.
        EXPECT_EQ(diagramThemeChoices()[view.diagramThemeIndex].value, c.appearance.theme);
        EXPECT_EQ(backgroundChoices()[view.backgroundIndex].value, c.appearance.background.type);
    }
}

// Each change carries either the theme or the background, never both, so committing one cannot
// overwrite the other with an outdated value. The background itself travels whole, type and colour
// together: choosing Custom starts from "#ffffff", the other types clear the colour, and picking a
// colour also sets the type to Custom.
TEST(AppearanceControlsTest, CommitsOnlyTheChangedAppearanceMember) {
    const struct {
        const char* name;
        Operation operation;
        Operation expected;
    } cases[] = {
        {"DiagramLight", diagramThemeChange(Theme::Light), metadataChange({Theme::Light, std::nullopt})},
        {"DiagramDark", diagramThemeChange(Theme::Dark), metadataChange({Theme::Dark, std::nullopt})},
        {"DiagramMatchApp", diagramThemeChange(Theme::App), metadataChange({Theme::App, std::nullopt})},
        {"BackgroundCustomStartsWhite", backgroundTypeChange(BackgroundType::Custom),
         metadataChange({std::nullopt, Background{BackgroundType::Custom, "#ffffff"}})},
        {"BackgroundTheme", backgroundTypeChange(BackgroundType::Theme),
         metadataChange({std::nullopt, Background{BackgroundType::Theme, ""}})},
        {"BackgroundTransparent", backgroundTypeChange(BackgroundType::Transparent),
         metadataChange({std::nullopt, Background{BackgroundType::Transparent, ""}})},
        {"PickedColour", backgroundColorChange("#2563eb"),
         metadataChange({std::nullopt, Background{BackgroundType::Custom, "#2563eb"}})},
        {"PickedColourWithAlpha", backgroundColorChange("#0f172a80"),
         metadataChange({std::nullopt, Background{BackgroundType::Custom, "#0f172a80"}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.operation, c.expected);
        // Title, description, metadata and viewport stay untouched.
        const auto& patch = std::get<op::SetDocumentMetadata>(c.operation.body).patch;
        // Checked apart from the comparison above, because the expected side comes from the helper
        // in this file and would share any default that was wrongly set.
        EXPECT_FALSE(patch.title.has_value());
        EXPECT_TRUE(patch.description.isAbsent());
        EXPECT_FALSE(patch.metadata.has_value());
        EXPECT_TRUE(patch.viewport.isAbsent());
        // The change names no revision that the document must be at.
        EXPECT_FALSE(c.operation.expectedRevision.has_value());
    }
}

}  // namespace
}  // namespace quillory
