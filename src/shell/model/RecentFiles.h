#pragma once

// The recent files as pure rules: the list the Open button's menu shows,
// newest first, as kept in the per-user settings, and the document the
// editor reopens at start.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillory {

inline constexpr std::size_t kMaxRecentFiles = 10;

// The settings key the list is kept under.
inline constexpr char kRecentFilesKey[] = "recentFiles";

// `recent` with `path` moved (or added) to the front, empty entries and
// repeats dropped, cut to kMaxRecentFiles.
std::vector<std::string> withRecentFile(const std::vector<std::string>& recent, std::string_view path);

// `recent` without `path`, for a file that could not be opened.
std::vector<std::string> withoutRecentFile(const std::vector<std::string>& recent, std::string_view path);

// The file to open at start: none when the launch named a file (that one
// opens instead) or the document has unsaved changes (restored work is
// never replaced), otherwise the newest recent file, if it still exists.
std::optional<std::string> documentToReopen(bool launchNamedFile, bool unsavedChanges,
                                            const std::vector<std::string>& recent,
                                            const std::function<bool(const std::string&)>& exists);

// The menu entry for a recent path: "1  name — folder"; the number is the
// entry's access key for the first nine.
std::string recentFileEntry(std::size_t index, std::string_view path);

}  // namespace quillory
