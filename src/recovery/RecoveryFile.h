#pragma once

// The recovery copy on disk: the unsaved document with the path it belongs
// to (none for an untitled one) and when it was recorded, as one JSON file
// in the per-user data folder. It is written through a temporary file and
// a rename, owner-only in an owner-only folder, so a crash at any moment
// leaves either the previous copy or the new one, never a part of one.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "document/Document.h"

namespace quillory {

struct RecoveryCopy {
    Document document;
    std::optional<std::string> path;
    // Milliseconds since 1970 when the copy was recorded.
    std::int64_t savedAtMs = 0;
};

// "recovery.json" beside ipc.json: $LOCALAPPDATA (or the temporary folder),
// then the app's folder. An offer waiting for an answer is kept beside it
// as "recovery-offered.json".
std::filesystem::path recoveryFilePath(std::string_view appIdentifier);

// The file text: {"format":"quillory-recovery","version":1,"path",
// "savedAt","document"} in that order.
std::string recoveryText(const RecoveryCopy& copy);

// Reads a copy's text; nothing when it is not a valid copy (the document
// must pass validation).
std::optional<RecoveryCopy> parseRecoveryText(std::string_view text);

// Writes the copy atomically and owner-only. Throws std::runtime_error with
// the system's text on failure; the previous copy then stays.
void writeRecoveryFile(const std::filesystem::path& path, const RecoveryCopy& copy);

// The copy at `path`; nothing when there is none or it cannot be read.
std::optional<RecoveryCopy> readRecoveryFile(const std::filesystem::path& path);

// Removes the copy; a missing file is no failure, others are ignored.
void removeRecoveryFile(const std::filesystem::path& path);

// Whether a copy is worth offering: an untitled document's always; one with
// a path unless its file was changed after the copy was recorded.
// `fileModifiedMs` is the file's modification time, none when it is gone.
bool recoveryIsNewerThanItsFile(const RecoveryCopy& copy, std::optional<std::int64_t> fileModifiedMs);

}  // namespace quillory
