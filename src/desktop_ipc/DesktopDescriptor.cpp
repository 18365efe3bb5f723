/*
 * Publishes, reads back and removes the small JSON file that tells other programs this process's
 * port and access token. Writing goes from a folder check through a temporary file to a rename;
 * reading takes in the whole file, parses it and then checks each member's type and range. Removal
 * goes through the same reader first, because it has to compare the stored pid. Writing reports
 * failure as text in an optional that is empty on success, reading returns an empty optional, and
 * makeAccessToken throws.
 */
#include "desktop_ipc/DesktopDescriptor.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "document/HostError.h"
#include "document/JsonText.h"

namespace quillory {

namespace fs = std::filesystem;

namespace {

constexpr char kDescriptorFileName[] = "ipc.json";
constexpr char kTemporaryFileName[] = "ipc.json.tmp";

// The test is case-sensitive and picks both the channel and the folder, so the two agree: an
// identifier ending in ".dev" gives "development" and "Quillory Dev", one ending in ".DEV" gives
// "production" and "Quillory".
bool isDevelopmentIdentifier(std::string_view appIdentifier) { return appIdentifier.ends_with(".dev"); }

// Closes a file descriptor on every path out of a scope.
class FileHandle {
public:
    // Takes ownership of `fd`. The negative result of a failed open is accepted too, and the
    // destructor skips it.
    explicit FileHandle(int fd) : fd_(fd) {}
    ~FileHandle() {
        if (fd_ >= 0) ::close(fd_);
    }
    // Two copies would both close the same number, and the second close could hit an unrelated
    // file opened in between.
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

std::optional<std::string> writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            // A signal arrived before any byte was written, so the same bytes are tried again.
            if (errno == EINTR) continue;
            return osErrorText(errno);
        }
        // A write may take fewer bytes than offered: if 100 of 300 are taken, the next turn offers
        // the remaining 200.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return std::nullopt;
}

// Creates the descriptor's folder owner-only. The token in the descriptor
// is a secret, so a folder that another user owns (and could read or swap
// files in) is refused rather than written into.
std::optional<std::string> prepareFolder(const fs::path& folder) {
    std::error_code error;
    // Missing parent folders get default permissions; only the last folder is restricted to its
    // owner.
    if (folder.has_parent_path()) {
        fs::create_directories(folder.parent_path(), error);
        if (error) return osErrorText(error);
    }
    // The mode is given at creation, so a new folder is never open to others, even briefly. EEXIST
    // is normal after an earlier run, but it is also what a plain file of that name yields, so the
    // checks below decide.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return osErrorText(errno);
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) return osErrorText(errno);
    if (!S_ISDIR(info.st_mode)) return osErrorText(ENOTDIR);
    if (info.st_uid != ::geteuid()) return "Descriptor folder is owned by another user: " + folder.string();
    // 077 selects the group and other bits: mode 0755 leaves 055 and is tightened to 0700, while
    // 0700 leaves 0 and needs no change.
    if ((info.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) return osErrorText(errno);
    return std::nullopt;
}

std::optional<std::string> writeTemporary(const fs::path& temporary, std::string_view text) {
    // Replace any leftover file of that name; O_EXCL then guarantees that
    // the file written is a fresh one with owner-only permissions.
    if (::unlink(temporary.c_str()) != 0 && errno != ENOENT) return osErrorText(errno);
    FileHandle file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (file.get() < 0) return osErrorText(errno);
    if (auto failure = writeAll(file.get(), text)) return failure;
    // The data must reach the disk before the caller renames the file, or a crash could leave the
    // final name on incomplete contents.
    if (::fsync(file.get()) != 0) return osErrorText(errno);
    // Closed by hand because close can still report a write error, which the destructor would
    // drop. Releasing first keeps the destructor from closing the number again.
    if (::close(file.release()) != 0) return osErrorText(errno);
    return std::nullopt;
}

}  // namespace

std::string channelForAppIdentifier(std::string_view appIdentifier) {
    return isDevelopmentIdentifier(appIdentifier) ? "development" : "production";
}

fs::path desktopDescriptorPath(std::string_view appIdentifier) {
    fs::path base;
    // An empty value is treated as unset: it would otherwise name a folder
    // relative to whatever the working directory happens to be.
    if (const char* localAppData = std::getenv("LOCALAPPDATA"); localAppData && *localAppData) {
        base = localAppData;
    } else {
        std::error_code error;
        base = fs::temp_directory_path(error);
        if (error) base = "/tmp";
    }
    return base / (isDevelopmentIdentifier(appIdentifier) ? "Quillory Dev" : "Quillory") / kDescriptorFileName;
}

std::string startedAtText(std::int64_t millisecondsSinceEpoch) {
    // The result is never empty, which parseDesktopDescriptor insists on, and never has a minus
    // sign.
    return millisecondsSinceEpoch <= 0 ? std::string("0") : std::to_string(millisecondsSinceEpoch);
}

Json descriptorToJson(const DesktopDescriptor& descriptor) {
    Json json = Json::object();
    json["protocolVersion"] = descriptor.protocolVersion;
    json["channel"] = descriptor.channel;
    json["host"] = descriptor.host;
    json["port"] = descriptor.port;
    json["token"] = descriptor.token;
    json["pid"] = descriptor.pid;
    json["startedAt"] = descriptor.startedAt;
    return json;
}

std::string descriptorText(const DesktopDescriptor& descriptor) { return writePretty(descriptorToJson(descriptor)); }

std::optional<DesktopDescriptor> parseDesktopDescriptor(std::string_view text) {
    // The last argument turns exceptions off: malformed text yields a discarded value, which is
    // not an object and so fails the next test.
    const Json json = Json::parse(text.begin(), text.end(), nullptr, false);
    if (!json.is_object()) return std::nullopt;
    const auto integer = [&](const char* name, std::int64_t low, std::int64_t high) -> std::optional<std::int64_t> {
        const auto it = json.find(name);
        if (it == json.end() || !(it->is_number_integer() || it->is_number_unsigned())) return std::nullopt;
        // Compared while still unsigned, since 18446744073709551615 would become -1 as a signed
        // value. The cast of `high` relies on callers passing a limit that is not negative.
        if (it->is_number_unsigned() && it->get<std::uint64_t>() > static_cast<std::uint64_t>(high))
            return std::nullopt;
        const auto value = it->get<std::int64_t>();
        if (value < low || value > high) return std::nullopt;
        return value;
    };
    const auto string = [&](const char* name, std::size_t minLength,
                            std::size_t maxLength) -> std::optional<std::string> {
        const auto it = json.find(name);
        if (it == json.end() || !it->is_string()) return std::nullopt;
        const auto& value = it->get_ref<const std::string&>();
        // Lengths are in bytes. A minimum of 0 still requires the member to be present, but lets
        // it be empty.
        if (value.size() < minLength || value.size() > maxLength) return std::nullopt;
        return value;
    };
    const auto version = integer("protocolVersion", 0, INT32_MAX);
    const auto channel = string("channel", 0, SIZE_MAX);
    const auto host = string("host", 0, SIZE_MAX);
    const auto port = integer("port", 1, 65535);
    const auto token = string("token", 32, 256);
    const auto pid = integer("pid", 1, UINT32_MAX);
    const auto startedAt = string("startedAt", 1, SIZE_MAX);
    // All seven members are required, while unknown ones are ignored. The narrowing casts below
    // rely on the ranges checked above, such as 65535 for the 16-bit port.
    if (!version || !channel || !host || !port || !token || !pid || !startedAt) return std::nullopt;
    DesktopDescriptor descriptor;
    descriptor.protocolVersion = static_cast<int>(*version);
    descriptor.channel = *channel;
    descriptor.host = *host;
    descriptor.port = static_cast<std::uint16_t>(*port);
    descriptor.token = *token;
    descriptor.pid = static_cast<std::uint32_t>(*pid);
    descriptor.startedAt = *startedAt;
    return descriptor;
}

std::optional<DesktopDescriptor> readDesktopDescriptor(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    // An empty file sets the fail bit on `text`, not on `in`; the empty string then fails to
    // parse, so the result is still nothing.
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return parseDesktopDescriptor(text.str());
}

void removeDesktopDescriptorAt(const fs::path& path) {
    const auto descriptor = readDesktopDescriptor(path);
    // Another process may have replaced the file since this one wrote it. Its pid then differs,
    // and its descriptor stays in place.
    if (!descriptor || descriptor->pid != static_cast<std::uint32_t>(::getpid())) return;
    std::error_code ignored;
    fs::remove(path, ignored);
}

void removeDesktopDescriptor(std::string_view appIdentifier) {
    removeDesktopDescriptorAt(desktopDescriptorPath(appIdentifier));
}

std::optional<std::string> writeDesktopDescriptor(const fs::path& path, const DesktopDescriptor& descriptor) {
    const fs::path folder = path.parent_path();
    if (auto failure = prepareFolder(folder)) return failure;
    // Being in the same folder keeps both names on one file system, so the rename replaces the old
    // file in one step and readers see either the old text or the new.
    const fs::path temporary = folder / kTemporaryFileName;
    if (auto failure = writeTemporary(temporary, descriptorText(descriptor))) {
        // A full disk leaves a part-written file: it names no editor.
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return failure;
    }
    if (::rename(temporary.c_str(), path.c_str()) == 0) return std::nullopt;

    std::error_code error;
    // Each step runs only if the one before succeeded, so the temporary file is deleted only once
    // the copy is complete and its permissions are set.
    fs::copy_file(temporary, path, fs::copy_options::overwrite_existing, error);
    if (!error) fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, error);
    if (!error) fs::remove(temporary, error);
    if (error) return osErrorText(error);
    return std::nullopt;
}

std::string makeAccessToken() {
    unsigned char bytes[32];
    std::size_t filled = 0;
    while (filled < sizeof bytes) {
        // The call may be interrupted or return fewer bytes than asked, so each turn continues
        // after the bytes already filled.
        const ssize_t got = ::getrandom(bytes + filled, sizeof bytes - filled, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::system_category(), "getrandom");
        }
        filled += static_cast<std::size_t>(got);
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string token;
    token.reserve(64);
    for (unsigned char byte : bytes) {
        // High half first, so 0xA7 becomes "a7". The resulting 64 characters fit the 32 to 256
        // that the parser accepts.
        token += kHex[byte >> 4];
        token += kHex[byte & 0xF];
    }
    return token;
}

bool tokensEqual(std::string_view expected, std::string_view given) {
    // Only the length may show in the timing; every byte is compared.
    if (expected.size() != given.size()) return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Equal bytes XOR to 0, and OR keeps every bit once set: 'a' against 'c' gives 0x02, which
        // stays to the end whatever follows.
        difference |= static_cast<unsigned char>(expected[i] ^ given[i]);
    }
    // Keep the compiler from ending the loop early on the first mismatch.
    volatile unsigned char result = difference;
    return result == 0;
}

}  // namespace quillory
