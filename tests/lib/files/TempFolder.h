#pragma once

// A real folder under the system's temporary folder, removed with its
// contents at the end of the test.

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace quillory::testing {

class TempFolder {
public:
    TempFolder() : dir_(QDir::tempPath() + QStringLiteral("/quillory-files-XXXXXX")) {}

    bool isValid() const { return dir_.isValid(); }
    std::string path() const { return dir_.path().toStdString(); }
    std::string file(const std::string& relative) const { return path() + "/" + relative; }

    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    static void write(const std::string& path, const std::string& content) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }

private:
    QTemporaryDir dir_;
};

}  // namespace quillory::testing
