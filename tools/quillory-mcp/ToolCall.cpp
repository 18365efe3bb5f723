#include "ToolCall.h"

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include "McpTools.h"
#include "agent/AgentCommandValidation.h"
#include "client/AgentClient.h"
#include "desktop_ipc/ResponseEnvelope.h"
#include "document/JsonText.h"
#include "document/Schema.h"

namespace quillory {

namespace fs = std::filesystem;

namespace {

// A folder only this user can enter (mkdtemp makes it 0700), removed with
// its contents when the call is answered.
class PrivateFolder {
public:
    PrivateFolder() {
        std::error_code error;
        std::string pattern = (fs::temp_directory_path(error) / "quillory-mcp-XXXXXX").string();
        // mkdtemp writes the final name over the six X's in place, so pattern has to be mutable
        // and is copied only afterwards. On failure path_ stays empty, which callers must test and
        // which leaves the destructor nothing to remove.
        if (!error && ::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~PrivateFolder() {
        if (path_.empty()) return;
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

Json textBlock(std::string text) { return Json{{"type", "text"}, {"text", std::move(text)}}; }

Json toolResult(Json content, bool isError) { return Json{{"content", std::move(content)}, {"isError", isError}}; }

Json errorResult(std::string text) { return toolResult(Json::array({textBlock(std::move(text))}), true); }

// A missing member and one that is not a string both give an empty string, so callers cannot tell
// them apart.
std::string stringMember(const Json& object, const char* name) {
    const auto it = object.find(name);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// "CODE: message", then the details the editor gave, if any.
std::string failureText(const Json& response) {
    const Json error = response.is_object() ? response.value("error", Json()) : Json();
    if (!error.is_object()) return "Error: the editor answered with a failure it did not describe";
    std::string text = stringMember(error, "code") + ": " + stringMember(error, "message");
    // Null, {} and [] all count as empty here and add no details line.
    if (const auto details = error.find("details"); details != error.end() && !details->empty()) {
        text += "\ndetails: " + writeCompactSorted(*details);
    }
    return text;
}

std::optional<std::string> readWholeFile(const fs::path& path, std::size_t limit) {
    std::error_code error;
    const auto size = fs::file_size(path, error);
    // The size is checked before reading, so an oversized file is not loaded; a file of exactly
    // the limit passes.
    if (error || size > limit) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The image block for a written image: PNG as base64 image data, SVG as its text.
std::optional<Json> imageBlock(const fs::path& path, std::string_view format) {
    const auto bytes = readWholeFile(path, kMaxInlineImageBytes);
    if (!bytes) return std::nullopt;
    if (format == "svg") return textBlock(*bytes);
    return Json{{"type", "image"}, {"data", base64(*bytes)}, {"mimeType", "image/png"}};
}

}  // namespace

std::string base64(std::string_view bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Each started group of three bytes gives four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // Without the casts a byte above 127 could be negative as a char and spoil the higher
        // bits. "Man" is 77, 97, 110, which splits into 19, 22, 5 and 46 and gives "TWFu".
        const unsigned value = static_cast<unsigned char>(bytes[i]) << 16 |
                               static_cast<unsigned char>(bytes[i + 1]) << 8 | static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[value >> 18 & 63];
        out += kAlphabet[value >> 12 & 63];
        out += kAlphabet[value >> 6 & 63];
        out += kAlphabet[value & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        // One or two bytes are left, and the missing low bits stay zero: "Ma" ends as "TWE=" and
        // "M" as "TQ==".
        unsigned value = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2) value |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += kAlphabet[value >> 18 & 63];
        out += kAlphabet[value >> 12 & 63];
        out += rest == 2 ? kAlphabet[value >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}

namespace {

bool holdsNonFiniteNumber(const Json& value) {
    if (value.is_number_float()) return !std::isfinite(value.get<double>());
    if (!value.is_structured()) return false;
    return std::any_of(value.begin(), value.end(), [](const Json& member) { return holdsNonFiniteNumber(member); });
}

}  // namespace

Json callTool(EditorLink& editor, std::string_view name, const Json& arguments) {
    Json command = arguments;
    command["type"] = std::string(name);

    std::optional<PrivateFolder> folder;
    std::string format;
    std::string outputPath;
    if (isImageTool(name)) {
        format = stringMember(command, "format");
        if (format.empty() && name == "previewOperations") format = "png";
        const auto given = command.find("outputPath");
        if (given == command.end() || given->is_null()) {
            folder.emplace();
            if (folder->path().empty()) return errorResult("Error: Could not create a temporary folder for the image");
            // The editor refuses a format outside png and svg before writing anything.
            command["outputPath"] = (folder->path() / (format == "svg" ? "image.svg" : "image.png")).string();
        }
        outputPath = std::string(trimText(stringMember(command, "outputPath")));
        // A model sees an image at about this size; more pixels only cost it
        // context. Asking for a scale or a size says otherwise.
        if (format == "png" && !command.contains("scale") && !command.contains("maxWidth") &&
            !command.contains("maxHeight")) {
            command["maxWidth"] = kInlineImageSide;
            command["maxHeight"] = kInlineImageSide;
        }
    }

    // The arguments were read as a script reads JSON, so a number beyond a
    // double's range is an infinity here, and the wire has no form for it:
    // sent on, it would arrive as null. Refused as the editor would refuse it.
    if (holdsNonFiniteNumber(command)) {
        try {
            (void)validateAgentCommand(command);
        } catch (const CommandValidationError& error) {
            return errorResult(failureText(failureEnvelope("", error.name(), error.message())));
        }
    }

    Json response;
    try {
        response = editor.send(command);
    } catch (const AgentClientError& error) {
        if (error.failure() == AgentFailure::NotRunning) {
            return errorResult(std::string(kEditorNotRunning) + ": " + error.what());
        }
        return errorResult("The Quillory editor did not answer: " + std::string(error.what()));
    }
    const bool succeeded = response.is_object() && response.contains("ok") && response.at("ok") == true;
    if (!succeeded) return errorResult(failureText(response));

    const Json result = response.value("result", Json());
    Json content = Json::array({textBlock(writeCompactSorted(result))});
    if (isImageTool(name) && !outputPath.empty()) {
        if (auto block = imageBlock(outputPath, format)) content.push_back(std::move(*block));
    }
    return toolResult(std::move(content), false);
}

}  // namespace quillory
