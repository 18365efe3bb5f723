/*
 * Maps a command name and its JSON arguments to one call on HostServices, and the result back to
 * JSON. The branches read their arguments through the checking helpers before they call the host,
 * so a missing or mistyped one throws while no dialog has opened and no file has changed. What a
 * path may contain is not checked here. JSON null stands for a choice or path that is absent, and
 * is also the answer of the two save commands.
 */
#include "files/FileHostCommands.h"

#include <cstdint>
#include <string>
#include <vector>

#include "document/HostError.h"

namespace quillory {

namespace {

const Json& argument(const Json& arguments, std::string_view command, const char* name) {
    // A record that is not an object counts as a missing argument. A member that is present but
    // null passes here and is refused by the caller's type check.
    if (!arguments.is_object() || !arguments.contains(name)) {
        throw HostError("Missing argument `" + std::string(name) + "` for command " + std::string(command));
    }
    // This refers into `arguments`, so it is valid only while that record lives.
    return arguments.at(name);
}

std::string textArgument(const Json& arguments, std::string_view command, const char* name) {
    const Json& value = argument(arguments, command, name);
    if (!value.is_string()) {
        throw HostError("Invalid argument `" + std::string(name) + "` for command " + std::string(command) +
                        ": expected text");
    }
    return value.get<std::string>();
}

std::vector<std::uint8_t> bytesArgument(const Json& arguments, std::string_view command, const char* name) {
    const Json& value = argument(arguments, command, name);
    const auto invalid = [&] {
        return HostError("Invalid argument `" + std::string(name) + "` for command " + std::string(command) +
                         ": expected a list of integers 0 to 255");
    };
    if (!value.is_array()) throw invalid();
    std::vector<std::uint8_t> bytes;
    bytes.reserve(value.size());
    for (const Json& element : value) {
        // Numbers held as floating point are refused even when whole, so 3.0 fails where 3 passes.
        if (!element.is_number_integer()) throw invalid();
        // The range is tested in the wide type because narrowing first would turn 256 into 0 and
        // -1 into 255. Unsigned values too large for int64 become negative and are refused as
        // well.
        const auto byte = element.get<std::int64_t>();
        if (byte < 0 || byte > 255) throw invalid();
        bytes.push_back(static_cast<std::uint8_t>(byte));
    }
    return bytes;
}

Json optionalText(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

}  // namespace

Json runFileHostCommand(HostServices& host, std::string_view command, const Json& arguments) {
    if (command == kChooseOpenFileCommand) return optionalText(host.chooseOpenFile());
    if (command == kChooseSaveFileCommand) {
        // Separate statements fix the order of the checks: with both arguments missing, the error
        // names `suggestedName`.
        const std::string suggestedName = textArgument(arguments, command, "suggestedName");
        const std::string extension = textArgument(arguments, command, "extension");
        return optionalText(host.chooseSaveFile(suggestedName, extension));
    }
    if (command == kReadDiagramFileCommand) return host.readDiagramFile(textArgument(arguments, command, "path"));
    if (command == kSaveTextFileCommand) {
        const std::string path = textArgument(arguments, command, "path");
        const std::string content = textArgument(arguments, command, "content");
        host.saveTextFile(path, content);
        return nullptr;
    }
    if (command == kSaveBinaryFileCommand) {
        const std::string path = textArgument(arguments, command, "path");
        // The whole list is converted before the host is called, so one bad element near the end
        // still leaves the target untouched.
        const std::vector<std::uint8_t> bytes = bytesArgument(arguments, command, "bytes");
        host.saveBinaryFile(path, bytes);
        return nullptr;
    }
    if (command == kFileInfoCommand) return toJson(host.fileInfo(textArgument(arguments, command, "path")));
    if (command == kGetInitialPathCommand) return optionalText(host.initialPath());
    throw HostError("Unknown host command: " + std::string(command));
}

}  // namespace quillory
