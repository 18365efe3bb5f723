/*
 * Runs file commands by name with JSON arguments through runFileHostCommand and checks the JSON
 * results, the error texts and the effects on disk. A host double passes file work on to a real
 * DesktopHostServices, while its dialog methods return preset answers and record what they were
 * asked. The tests set an answer before issuing a command, then look at the returned value, the
 * recorded arguments or the files in a temporary folder. Error texts are compared whole, so
 * rewording a message means changing the table here.
 */
#include "files/FileHostCommands.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "document/HostError.h"
#include "files/DesktopHostServices.h"
#include "support/TempFolder.h"

namespace quillory {
namespace {

using testing::TempFolder;

// Turns the outcome of a command into text, so that failures fit in a table. Only HostError is
// caught; an exception of another type escapes and fails the test. Success gives a fixed text that
// matches none of the expected messages.
std::string errorOf(HostServices& host, std::string_view command, const Json& arguments) {
    try {
        runFileHostCommand(host, command, arguments);
    } catch (const HostError& error) {
        return error.what();
    }
    return "(no error)";
}

// Real file commands; the dialogs answer from a script instead of showing.
class ScriptedDialogs : public HostServices {
public:
    // An empty answer plays a dialog closed without a choice and must reach the caller as JSON
    // null.
    std::optional<std::string> chooseOpenFile() override { return openAnswer; }
    std::optional<std::string> chooseImportFile() override { return std::nullopt; }
    std::optional<std::string> chooseSaveFile(const std::string& suggestedName, const std::string& extension) override {
        lastSuggestedName = suggestedName;
        lastExtension = extension;
        return saveAnswer;
    }
    std::string readDiagramFile(const std::string& path) override { return files.readDiagramFile(path); }
    void saveTextFile(const std::string& path, std::string_view content) override { files.saveTextFile(path, content); }
    void saveBinaryFile(const std::string& path, std::span<const std::uint8_t> bytes) override {
        files.saveBinaryFile(path, bytes);
    }
    FileInfo fileInfo(const std::string& path) override { return files.fileInfo(path); }
    std::optional<std::string> initialPath() override { return files.initialPath(); }

    DesktopHostServices files;
    std::optional<std::string> openAnswer;
    std::optional<std::string> saveAnswer;
    std::string lastSuggestedName;
    std::string lastExtension;
};

TEST(FileHostCommandsTest, RoundTripThroughRealFiles) {
    TempFolder temp;
    ScriptedDialogs host;
    const std::string path = temp.file("sub/plan.quillory.json");
    EXPECT_EQ(runFileHostCommand(host, "save_text_file", {{"path", path}, {"content", "{}\n"}}), Json(nullptr));
    EXPECT_EQ(runFileHostCommand(host, "read_diagram_file", {{"path", path}}), Json("{}\n"));
    const Json info = runFileHostCommand(host, "file_info", {{"path", path}});
    // The size counts bytes: two braces and one line feed make 3, so the text must be written
    // without line-ending conversion.
    EXPECT_EQ(info["size"], 3);
    // The first key pins the order in which the object's fields are iterated.
    EXPECT_EQ(info.begin().key(), "modifiedMs");
    EXPECT_TRUE(info["modifiedMs"].is_number_integer());
    const std::string png = temp.file("out.png");
    // 137 is above 127, so this also shows that high bytes survive the way from JSON integers to
    // the file.
    EXPECT_EQ(runFileHostCommand(host, "save_binary_file", {{"path", png}, {"bytes", {137, 80, 78, 71}}}),
              Json(nullptr));
    // The hex escape ends at P, which is not a hex digit, so the literal holds four bytes: 137,
    // 80, 78 and 71.
    EXPECT_EQ(TempFolder::read(png), std::string("\x89PNG"));
    EXPECT_EQ(runFileHostCommand(host, "get_initial_path", Json::object()), Json(nullptr));
}

TEST(FileHostCommandsTest, DialogAnswersAndArguments) {
    ScriptedDialogs host;
    // A command without parameters accepts null as well as an empty object for its arguments.
    EXPECT_EQ(runFileHostCommand(host, "choose_open_file", nullptr), Json(nullptr));
    host.openAnswer = "/x/plan.quillory.json";
    EXPECT_EQ(runFileHostCommand(host, "choose_open_file", Json::object()), Json("/x/plan.quillory.json"));
    host.saveAnswer = "/x/out.svg";
    EXPECT_EQ(runFileHostCommand(host, "choose_save_file", {{"suggestedName", "out.svg"}, {"extension", "svg"}}),
              Json("/x/out.svg"));
    EXPECT_EQ(host.lastSuggestedName, "out.svg");
    EXPECT_EQ(host.lastExtension, "svg");
}

TEST(FileHostCommandsTest, BadArgumentsFailBeforeAnythingIsDone) {
    TempFolder temp;
    ScriptedDialogs host;
    const std::string path = temp.file("plan.json");
    const struct {
        const char* command;
        Json arguments;
        std::string error;
    } cases[] = {
        {"read_diagram_file", Json::object(), "Missing argument `path` for command read_diagram_file"},
        {"read_diagram_file", nullptr, "Missing argument `path` for command read_diagram_file"},
        {"file_info", {{"path", 5}}, "Invalid argument `path` for command file_info: expected text"},
        {"save_text_file", {{"path", path}}, "Missing argument `content` for command save_text_file"},
        {"save_text_file",
         {{"path", path}, {"content", nullptr}},
         "Invalid argument `content` for command save_text_file: expected text"},
        {"save_binary_file",
         {{"path", path}, {"bytes", {1, 256}}},
         "Invalid argument `bytes` for command save_binary_file: expected a list of integers 0 to 255"},
        {"save_binary_file",
         {{"path", path}, {"bytes", {1, -1}}},
         "Invalid argument `bytes` for command save_binary_file: expected a list of integers 0 to 255"},
        {"save_binary_file",
         {{"path", path}, {"bytes", {1.5}}},
         "Invalid argument `bytes` for command save_binary_file: expected a list of integers 0 to 255"},
        {"save_binary_file",
         {{"path", path}, {"bytes", "AAEC"}},
         "Invalid argument `bytes` for command save_binary_file: expected a list of integers 0 to 255"},
        {"choose_save_file", {{"suggestedName", "a"}}, "Missing argument `extension` for command choose_save_file"},
        {"open_everything", Json::object(), "Unknown host command: open_everything"},
    };
    // The rows share one host and one folder, so the checks after the loop cover them all
    // together.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.arguments.dump());
        EXPECT_EQ(errorOf(host, c.command, c.arguments), c.error);
    }
    // Every save row names this path, so a file here would mean that a command wrote before its
    // arguments were fully checked.
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(host.lastExtension.empty());
}

TEST(FileHostCommandsTest, EveryListedNameIsACommand) {
    ScriptedDialogs host;
    for (const std::string_view name : kFileHostCommandNames) {
        SCOPED_TRACE(name);
        // Empty arguments make some commands fail for a missing argument, which is fine here: only
        // the unknown-command text counts as a failure.
        EXPECT_EQ(errorOf(host, name, Json::object()).find("Unknown host command"), std::string::npos);
    }
}

}  // namespace
}  // namespace quillory
