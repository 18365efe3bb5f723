/*
 * Works on path text alone and never looks at the disk, so the folder returned may no longer
 * exist.
 */
#include "files/DialogFolder.h"

#include <filesystem>

namespace quillory {

std::optional<std::string> folderOf(const std::string& chosenPath) {
    const std::filesystem::path folder = std::filesystem::path(chosenPath).parent_path();
    // A bare name such as "plan.json" has an empty parent; dialogStartFolder then falls through to
    // the last used folder.
    if (folder.empty()) return std::nullopt;
    return folder.string();
}

std::string dialogStartFolder(const std::optional<std::string>& documentPath,
                              const std::optional<std::string>& lastUsedFolder, const std::string& homeFolder) {
    if (documentPath) {
        if (std::optional<std::string> folder = folderOf(*documentPath)) return *folder;
    }
    if (lastUsedFolder && !lastUsedFolder->empty()) return *lastUsedFolder;
    return homeFolder;
}

}  // namespace quillory
