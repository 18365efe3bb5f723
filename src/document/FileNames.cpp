/*
 * Derives names to show from a file path by cutting at the last separator and stripping known
 * suffixes.
 */
#include "document/FileNames.h"

#include <algorithm>

namespace quillory {

namespace {

// The suffixes are ASCII, so comparing ASCII letters without case is the
// whole of "ignoring case" for them.
bool endsWithIgnoringCase(std::string_view text, std::string_view suffix) {
    // Without this check the start of the comparison would lie before the text.
    if (text.size() < suffix.size()) return false;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::equal(suffix.begin(), suffix.end(), text.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                      [&](char a, char b) { return lower(a) == lower(b); });
}

void removeSuffix(std::string& text, std::string_view suffix) {
    if (endsWithIgnoringCase(text, suffix)) text.resize(text.size() - suffix.size());
}

}  // namespace

std::string displayFileName(std::optional<std::string_view> path) {
    if (!path) return "Untitled.quillory.json";
    // Both separators count on every platform.
    const std::size_t separator = path->find_last_of("/\\");
    return std::string(separator == std::string_view::npos ? *path : path->substr(separator + 1));
}

std::string baseFileName(std::optional<std::string_view> path) {
    if (!path) return "Untitled";
    std::string name = displayFileName(path);
    // The document suffix goes first, since it may stand behind an image suffix.
    removeSuffix(name, ".quillory.json");
    // Only one image suffix goes: plan.svg.quillory.json gives plan, but plan.png.svg gives
    // plan.png.
    if (endsWithIgnoringCase(name, ".svg")) {
        removeSuffix(name, ".svg");
    } else {
        removeSuffix(name, ".png");
    }
    return name;
}

}  // namespace quillory
