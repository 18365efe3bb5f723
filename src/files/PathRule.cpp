#include "files/PathRule.h"

#include <string>

#include "document/HostError.h"
#include "document/Utf8.h"

namespace quillory {

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Length of a leading drive ("C:") or share ("\\server\share") prefix, 0 if
// there is none. Shares are recognised in their backslash form only: on
// POSIX systems "//a/b" is an ordinary absolute path.
std::size_t prefixLength(std::string_view path) {
    if (path.size() >= 2 && isAsciiLetter(path[0]) && path[1] == ':') return 2;
    if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
        const std::size_t serverEnd = path.find_first_of("/\\", 2);
        if (serverEnd == std::string_view::npos || serverEnd == 2) return 0;
        const std::size_t shareEnd = path.find_first_of("/\\", serverEnd + 1);
        const std::size_t end = shareEnd == std::string_view::npos ? path.size() : shareEnd;
        if (end == serverEnd + 1) return 0;
        return end;
    }
    return 0;
}

}  // namespace

bool isFilesystemRoot(std::string_view path) {
    const std::size_t prefix = prefixLength(path);
    std::string_view rest = path.substr(prefix);
    if (rest.empty()) return prefix > 0;
    if (!isSeparator(rest.front())) return false;
    // Past the root only separators and "." components may follow: "/." and
    // "C:\.\" still name the root itself.
    std::size_t i = 0;
    while (i < rest.size()) {
        if (isSeparator(rest[i])) {
            ++i;
            continue;
        }
        const bool dotComponent = rest[i] == '.' && (i + 1 == rest.size() || isSeparator(rest[i + 1]));
        if (!dotComponent) return false;
        ++i;
    }
    return true;
}

void checkDiagramPath(std::string_view path) {
    if (!isValidUtf8(path) || trimWhiteSpace(path).empty() || path.find('\0') != std::string_view::npos) {
        throw HostError(std::string(kMalformedPathMessage));
    }
    if (isFilesystemRoot(path)) throw HostError(std::string(kRootPathMessage));
}

}  // namespace quillory
