#pragma once

#include <string_view>

namespace quillory {

inline constexpr std::string_view kMalformedPathMessage = "Path must be a non-empty, well-formed string";
inline constexpr std::string_view kRootPathMessage = "A filesystem root is not a valid diagram path";

// The rule every host command applies to its `path` before touching
// anything: throws HostError with kMalformedPathMessage for a path that is
// blank (after trimming Unicode white space), holds a NUL anywhere or is not
// valid UTF-8, and with kRootPathMessage for a path that is nothing but a
// root, drive or share prefix ("/", "\", "C:", "C:\", "\\server\share").
// Both separator styles count, so a path means the same whichever system
// produced it. A path that passes is used exactly as received, untrimmed.
void checkDiagramPath(std::string_view path);

// True when `path` is nothing but a root, drive or share prefix.
bool isFilesystemRoot(std::string_view path);

}  // namespace quillory
