#pragma once

#include <cstdint>

#include "document/Document.h"

namespace quillory {

// What "file_info" reports about a file.
struct FileInfo {
    // Last modification, whole milliseconds since 1970-01-01T00:00:00Z (the
    // fraction of a millisecond is dropped).
    std::int64_t modifiedMs = 0;
    // Length in bytes.
    std::int64_t size = 0;
    friend bool operator==(const FileInfo&, const FileInfo&) = default;
};

// {"modifiedMs": …, "size": …}, members in that order.
Json toJson(const FileInfo& info);

}  // namespace quillory
