// End to end: the real quillory program on Qt's offscreen platform, with a
// temporary LOCALAPPDATA and working folder, driven over its real ipc.json
// and loopback sockets.

#include <fstream>
#include <future>
#include <set>
#include <string>
#include <vector>

#include "EditorProcess.h"
#include "document/DocumentFactory.h"
#include "document/DocumentFile.h"

namespace quillory {
namespace {

// Starts the built editor as a child process and checks it from outside, through its replies, the
// files in its working folder and its exit codes. startEditor has to come first: it fills
// descriptor_ with the host, port, token and pid that result, error and the direct socket calls
// then use. A second startEditor overwrites descriptor_, so a test that compares two runs copies
// it beforehand. Replies can arrive before a file named at launch is open, so those checks poll
// getStatus.
TEST_F(EditorProcess, AnswersHostErrorsBeforeTheEditorSeesARequest) {
    startEditor();
    struct Case {
        const char* name;
        std::string line;
        const char* code;
    };
    // The hand-written protocol line needs the real token, so that the version is what the editor
    // objects to and not the token.
    const std::string token = descriptor_->token;
    // The protocol 2 line also has a null command, yet the expected code is PROTOCOL_MISMATCH: the
    // version is judged before the command is looked at.
    const std::vector<Case> cases = {
        {"wrong token", requestLine("a", std::string(64, '0'), {{"type", "getStatus"}}), "UNAUTHORIZED"},
        {"protocol 2", R"({"protocolVersion":2,"id":"b","token":")" + token + R"(","command":null})" + "\n",
         "PROTOCOL_MISMATCH"},
        {"not JSON", "hello\n", "MALFORMED_REQUEST"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The bytes go out directly because send() would build a well-formed line with the right
        // token. Everything received up to the close is parsed as one JSON value, so a second
        // reply on the same connection would make the parse throw.
        const Json response =
            Json::parse(exchangeBytes(descriptor_->host, descriptor_->port, c.line, kRequestTimeout, true));
        EXPECT_EQ(response["error"]["code"], c.code);
    }
}

TEST_F(EditorProcess, RunsEveryCommandAndPersistsAgentChanges) {
    startEditor();
    const std::string path = workPath("plan.quillory.json");

    // A start without arguments has no file behind its document, which getStatus reports as a null
    // path while already being ready.
    Json status = result({{"type", "getStatus"}});
    EXPECT_TRUE(status["path"].is_null());
    EXPECT_EQ(status["ready"], true);

    // The path is sent with two spaces before it and one after it; the reply and the file on disk
    // must both use the trimmed path.
    Json created = result({{"type", "createDocument"},
                           {"path", "  " + path + " "},
                           {"title", "Plan"},
                           {"nodes", Json::array({{{"id", "a"}, {"label", "A"}}, {{"id", "b"}, {"label", "B"}}})},
                           {"edges", Json::array({{{"sourceNodeId", "a"}, {"targetNodeId", "b"}}})}});
    EXPECT_EQ(created["path"], path);
    EXPECT_EQ(created["revision"], 1);
    EXPECT_EQ(created["nodeCount"], 2);
    // The file is read without waiting, so this holds only if the editor writes it before it
    // answers.
    EXPECT_EQ(Json::parse(readFile(path))["revision"], 1);

    // The new node has a label but no id. The editor has to choose one, which is why the test
    // counts changedNodeIds and does not compare them with a known id.
    Json applied = result({{"type", "applyOperations"},
                           {"path", path},
                           {"expectedRevision", 1},
                           {"operations", Json::array({{{"type", "addNode"}, {"node", {{"label", "C"}}}}})}});
    EXPECT_EQ(applied["oldRevision"], 1);
    EXPECT_EQ(applied["newRevision"], 2);
    EXPECT_EQ(applied["changedNodeIds"].size(), 1u);
    EXPECT_EQ(Json::parse(readFile(path))["nodes"].size(), 3u);

    // A stale revision changes nothing on disk.
    const std::string before = readFile(path);
    // The document is at revision 2 by now, so expecting 1 must be refused before node a is
    // deleted.
    Json conflict = error({{"type", "applyOperations"},
                           {"path", path},
                           {"expectedRevision", 1},
                           {"operations", Json::array({{{"type", "deleteNode"}, {"nodeId", "a"}}})}});
    EXPECT_EQ(conflict["code"], "REVISION_CONFLICT");
    EXPECT_EQ(readFile(path), before);

    // No expectedRevision is given here, and the layout still counts as one change: revision 2
    // becomes 3, in the reply and on disk.
    Json laidOut = result({{"type", "autoLayout"}, {"path", path}, {"direction", "DOWN"}});
    EXPECT_EQ(laidOut["newRevision"], 3);
    EXPECT_EQ(Json::parse(readFile(path))["revision"], 3);

    Json fetched = result({{"type", "getDocument"}, {"path", path}, {"includeDocument", true}});
    EXPECT_EQ(fetched["document"]["revision"], 3);
    EXPECT_EQ(fetched["persisted"], true);

    const std::string copy = workPath("copy.quillory.json");
    // Saving under another name writes the document as it stands. The copy holds revision 3, so a
    // save does not count as a change.
    Json saved = result({{"type", "saveDocument"}, {"path", copy}});
    EXPECT_EQ(saved["path"], copy);
    EXPECT_EQ(Json::parse(readFile(copy))["revision"], 3);

    Json opened = result({{"type", "openDocument"}, {"path", path}, {"focus", false}});
    EXPECT_EQ(opened["path"], path);
    EXPECT_EQ(opened["revision"], 3);

    // The command names no path; the reply must report the document opened just before, not the
    // copy.
    Json focused = result({{"type", "focusDocument"}});
    EXPECT_EQ(focused["path"], path);
    EXPECT_EQ(focused["focused"], true);

    // A relative output path is relative to the program's working folder.
    Json render =
        result({{"type", "renderDocument"}, {"path", path}, {"format", "png"}, {"outputPath", workPath("x.png")}});
    EXPECT_EQ(render["revision"], 3);
    EXPECT_TRUE(QFileInfo(QString::fromStdString(workPath("x.png"))).isFile());

    // An empty batch is refused by validation instead of passing as a change of nothing. The
    // missing file below gets a different code, so a caller can tell a malformed command from one
    // that failed while running.
    Json invalid = error({{"type", "applyOperations"}, {"path", path}, {"operations", Json::array()}});
    EXPECT_EQ(invalid["code"], "CommandValidationError");

    Json missing = error({{"type", "openDocument"}, {"path", workPath("missing.quillory.json")}});
    EXPECT_EQ(missing["code"], "DESKTOP_ERROR");
}

TEST_F(EditorProcess, OpensTheFileItWasStartedWith) {
    const std::string path = workPath("start.quillory.json");
    {
        // The inner block closes the stream, so the whole file is on disk before the editor
        // starts.
        std::ofstream out(path);
        out << writeDocumentFile(newDocument({.title = "Start"}));
    }
    // A folder and a missing file are skipped; the first existing file opens.
    startEditor({work_.path(), QStringLiteral("missing.quillory.json"), QStringLiteral("start.quillory.json")});
    // The path is reported just as it was given on the command line, relative to the working
    // folder. The wait is needed because startEditor returns at the first good getStatus, which
    // may come before the file is open.
    EXPECT_TRUE(waitFor([&] { return result({{"type", "getStatus"}})["path"] == "start.quillory.json"; }, kStartMs));
}

TEST_F(EditorProcess, SecondLaunchHandsItsFileToTheRunningCopy) {
    startEditor();
    const std::string path = workPath("handed.quillory.json");
    // Two documents are created so that handed exists on disk while other is the open one; a later
    // switch back to handed is then visible.
    result({{"type", "createDocument"}, {"path", path}, {"title", "Handed"}});
    const std::string other = workPath("other.quillory.json");
    result({{"type", "createDocument"}, {"path", other}, {"title", "Other"}});
    // Kept as text: a launch that began serving itself would write its own pid and token, and the
    // comparison below would show it.
    const std::string descriptorText = readFile(descriptorPath());

    // Launches that name no file only hand over and end; the running copy
    // keeps its document and its descriptor.
    for (const QStringList& arguments : {QStringList{}, QStringList{QStringLiteral("missing.quillory.json")}}) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        // Uses launch and not startEditor, which would wait for a descriptor with this process's
        // pid. It also leaves descriptor_ alone, so result() below still talks to the first copy.
        QProcess& bare = launch(arguments);
        ASSERT_TRUE(bare.waitForFinished(kStartMs));
        EXPECT_EQ(bare.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(bare.exitCode(), 0);
        EXPECT_EQ(readFile(descriptorPath()), descriptorText);
        EXPECT_EQ(result({{"type", "getStatus"}})["path"], other);
    }

    // The name is relative, but the running copy must end up reporting the full path, unlike a
    // file named at its own start.
    QProcess& second = launch({QStringLiteral("handed.quillory.json")});
    ASSERT_TRUE(second.waitForFinished(kStartMs));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);

    // The second process may end before the running copy has opened the file, so the path is
    // polled.
    EXPECT_TRUE(waitFor([&] { return result({{"type", "getStatus"}})["path"] == path; }, kStartMs));
}

TEST_F(EditorProcess, RemovesItsDescriptorAtExitButNotAnotherProcesss) {
    startEditor();
    // stop() asks the process to terminate and kills it only after ten seconds, so the editor has
    // time to remove its descriptor.
    stop(*processes_.front());
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(descriptorPath())));

    startEditor();
    // The copy differs from the real descriptor in the pid alone, so the pid must be what tells
    // the editor that the file is not its own.
    DesktopDescriptor foreign = *descriptor_;
    foreign.pid += 1;
    ASSERT_FALSE(writeDesktopDescriptor(descriptorPath(), foreign).has_value());
    // The ended first process stays in processes_ until TearDown, so the second run is the one at
    // the back.
    stop(*processes_.back());
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(descriptorPath())));
}

TEST_F(EditorProcess, ACrashedRunLeavesItsDescriptorForTheNextStartToReplace) {
    startEditor();
    // Copied because the next startEditor overwrites descriptor_.
    const DesktopDescriptor crashed = *descriptor_;
    QProcess& first = *processes_.front();
    // kill() gives the process no chance to tidy up, where terminate() would let it remove the
    // descriptor as in the test above.
    first.kill();
    ASSERT_TRUE(first.waitForFinished(10000));
    ASSERT_EQ(readDesktopDescriptor(descriptorPath()), crashed);

    // The instance lock of the dead copy is stale: the next start runs.
    startEditor();
    // The old file is still there when the new run starts. waitUntilServing compares pids, so it
    // does not take the leftover descriptor for the new one.
    EXPECT_NE(descriptor_->token, crashed.token);
    EXPECT_NE(descriptor_->pid, crashed.pid);
    EXPECT_EQ(result({{"type", "getStatus"}})["ready"], true);
}

// Agents on many connections at once: each gets its own answer, and the
// store runs their batches one after the other, so none is lost.
TEST_F(EditorProcess, ServesConcurrentAgentsOneBatchAtATime) {
    startEditor();
    const std::string path = workPath("busy.quillory.json");
    result({{"type", "createDocument"}, {"path", path}, {"title", "Busy"}});

    constexpr int kAgents = 8;
    std::vector<std::future<Json>> answers;
    for (int agent = 0; agent < kAgents; ++agent) {
        // std::launch::async gives each request a thread of its own; the default policy could put
        // them off until get() and run them in turn. The agent number is captured by value because
        // the loop changes it, and descriptor_ is only read while the threads run.
        answers.push_back(std::async(std::launch::async, [this, path, agent] {
            const std::string label = "agent " + std::to_string(agent);
            return sendDesktopCommand(
                *descriptor_, label,
                {{"type", "applyOperations"},
                 {"path", path},
                 {"operations", Json::array({{{"type", "addNode"}, {"node", {{"label", label}}}}})}},
                kRequestTimeout);
        }));
    }
    std::set<std::int64_t> revisions;
    for (int agent = 0; agent < kAgents; ++agent) {
        // get() waits for the answer and rethrows an exception from the thread here, where the
        // test can report it.
        const Json answer = answers[static_cast<std::size_t>(agent)].get();
        EXPECT_EQ(answer["id"], "agent " + std::to_string(agent));
        EXPECT_EQ(answer["ok"], true) << answer.dump();
        revisions.insert(answer["result"].value("newRevision", std::int64_t{-1}));
    }
    // Each batch got a revision of its own: 1 to 8.
    EXPECT_EQ(revisions.size(), static_cast<std::size_t>(kAgents));
    // Eight different values with smallest 1 and largest 8 leave no gap. The first batch gives 1,
    // so a document created without nodes starts at 0, while the one created with nodes earlier
    // started at 1.
    EXPECT_EQ(*revisions.begin(), 1);
    EXPECT_EQ(*revisions.rbegin(), kAgents);
    const Json onDisk = Json::parse(readFile(path));
    EXPECT_EQ(onDisk["revision"], kAgents);
    EXPECT_EQ(onDisk["nodes"].size(), static_cast<std::size_t>(kAgents));
}

// quillory-agent finds the editor as agents do and reports the outcome in
// its exit status: 0 success, 1 the command failed, 2 no answer.
TEST_F(EditorProcess, TheCommandLineClientReportsTheOutcomeInItsExitStatus) {
    startEditor();
    struct Case {
        const char* name;
        QStringList arguments;
        QByteArray input;
        int exitCode;
        std::string output;  // expected on standard output, as a prefix
        std::string errors;  // expected on standard error, as a prefix
    };
    // A new editor has no save path, so saveDocument is a command that reaches it and fails: exit
    // status 1, with the JSON reply on standard output and a readable message on standard error.
    // The cases with status 2 get no reply at all.
    const std::vector<Case> cases = {
        {"a command",
         {QStringLiteral("--id"), QStringLiteral("cli"), QStringLiteral(R"({"type":"getStatus"})")},
         {},
         0,
         R"({"id":"cli","ok":true,"protocolVersion":1,"result":{"dirty":false,"path":null,)",
         ""},
        {"a command from standard input",
         {QStringLiteral("--id"), QStringLiteral("in")},
         R"({"type":"saveDocument"})",
         1,
         R"({"error":{"code":"Error","message":"No save path is available"},"id":"in","ok":false)",
         "quillory-agent: Error: No save path is available"},
        {"not JSON", {QStringLiteral("{type")}, {}, 2, "", "quillory-agent: the command is not valid JSON"},
        {"no discovery file",
         {QStringLiteral("--descriptor"), QString::fromStdString(workPath("none.json")),
          QStringLiteral(R"({"type":"getStatus"})")},
         {},
         2,
         "",
         "quillory-agent: no running Quillory editor found: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Not started through launchProgram, which forwards standard error to the test's own
        // output; here both streams have to be read back.
        QProcess client;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Points the client at the folder that holds this test's ipc.json, so it finds this editor
        // and not one the user may be running.
        environment.insert(QStringLiteral("LOCALAPPDATA"), appData_.path());
        client.setProcessEnvironment(environment);
        client.start(QStringLiteral(QUILLORY_AGENT_EXECUTABLE), c.arguments);
        ASSERT_TRUE(client.waitForStarted(kStartMs));
        client.write(c.input);
        // Ends the client's standard input. Without it a client that reads its command from there
        // would go on waiting for more.
        client.closeWriteChannel();
        ASSERT_TRUE(client.waitForFinished(kStartMs));
        const std::string output = client.readAllStandardOutput().toStdString();
        const std::string errors = client.readAllStandardError().toStdString();
        EXPECT_EQ(client.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(client.exitCode(), c.exitCode) << output << errors;
        // rfind from position 0 is a starts-with test; the text after the prefix may vary, such as
        // what follows "found: " in the last case.
        EXPECT_EQ(output.rfind(c.output, 0), 0u) << output;
        EXPECT_EQ(errors.rfind(c.errors, 0), 0u) << errors;
    }
}

}  // namespace
}  // namespace quillory
