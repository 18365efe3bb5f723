/*
 * Keeps the list of recent paths and derives from it the file to reopen and the text of a menu
 * entry. The list functions leave their input alone and return a new list, which the caller has to
 * store. Paths are compared as exact strings, and the disk is asked only through the callback
 * passed in.
 */
#include "shell/model/RecentFiles.h"

#include <algorithm>

#include "document/FileNames.h"

namespace quillory {

std::vector<std::string> withRecentFile(const std::vector<std::string>& recent, std::string_view path) {
    std::vector<std::string> out;
    // Placed before the loop, so an older copy of the same path is dropped as a repeat: opening b
    // with a, b, c gives b, a, c.
    if (!path.empty()) out.emplace_back(path);
    for (const std::string& entry : recent) {
        if (out.size() >= kMaxRecentFiles) break;
        if (entry.empty() || std::find(out.begin(), out.end(), entry) != out.end()) continue;
        out.push_back(entry);
    }
    return out;
}

std::vector<std::string> withoutRecentFile(const std::vector<std::string>& recent, std::string_view path) {
    std::vector<std::string> out;
    for (const std::string& entry : recent) {
        if (entry != path) out.push_back(entry);
    }
    return out;
}

std::optional<std::string> documentToReopen(bool launchNamedFile, bool unsavedChanges,
                                            const std::vector<std::string>& recent,
                                            const std::function<bool(const std::string&)>& exists) {
    // This test must stay first, since the next line calls front(), which needs a non-empty list.
    if (launchNamedFile || unsavedChanges || recent.empty() || recent.front().empty()) return std::nullopt;
    if (!exists(recent.front())) return std::nullopt;
    return recent.front();
}

std::string recentFileEntry(std::size_t index, std::string_view path) {
    std::string folder;
    const std::size_t slash = path.find_last_of('/');
    // A slash at index 0 is kept, so "/a.json" shows the folder "/" rather than none.
    if (slash != std::string_view::npos) folder = std::string(path.substr(0, slash == 0 ? 1 : slash));
    std::string entry;
    if (index < 9) entry = "&" + std::to_string(index + 1) + "  ";
    entry += displayFileName(std::optional<std::string_view>(path));
    if (!folder.empty()) entry += " \u2014 " + folder;
    return entry;
}

}  // namespace quillory
