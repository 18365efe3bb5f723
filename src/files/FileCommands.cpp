#include "files/FileCommands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <optional>

#include "document/HostError.h"
#include "document/Utf8.h"
#include "files/PathRule.h"

namespace quillory::files {

namespace {

// A path split the way the file system sees it: trailing separators and "."
// components do not make a new final component ("a/b/" and "a/b/." both end
// in "b").
struct PathParts {
    std::string parent;                   // empty when there is none
    std::optional<std::string> fileName;  // absent for a path ending in ".."
};

PathParts splitPath(std::string_view path) {
    std::string_view rest = path;
    for (;;) {
        if (rest.size() > 1 && rest.back() == '/') {
            rest.remove_suffix(1);
        } else if (rest.size() > 2 && rest.ends_with("/.")) {
            rest.remove_suffix(2);
        } else {
            break;
        }
    }
    const std::size_t slash = rest.rfind('/');
    std::string_view last = slash == std::string_view::npos ? rest : rest.substr(slash + 1);
    std::string_view parent = slash == std::string_view::npos ? std::string_view{} : rest.substr(0, slash);
    while (parent.size() > 1 && parent.back() == '/') parent.remove_suffix(1);
    if (slash == 0) parent = rest.substr(0, 1);

    PathParts parts;
    parts.parent = std::string(parent);
    if (last != ".." && last != "." && !last.empty()) parts.fileName = std::string(last);
    return parts;
}

bool isDirectory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// mkdir -p: returns 0 or the errno of the failure.
int createFolders(const std::string& path) {
    if (path.empty()) return 0;
    if (::mkdir(path.c_str(), 0777) == 0) return 0;
    int error = errno;
    if (error != ENOENT) return isDirectory(path) ? 0 : error;
    const PathParts parts = splitPath(path);
    if (parts.parent.empty() || parts.parent == path) return error;
    if (const int parentError = createFolders(parts.parent); parentError != 0) return parentError;
    if (::mkdir(path.c_str(), 0777) == 0) return 0;
    error = errno;
    return isDirectory(path) ? 0 : error;
}

void createParentFolders(const PathParts& parts) {
    if (const int error = createFolders(parts.parent); error != 0) {
        throw HostError("Could not create folder: " + osErrorText(error));
    }
}

// Writes all of `data` to `fd`; returns 0 or the errno of the failure.
int writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

// Creates or truncates `path` and writes `data`; with `flush` the data is on
// disk before this returns. Returns 0 or the errno of the failure.
int writeFile(const std::string& path, const char* data, std::size_t size, bool flush) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    int error = writeAll(fd, data, size);
    if (error == 0 && flush && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
    return error;
}

// The permission bits and owner a replacement must carry over from the file
// it replaces, so that a diagram someone made private stays private.
struct Ownership {
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
};

std::optional<Ownership> existingOwnership(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return Ownership{info.st_mode & 07777, info.st_uid, info.st_gid};
}

// Creates the temporary file of an atomic replacement: a fresh file (a stale
// one, or a link planted under its name, is removed first, never followed),
// given the replaced file's permissions and, where the process may, its
// owner. Returns the open descriptor, or −errno of the failure.
int createReplacement(const std::string& temporary, const std::optional<Ownership>& keep) {
    if (::unlink(temporary.c_str()) != 0 && errno != ENOENT) return -errno;
    const mode_t createMode = keep ? (keep->mode & 0777) | S_IRUSR | S_IWUSR : 0666;
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, createMode);
    if (fd < 0) return -errno;
    int error = 0;
    if (keep) {
        // Setting the owner may be refused to an ordinary user; the bits are
        // set afterwards because a change of owner can clear set-id bits.
        if (::fchown(fd, keep->owner, keep->group) != 0 && errno != EPERM) error = errno;
        if (error == 0 && ::fchmod(fd, keep->mode) != 0) error = errno;
    }
    if (error != 0) {
        ::close(fd);
        ::unlink(temporary.c_str());
        return -error;
    }
    return fd;
}

// Makes a rename inside `folder` durable. Returns 0 or the errno.
int flushFolder(const std::string& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int error = 0;
    // Some file systems cannot flush a folder at all; the rename is then as
    // durable as they make it.
    if (::fsync(fd) != 0 && errno != EINVAL) error = errno;
    ::close(fd);
    return error;
}

std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

}  // namespace

std::string temporaryPathFor(std::string_view path) {
    const PathParts parts = splitPath(path);
    return joinPath(parts.parent, parts.fileName.value_or("file") + ".tmp");
}

std::string readDiagramFile(const std::string& path) {
    checkDiagramPath(path);
    const auto fail = [&](const std::string& error) { return HostError("Could not read " + path + ": " + error); };
    // Opened without blocking, so that a named pipe or a device is refused at
    // once instead of holding the caller until someone writes to it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw fail(osErrorText(errno));
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        throw fail(osErrorText(error));
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        throw fail(S_ISDIR(info.st_mode) ? osErrorText(EISDIR) : std::string("not a regular file"));
    }
    std::string text;
    if (info.st_size > 0) text.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            ::close(fd);
            throw fail(osErrorText(error));
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    if (!isValidUtf8(text)) throw fail("stream did not contain valid UTF-8");
    return text;
}

TextFileReplacement::TextFileReplacement(const std::string& path) : path_(path) {
    checkDiagramPath(path);
    const PathParts parts = splitPath(path);
    createParentFolders(parts);
    folder_ = parts.parent;
    temporary_ = joinPath(parts.parent, parts.fileName.value_or("file") + ".tmp");
    fd_ = createReplacement(temporary_, existingOwnership(path));
    if (fd_ < 0) throw HostError("Could not write temporary file: " + osErrorText(-fd_));
}

TextFileReplacement::~TextFileReplacement() {
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(temporary_.c_str());
    }
}

void TextFileReplacement::abandon(int error) {
    ::close(fd_);
    fd_ = -1;
    ::unlink(temporary_.c_str());
    throw HostError("Could not write temporary file: " + osErrorText(error));
}

void TextFileReplacement::append(std::string_view content) {
    if (fd_ < 0) throw HostError("Could not write temporary file: " + osErrorText(EBADF));
    if (const int error = writeAll(fd_, content.data(), content.size()); error != 0) abandon(error);
    written_ += content.size();
#ifdef __linux__
    // Large content is handed to the disk as it comes, so that the flush at
    // the commit waits only for the last of it.
    constexpr std::uint64_t kHandOverBytes = std::uint64_t{8} << 20;
    if (written_ - handedToDisk_ >= kHandOverBytes) {
        // Only a head start: the flush at the commit reports any failure.
        (void)::sync_file_range(fd_, static_cast<off_t>(handedToDisk_), static_cast<off_t>(written_ - handedToDisk_),
                                SYNC_FILE_RANGE_WRITE);
        handedToDisk_ = written_;
    }
#endif
}

void TextFileReplacement::commit() {
    if (fd_ < 0) throw HostError("Could not write temporary file: " + osErrorText(EBADF));
    if (::fsync(fd_) != 0) abandon(errno);
    const int closed = ::close(fd_);
    const int closeError = errno;
    fd_ = -1;
    if (closed != 0 && closeError != EINTR) {
        ::unlink(temporary_.c_str());
        throw HostError("Could not write temporary file: " + osErrorText(closeError));
    }
    if (::rename(temporary_.c_str(), path_.c_str()) != 0) {
        throw HostError("Could not atomically replace file: " + osErrorText(errno));
    }
    if (const int error = flushFolder(folder_); error != 0) {
        throw HostError("Could not atomically replace file: " + osErrorText(error));
    }
}

void saveTextFile(const std::string& path, std::string_view content) {
    TextFileReplacement replacement(path);
    replacement.append(content);
    replacement.commit();
}

void saveBinaryFile(const std::string& path, std::span<const std::uint8_t> bytes) {
    checkDiagramPath(path);
    createParentFolders(splitPath(path));
    if (const int error = writeFile(path, reinterpret_cast<const char*>(bytes.data()), bytes.size(), false);
        error != 0) {
        throw HostError("Could not write " + path + ": " + osErrorText(error));
    }
}

FileInfo fileInfo(const std::string& path) {
    checkDiagramPath(path);
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) throw HostError(osErrorText(errno));
    const auto seconds = static_cast<std::int64_t>(info.st_mtim.tv_sec);
    if (seconds < 0) throw HostError("second time provided was later than self");
    constexpr std::int64_t kMaxSeconds = std::numeric_limits<std::int64_t>::max() / 1000 - 1;
    FileInfo result;
    result.modifiedMs = (seconds > kMaxSeconds ? kMaxSeconds : seconds) * 1000 + info.st_mtim.tv_nsec / 1000000;
    result.size = static_cast<std::int64_t>(info.st_size);
    return result;
}

std::optional<std::string> initialPathFromArguments(std::span<const std::string> arguments) {
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        struct stat info {};
        if (!arguments[i].empty() && ::stat(arguments[i].c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            return arguments[i];
        }
    }
    return std::nullopt;
}

}  // namespace quillory::files
