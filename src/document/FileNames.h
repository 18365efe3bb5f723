#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillory {

// The part of `path` after its last "/" or "\" (the whole path without
// either; empty when it ends in one); "Untitled.quillory.json" for no path.
std::string displayFileName(std::optional<std::string_view> path);

// displayFileName without a trailing ".quillory.json", then without a
// trailing ".svg" or ".png", each ignoring case; "Untitled" for no path.
std::string baseFileName(std::optional<std::string_view> path);

}  // namespace quillory
