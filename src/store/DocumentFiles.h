#pragma once

// What the Document store needs of the file system: reading a diagram file,
// replacing one atomically and asking for its time and size. The host's file
// services implement it; every failure is thrown as HostError carrying only
// the host's plain text.

#include <string>
#include <string_view>

#include "document/FileInfo.h"

namespace quillory {

class DocumentFiles {
public:
    virtual ~DocumentFiles() = default;

    // The whole file as UTF-8 text, unparsed.
    virtual std::string readDiagramFile(const std::string& path) = 0;
    // Writes `content` by atomic replacement: readers see the old file or the
    // new one, never a part.
    virtual void saveTextFile(const std::string& path, std::string_view content) = 0;
    // Modification time and size, following symbolic links.
    virtual FileInfo fileInfo(const std::string& path) = 0;
};

}  // namespace quillory
