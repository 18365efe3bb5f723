#pragma once

// The person's save, save as and export commands as pure rules: whether a
// command runs at all, whether it needs the save dialog and what the dialog
// suggests, and the extension a chosen diagram path gets.

#include <optional>
#include <string>
#include <string_view>

namespace quillory {

// The arguments of "choose_save_file".
struct SaveDialogRequest {
    std::string suggestedName;
    std::string extension;
    friend bool operator==(const SaveDialogRequest&, const SaveDialogRequest&) = default;
};

enum class SaveCommand { Save, SaveAs };

// What a save command does next: nothing (a save started from the shell is
// already under way; the command is dropped, not queued), write to a known
// path, or ask for one with the dialog.
struct SavePlan {
    enum class Step { Ignore, Write, AskForPath };
    Step step = Step::Ignore;
    // Write: the path to write, with the diagram extension.
    std::string path;
    // AskForPath: the dialog's arguments.
    SaveDialogRequest dialog;
    friend bool operator==(const SavePlan&, const SavePlan&) = default;
};

// Save writes to the open file's path when it has one, with
// ".quillory.json" appended unless it ends so (a file opened under another
// name is saved beside it, not over it); save as, and save on a document
// without a path, ask with the base name of the current path plus
// ".quillory.json" ("Untitled.quillory.json" without a path). The path the
// dialog returns goes through withDiagramExtension before it is written.
SavePlan planSave(SaveCommand command, const std::optional<std::string>& filePath, bool saveUnderWay);

// `path` with ".quillory.json" appended unless it already ends so, compared
// ignoring case.
std::string withDiagramExtension(std::string_view path);

enum class ExportFormat { Svg, Png };

// "svg" or "png".
std::string_view toString(ExportFormat format);

// The export dialog suggests the base name of the current path (diagram,
// SVG and PNG endings removed) plus "." and the format, with the format as
// its extension. The export itself adds no extension of its own.
SaveDialogRequest exportDialogRequest(ExportFormat format, const std::optional<std::string>& filePath);

}  // namespace quillory
