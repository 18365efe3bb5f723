/*
 * Supplies the drop-down entries, turns a document's appearance into indexes into those entries,
 * and wraps each change as a metadata operation. Reading and offering share the same choice
 * arrays, so an index in the view matches the entry at that position. The functions only build
 * values; nothing here applies an operation.
 */
#include "shell/model/AppearanceControls.h"

#include <utility>

namespace quillory {

namespace {

template <typename T, std::size_t N>
std::size_t indexOf(const std::array<ControlChoice<T>, N>& choices, T value) {
    for (std::size_t i = 0; i < N; ++i) {
        if (choices[i].value == value) return i;
    }
    // A value absent from the list selects the first entry, so the result is a valid index.
    return 0;
}

Operation appearanceChange(AppearancePatch appearance) {
    DocumentMetadataPatch patch;
    patch.appearance = std::move(appearance);
    return Operation(op::SetDocumentMetadata{std::move(patch)});
}

}  // namespace

const std::array<ControlChoice<AppThemePreference>, 3>& appThemeChoices() {
    static const std::array<ControlChoice<AppThemePreference>, 3> choices{{
        {"System", AppThemePreference::System},
        {"Light", AppThemePreference::Light},
        {"Dark", AppThemePreference::Dark},
    }};
    return choices;
}

const std::array<ControlChoice<Theme>, 3>& diagramThemeChoices() {
    static const std::array<ControlChoice<Theme>, 3> choices{{
        {"Light", Theme::Light},
        {"Dark", Theme::Dark},
        {"Match app", Theme::App},
    }};
    return choices;
}

const std::array<ControlChoice<BackgroundType>, 3>& backgroundChoices() {
    static const std::array<ControlChoice<BackgroundType>, 3> choices{{
        {"Transparent", BackgroundType::Transparent},
        {"Diagram theme", BackgroundType::Theme},
        {"Custom", BackgroundType::Custom},
    }};
    return choices;
}

AppearanceView appearanceView(const Appearance& appearance) {
    // The stored colour is passed on only for a custom background; for other types the view's
    // colour is empty, so a leftover colour makes no two views differ.
    const bool custom = appearance.background.type == BackgroundType::Custom;
    return AppearanceView{indexOf(diagramThemeChoices(), appearance.theme),
                          indexOf(backgroundChoices(), appearance.background.type), custom,
                          custom ? appearance.background.color : std::string()};
}

Operation diagramThemeChange(Theme theme) { return appearanceChange(AppearancePatch{theme, std::nullopt}); }

Operation backgroundTypeChange(BackgroundType type) {
    // A whole Background is sent, so a new colour always goes along with the new type.
    Background background{type, type == BackgroundType::Custom ? std::string(kDefaultCustomBackground) : ""};
    return appearanceChange(AppearancePatch{std::nullopt, std::move(background)});
}

Operation backgroundColorChange(std::string color) {
    return appearanceChange(AppearancePatch{std::nullopt, Background{BackgroundType::Custom, std::move(color)}});
}

}  // namespace quillory
