#pragma once

// The discovery file `ipc.json`: where it lives, what it holds, how it is
// written (atomically, owner-only) and when it is removed.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "document/Document.h"

namespace quillory {

struct DesktopDescriptor {
    int protocolVersion = 1;
    std::string channel;  // "production" or "development"
    std::string host = "127.0.0.1";
    std::uint16_t port = 0;
    std::string token;
    std::uint32_t pid = 0;
    std::string startedAt;  // whole milliseconds since 1970 as decimal digits

    friend bool operator==(const DesktopDescriptor&, const DesktopDescriptor&) = default;
};

// "development" for identifiers ending in ".dev", otherwise "production".
std::string channelForAppIdentifier(std::string_view appIdentifier);

// Full path of ipc.json: $LOCALAPPDATA (or the temporary folder), then
// "Quillory" or "Quillory Dev", then "ipc.json".
std::filesystem::path desktopDescriptorPath(std::string_view appIdentifier);

// Deletes ipc.json when it can be read as a descriptor whose pid is this
// process's. Every failure is ignored.
void removeDesktopDescriptor(std::string_view appIdentifier);

// Same, for an explicit path.
void removeDesktopDescriptorAt(const std::filesystem::path& path);

// Milliseconds since 1970 as decimal text; "0" for moments before 1970.
std::string startedAtText(std::int64_t millisecondsSinceEpoch);

// The descriptor as the JSON record written to disk, members in file order.
Json descriptorToJson(const DesktopDescriptor& descriptor);

// The exact file text: two-space indented, no final line feed.
std::string descriptorText(const DesktopDescriptor& descriptor);

// Reads a descriptor record, enforcing the declared limits (port 1 to
// 65535, pid positive, token 32 to 256 characters, startedAt not empty).
// Returns nothing when the text is not such a record.
std::optional<DesktopDescriptor> parseDesktopDescriptor(std::string_view text);

// Reads and parses the file; nothing when it is missing or not a descriptor.
std::optional<DesktopDescriptor> readDesktopDescriptor(const std::filesystem::path& path);

// Writes the descriptor to `path` through "ipc.json.tmp" in the same folder
// and a replacing rename (copy and delete when the rename fails). On POSIX
// systems the folder is created owner-only, a folder owned by another user
// is refused, and the file is written owner-only. Returns nothing on
// success, or the failure text.
std::optional<std::string> writeDesktopDescriptor(const std::filesystem::path& path,
                                                  const DesktopDescriptor& descriptor);

// 32 bytes from the operating system's secure random source as 64
// lowercase hexadecimal digits. Throws std::system_error when the source
// cannot be read.
std::string makeAccessToken();

// Compares two tokens in time that depends only on their lengths.
bool tokensEqual(std::string_view expected, std::string_view given);

}  // namespace quillory
