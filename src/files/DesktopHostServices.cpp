#include "files/DesktopHostServices.h"

#include "files/FileCommands.h"

namespace quillory {

DesktopHostServices::DesktopHostServices(std::vector<std::string> arguments, QWidget* dialogParent,
                                         DialogRunner runDialog)
    : arguments_(std::move(arguments)), dialogParent_(dialogParent), runDialog_(std::move(runDialog)) {}

std::optional<std::string> DesktopHostServices::chooseOpenFile() {
    return runOpenFileDialog(dialogParent_, runDialog_);
}

std::optional<std::string> DesktopHostServices::chooseImportFile() {
    return runImportFileDialog(dialogParent_, runDialog_);
}

std::optional<std::string> DesktopHostServices::chooseSaveFile(const std::string& suggestedName,
                                                               const std::string& extension) {
    return runSaveFileDialog(dialogParent_, runDialog_, suggestedName, extension);
}

std::string DesktopHostServices::readDiagramFile(const std::string& path) { return files::readDiagramFile(path); }

void DesktopHostServices::saveTextFile(const std::string& path, std::string_view content) {
    files::saveTextFile(path, content);
}

void DesktopHostServices::saveBinaryFile(const std::string& path, std::span<const std::uint8_t> bytes) {
    files::saveBinaryFile(path, bytes);
}

FileInfo DesktopHostServices::fileInfo(const std::string& path) { return files::fileInfo(path); }

std::unique_ptr<FileReplacement> DesktopHostServices::startReplacement(const std::string& path) {
    return std::make_unique<files::TextFileReplacement>(path);
}

std::optional<std::string> DesktopHostServices::initialPath() { return files::initialPathFromArguments(arguments_); }

}  // namespace quillory
