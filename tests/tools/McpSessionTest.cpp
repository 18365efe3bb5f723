/*
 * Tests the MCP session in process, without pipes or a real editor. A test passes one line of JSON
 * text to McpSession::handle() and checks the optional answer, while a ScriptedEditor in the
 * editor's place records the commands that reach it and replies as the test dictates. Both sides
 * of the session are thus visible: what the client is told and what the editor is asked. The
 * editor is declared before the session that refers to it, so it outlives it. The tests at the end
 * cover the base64 encoder and the splitter that cuts input into lines.
 */
#include "McpSession.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "McpLineFramer.h"
#include "McpTools.h"
#include "ToolCall.h"
#include "client/AgentClient.h"

namespace quillory {
namespace {

namespace fs = std::filesystem;

// Stands in for the editor: records each command and answers with what
// `reply` makes of it.
class ScriptedEditor : public EditorLink {
public:
    explicit ScriptedEditor(std::function<Json(const Json&)> reply) : reply_(std::move(reply)) {}

    Json send(const Json& command) override {
        // Recorded before the reply is made, so a command whose reply throws is still in the list.
        commands.push_back(command);
        // An exception from the reply passes on to the session, which is how the tests act out an
        // editor that is missing or breaks off.
        return reply_(command);
    }

    std::vector<Json> commands;

private:
    std::function<Json(const Json&)> reply_;
};

// The id is a fixed text that matches no command; the session is tested on ok, result and error.
Json succeeded(Json result) { return Json{{"protocolVersion", 1}, {"id", "x"}, {"ok", true}, {"result", result}}; }

Json failed(const std::string& code, const std::string& message, Json details = Json()) {
    Json error = {{"code", code}, {"message", message}};
    // Without details the member is left out altogether, not sent as null.
    if (!details.is_null()) error["details"] = details;
    return Json{{"protocolVersion", 1}, {"id", "x"}, {"ok", false}, {"error", error}};
}

Json request(const std::string& method, Json params, Json id = 1) {
    Json message = {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}};
    // Null params leave the member out of the message, since a null there would be a value of its
    // own.
    if (!params.is_null()) message["params"] = std::move(params);
    return message;
}

// Goes through dump() so that the session parses text, as it does for a real client. The check is
// not fatal, because a function that returns a value cannot use ASSERT; without an answer the
// caller gets null.
Json callTool(McpSession& session, const std::string& name, Json arguments) {
    const auto answer = session.handle(request("tools/call", {{"name", name}, {"arguments", arguments}}).dump());
    EXPECT_TRUE(answer.has_value());
    return answer ? answer->value("result", Json()) : Json();
}

// One input line with the error code and the id that its answer must carry.
struct ProtocolCase {
    const char* name;
    std::string line;
    int errorCode;  // 0: no error expected
    Json id;
};

TEST(McpSession, ProtocolFaultsAreJsonRpcErrors) {
    // This editor would accept anything, so every error below has to come from the session itself.
    ScriptedEditor editor([](const Json&) { return succeeded(Json::object()); });
    McpSession session(editor, "0.1.0");
    // The id is echoed whenever it can be read and is a valid one, even if the rest is wrong: 5
    // without a method, the text a with a wrong version. It is null when the text does not parse,
    // is not an object, or has an object as its id. The 100,000 open brackets must end as an
    // ordinary parse error.
    const std::vector<ProtocolCase> cases = {
        {"not JSON", "{nope", kParseError, nullptr},
        {"trailing garbage", R"({"jsonrpc":"2.0","id":1,"method":"ping"} x)", kParseError, nullptr},
        {"a batch", R"([{"jsonrpc":"2.0","id":1,"method":"ping"}])", kInvalidRequest, nullptr},
        {"an empty batch", "[]", kInvalidRequest, nullptr},
        {"a number", "42", kInvalidRequest, nullptr},
        {"missing method", R"({"jsonrpc":"2.0","id":5})", kInvalidRequest, 5},
        {"method not text", R"({"jsonrpc":"2.0","id":5,"method":3})", kInvalidRequest, 5},
        {"wrong version", R"({"jsonrpc":"1.0","id":"a","method":"ping"})", kInvalidRequest, "a"},
        {"id of the wrong type", R"({"jsonrpc":"2.0","id":{"x":1},"method":"ping"})", kInvalidRequest, nullptr},
        {"unknown method", R"({"jsonrpc":"2.0","id":6,"method":"resources/list"})", kMethodNotFound, 6},
        {"params a list", R"({"jsonrpc":"2.0","id":7,"method":"tools/list","params":[1]})", kInvalidParams, 7},
        {"tools/call without name", R"({"jsonrpc":"2.0","id":8,"method":"tools/call","params":{}})", kInvalidParams, 8},
        {"unknown tool", R"({"jsonrpc":"2.0","id":9,"method":"tools/call","params":{"name":"deleteAll"}})",
         kInvalidParams, 9},
        {"arguments a text",
         R"({"jsonrpc":"2.0","id":10,"method":"tools/call","params":{"name":"getStatus","arguments":"x"}})",
         kInvalidParams, 10},
        {"nesting too deep", std::string(100000, '['), kParseError, nullptr},
        {"ping", R"({"jsonrpc":"2.0","id":"p","method":"ping"})", 0, "p"},
    };
    for (const ProtocolCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto answer = session.handle(c.line);
        // Fatal, because the lines below dereference the answer.
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->at("jsonrpc"), "2.0");
        EXPECT_EQ(answer->at("id"), c.id);
        if (c.errorCode == 0) {
            EXPECT_EQ(answer->at("result"), Json::object());
        } else {
            EXPECT_EQ(answer->at("error").at("code"), c.errorCode) << answer->dump();
            // An answer carries either an error or a result, not both.
            EXPECT_FALSE(answer->contains("result"));
        }
    }
    // None of the lines may reach the editor, including those that name a real tool but have bad
    // arguments.
    EXPECT_TRUE(editor.commands.empty());
}

TEST(McpSession, NotificationsAndClientResponsesGetNoAnswer) {
    ScriptedEditor editor([](const Json&) { return succeeded(Json::object()); });
    McpSession session(editor, "0.1.0");
    // A message without an id is a notification, so even a tools/call gets no answer. The last
    // line has an id but carries a result and no method: it is a client's response, unlike the
    // bare id without a method that the test above expects to be refused.
    const std::vector<std::string> lines = {
        R"({"jsonrpc":"2.0","method":"notifications/initialized"})",
        R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":3,"reason":"user"}})",
        R"({"jsonrpc":"2.0","method":"notifications/unknown"})",
        R"({"jsonrpc":"2.0","method":"tools/call","params":{"name":"getStatus"}})",
        R"({"jsonrpc":"2.0","id":4,"result":{}})",
    };
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(session.handle(line).has_value());
    }
}

TEST(McpSession, InitializeAnswersTheClientsVersionWhenSupported) {
    ScriptedEditor editor([](const Json&) { return succeeded(Json::object()); });
    McpSession session(editor, "0.1.0");
    // An unsupported or missing version is answered with 2025-06-18 rather than an error; the
    // client then decides whether to go on.
    const std::vector<std::pair<Json, std::string>> cases = {
        {"2025-06-18", "2025-06-18"},
        {"2025-03-26", "2025-03-26"},
        {"2024-11-05", "2025-06-18"},
        {nullptr, "2025-06-18"},
    };
    for (const auto& [asked, answered] : cases) {
        SCOPED_TRACE(asked.dump());
        Json params = {{"capabilities", Json::object()}, {"clientInfo", {{"name", "t"}, {"version", "1"}}}};
        // A null in the table stands for a request without the member.
        if (!asked.is_null()) params["protocolVersion"] = asked;
        // Copies the result out, because the answer is a temporary that ends with this statement.
        const Json result = session.handle(request("initialize", params).dump())->at("result");
        EXPECT_EQ(result.at("protocolVersion"), answered);
        EXPECT_EQ(result.at("serverInfo"), (Json{{"name", "quillory"}, {"version", "0.1.0"}}));
        EXPECT_TRUE(result.at("capabilities").contains("tools"));
        EXPECT_NE(result.at("instructions").get<std::string>().find("expectedRevision"), std::string::npos);
    }
}

// The reply either returns an envelope or throws, as a link to the editor would. The text is a
// prefix, so an entry may leave the end of the message open.
struct FailureCase {
    const char* name;
    std::function<Json(const Json&)> reply;
    std::string textStart;
};

TEST(McpSession, CommandFailuresAreToolResultsStartingWithTheirCode) {
    // A code and message become one text, and details follow on their own line as compact JSON.
    // Failures of the link have no code and get a sentence instead; for NoAnswer it ends with the
    // exception's message. Replies that are no proper envelope must still give a tool result,
    // starting with Error.
    const std::vector<FailureCase> cases = {
        {"revision conflict",
         [](const Json&) {
             return failed("REVISION_CONFLICT", "Expected revision 2, found 3", {{"expectedRevision", 2}});
         },
         "REVISION_CONFLICT: Expected revision 2, found 3\ndetails: {\"expectedRevision\":2}"},
        {"unsaved changes",
         [](const Json&) {
             return failed("UNSAVED_CHANGES", "The open document has unsaved changes: /work/plan.quillory.json");
         },
         "UNSAVED_CHANGES: The open document has unsaved changes: /work/plan.quillory.json"},
        {"validation",
         [](const Json&) { return failed("CommandValidationError", "[\n  {\"code\": \"too_small\"}\n]"); },
         "CommandValidationError: [\n  {\"code\": \"too_small\"}\n]"},
        {"not running",
         [](const Json&) -> Json { throw AgentClientError(AgentFailure::NotRunning, "no discovery file"); },
         "The Quillory editor is not running"},
        {"gone mid-call",
         [](const Json&) -> Json { throw AgentClientError(AgentFailure::NoAnswer, "connection reset"); },
         "The Quillory editor did not answer: connection reset"},
        {"an answer that is no envelope", [](const Json&) { return Json("??"); }, "Error: "},
        {"an envelope whose ok is not a boolean",
         [](const Json&) {
             return Json{{"ok", "yes"}};
         },
         "Error: "},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedEditor editor(c.reply);
        McpSession session(editor, "0.1.0");
        // The empty list of operations reaches the editor: the session leaves that check to it, so
        // each case gets its own scripted failure.
        const Json result = callTool(session, "applyOperations", {{"path", "a"}, {"operations", Json::array()}});
        EXPECT_EQ(result.at("isError"), true);
        const std::string text = result.at("content").at(0).at("text");
        // substr stops at the end of a shorter text, so a truncated message fails the comparison
        // without throwing.
        EXPECT_EQ(text.substr(0, c.textStart.size()), c.textStart) << text;
    }
}

TEST(McpSession, SendsTheArgumentsAsTheCommandOfTheToolsName) {
    ScriptedEditor editor([](const Json&) { return succeeded({{"revision", 4}, {"path", "/d/a.quillory.json"}}); });
    McpSession session(editor, "0.1.0");
    // The type argument tries to turn a read into a save. The tool's name must win, or a client
    // could run a different command from the one it called.
    const Json result = callTool(session, "getDocument", {{"path", "/d/a.quillory.json"}, {"type", "saveDocument"}});
    ASSERT_EQ(editor.commands.size(), 1u);
    // Compares the whole command, so an extra member would fail too. No agentName is added, as
    // this session has not been initialized with a client name.
    EXPECT_EQ(editor.commands[0], (Json{{"path", "/d/a.quillory.json"}, {"type", "getDocument"}}));
    EXPECT_EQ(result.at("isError"), false);
    // Parsed before comparing, so member order and spacing in the text do not matter.
    EXPECT_EQ(Json::parse(result.at("content").at(0).at("text").get<std::string>()),
              (Json{{"path", "/d/a.quillory.json"}, {"revision", 4}}));
}

// The client's clientInfo.name names the agent on every batch that names
// none of its own; other commands are sent as they are.
TEST(McpSession, TheClientsNameIsTheAgentNameOfItsBatches) {
    ScriptedEditor editor([](const Json&) { return succeeded(Json::object()); });
    McpSession session(editor, "0.1.0");
    // The spaces around the name are there on purpose: the commands must carry planner without
    // them.
    session.handle(request("initialize", {{"protocolVersion", "2025-06-18"},
                                          {"capabilities", Json::object()},
                                          {"clientInfo", {{"name", "  planner  "}, {"version", "1"}}}})
                       .dump());
    const Json operations = Json::array({{{"type", "deleteNode"}, {"nodeId", "a"}}});
    callTool(session, "applyOperations", {{"path", "/d/a.quillory.json"}, {"operations", operations}});
    callTool(session, "autoLayout", {{"path", "/d/a.quillory.json"}, {"agentName", "layouter"}});
    callTool(session, "getHistory", {{"path", "/d/a.quillory.json"}});
    ASSERT_EQ(editor.commands.size(), 3u);
    // In order: a batch without a name gets the client's, a batch with its own keeps it, and
    // getHistory, which changes nothing, gets none.
    EXPECT_EQ(editor.commands[0].value("agentName", ""), "planner");
    EXPECT_EQ(editor.commands[1].value("agentName", ""), "layouter");
    EXPECT_FALSE(editor.commands[2].contains("agentName"));

    // A new session on the same editor, initialized without clientInfo. The editor's list goes on
    // growing, so its command is the last one and not the first.
    McpSession nameless(editor, "0.1.0");
    nameless.handle(
        request("initialize", {{"protocolVersion", "2025-06-18"}, {"capabilities", Json::object()}}).dump());
    callTool(nameless, "applyOperations", {{"path", "/d/a.quillory.json"}, {"operations", operations}});
    EXPECT_FALSE(editor.commands.back().contains("agentName"));
}

TEST(McpSession, NumbersBeyondADoubleAreRefusedAtTheirPathNotSentAsNull) {
    ScriptedEditor editor([](const Json&) { return succeeded({{"revision", 4}}); });
    McpSession session(editor, "0.1.0");
    // Written as raw text because a Json value could not carry it: 1e999 is beyond a double, and
    // dump() writes an infinite number as null.
    const std::string line =
        R"({"jsonrpc": "2.0", "id": 1, "method": "tools/call", "params": {"name": "applyOperations", "arguments":
           {"path": "/d/a.quillory.json", "operations": [{"type": "setDocumentMetadata",
            "patch": {"metadata": {"weight": 1e999}}}]}}})";
    const auto answer = session.handle(line);
    ASSERT_TRUE(answer.has_value());
    const Json result = answer->value("result", Json());
    // Refused in the session, before the editor sees a document with the weight lost.
    EXPECT_TRUE(editor.commands.empty());
    EXPECT_EQ(result.at("isError"), true);
    const std::string text = result.at("content").at(0).at("text").get<std::string>();
    // The same prefix as a validation failure from the editor, so a client handles both alike. The
    // quoted names checked below are steps of the path to the bad number.
    EXPECT_EQ(text.rfind("CommandValidationError: ", 0), 0u) << text;
    EXPECT_NE(text.find("Numbers must be finite"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("metadata")"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("weight")"), std::string::npos) << text;
}

// The editor's answer to a render: it writes `bytes` where it was told.
std::function<Json(const Json&)> writesImage(std::string bytes, std::vector<std::string>* folderModes = nullptr) {
    // The bytes are captured by copy, so the function can outlive the argument. The pointer is not
    // owned: its vector must live as long as the editor that uses the function.
    return [bytes, folderModes](const Json& command) {
        const fs::path path = command.at("outputPath").get<std::string>();
        // The mode is read while the command runs, because the session removes its temporary
        // folder before the test can look.
        if (folderModes) {
            struct stat info {};
            ::stat(path.parent_path().c_str(), &info);
            // The mask keeps the permission bits. The number is stored in decimal, so octal 0700
            // becomes 448, and the test converts its expected value the same way.
            folderModes->push_back(std::to_string(info.st_mode & 0777));
        }
        // The unnamed stream closes at the end of this statement, so the file is complete before
        // the answer says so.
        std::ofstream(path, std::ios::binary) << bytes;
        return succeeded({{"outputPath", path.string()}, {"format", command.value("format", "png")}});
    };
}

// One call of an image tool with the block expected after the JSON result.
struct ImageCase {
    const char* name;
    const char* tool;
    Json arguments;
    Json imageBlock;  // the second content block
};

TEST(McpSession, ImageToolsReturnTheImageAndRemoveTheirTemporaryFolder) {
    // A stand-in PNG: the signature and a few bytes, enough for base64 padding of both kinds.
    const std::string png("\x89PNG\r\n\x1a\n\x01\x02", 10);
    const std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg"/>)";
    // The expected data comes from the same base64() that the session's output is compared with;
    // the Base64 test below checks that function against fixed texts.
    const Json pngBlock = {{"type", "image"}, {"data", base64(png)}, {"mimeType", "image/png"}};
    const Json document = Json::object();
    const Json operations = Json::array({Json{{"type", "deleteNode"}, {"nodeId", "n"}}});
    const std::vector<ImageCase> cases = {
        {"render png", "renderDocument", {{"path", "a"}, {"format", "png"}}, pngBlock},
        {"preview with the default format",
         "previewOperations",
         {{"document", document}, {"operations", operations}},
         pngBlock},
        {"render svg", "renderDocument", {{"path", "a"}, {"format", "svg"}}, {{"type", "text"}, {"text", svg}}},
    };
    for (const ImageCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> modes;
        ScriptedEditor editor(
            writesImage(std::string(c.arguments.value("format", "png")) == "svg" ? svg : png, &modes));
        McpSession session(editor, "0.1.0");
        const Json result = callTool(session, c.tool, c.arguments);
        ASSERT_EQ(editor.commands.size(), 1u);
        // The arguments name no output path, so this one was added by the session.
        const fs::path written = editor.commands[0].at("outputPath").get<std::string>();
        // Exactly one render, into a folder that only its owner can enter: others on the machine
        // cannot read the image while it exists.
        EXPECT_EQ(modes, std::vector<std::string>{std::to_string(0700)});
        // The image has to be read before the folder goes, since the result below still contains
        // it.
        EXPECT_FALSE(fs::exists(written.parent_path())) << written;
        EXPECT_EQ(result.at("isError"), false);
        ASSERT_EQ(result.at("content").size(), 2u);
        EXPECT_EQ(result.at("content").at(1), c.imageBlock);
    }
}

TEST(McpSession, AGivenOutputPathIsKeptAndReturned) {
    // The process ID keeps test programs that run at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("quillory-mcp-test-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    // Eight bytes leave two over after groups of three, so the base64 text ends in one equals
    // sign; the ten bytes of the test above leave one over and end in two.
    const std::string png("\x89PNG\r\n\x1a\n", 8);
    ScriptedEditor editor(writesImage(png));
    McpSession session(editor, "0.1.0");
    const std::string path = (folder / "out.png").string();
    const Json result = callTool(session, "renderDocument", {{"path", "a"}, {"format", "png"}, {"outputPath", path}});
    EXPECT_EQ(editor.commands.at(0).at("outputPath"), path);
    // The file belongs to the caller, so the session must return the image and leave it in place.
    // The test removes the folder itself.
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(result.at("content").at(1).at("data"), base64(png));
    fs::remove_all(folder);
}

TEST(McpSession, AFailedRenderReturnsTheEditorsTextAndNoImage) {
    ScriptedEditor editor([](const Json&) { return failed("Error", "Rendering is not available"); });
    McpSession session(editor, "0.1.0");
    const Json result = callTool(session, "renderDocument", {{"path", "a"}, {"format", "png"}});
    EXPECT_EQ(result.at("isError"), true);
    // Compares the whole list: one text block, and no empty image block after it.
    EXPECT_EQ(result.at("content"),
              Json::array({Json{{"type", "text"}, {"text", "Error: Rendering is not available"}}}));
    // The temporary folder is removed on failure as well, although the editor wrote nothing into
    // it.
    EXPECT_FALSE(fs::exists(fs::path(editor.commands.at(0).at("outputPath").get<std::string>()).parent_path()));
}

TEST(Base64, EncodesWithPadding) {
    // One byte left over gives two equals signs, two give one, and a full group of three gives
    // none. The last entry has the high bit set: FF FE splits into the six-bit values 63, 63 and
    // 56, which are two slashes and a 4. Sign extension of a char would spoil it.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {"\xff\xfe", "//4="},
    };
    for (const auto& [in, out] : cases) {
        SCOPED_TRACE(in);
        EXPECT_EQ(base64(in), out);
    }
}

// The input is cut into chunks as reads might deliver it. In each expected line the flag is true
// for one that was over the cap, and its text is then empty.
struct FramerCase {
    const char* name;
    std::vector<std::string> chunks;
    std::vector<McpLine> lines;  // including the one finish() gives
};

TEST(McpLineFramer, SplitsLinesAndDropsOverlongOnes) {
    // The cap is 8 bytes, not counting the line feed: 12345678 passes and 123456789 does not. An
    // overlong line gives one entry however many chunks it spans, and reading resumes after its
    // line feed, so ok still arrives. Empty lines are reported too.
    const std::vector<FramerCase> cases = {
        {"two lines in one chunk", {"ab\ncd\n"}, {{"ab", false}, {"cd", false}}},
        {"a line across chunks", {"a", "b", "c\n"}, {{"abc", false}}},
        {"exactly the cap", {"12345678\n"}, {{"12345678", false}}},
        {"one byte over the cap", {"123456789\nok\n"}, {{"", true}, {"ok", false}}},
        {"over the cap across chunks", {"12345", "67890", "12\nok"}, {{"", true}, {"ok", false}}},
        {"last line without a line feed", {"a\nb"}, {{"a", false}, {"b", false}}},
        {"empty lines", {"\n\n"}, {{"", false}, {"", false}}},
    };
    for (const FramerCase& c : cases) {
        SCOPED_TRACE(c.name);
        McpLineFramer framer(8);
        std::vector<McpLine> lines;
        // feed() appends to lines, so results add up over the chunks in order.
        for (const std::string& chunk : c.chunks) framer.feed(chunk, lines);
        // Returns the text after the last line feed. When the input ends with a line feed there is
        // nothing left and no extra empty line appears, as the first entry shows.
        if (auto last = framer.finish()) lines.push_back(*last);
        EXPECT_EQ(lines, c.lines);
    }
}

}  // namespace
}  // namespace quillory
