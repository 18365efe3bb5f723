// End to end: quillory-mcp driven through its standard input and output, as
// an agent host drives it, against the real editor on the offscreen
// platform with a private LOCALAPPDATA.

#include <signal.h>
#include <sys/types.h>

#include <cerrno>
#include <string>
#include <vector>

#include <QByteArray>

#include "../lib/EditorProcess.h"

namespace quillory {
namespace {

// Thirty seconds, applied to each wait on its own: one rpc() may spend this long on its write and
// again on its answer.
constexpr int kAnswerMs = 30000;

// Takes a tool result, the result member of an answer, and not the whole JSON-RPC message. The
// callers here read block 0, which holds either the command's result as JSON text or the failure
// text.
std::string toolText(const Json& result, std::size_t index = 0) {
    return result.at("content").at(index).at("text").get<std::string>();
}

// With a start position of 0, rfind can match at index 0 alone, so the rest of the text is not
// searched. An empty prefix matches.
bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// Every member of `expected` is in `actual` with the same value.
::testing::AssertionResult hasMembers(const Json& actual, const Json& expected) {
    // Members that expected does not list are ignored, but a listed one must match as a whole,
    // nested values included. An expected null needs the member to be present and null; a missing
    // one fails.
    for (const auto& [name, value] : expected.items()) {
        if (!actual.contains(name) || actual.at(name) != value) {
            // Cut to 600 characters so that a whole document in the answer does not flood the
            // test's output.
            return ::testing::AssertionFailure() << name << " differs in " << actual.dump().substr(0, 600);
        }
    }
    return ::testing::AssertionSuccess();
}

// Signal 0 delivers nothing and just asks whether the process exists. The ESRCH check matters
// because kill also fails with EPERM for a live process that may not be signalled.
bool processGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// Adds a quillory-mcp child process to the editor fixture. A test calls startServer() before
// write(), rpc() or call(), and startEditor() as well when the tools should find an editor already
// running.
class McpProcess : public EditorProcess {
protected:
    void TearDown() override {
        // Null when the test ended before startServer(). Closing its input is the server's normal
        // signal to exit, and kill() is the fallback after 10 seconds. If the test has already
        // seen the server finish, the first wait returns false at once and kill() has no process
        // left to end.
        if (server_) {
            server_->closeWriteChannel();
            if (!server_->waitForFinished(10000)) server_->kill();
            server_->waitForFinished(5000);
        }
        // Editors the server started are not our children: end them by the
        // ID their discovery file names.
        for (const pid_t pid : started_) {
            ::kill(pid, SIGTERM);
            // These processes cannot be waited for as children, so their exit is polled. An editor
            // still there 10 seconds after SIGTERM is killed.
            if (!waitFor([&] { return processGone(pid); }, 10000)) ::kill(pid, SIGKILL);
        }
        // Comes last, after the server and the editors it started have been told to end.
        EditorProcess::TearDown();
    }

    // Assigning server_ destroys an earlier QProcess, which would kill a server still running, so
    // tests that loop wait for the exit first. Without --no-launch the server may start an editor
    // itself. It returns void because ASSERT_TRUE needs that.
    void startServer(const QStringList& arguments = {}) {
        server_ = std::make_unique<QProcess>();
        // A copy of the test's environment: the two overrides reach the server but leave the test
        // process itself unchanged.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("LOCALAPPDATA"), appData_.path());
        server_->setProcessEnvironment(environment);
        server_->setWorkingDirectory(work_.path());
        // Standard error (the server's log) goes to the test's output.
        server_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The macro has to expand to a string literal, since QStringLiteral accepts nothing else.
        server_->start(QStringLiteral(QUILLORY_MCP_EXECUTABLE), arguments);
        ASSERT_TRUE(server_->waitForStarted(kStartMs));
    }

    void write(const QByteArray& bytes) {
        server_->write(bytes);
        // waitForBytesWritten also returns false when nothing is left to write, so an empty buffer
        // counts as success too.
        ASSERT_TRUE(server_->waitForBytesWritten(kAnswerMs) || server_->bytesToWrite() == 0);
    }

    // The next message on standard output; null when none came in time.
    Json readMessage() {
        // One deadline covers the whole message; the 100 ms waits below are slices of it, so
        // partial output does not extend the limit.
        QDeadlineTimer deadline(kAnswerMs);
        while (!server_->canReadLine()) {
            // Checked only while no complete line is buffered, so a line the server wrote just
            // before exiting is still returned. A server that has died ends the wait early instead
            // of using up the 30 seconds.
            if (deadline.hasExpired() || server_->state() == QProcess::NotRunning) return Json();
            server_->waitForReadyRead(100);
        }
        const QByteArray line = server_->readLine();
        // The false argument turns parse exceptions off: bad text gives a discarded value, and the
        // check below then reports the line itself. Any log text on standard output would fail
        // here.
        const Json message = Json::parse(line.toStdString(), nullptr, false);
        EXPECT_FALSE(message.is_discarded()) << line.toStdString();
        return message;
    }

    // Sends one request and takes the next line as its answer, so no earlier message may be left
    // unread. The id check exposes a leftover or unasked-for line.
    Json rpc(const std::string& method, const Json& params) {
        const Json message = {{"jsonrpc", "2.0"}, {"id", ++nextId_}, {"method", method}, {"params", params}};
        // dump() without an indent escapes line feeds inside strings, so the one added here is the
        // only one and ends the message.
        write(QByteArray::fromStdString(message.dump() + "\n"));
        const Json answer = readMessage();
        EXPECT_EQ(answer.value("id", Json()), nextId_) << answer.dump();
        return answer;
    }

    // Returns the result even when the tool failed, with isError set in it, so callers check that
    // themselves. A JSON-RPC error has no result: it fails the expectation and gives null.
    Json call(const std::string& tool, const Json& arguments) {
        const Json answer = rpc("tools/call", {{"name", tool}, {"arguments", arguments}});
        EXPECT_TRUE(answer.contains("result")) << answer.dump();
        return answer.value("result", Json());
    }

    // Returns the whole answer, unlike call(). The test of malformed messages skips this handshake
    // and still gets its pings answered.
    Json initialize() {
        return rpc("initialize", {{"protocolVersion", "2025-06-18"},
                                  {"capabilities", Json::object()},
                                  {"clientInfo", {{"name", "test"}, {"version", "1"}}}});
    }

    // The editor's own answer to a command, for comparing pass-through.
    std::string directFailure(const Json& command) {
        // The this-> is needed: inside its own initializer the name error already means the new
        // variable, which hides the fixture's method. The text joins code and message the way the
        // server does for a failed tool.
        const Json error = this->error(command);
        return error.value("code", "") + ": " + error.value("message", "");
    }

    // Null until startServer().
    std::unique_ptr<QProcess> server_;
    // Process IDs of editors that the server launched. A test adds them after reading the
    // discovery file, and TearDown ends them.
    std::vector<pid_t> started_;
    // Incremented before use, so the first id is 1. It is not reset by startServer(), which keeps
    // ids distinct across the servers of one test.
    int nextId_ = 0;
};

// One tool call in a sequence. The image steps leave expected null, as their loop compares with
// the editor's direct answer instead.
struct Step {
    const char* tool;
    Json arguments;
    Json expected;  // members of the result
};

TEST_F(McpProcess, ServesEveryToolAgainstTheRealEditor) {
    startEditor();
    // With --no-launch the tools can only be talking to the editor started above.
    startServer({QStringLiteral("--no-launch")});
    const Json hello = initialize();
    EXPECT_EQ(hello.at("result").at("serverInfo").at("name"), "quillory");
    // A notification has no id and gets no answer, so it goes through write(); reading here would
    // wait out the whole time limit.
    write(R"({"jsonrpc":"2.0","method":"notifications/initialized"})"
          "\n");
    // The names are compared as a list, so the order in which the server lists its tools counts as
    // well.
    const Json tools = rpc("tools/list", Json::object()).at("result").at("tools");
    std::vector<std::string> names;
    for (const Json& tool : tools) names.push_back(tool.at("name"));
    EXPECT_EQ(names, (std::vector<std::string>{"getStatus", "openDocument", "createDocument", "getDocument",
                                               "applyOperations", "previewOperations", "renderDocument", "autoLayout",
                                               "saveDocument", "focusDocument", "importDiagram", "exportDiagram",
                                               "getHistory", "getChanges"}));

    const std::string a = workPath("a.quillory.json");
    const std::string b = workPath("b.quillory.json");
    const std::string c = workPath("c.quillory.json");
    // The steps depend on each other and on their order. Document a is created at revision 1 with
    // 2 nodes, applyOperations adds a third and makes it 2, and autoLayout makes it 3. Saving to b
    // keeps revision 3 and makes b the open path, so a is opened again before focusDocument, which
    // takes no path and must report a. The import starts c at revision 1.
    const std::vector<Step> steps = {
        {"getStatus", Json::object(), {{"ready", true}, {"path", nullptr}}},
        {"createDocument",
         {{"path", a},
          {"title", "Plan"},
          {"nodes", {{{"id", "n1"}, {"label", "Web"}}, {{"id", "n2"}, {"label", "Database"}, {"type", "database"}}}},
          {"edges", {{{"sourceNodeId", "n1"}, {"targetNodeId", "n2"}}}},
          {"autoLayout", true}},
         {{"path", a}, {"revision", 1}, {"nodeCount", 2}, {"edgeCount", 1}, {"persisted", true}}},
        {"getStatus", Json::object(), {{"path", a}, {"revision", 1}, {"dirty", false}}},
        {"getDocument", {{"path", a}}, {{"title", "Plan"}, {"revision", 1}}},
        {"applyOperations",
         {{"path", a},
          {"expectedRevision", 1},
          {"operations", {{{"type", "addNode"}, {"node", {{"label", "Cache"}}}}}}},
         {{"oldRevision", 1}, {"newRevision", 2}, {"persisted", true}}},
        {"autoLayout",
         {{"path", a}, {"expectedRevision", 2}, {"direction", "DOWN"}},
         {{"oldRevision", 2}, {"newRevision", 3}}},
        {"saveDocument", {{"path", b}}, {{"path", b}, {"revision", 3}, {"persisted", true}}},
        {"openDocument", {{"path", a}, {"focus", false}}, {{"path", a}, {"revision", 3}, {"nodeCount", 3}}},
        {"focusDocument", Json::object(), {{"path", a}, {"focused", true}}},
        {"importDiagram",
         {{"path", c}, {"format", "mermaid"}, {"text", "flowchart LR\n  A[Web] --> B[(Database)]"}},
         {{"path", c}, {"revision", 1}, {"nodeCount", 2}, {"edgeCount", 1}, {"persisted", true}}},
        {"exportDiagram", {{"path", c}, {"format", "dot"}}, {{"path", c}, {"format", "dot"}, {"revision", 1}}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.tool);
        const Json result = call(step.tool, step.arguments);
        // A missing isError reads as true here and fails, so the server has to state success
        // explicitly.
        ASSERT_EQ(result.value("isError", true), false) << result.dump();
        EXPECT_TRUE(hasMembers(Json::parse(toolText(result)), step.expected));
    }
    // Three nodes: n1 and n2 from the creation and Cache from applyOperations.
    const Json whole = Json::parse(toolText(call("getDocument", {{"path", a}, {"includeDocument", true}})));
    EXPECT_EQ(whole.at("document").at("nodes").size(), 3u);

    // The image tools pass the editor's answer through: its failure text, or
    // the result with the image.
    const Json deleteNode = Json::array({{{"type", "deleteNode"}, {"nodeId", "n1"}}});
    // A preview works on a document passed in the call, not on a path, so it reuses the one just
    // fetched.
    const Json preview = {{"document", whole.at("document")}, {"operations", deleteNode}};
    const std::vector<Step> images = {
        {"renderDocument", {{"path", a}, {"format", "png"}}, nullptr},
        {"renderDocument", {{"path", a}, {"format", "svg"}}, nullptr},
        {"previewOperations", preview, nullptr},
    };
    // Each command runs twice, through the server and then straight to the editor, and the two
    // outcomes must agree. That way the test holds whether or not the editor can render.
    for (const Step& step : images) {
        SCOPED_TRACE(std::string(step.tool) + " " + step.arguments.value("format", "png"));
        const Json result = call(step.tool, step.arguments);
        // The direct command needs what the server adds to the tool's arguments: the type and a
        // file to write to. The preview gives no format, which counts as png.
        Json direct = step.arguments;
        direct["type"] = step.tool;
        direct["outputPath"] = workPath(step.arguments.value("format", "png") == "svg" ? "direct.svg" : "direct.png");
        const Json answer = send(direct);
        if (answer.value("ok", false)) {
            ASSERT_EQ(result.at("isError"), false) << result.dump().substr(0, 400);
            // Block 0 is the JSON result and block 1 the image; an SVG arrives there as text.
            const Json block = result.at("content").at(1);
            EXPECT_EQ(block.at("type"), step.arguments.value("format", "png") == "svg" ? "text" : "image");
        } else {
            EXPECT_EQ(result.at("isError"), true);
            const Json error = answer.at("error");
            EXPECT_EQ(toolText(result), error.value("code", "") + ": " + error.value("message", ""));
        }
    }
}

TEST_F(McpProcess, CommandFailuresAreToolResultsWithTheirCode) {
    startEditor();
    const std::string path = workPath("c.quillory.json");
    // Created directly in the editor, before the server exists. Having no nodes, it starts at
    // revision 0, which the last check relies on.
    result({{"type", "createDocument"}, {"path", path}, {"title", "C"}});
    startServer({QStringLiteral("--no-launch")});
    initialize();
    struct Case {
        const char* name;
        const char* tool;
        Json arguments;
        std::string textStart;
    };
    const Json addNode = Json::array({{{"type", "addNode"}, {"node", {{"label", "N"}}}}});
    // Expected revision 7 conflicts because the file is at 0. The missing file's text is asked
    // from the editor itself, so its wording is not fixed here; that needs the editor to be
    // running while this table is built.
    const std::vector<Case> cases = {
        {"validation",
         "applyOperations",
         {{"path", path}, {"operations", Json::array()}},
         "CommandValidationError: [\n"},
        {"conflict",
         "applyOperations",
         {{"path", path}, {"expectedRevision", 7}, {"operations", addNode}},
         "REVISION_CONFLICT: "},
        {"missing file",
         "openDocument",
         {{"path", workPath("missing.quillory.json")}},
         directFailure({{"type", "openDocument"}, {"path", workPath("missing.quillory.json")}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Json result = call(c.tool, c.arguments);
        EXPECT_EQ(result.value("isError", false), true);
        EXPECT_TRUE(startsWith(toolText(result), c.textStart)) << toolText(result);
    }
    // None of them changed the file.
    EXPECT_EQ(Json::parse(readFile(path)).at("revision"), 0);
}

TEST_F(McpProcess, MalformedMessagesGetErrorsAndTheServerKeepsServing) {
    // No editor is started: these messages must be answered without one.
    startServer({QStringLiteral("--no-launch")});
    struct Case {
        const char* name;
        QByteArray line;
        int code;
    };
    // The last line would earn -32700 like the first if it were parsed; -32600 shows that its
    // 10,485,760 bytes are refused for their length.
    const std::vector<Case> cases = {
        {"not JSON", "this is not json\n", -32700},
        {"a batch",
         R"([{"jsonrpc":"2.0","id":1,"method":"ping"}])"
         "\n",
         -32600},
        {"a missing method",
         R"({"jsonrpc":"2.0","id":2})"
         "\n",
         -32600},
        {"params of the wrong type",
         R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":"getStatus"})"
         "\n",
         -32602},
        {"an unknown tool",
         R"({"jsonrpc":"2.0","id":4,"method":"tools/call","params":{"name":"x"}})"
         "\n",
         -32602},
        {"an unknown method",
         R"({"jsonrpc":"2.0","id":5,"method":"prompts/list"})"
         "\n",
         -32601},
        {"a 10 MB line", QByteArray(10 * 1024 * 1024, 'x') + "\n", -32600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(c.line);
        const Json answer = readMessage();
        EXPECT_EQ(answer.value("error", Json::object()).value("code", 0), c.code) << answer.dump();
        // The ping proves that the server survived, and its id check that the bad line brought
        // exactly one answer.
        EXPECT_EQ(rpc("ping", Json::object()).value("result", Json()), Json::object());
    }
    // End of input is an orderly shutdown, hence exit code 0.
    server_->closeWriteChannel();
    ASSERT_TRUE(server_->waitForFinished(kAnswerMs));
    EXPECT_EQ(server_->exitCode(), 0);
}

TEST_F(McpProcess, WithoutAnEditorToolsSaySoAndTheServerStaysUp) {
    struct Case {
        const char* name;
        QStringList arguments;
        std::string textStart;
    };
    // The second case names an editor path that does not exist, and the message must then also
    // carry the reason the start failed.
    const std::vector<Case> cases = {
        {"not allowed to start one", {QStringLiteral("--no-launch")}, "The Quillory editor is not running"},
        {"an editor that cannot be started",
         {QStringLiteral("--editor"), QString::fromStdString(workPath("no-such-editor"))},
         "The Quillory editor is not running: Could not start " + workPath("no-such-editor")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startServer(c.arguments);
        initialize();
        const Json result = call("getStatus", Json::object());
        EXPECT_EQ(result.value("isError", false), true);
        EXPECT_TRUE(startsWith(toolText(result), c.textStart)) << toolText(result);
        EXPECT_EQ(rpc("ping", Json::object()).value("result", Json()), Json::object());
        // Each round has to see its server exit before startServer() replaces the process object.
        server_->closeWriteChannel();
        ASSERT_TRUE(server_->waitForFinished(kAnswerMs));
    }
}

TEST_F(McpProcess, StartsTheEditorWhenNoneRuns) {
    startServer();
    initialize();
    // This answer includes the editor's start-up, so the 30 second limit has to cover both.
    const Json result = call("getStatus", Json::object());
    ASSERT_EQ(result.value("isError", true), false) << result.dump();
    EXPECT_TRUE(hasMembers(Json::parse(toolText(result)), {{"ready", true}}));
    const auto descriptor = readDesktopDescriptor(descriptorPath());
    ASSERT_TRUE(descriptor.has_value());
    // Recorded before the next check, so TearDown ends the editor even if that check fails.
    started_.push_back(static_cast<pid_t>(descriptor->pid));
    EXPECT_FALSE(processGone(static_cast<pid_t>(descriptor->pid)));
}

TEST_F(McpProcess, AnEditorKilledWhileConnectedIsReportedOrStartedAgain) {
    struct Case {
        const char* name;
        QStringList arguments;
        bool startsAgain;
    };
    const std::vector<Case> cases = {
        {"not allowed to start it", {QStringLiteral("--no-launch")}, false},
        {"allowed to start it", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startEditor();
        startServer(c.arguments);
        initialize();
        // Makes the server talk to this editor once, so that the kill below breaks a connection
        // already in use.
        ASSERT_EQ(call("getStatus", Json::object()).value("isError", true), false);
        QProcess& editor = *processes_.back();
        // Read before the kill, because processId() returns 0 once the process has ended.
        const auto killed = static_cast<std::uint32_t>(editor.processId());
        // On Unix this is SIGKILL, so the editor gets no chance to tidy up, for instance to remove
        // its discovery file.
        editor.kill();
        ASSERT_TRUE(editor.waitForFinished(10000));

        const Json result = call("getStatus", Json::object());
        if (c.startsAgain) {
            ASSERT_EQ(result.value("isError", true), false) << result.dump();
            const auto descriptor = readDesktopDescriptor(descriptorPath());
            ASSERT_TRUE(descriptor.has_value());
            // A different ID shows that the descriptor belongs to a new editor and is not the
            // killed one's.
            EXPECT_NE(descriptor->pid, killed);
            started_.push_back(static_cast<pid_t>(descriptor->pid));
        } else {
            EXPECT_EQ(result.value("isError", false), true);
            EXPECT_TRUE(startsWith(toolText(result), "The Quillory editor is not running")) << toolText(result);
        }
        EXPECT_EQ(rpc("ping", Json::object()).value("result", Json()), Json::object());
        server_->closeWriteChannel();
        ASSERT_TRUE(server_->waitForFinished(kAnswerMs));
    }
}

}  // namespace
}  // namespace quillory
