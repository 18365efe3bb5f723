/*
 * Connects the host interface to the system's dialogs and the local file functions. Each dialog
 * call computes a start folder, runs the dialog and passes the answer through remember, so one
 * choice influences where the next dialog opens. The file operations forward to the files
 * namespace and touch none of this object's state.
 */
#include "files/DesktopHostServices.h"

#include <QDir>

#include "files/DialogFolder.h"
#include "files/FileCommands.h"

namespace quillory {

DesktopHostServices::DesktopHostServices(std::vector<std::string> arguments, QWidget* dialogParent,
                                         DialogRunner runDialog)
    : arguments_(std::move(arguments)), dialogParent_(dialogParent), runDialog_(std::move(runDialog)) {}

std::string DesktopHostServices::startFolder() const {
    // The callback may never have been set, and calling an empty std::function throws, so it is
    // tested first.
    return dialogStartFolder(documentPath_ ? documentPath_() : std::nullopt, lastFolder_,
                             QDir::homePath().toStdString());
}

// Passes the choice through unchanged. A cancelled dialog, or a path for which folderOf gives
// nothing, leaves the previously remembered folder in place.
std::optional<std::string> DesktopHostServices::remember(std::optional<std::string> chosen) {
    if (chosen) {
        if (std::optional<std::string> folder = folderOf(*chosen)) lastFolder_ = std::move(folder);
    }
    return chosen;
}

std::optional<std::string> DesktopHostServices::chooseOpenFile() {
    return remember(runOpenFileDialog(dialogParent_, runDialog_, startFolder()));
}

std::optional<std::string> DesktopHostServices::chooseImportFile() {
    return remember(runImportFileDialog(dialogParent_, runDialog_, startFolder()));
}

std::optional<std::string> DesktopHostServices::chooseSaveFile(const std::string& suggestedName,
                                                               const std::string& extension) {
    return remember(runSaveFileDialog(dialogParent_, runDialog_, suggestedName, extension, startFolder()));
}

// The files:: qualifier is needed here and in the forwarders below: an unqualified name would find
// the member itself and recurse.
std::string DesktopHostServices::readDiagramFile(const std::string& path) { return files::readDiagramFile(path); }

void DesktopHostServices::saveTextFile(const std::string& path, std::string_view content) {
    files::saveTextFile(path, content);
}

void DesktopHostServices::saveBinaryFile(const std::string& path, std::span<const std::uint8_t> bytes) {
    files::saveBinaryFile(path, bytes);
}

FileInfo DesktopHostServices::fileInfo(const std::string& path) { return files::fileInfo(path); }

// The caller owns the returned replacement.
std::unique_ptr<FileReplacement> DesktopHostServices::startReplacement(const std::string& path) {
    return std::make_unique<files::TextFileReplacement>(path);
}

std::optional<std::string> DesktopHostServices::initialPath() { return files::initialPathFromArguments(arguments_); }

}  // namespace quillory
