#pragma once

// What the Document store needs of the file system: reading a diagram file,
// replacing one atomically and asking for its time and size. The host's file
// services implement it; every failure is thrown as HostError carrying only
// the host's plain text.

#include <memory>
#include <string>
#include <string_view>

#include "document/FileInfo.h"

namespace quillory {

// A file replaced atomically whose content is written piece by piece, for
// content too large to gather whole first. Destroyed before commit() is
// called, it leaves the target as it was.
class FileReplacement {
public:
    virtual ~FileReplacement() = default;
    virtual void append(std::string_view content) = 0;
    // Puts the content in place, as saveTextFile does with all of it.
    virtual void commit() = 0;
};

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
    // The same replacement in pieces. Without a way of its own, the pieces
    // are gathered and handed to saveTextFile at the commit.
    virtual std::unique_ptr<FileReplacement> startReplacement(const std::string& path);
};

inline std::unique_ptr<FileReplacement> DocumentFiles::startReplacement(const std::string& path) {
    class Gathered final : public FileReplacement {
    public:
        Gathered(DocumentFiles& files, std::string path) : files_(files), path_(std::move(path)) {}
        void append(std::string_view content) override { content_.append(content); }
        void commit() override { files_.saveTextFile(path_, content_); }

    private:
        DocumentFiles& files_;
        std::string path_;
        std::string content_;
    };
    return std::make_unique<Gathered>(*this, path);
}

}  // namespace quillory
