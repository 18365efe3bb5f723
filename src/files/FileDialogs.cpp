/*
 * Builds the Qt dialogs for opening, importing and saving, and turns the person's choice into a
 * UTF-8 path. Each run function sets up a dialog on the stack with its folder, mode and name
 * filters, then passes it with the caller's runner to chosenPath, which shows it and reads the
 * selection. Because the runner is a parameter, the set-up is the same however the dialog is shown
 * or answered. The filter lists decide which file types are offered and, for saving, the suffix
 * added.
 */
#include "files/FileDialogs.h"

#include <QFileDialog>
#include <QStringList>

namespace quillory {

namespace {

const DialogFilter& quilloryFilter() {
    // Built on first use and kept until the program ends, so the returned reference stays valid;
    // callers copy it into their own lists.
    static const DialogFilter filter{"Quillory", {"quillory.json"}};
    return filter;
}

std::optional<std::string> chosenPath(QFileDialog& dialog, const DialogRunner& run) {
    // The answer has to be tested before the selection, because selectedFiles() can be non-empty
    // in a dialog that was cancelled.
    if (!run(dialog)) return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    // The run functions use only single-file modes, so the first entry is the whole choice.
    if (files.isEmpty() || files.front().isEmpty()) return std::nullopt;
    // QString holds what the file name decoding gave; characters that could
    // not be decoded are already U+FFFD.
    return files.front().toStdString();
}

}  // namespace

std::vector<DialogFilter> openDialogFilters() { return {quilloryFilter(), DialogFilter{"JSON", {"json"}}}; }

std::vector<DialogFilter> importDialogFilters() {
    return {DialogFilter{"Mermaid", {"mmd", "mermaid"}}, DialogFilter{"DOT", {"dot", "gv"}}};
}

DialogFilter saveDialogFilter(std::string_view extension) {
    if (extension == "svg") return DialogFilter{"SVG image", {"svg"}};
    if (extension == "png") return DialogFilter{"PNG image", {"png"}};
    return quilloryFilter();
}

QString nameFilterText(const DialogFilter& filter) {
    QStringList patterns;
    for (const std::string& extension : filter.extensions) {
        patterns.append(QStringLiteral("*.") + QString::fromStdString(extension));
    }
    return QString::fromStdString(filter.name) + QStringLiteral(" (") + patterns.join(QLatin1Char(';')) +
           QStringLiteral(")");
}

DialogRunner modalDialogRunner() {
    // exec() runs a nested event loop, so timers and queued calls elsewhere in the program can run
    // before it returns.
    return [](QFileDialog& dialog) { return dialog.exec() == QDialog::Accepted; };
}

std::optional<std::string> runOpenFileDialog(QWidget* parent, const DialogRunner& run, const std::string& startFolder) {
    QFileDialog dialog(parent);
    if (!startFolder.empty()) dialog.setDirectory(QString::fromStdString(startFolder));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    QStringList filters;
    // Order matters: Qt starts with the first filter selected, here the Quillory one.
    for (const DialogFilter& filter : openDialogFilters()) filters.append(nameFilterText(filter));
    dialog.setNameFilters(filters);
    return chosenPath(dialog, run);
}

std::optional<std::string> runImportFileDialog(QWidget* parent, const DialogRunner& run,
                                               const std::string& startFolder) {
    QFileDialog dialog(parent);
    if (!startFolder.empty()) dialog.setDirectory(QString::fromStdString(startFolder));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    QStringList filters;
    for (const DialogFilter& filter : importDialogFilters()) filters.append(nameFilterText(filter));
    dialog.setNameFilters(filters);
    return chosenPath(dialog, run);
}

std::optional<std::string> runSaveFileDialog(QWidget* parent, const DialogRunner& run, const std::string& suggestedName,
                                             const std::string& extension, const std::string& startFolder) {
    const DialogFilter filter = saveDialogFilter(extension);
    QFileDialog dialog(parent);
    // The folder first: the suggested name is then chosen inside it.
    if (!startFolder.empty()) dialog.setDirectory(QString::fromStdString(startFolder));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(nameFilterText(filter));
    // front() needs a non-empty list, which each branch of saveDialogFilter supplies. The suffix
    // comes from the filter, not from `extension`: "SVG" selects the Quillory filter, so a typed
    // "plan" becomes "plan.quillory.json".
    dialog.setDefaultSuffix(QString::fromStdString(filter.extensions.front()));
    dialog.selectFile(QString::fromStdString(suggestedName));
    return chosenPath(dialog, run);
}

}  // namespace quillory
