#pragma once

// Where the file dialogs open. A person saving or opening a diagram most
// often means the folder they are working in, never the program's own
// working folder (which for a desktop launch is wherever the launcher ran).

#include <optional>
#include <string>

namespace quillory {

// The open document's folder when it has a file; otherwise the folder the
// person last chose a file in; otherwise `homeFolder`.
std::string dialogStartFolder(const std::optional<std::string>& documentPath,
                              const std::optional<std::string>& lastUsedFolder, const std::string& homeFolder);

// The folder holding `chosenPath`, to remember as the last used; nothing
// for a path without a folder part.
std::optional<std::string> folderOf(const std::string& chosenPath);

}  // namespace quillory
