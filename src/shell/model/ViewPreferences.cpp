/*
 * Converts the mini-map setting between its stored text and a bool.
 */
#include "shell/model/ViewPreferences.h"

namespace quillory {

bool miniMapShown(std::optional<std::string_view> stored) { return stored != "hidden"; }

std::string_view miniMapPreferenceValue(bool shown) { return shown ? "shown" : "hidden"; }

}  // namespace quillory
