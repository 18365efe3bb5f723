#pragma once

// The person's file commands: new, open, save, save as and export, and the
// watch on the open file that reloads it or raises the conflict bar when
// it changes outside the editor.
//
// The decisions are the pure rules of SaveCommands and FileWatch; this
// class asks the host for dialogs and file times, hands the work to the
// store's queue and reports failures on the status line. Nothing here
// waits on the store.

#include <functional>
#include <optional>
#include <string>

#include <QFuture>
#include <QObject>

#include "shell/model/FileWatch.h"
#include "shell/model/SaveCommands.h"
#include "store/DocumentStore.h"

class QTimer;
class QWidget;

namespace quillory {

class HostServices;

// Writes the canvas as an image of `format` to `path`; the future fails with
// the export's message.
using ImageExport = std::function<QFuture<void>(ExportFormat format, const std::string& path)>;

// How often the open file is checked for outside changes.
inline constexpr int kFileWatchIntervalMs = 2000;

class ShellFileCommands : public QObject {
    Q_OBJECT

public:
    // `store` and `host` must outlive the commands; `window` is the parent of
    // their questions and owns the commands.
    ShellFileCommands(DocumentStore& store, HostServices& host, QWidget* window);

    // The image export behind "Export SVG" and "Export PNG".
    void setImageExport(ImageExport exportImage);
    bool saving() const { return saving_; }

    // The open flow: unless `skipQuestion`, asks the discard question first
    // (with Save, the open waits for the save and goes on only when it
    // succeeded); opens `path` through the store; on success emits
    // documentReplaced and calls `onOpened`; a failure goes to the status
    // line.
    void openFlow(const std::string& path, bool skipQuestion, std::function<void()> onOpened = {});
    void newDocument();
    // Runs `carryOn` when nothing unsaved is lost: at once when clean,
    // otherwise as the answer to the discard question says.
    void whenDiscardable(std::function<void()> carryOn);
    void openFile();
    // While the conflict bar shows, Save asks before writing over the file.
    // `finished` learns whether the file was written.
    void save(SaveCommand command, std::function<void(bool saved)> finished = {});
    // Reads the open file again as one undoable step; on success emits
    // documentReplaced and runs `after`.
    void reloadFromDisk(std::function<void()> after = {});
    void exportImage(ExportFormat format);
    // One check of the file watch (the timer calls it every two seconds).
    void checkOpenFile();

Q_SIGNALS:
    // Another document took the open one's place, by New or by an open.
    void documentReplaced();

private:
    // Runs one of the host's file dialogs; a failure goes to the status line
    // and counts as cancelled.
    std::optional<std::string> chooseFile(const std::function<std::optional<std::string>()>& dialog);
    void finishSave(bool written, const std::function<void(bool saved)>& finished);

    DocumentStore& store_;
    HostServices& host_;
    QWidget* window_;
    ImageExport exportImage_;
    bool saving_ = false;
    FileWatchState watch_;
    QTimer* watchTimer_ = nullptr;
};

}  // namespace quillory
