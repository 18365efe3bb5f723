/*
 * Turns a recovery copy into JSON text and back, and moves that text to and from disk with POSIX
 * calls. Writing reports failure by exception, while a file that cannot be opened or read, or a
 * document that fails validation, comes back as nothing. The order of the write protects the old
 * copy: temporary file, sync, close, rename, then a sync of the folder.
 */
#include "recovery/RecoveryFile.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "desktop_ipc/DesktopDescriptor.h"
#include "document/DocumentJson.h"
#include "document/JsonReader.h"
#include "document/JsonText.h"
#include "document/Validation.h"

namespace quillory {
namespace {

namespace fs = std::filesystem;

constexpr char kFormat[] = "quillory-recovery";
constexpr int kVersion = 1;

[[noreturn]] void failWith(const std::string& what, int error) {
    throw std::runtime_error(what + ": " + std::strerror(error));
}

// A single write may take only part of the text: if 4 of 10 bytes go, the loop continues with the
// remaining 6. An interrupted call is repeated with nothing removed.
void writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            failWith("Could not write the recovery copy", errno);
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace

fs::path recoveryFilePath(std::string_view appIdentifier) {
    return desktopDescriptorPath(appIdentifier).parent_path() / "recovery.json";
}

std::string recoveryText(const RecoveryCopy& copy) {
    Json value = Json::object();
    value["format"] = kFormat;
    value["version"] = kVersion;
    // An untitled document gets an explicit null, because the parser rejects text without the key.
    value["path"] = copy.path ? Json(*copy.path) : Json();
    value["savedAt"] = copy.savedAtMs;
    value["document"] = toJson(copy.document);
    // The file form of documents, so the copy reads back exactly as a saved file does.
    return writePretty(value);
}

std::optional<RecoveryCopy> parseRecoveryText(std::string_view text) {
    Json value;
    try {
        value = parseJson(text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!value.is_object()) return std::nullopt;
    if (value.value("format", "") != kFormat || value.value("version", 0) != kVersion) return std::nullopt;
    const auto path = value.find("path");
    const auto savedAt = value.find("savedAt");
    const auto document = value.find("document");
    if (path == value.end() || !(path->is_null() || path->is_string())) return std::nullopt;
    // The time must be a whole number: 1500 passes, 1500.5 does not.
    if (savedAt == value.end() || !savedAt->is_number_integer() || document == value.end()) return std::nullopt;
    RecoveryCopy copy;
    try {
        copy.document = validateDocument(*document);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (path->is_string()) copy.path = path->get<std::string>();
    copy.savedAtMs = savedAt->get<std::int64_t>();
    return copy;
}

void writeRecoveryFile(const fs::path& path, const RecoveryCopy& copy) {
    const fs::path folder = path.parent_path();
    // mkdir makes one level only, so the folder's own parent must exist. A folder already there is
    // no failure.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) failWith("Could not create " + folder.string(), errno);
    // It lies beside the target, so the rename stays within one folder. The name is fixed, so two
    // writers must not run at once for one path.
    const fs::path temporary = path.string() + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) failWith("Could not write the recovery copy", errno);
    try {
        // A temporary file left by another user's umask is made owner-only too.
        if (::fchmod(fd, 0600) != 0) failWith("Could not write the recovery copy", errno);
        writeAll(fd, recoveryText(copy));
        // The contents must be on disk before the rename, or a power cut could leave the final
        // name on an incomplete file.
        if (::fsync(fd) != 0) failWith("Could not write the recovery copy", errno);
    } catch (...) {
        ::close(fd);
        ::unlink(temporary.c_str());
        throw;
    }
    if (::close(fd) != 0 && errno != EINTR) {
        // Kept because unlink may overwrite errno before the message is built.
        const int error = errno;
        ::unlink(temporary.c_str());
        failWith("Could not write the recovery copy", error);
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        failWith("Could not replace the recovery copy", error);
    }
    // The rename itself reaches the disk with the folder.
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Failures from here on are ignored: the new copy is already in place under its name.
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
}

std::optional<RecoveryCopy> readRecoveryFile(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            // A failed read drops the part already gathered instead of parsing it.
            return std::nullopt;
        }
        if (got == 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return parseRecoveryText(text);
}

void removeRecoveryFile(const fs::path& path) {
    std::error_code ignored;
    fs::remove(path, ignored);
}

bool recoveryIsNewerThanItsFile(const RecoveryCopy& copy, std::optional<std::int64_t> fileModifiedMs) {
    if (!copy.path || !fileModifiedMs) return true;
    // Equal times keep the offer: a copy saved at 5000 passes when its file changed at 5000, but
    // not at 5001.
    return copy.savedAtMs >= *fileModifiedMs;
}

}  // namespace quillory
