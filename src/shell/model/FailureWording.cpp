/*
 * Rewrites a host's error text around the file the person chose: it strips one known lead-in, then
 * the error code at the end, and lowers the first letter where that reads better.
 */
#include "shell/model/FailureWording.h"

#include <array>
#include <cctype>

namespace quillory {
namespace {

std::string_view verb(FileCommand command) {
    switch (command) {
        case FileCommand::Open: return "open";
        case FileCommand::Save: return "save";
        case FileCommand::Export: return "export";
    }
    return "save";
}

bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// " (os error 30)" at the end, as the host appends it.
std::string_view withoutOsErrorCode(std::string_view text) {
    // The closing bracket must be the last character, so a code in the middle of the text stays.
    if (!text.ends_with(')')) return text;
    const std::size_t open = text.rfind(" (os error ");
    if (open == std::string_view::npos) return text;
    // The opening part is 11 characters long and the bracket one more: in " (os error 30)" of 14
    // characters the code is 14 - 12 = 2 long.
    const std::string_view code = text.substr(open + 11, text.size() - open - 12);
    if (code.empty()) return text;
    for (char c : code) {
        if (!isDigit(c) && c != '-') return text;
    }
    return text.substr(0, open);
}

}  // namespace

std::string fileFailureMessage(FileCommand command, std::string_view chosenPath, std::string_view failure) {
    std::string_view reason = failure;
    // Named variables because leadIns holds only views, which need these strings alive through the
    // loop.
    const std::string namedRead = "Could not read " + std::string(chosenPath) + ": ";
    const std::string namedWrite = "Could not write " + std::string(chosenPath) + ": ";
    const std::array<std::string_view, 5> leadIns{
        "Could not write temporary file: ", "Could not atomically replace file: ", "Could not create folder: ",
        namedRead, namedWrite};
    for (std::string_view leadIn : leadIns) {
        if (reason.starts_with(leadIn)) {
            reason.remove_prefix(leadIn.size());
            break;
        }
    }
    reason = withoutOsErrorCode(reason);
    // Falls back to the untouched failure, so the message does not end in a bare colon.
    if (reason.empty()) reason = failure;
    std::string text(reason);
    // "Read-only file system" reads on as "read-only file system"; "UTF-8"
    // and "PNG" stay as they are.
    if (text.size() > 1 && std::isupper(static_cast<unsigned char>(text[0])) &&
        !std::isupper(static_cast<unsigned char>(text[1])) && !isDigit(text[1])) {
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    }
    return "Could not " + std::string(verb(command)) + " " + std::string(chosenPath) + ": " + text;
}

}  // namespace quillory
