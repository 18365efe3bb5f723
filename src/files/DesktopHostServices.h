#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "files/FileDialogs.h"
#include "host_seams/HostServices.h"

class QWidget;

namespace quillory {

// The real host services: the system's file dialogs and the local file
// system. The file commands may be called from any thread; the dialogs only
// from the GUI thread.
class DesktopHostServices : public HostServices {
public:
    // `arguments` is the program's command line, program name first; "get_initial_path" reads it.
    explicit DesktopHostServices(std::vector<std::string> arguments = {}, QWidget* dialogParent = nullptr,
                                 DialogRunner runDialog = modalDialogRunner());

    // The window that owns the dialogs; null shows them without an owner.
    void setDialogParent(QWidget* parent) { dialogParent_ = parent; }
    // The open document's file, asked each time a dialog opens: the dialogs
    // start in its folder, else in the folder a file was last chosen in,
    // else in the home folder.
    void setDocumentPath(std::function<std::optional<std::string>()> documentPath) {
        documentPath_ = std::move(documentPath);
    }

    std::optional<std::string> chooseOpenFile() override;
    std::optional<std::string> chooseImportFile() override;
    std::optional<std::string> chooseSaveFile(const std::string& suggestedName, const std::string& extension) override;
    std::string readDiagramFile(const std::string& path) override;
    void saveTextFile(const std::string& path, std::string_view content) override;
    void saveBinaryFile(const std::string& path, std::span<const std::uint8_t> bytes) override;
    FileInfo fileInfo(const std::string& path) override;
    std::unique_ptr<FileReplacement> startReplacement(const std::string& path) override;
    std::optional<std::string> initialPath() override;

private:
    std::string startFolder() const;
    std::optional<std::string> remember(std::optional<std::string> chosen);

    std::vector<std::string> arguments_;
    QWidget* dialogParent_;
    DialogRunner runDialog_;
    std::function<std::optional<std::string>()> documentPath_;
    std::optional<std::string> lastFolder_;
};

}  // namespace quillory
