#pragma once

// The host commands through which the editor reaches the file system and the
// system's file dialogs. One method per command; every failure is thrown as
// HostError carrying only the host's plain text.
//
// Paths are UTF-8 texts used exactly as received: relative paths are
// relative to the process's working directory.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "document/FileInfo.h"
#include "store/DocumentFiles.h"

namespace quillory {

// "read_diagram_file", "save_text_file" and "file_info" come from the
// Document store's DocumentFiles.
class HostServices : public DocumentFiles {
public:
    // "choose_open_file": the system's dialog for opening one existing file,
    // filters "Quillory" then "JSON". The chosen path, or nothing when the
    // person cancels or the dialog cannot be shown. GUI thread only.
    virtual std::optional<std::string> chooseOpenFile() = 0;

    // The system's dialog for choosing a Mermaid or DOT file to import,
    // filters "Mermaid" (.mmd, .mermaid) then "DOT" (.dot, .gv). The chosen
    // path or nothing, as chooseOpenFile. GUI thread only.
    virtual std::optional<std::string> chooseImportFile() = 0;

    // "choose_save_file": the system's dialog for choosing a file to save to,
    // offering the one filter picked by `extension` ("svg", "png", anything
    // else "Quillory"), its extension as the default suffix and the name
    // field starting with `suggestedName`. GUI thread only.
    virtual std::optional<std::string> chooseSaveFile(const std::string& suggestedName,
                                                      const std::string& extension) = 0;

    // "save_binary_file": writes `bytes` directly, creating or truncating.
    virtual void saveBinaryFile(const std::string& path, std::span<const std::uint8_t> bytes) = 0;

    // "get_initial_path": the first command-line argument after the program
    // name that names an existing regular file, as written; nothing if none.
    virtual std::optional<std::string> initialPath() = 0;
};

}  // namespace quillory
