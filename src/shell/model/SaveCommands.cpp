/*
 * Decides what a save or export command does next without touching the disk itself. A save yields
 * a plan that the caller carries out, either writing to a path or opening a dialog with the
 * suggested name. A path the dialog returns has not been through the extension rule yet, so the
 * caller applies withDiagramExtension to it.
 */
#include "shell/model/SaveCommands.h"

#include <algorithm>

#include "document/FileNames.h"

namespace quillory {

namespace {

constexpr std::string_view kDiagramExtension = ".quillory.json";

// The result borrows the characters of `path`, so the string must outlive it.
std::optional<std::string_view> view(const std::optional<std::string>& path) {
    if (!path) return std::nullopt;
    return std::string_view(*path);
}

// The extension is ASCII, so folding ASCII letters is the whole of
// "ignoring case" for it.
bool endsWithIgnoringCase(std::string_view text, std::string_view suffix) {
    // Without this check the start iterator below would lie before the beginning of a shorter
    // text.
    if (text.size() < suffix.size()) return false;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::equal(suffix.begin(), suffix.end(), text.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                      [&](char a, char b) { return lower(a) == lower(b); });
}

}  // namespace

SavePlan planSave(SaveCommand command, const std::optional<std::string>& filePath, bool saveUnderWay) {
    // Tested before the command is looked at, so save as is dropped too while a save runs.
    if (saveUnderWay) return SavePlan{};
    // For example, "/d/a.json" is written as "/d/a.json.quillory.json", while "/d/a.QUILLORY.JSON"
    // keeps its name and case.
    if (command == SaveCommand::Save && filePath)
        return SavePlan{SavePlan::Step::Write, withDiagramExtension(*filePath), {}};
    SaveDialogRequest dialog{baseFileName(view(filePath)) + std::string(kDiagramExtension), "quillory.json"};
    return SavePlan{SavePlan::Step::AskForPath, {}, std::move(dialog)};
}

std::string withDiagramExtension(std::string_view path) {
    std::string result(path);
    if (!endsWithIgnoringCase(path, kDiagramExtension)) result += kDiagramExtension;
    return result;
}

std::string_view toString(ExportFormat format) { return format == ExportFormat::Svg ? "svg" : "png"; }

SaveDialogRequest exportDialogRequest(ExportFormat format, const std::optional<std::string>& filePath) {
    const std::string extension(toString(format));
    return SaveDialogRequest{baseFileName(view(filePath)) + "." + extension, extension};
}

}  // namespace quillory
