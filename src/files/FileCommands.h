#pragma once

// The host commands that touch only the file system. They keep no state, so
// they may be called from any thread. Every failure is a HostError with the
// command's exact text; operating-system failures end in the system's
// description and " (os error {code})".

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "document/FileInfo.h"
#include "store/DocumentFiles.h"

namespace quillory::files {

// "read_diagram_file": the whole file, which must be valid UTF-8. Fails with
// "Could not read {path}: {error}". Never creates folders.
std::string readDiagramFile(const std::string& path);

// "save_text_file": creates missing folders, writes `content` to a temporary
// file next to the target ("{name}.tmp"), flushes it to disk, renames it onto
// the target and flushes the folder, so the replacement is on disk before
// this returns. Fails with "Could not create folder: {error}", "Could not
// write temporary file: {error}" or "Could not atomically replace file:
// {error}"; a failure leaves the target as it was.
void saveTextFile(const std::string& path, std::string_view content);

// "save_text_file" in pieces: the constructor creates missing folders and
// the temporary file, append() writes to it, and commit() flushes it,
// renames it onto the target and flushes the folder. The failures are
// save_text_file's. Destroyed without a commit, it removes the temporary
// file; a commit that fails at the rename keeps it, as save_text_file does.
class TextFileReplacement final : public FileReplacement {
public:
    explicit TextFileReplacement(const std::string& path);
    ~TextFileReplacement() override;
    TextFileReplacement(const TextFileReplacement&) = delete;
    TextFileReplacement& operator=(const TextFileReplacement&) = delete;

    void append(std::string_view content) override;
    void commit() override;

private:
    // Closes and removes the temporary file, then throws its write failure.
    [[noreturn]] void abandon(int error);

    std::string path_;
    std::string folder_;
    std::string temporary_;
    int fd_ = -1;
    std::uint64_t written_ = 0;
    std::uint64_t handedToDisk_ = 0;
};

// "save_binary_file": creates missing folders, then writes `bytes` straight
// to the target. Fails with "Could not create folder: {error}" or "Could not
// write {path}: {error}".
void saveBinaryFile(const std::string& path, std::span<const std::uint8_t> bytes);

// "file_info": follows symbolic links. Fails with the bare system text, or
// "second time provided was later than self" for a time before 1970.
FileInfo fileInfo(const std::string& path);

// "get_initial_path": the first of `arguments` after the program name (the
// first entry) that names an existing regular file, links followed.
std::optional<std::string> initialPathFromArguments(std::span<const std::string> arguments);

// The temporary file "save_text_file" writes before the rename: the target's
// folder and final name plus ".tmp" ("file.tmp" when the path has no final
// name, as for one ending in "..").
std::string temporaryPathFor(std::string_view path);

}  // namespace quillory::files
