#pragma once

// The system's file dialogs behind "choose_open_file" and "choose_save_file".

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QFileDialog;
class QString;
class QWidget;

namespace quillory {

// A named dialog filter; each extension is offered as "*.{extension}".
struct DialogFilter {
    std::string name;
    std::vector<std::string> extensions;
    friend bool operator==(const DialogFilter&, const DialogFilter&) = default;
};

// "Quillory" (quillory.json) then "JSON" (json).
std::vector<DialogFilter> openDialogFilters();

// "Mermaid" (mmd, mermaid) then "DOT" (dot, gv), for importing.
std::vector<DialogFilter> importDialogFilters();

// "SVG image" for exactly "svg", "PNG image" for exactly "png", "Quillory"
// for every other value: the choice compares exactly, so "SVG" is Quillory.
DialogFilter saveDialogFilter(std::string_view extension);

// The filter as Qt's dialogs take it: "Quillory (*.quillory.json)", several
// patterns joined by ";".
QString nameFilterText(const DialogFilter& filter);

// Shows a configured dialog and tells whether the person accepted it.
using DialogRunner = std::function<bool(QFileDialog&)>;

// Runs the dialog modally with exec().
DialogRunner modalDialogRunner();

// The dialogs themselves. `parent` may be null (no owner window); they open
// in `startFolder` unless it is empty. A cancelled dialog gives nothing.
std::optional<std::string> runOpenFileDialog(QWidget* parent, const DialogRunner& run,
                                             const std::string& startFolder = {});
std::optional<std::string> runImportFileDialog(QWidget* parent, const DialogRunner& run,
                                               const std::string& startFolder = {});
std::optional<std::string> runSaveFileDialog(QWidget* parent, const DialogRunner& run, const std::string& suggestedName,
                                             const std::string& extension, const std::string& startFolder = {});

}  // namespace quillory
