#pragma once

// The appearance controls right of the toolbar: the choices each drop-down
// offers, what the controls show for a document, and the one operation each
// change commits.

#include <array>
#include <string>
#include <string_view>

#include "document/Document.h"
#include "operations/Operation.h"
#include "shell/model/AppTheme.h"

namespace quillory {

// One entry of a drop-down: the text shown and the value it stands for.
template <typename T>
struct ControlChoice {
    std::string_view text;
    T value;
};

// "App": "System", "Light", "Dark".
const std::array<ControlChoice<AppThemePreference>, 3>& appThemeChoices();
// "Diagram": "Light", "Dark", "Match app".
const std::array<ControlChoice<Theme>, 3>& diagramThemeChoices();
// "Background": "Transparent", "Diagram theme", "Custom".
const std::array<ControlChoice<BackgroundType>, 3>& backgroundChoices();

// The colour a background switched to "Custom" starts with.
inline constexpr std::string_view kDefaultCustomBackground = "#ffffff";

// What the document-bound controls show.
struct AppearanceView {
    std::size_t diagramThemeIndex = 0;  // into diagramThemeChoices()
    std::size_t backgroundIndex = 0;    // into backgroundChoices()
    // The colour picker exists only while the background is custom.
    bool colorPickerShown = false;
    std::string color;
    friend bool operator==(const AppearanceView&, const AppearanceView&) = default;
};

AppearanceView appearanceView(const Appearance& appearance);

// Each change commits one setDocumentMetadata whose patch holds only the
// changed member of `appearance`.
Operation diagramThemeChange(Theme theme);
// "Custom" starts white; "Diagram theme" and "Transparent" carry no colour.
Operation backgroundTypeChange(BackgroundType type);
// Every colour the picker reports: a custom background of that colour.
Operation backgroundColorChange(std::string color);

}  // namespace quillory
