// The agent command handler against a real Document store on real files in
// a temporary folder. The window is the one seam: a recorder that notes each
// window action with what the store held at that moment, and for the
// refusal case the real widget control over a window that has gone.

#include "agent/AgentCommandHandler.h"

#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "HandlerAnswer.h"
#include "agent/AgentErrorMapping.h"
#include "document/DocumentFactory.h"
#include "document/DocumentFile.h"
#include "document/DocumentJson.h"
#include "document/Validation.h"
#include "files/DesktopHostServices.h"
#include "host/WidgetWindowControl.h"
#include "host_seams/WindowControl.h"
#include "operations/OperationBatch.h"
#include "store/DocumentStore.h"

namespace quillory {
namespace {

using testing::Answer;
using testing::runOnHandler;

// Binary mode keeps the bytes as they are on disk, so two reads can be compared to show that a
// command wrote nothing. A path that cannot be opened gives an empty string rather than a failure;
// callers that parse the text then fail on the empty input.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream is closed at the end of the statement, so the content is on disk before the
// next line runs. An existing file is replaced, its folder must already exist, and a failed write
// goes unreported here.
void writeFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

// True for a folder as well as for a file.
bool exists(const std::string& path) { return std::filesystem::exists(path); }

// A set drops the order of the members, so comparing two of them fails on a member too many as
// well as on one too few, whatever order the handler built its answer in.
std::set<std::string> memberNames(const Json& object) {
    std::set<std::string> names;
    for (const auto& [name, value] : object.items()) names.insert(name);
    return names;
}

// Gives neither type nor position, so the engine fills in its defaults: the summary test below
// sees such a node as a rectangle at 0, 0. Nodes added this way therefore share one spot until
// something moves them.
Json addNode(const std::string& id, const std::string& label) {
    return Json{{"type", "addNode"}, {"node", {{"id", id}, {"label", label}}}};
}

// The window actions as they happen, each with the store's revision and
// whether the open file was on disk at that moment.
class RecordingWindow : public WindowControl {
public:
    // Keeps a reference, so the store must outlive the recorder; the fixture declares its store
    // before its window, which gives that order.
    explicit RecordingWindow(const DocumentStore& store) : store_(store) {}

    void show() override { record("show"); }
    bool isMinimized() const override { return minimized; }
    // Clears the flag as a real window would, so a handler that asks isMinimized() afterwards sees
    // the window restored. A test that wants a minimised window must set the flag again before its
    // next command.
    void restore() override {
        record("restore");
        minimized = false;
    }
    void focus() override { record("focus"); }
    // Recorded like the others, so an unexpected theme change would show up in the exact lists of
    // names that the tests compare.
    void setTheme(WindowTheme) override { record("setTheme"); }

    // What the store held when the action came in. The revision tells an action before a batch
    // from one after it: on a file at revision 1, a batch in between would make it 2.
    struct Action {
        std::string name;
        std::int64_t revision;
        bool fileOnDisk;
    };
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const Action& action : actions) out.push_back(action.name);
        return out;
    }

    std::vector<Action> actions;
    bool minimized = false;

private:
    // Reads the store during the call, because by the time a test looks the command has run to its
    // end. Without a path the file counts as not on disk, and testing path first keeps the empty
    // optional from being read.
    void record(const char* name) {
        const auto& path = store_.filePath();
        actions.push_back({name, store_.document().revision, path && exists(*path)});
    }

    const DocumentStore& store_;
};

// Every test gets its own folder, store and handler, so none sees what another left open. Commands
// run against the real queue and worker thread, which is why the helpers turn the event loop until
// an answer is there: the store applies its results from that loop.
class AgentCommandHandlerTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes googletest skip the test body, so no test goes on without a
    // folder to write in.
    void SetUp() override { ASSERT_TRUE(folder_.isValid()); }

    std::string path(const char* name) const { return folder_.filePath(QString::fromUtf8(name)).toStdString(); }

    // Writes a diagram file built from `operations` on a new document; its
    // revision is 1 when there are operations, otherwise 0.
    std::string writeDiagram(const char* name, const std::string& title, const Json& operations = Json::array()) {
        Document document = newDocument({.title = title});
        // The array goes in as one batch, so a file built from six operations is at revision 1,
        // not 6.
        if (!operations.empty()) document = applyOperationBatch(document, operations).document;
        const std::string file = path(name);
        // Written past the store, which therefore knows nothing of the file until a command opens
        // or reads it.
        writeFile(file, writeDocumentFile(document));
        return file;
    }

    // Runs a command to its outcome, turning the event loop meanwhile.
    Answer run(const Json& command) {
        int calls = 0;
        Answer answer = runOnHandler(handler_, command, 10000, &calls);
        // Catches a completion handed over twice. A count of 0 is not judged here; result() and
        // failure() look at the answer itself.
        if (calls > 0) EXPECT_EQ(calls, 1);
        return answer;
    }

    // Runs a command that should succeed. It reports with EXPECT, since ASSERT needs a function
    // returning void, and a failed command yields a null Json, so the test goes on after the
    // message that names command, code and text.
    Json result(const Json& command) {
        Answer answer = run(command);
        EXPECT_TRUE(answer.result) << command.dump() << " failed: "
                                   << (answer.error ? answer.error->code + " " + answer.error->message : "");
        return answer.result.value_or(Json());
    }

    // The counterpart of result() for commands that should fail. An unexpected success is reported
    // with the answer it gave, and the empty MappedError returned then makes the caller's
    // comparison of code or message fail as well.
    MappedError failure(const Json& command) {
        Answer answer = run(command);
        EXPECT_TRUE(answer.error) << command.dump() << " succeeded: " << answer.result.value_or(Json()).dump();
        return answer.error.value_or(MappedError{});
    }

    // A person's edit: changes the document without writing it.
    void editAsPerson(const Json& operations) {
        // commit() does not write the file, so the document is dirty once the batch lands. The
        // wait is needed because the store applies the result from the event loop; without it a
        // test would go on with the old document.
        QFuture<void> done = store_.commit(operations);
        ASSERT_TRUE(QTest::qWaitFor([&] { return done.isFinished(); }, 10000));
        // ASSERT leaves just this helper, not the calling test, which goes on after the reported
        // failure.
        ASSERT_TRUE(store_.dirty());
    }

    // Members are destroyed from the last to the first, so their order matters: the handler goes
    // before the window and the store it uses, the store waits for its worker thread before the
    // host services it calls go, and the folder is removed last.
    QTemporaryDir folder_;
    DesktopHostServices host_;
    DocumentStore store_{host_};
    RecordingWindow window_{store_};
    AgentCommandHandler handler_{store_, window_};
};

// The members that a summary has whatever the command. The optional ones, such as description and
// document, are left out here and added through summaryWith() where a test expects them.
const std::set<std::string> kSummaryMembers = {"id",        "title",      "appearance", "revision", "nodeCount",
                                               "edgeCount", "groupCount", "nodes",      "edges"};

std::set<std::string> summaryWith(std::initializer_list<const char*> extra) {
    std::set<std::string> names = kSummaryMembers;
    for (const char* name : extra) names.insert(name);
    return names;
}

TEST_F(AgentCommandHandlerTest, EachResultCarriesExactlyItsMembers) {
    const std::string file =
        writeDiagram("plan.quillory.json", "Plan",
                     Json::array({addNode("a", "A"),
                                  addNode("b", "B"),
                                  {{"type", "addEdge"}, {"edge", {{"sourceNodeId", "a"}, {"targetNodeId", "b"}}}}}));
    struct Case {
        const char* name;
        Json command;
        std::set<std::string> members;
    };
    // The commands run in this order on one store, and some depend on those before them: save and
    // focus carry no path and so act on the file that the earlier commands opened.
    const std::vector<Case> cases = {
        {"status", {{"type", "getStatus"}}, {"ready", "path", "revision", "dirty", "renderer"}},
        {"open", {{"type", "openDocument"}, {"path", file}}, summaryWith({"path", "persisted"})},
        {"get", {{"type", "getDocument"}, {"path", file}}, summaryWith({"path", "persisted"})},
        {"get with document",
         {{"type", "getDocument"}, {"path", file}, {"includeDocument", true}},
         summaryWith({"path", "persisted", "document"})},
        {"apply",
         {{"type", "applyOperations"}, {"path", file}, {"operations", Json::array({addNode("c", "C")})}},
         {"path", "documentId", "oldRevision", "newRevision", "changedNodeIds", "changedEdgeIds", "changedGroupIds",
          "warnings", "persisted"}},
        {"layout",
         {{"type", "autoLayout"}, {"path", file}},
         {"path", "oldRevision", "newRevision", "changedNodeIds", "persisted"}},
        {"save", {{"type", "saveDocument"}}, {"path", "persisted", "revision"}},
        {"focus", {{"type", "focusDocument"}}, {"path", "focused", "persisted"}},
        {"create with a description",
         {{"type", "createDocument"}, {"path", path("new.quillory.json")}, {"title", "New"}, {"description", "D"}},
         summaryWith({"path", "persisted", "description"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(memberNames(result(c.command)), c.members);
    }
}

TEST_F(AgentCommandHandlerTest, SummaryListsNodesAndEdgesWithOnlyTheMembersTheyHave) {
    // Six operations in one batch, hence revision 1 below. Edge e1 joins two nodes and has a label
    // but no direction; e2 hangs between two free points and has a direction but no label. Between
    // them they show which edge members are left out and which get a default.
    const std::string file = writeDiagram(
        "summary.quillory.json", "Summary",
        Json::array(
            {{{"type", "setDocumentMetadata"}, {"patch", {{"description", "About"}}}},
             {{"type", "addNode"},
              {"node", {{"id", "a"}, {"label", "A"}, {"type", "ellipse"}, {"position", {{"x", 10}, {"y", 20}}}}}},
             addNode("b", "B"),
             {{"type", "addEdge"},
              {"edge", {{"id", "e1"}, {"sourceNodeId", "a"}, {"targetNodeId", "b"}, {"label", "uses"}}}},
             {{"type", "addEdge"},
              {"edge",
               {{"id", "e2"},
                {"sourcePoint", {{"x", 1}, {"y", 2}}},
                {"targetPoint", {{"x", 3}, {"y", 4}}},
                {"direction", "both"}}}},
             {{"type", "addGroup"}, {"group", {{"id", "g"}, {"label", "G"}, {"nodeIds", {"a", "b"}}}}}}));
    // The document's id is not given above, so expectations that cannot be written down here are
    // taken from the file.
    const Document onDisk = validateDocument(Json::parse(readFile(file)));

    const Json summary = result({{"type", "getDocument"}, {"path", file}});
    EXPECT_EQ(summary["path"], file);
    EXPECT_EQ(summary["id"], onDisk.id);
    EXPECT_EQ(summary["title"], "Summary");
    EXPECT_EQ(summary["description"], "About");
    EXPECT_EQ(summary["appearance"], toJson(onDisk.appearance));
    EXPECT_EQ(summary["revision"], 1);
    EXPECT_EQ(summary["nodeCount"], 2);
    EXPECT_EQ(summary["edgeCount"], 2);
    EXPECT_EQ(summary["groupCount"], 1);
    EXPECT_EQ(summary["persisted"], true);
    EXPECT_FALSE(summary.contains("document"));
    // Groups are counted but not listed in a summary; a caller that needs them asks for the whole
    // document.
    EXPECT_FALSE(summary.contains("groups"));
    EXPECT_EQ(summary["nodes"], Json::parse(R"([
        {"id": "a", "type": "ellipse", "label": "A", "position": {"x": 10, "y": 20}},
        {"id": "b", "type": "rectangle", "label": "B", "position": {"x": 0, "y": 0}}])"));
    // Compared as whole values, so a null member in place of an absent one would fail too. e1 was
    // given no direction and shows the default, forward; e2 has no label and no node ids, and
    // those names do not appear.
    EXPECT_EQ(summary["edges"], Json::parse(R"([
        {"id": "e1", "sourceNodeId": "a", "targetNodeId": "b", "label": "uses", "direction": "forward"},
        {"id": "e2", "sourcePoint": {"x": 1, "y": 2}, "targetPoint": {"x": 3, "y": 4}, "direction": "both"}])"));

    const Json whole = result({{"type", "getDocument"}, {"path", file}, {"includeDocument", true}});
    EXPECT_EQ(whole["document"], toJson(onDisk));
}

TEST_F(AgentCommandHandlerTest, StatusFollowsTheOpenDocument) {
    Json status = result({{"type", "getStatus"}});
    // A document that was never saved reports its path as null. The member must be there all the
    // same, as the comparison covers the whole object.
    EXPECT_EQ(status, (Json{{"ready", true},
                            {"path", nullptr},
                            {"revision", 0},
                            {"dirty", false},
                            {"renderer", std::string(kRendererIdentifier)}}));

    const std::string file = writeDiagram("status.quillory.json", "Status", Json::array({addNode("a", "A")}));
    result({{"type", "openDocument"}, {"path", file}, {"focus", false}});
    // The file is at revision 1, so the person's edit makes revision 2 in memory, which is what
    // the status reports although the file still holds 1.
    editAsPerson(Json::array({addNode("b", "B")}));
    status = result({{"type", "getStatus"}});
    EXPECT_EQ(status["path"], file);
    EXPECT_EQ(status["revision"], 2);
    EXPECT_EQ(status["dirty"], true);
    // Neither the open without focus nor the status queries may bring the window up.
    EXPECT_TRUE(window_.actions.empty());
}

// The open file is compared with the command's path in lower case; a match
// reads nothing and keeps what is in memory, unsaved changes included.
TEST_F(AgentCommandHandlerTest, PathsThatDifferOnlyInLetterCaseUseTheDocumentInMemory) {
    const std::string file = writeDiagram("Case.quillory.json", "Case", Json::array({addNode("a", "A")}));
    result({{"type", "openDocument"}, {"path", file}, {"focus", false}});
    editAsPerson(Json::array({addNode("b", "B")}));
    // Neither spelling is on disk any more, so any read would fail.
    std::filesystem::remove(file);

    // The file name mixes capitals and small letters, so neither spelling equals the path the
    // store holds. The folder's part of the path is converted too, so the match has to cover the
    // whole path.
    const std::string upper = QString::fromStdString(file).toUpper().toStdString();
    const std::string lower = QString::fromStdString(file).toLower().toStdString();
    for (const std::string& spelling : {upper, lower}) {
        SCOPED_TRACE(spelling);
        for (const char* type : {"openDocument", "getDocument"}) {
            const Json summary = result({{"type", type}, {"path", spelling}, {"focus", false}});
            // The answer repeats the path as the command spelled it, while the store keeps the
            // spelling it was opened with, as checked after the loop.
            EXPECT_EQ(summary["path"], spelling);
            EXPECT_EQ(summary["persisted"], false);
            // One node came from the file and one from the unsaved edit, so a count of 2 at
            // revision 2 means that the answer came from memory.
            EXPECT_EQ(summary["nodeCount"], 2);
            EXPECT_EQ(summary["revision"], 2);
        }
    }
    EXPECT_EQ(store_.filePath(), file);
    EXPECT_TRUE(store_.dirty());
}

// With the person's changes unsaved, nothing that needs another file in
// the store runs: the document, its history, its file and the other files
// stay as they were, and the person is told an agent waits.
TEST_F(AgentCommandHandlerTest, CommandsNeedingAnotherFileAreRefusedWhileThereAreUnsavedChanges) {
    const std::string first = writeDiagram("first.quillory.json", "First");
    const std::string second = writeDiagram("second.quillory.json", "Second", Json::array({addNode("x", "X")}));
    const std::string fresh = path("fresh.quillory.json");
    // asked is the path the status line must name, which is the command's path without the blanks
    // around it: the first case pads it with spaces and a tab.
    struct Case {
        const char* name;
        Json command;
        std::string asked;
    };
    // The cases include creating over the very file that is open: the path is the same, but a new
    // document would still replace the unsaved one.
    const std::vector<Case> cases = {
        {"openDocument", {{"type", "openDocument"}, {"path", "  " + second + "\t "}, {"focus", false}}, second},
        {"createDocument", {{"type", "createDocument"}, {"path", fresh}, {"title", "New"}}, fresh},
        {"createDocument over the open file", {{"type", "createDocument"}, {"path", first}, {"title", "New"}}, first},
        {"applyOperations",
         {{"type", "applyOperations"}, {"path", second}, {"operations", Json::array({addNode("y", "Y")})}},
         second},
        {"autoLayout", {{"type", "autoLayout"}, {"path", second}, {"direction", "DOWN"}}, second},
        {"saveDocument elsewhere", {{"type", "saveDocument"}, {"path", fresh}}, fresh},
        {"focusDocument", {{"type", "focusDocument"}, {"path", second}}, second},
        {"importDiagram",
         {{"type", "importDiagram"}, {"path", fresh}, {"format", "mermaid"}, {"text", "graph TD\n  a --> b\n"}},
         fresh},
    };
    result({{"type", "openDocument"}, {"path", first}, {"focus", false}});
    editAsPerson(Json::array({addNode("b", "B")}));
    // Taken after the edit, which writes nothing, so this is the first file without node b; b is
    // in memory alone.
    const std::string firstOnDisk = readFile(first);
    const std::string secondOnDisk = readFile(second);
    const Document before = store_.document();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MappedError refused = failure(c.command);
        EXPECT_EQ(refused.code, "UNSAVED_CHANGES");
        EXPECT_EQ(refused.message, "The open document has unsaved changes: " + first);
        EXPECT_EQ(toJson(store_.document()), toJson(before));
        EXPECT_EQ(store_.filePath(), first);
        EXPECT_TRUE(store_.dirty());
        // One undo step, the person's own edit: a refused command adds none and drops none.
        EXPECT_EQ(store_.history().pastSize(), 1u);
        // Of what is checked here, the status line is the one thing a refusal changes.
        EXPECT_EQ(store_.status(),
                  "An agent asked for " + c.asked + " and is waiting for your changes to be saved or discarded");
        EXPECT_EQ(readFile(first), firstOnDisk);
        EXPECT_EQ(readFile(second), secondOnDisk);
        EXPECT_FALSE(exists(fresh));
        EXPECT_TRUE(window_.actions.empty());
    }

    // Exporting another file as text only reads it.
    const Json exported = result({{"type", "exportDiagram"}, {"path", second}, {"format", "mermaid"}});
    // Node x is in the second file and not in the open document, so the text is expected to carry
    // its id.
    EXPECT_NE(exported["text"].get<std::string>().find("x"), std::string::npos);
    EXPECT_EQ(toJson(store_.document()), toJson(before));
    EXPECT_EQ(store_.filePath(), first);
    EXPECT_TRUE(store_.dirty());

    // The open file itself is no other file: changes and saves go on.
    result({{"type", "applyOperations"}, {"path", first}, {"operations", Json::array({addNode("c", "C")})}});
    // The first file started without nodes. The agent's write saves the whole document, so the
    // person's unsaved b goes to disk together with the agent's c, and the document is clean
    // afterwards.
    EXPECT_EQ(Json::parse(readFile(first))["nodes"].size(), 2u);
    EXPECT_FALSE(store_.dirty());
    // Once saved, another file opens as before.
    EXPECT_EQ(result({{"type", "openDocument"}, {"path", second}, {"focus", false}})["title"], "Second");
}

TEST_F(AgentCommandHandlerTest, AnUntitledDocumentWithChangesIsNamedUntitled) {
    const std::string other = writeDiagram("other.quillory.json", "Other");
    // No file has been opened, so the edit lands in the document the store starts with, which has
    // no path.
    editAsPerson(Json::array({addNode("b", "B")}));
    const MappedError refused = failure({{"type", "openDocument"}, {"path", other}, {"focus", false}});
    EXPECT_EQ(refused.code, "UNSAVED_CHANGES");
    EXPECT_EQ(refused.message, "The open document has unsaved changes: Untitled");
    EXPECT_FALSE(store_.filePath());
    EXPECT_EQ(store_.document().nodes.size(), 1u);
    // Saving to a path of its own takes the document elsewhere too.
    EXPECT_EQ(failure({{"type", "saveDocument"}, {"path", path("named.quillory.json")}}).code, "UNSAVED_CHANGES");
    EXPECT_FALSE(exists(path("named.quillory.json")));
}

// A person's change queued just before an agent's open is not replaced by
// it: the store checks again when the open's turn comes.
TEST_F(AgentCommandHandlerTest, AnOpenQueuedBehindAPersonsChangeIsRefused) {
    const std::string first = writeDiagram("first.quillory.json", "First");
    const std::string second = writeDiagram("second.quillory.json", "Second");
    result({{"type", "openDocument"}, {"path", first}, {"focus", false}});
    // The edit is queued but not waited for. If it landed first, a check made before the open is
    // queued would be enough for the refusal, and the check at the open's turn would stay
    // untested.
    QFuture<void> edit = store_.commit(Json::array({addNode("b", "B")}));
    const MappedError refused = failure({{"type", "openDocument"}, {"path", second}, {"focus", false}});
    // The queue runs in the order of asking, so once the open has been answered the edit must have
    // finished. ASSERT, since the checks below mean nothing before that.
    ASSERT_TRUE(edit.isFinished());
    EXPECT_EQ(refused.code, "UNSAVED_CHANGES");
    EXPECT_EQ(store_.filePath(), first);
    // The first file has no nodes, so the one here is the person's b.
    EXPECT_EQ(store_.document().nodes.size(), 1u);
    EXPECT_TRUE(store_.dirty());
}

// Creating replaces the open document as an open does, so it too has to be refused at its turn in
// the queue, and before the file is written: a refusal after the write would leave a stray file at
// the path.
TEST_F(AgentCommandHandlerTest, ACreateQueuedBehindAPersonsChangeIsRefusedAndWritesNothing) {
    const std::string fresh = path("fresh.quillory.json");
    QFuture<void> edit = store_.commit(Json::array({addNode("b", "B")}));
    const MappedError refused = failure({{"type", "createDocument"}, {"path", fresh}, {"title", "New"}});
    ASSERT_TRUE(edit.isFinished());
    EXPECT_EQ(refused.code, "UNSAVED_CHANGES");
    EXPECT_EQ(refused.message, "The open document has unsaved changes: Untitled");
    EXPECT_FALSE(exists(fresh));
    EXPECT_FALSE(store_.filePath());
    // The person's node is still there; the empty new document has not taken its place.
    EXPECT_EQ(store_.document().nodes.size(), 1u);
    EXPECT_TRUE(store_.dirty());
}

TEST_F(AgentCommandHandlerTest, GetDocumentOfAnotherFileWithUnsavedChangesReadsItAndLeavesTheStore) {
    const std::string first = writeDiagram("first.quillory.json", "First");
    // Two nodes, where the open document will have one, so the counts below tell the two apart.
    const std::string second =
        writeDiagram("second.quillory.json", "Second", Json::array({addNode("x", "X"), addNode("y", "Y")}));
    result({{"type", "openDocument"}, {"path", first}, {"focus", false}});
    editAsPerson(Json::array({addNode("b", "B")}));
    const Document before = store_.document();
    // Unlike a refused command, a plain read must not touch the status line either, so its text is
    // kept for comparison.
    const std::string status = store_.status();

    const Json fetched = result({{"type", "getDocument"}, {"path", second}, {"includeDocument", true}});
    // Exactly the answer of an open: the other file's summary, persisted.
    EXPECT_EQ(memberNames(fetched), summaryWith({"path", "persisted", "document"}));
    EXPECT_EQ(fetched["path"], second);
    EXPECT_EQ(fetched["title"], "Second");
    EXPECT_EQ(fetched["nodeCount"], 2);
    EXPECT_EQ(fetched["revision"], 1);
    EXPECT_EQ(fetched["persisted"], true);
    // The included document equals the file's own JSON, so nothing is added or lost between
    // reading and answering.
    EXPECT_EQ(fetched["document"], Json::parse(readFile(second)));

    EXPECT_EQ(toJson(store_.document()), toJson(before));
    EXPECT_EQ(store_.filePath(), first);
    EXPECT_TRUE(store_.dirty());
    EXPECT_EQ(store_.history().pastSize(), 1u);
    EXPECT_EQ(store_.status(), status);

    // A file that is not a diagram fails as an open would.
    writeFile(path("broken.quillory.json"), "{");
    // The two codes separate a file that was read but is not JSON from one that could not be read
    // at all.
    EXPECT_EQ(failure({{"type", "getDocument"}, {"path", path("broken.quillory.json")}}).code, "JsonParseError");
    EXPECT_EQ(failure({{"type", "getDocument"}, {"path", path("missing.quillory.json")}}).code, "DESKTOP_ERROR");
    EXPECT_EQ(toJson(store_.document()), toJson(before));
}

TEST_F(AgentCommandHandlerTest, FilesThatCannotBeOpenedLeaveTheOpenDocumentInPlace) {
    const std::string open = writeDiagram("open.quillory.json", "Open");
    const std::string notJson = path("text.quillory.json");
    writeFile(notJson, "this is not JSON");
    const std::string invalid = path("invalid.quillory.json");
    // Parses as JSON but does not pass as a document, so it gets past the parser and stops at the
    // validation.
    writeFile(invalid, R"({"schemaVersion": 1, "title": ""})");
    const std::string missing = path("missing.quillory.json");

    struct Case {
        const char* name;
        std::string path;
        const char* code;
        std::string messageStart;
    };
    const std::vector<Case> cases = {
        {"missing", missing, "DESKTOP_ERROR", "Could not read " + missing + ": "},
        {"not JSON", notJson, "JsonParseError", ""},
        {"not a valid document", invalid, "DiagramValidationError", ""},
    };
    for (const Case& c : cases) {
        // With a clean document in the store these three all open the file they name, so they have
        // to fail alike.
        for (const char* type : {"openDocument", "getDocument", "focusDocument"}) {
            SCOPED_TRACE(std::string(c.name) + " " + type);
            // Puts the same document in place before each attempt, so a round does not depend on
            // what the last one left.
            result({{"type", "openDocument"}, {"path", open}, {"focus", false}});
            const MappedError error = failure({{"type", type}, {"path", c.path}});
            EXPECT_EQ(error.code, c.code);
            // rfind with position 0 tests for a beginning. An empty messageStart matches any text,
            // which is why the next line checks separately that there is a message.
            EXPECT_EQ(error.message.rfind(c.messageStart, 0), 0u) << error.message;
            EXPECT_FALSE(error.message.empty());
            EXPECT_EQ(store_.filePath(), open);
            EXPECT_EQ(store_.document().title, "Open");
        }
    }
    // The same failures for commands that change the file: nothing is written.
    const MappedError applied =
        failure({{"type", "applyOperations"}, {"path", notJson}, {"operations", Json::array({addNode("a", "A")})}});
    EXPECT_EQ(applied.code, "JsonParseError");
    EXPECT_EQ(readFile(notJson), "this is not JSON");
}

TEST_F(AgentCommandHandlerTest, CreateDocumentWritesRevisionZeroOrOneDependingOnTheBatch) {
    // extra is merged into a command that is otherwise the same for the cases; the numbers are
    // what both the answer and the file must show.
    struct Case {
        const char* name;
        Json extra;
        int revision;
        std::size_t nodes;
        std::size_t edges;
    };
    // The revision counts batches, not records: without elements there is no batch and the
    // document is written at 0, while two nodes, an edge and a layout go in together and make 1.
    const std::vector<Case> cases = {
        {"no elements: saved as it is", Json::object(), 0, 0, 0},
        {"layout without nodes adds nothing", {{"autoLayout", true}}, 0, 0, 0},
        {"nodes only", {{"nodes", Json::array({{{"label", "A"}}})}}, 1, 1, 0},
        {"nodes, edges and a layout in one batch",
         {{"nodes", Json::array({{{"id", "a"}, {"label", "A"}}, {{"id", "b"}, {"label", "B"}}})},
          {"edges", Json::array({{{"sourceNodeId", "a"}, {"targetNodeId", "b"}}})},
          {"autoLayout", true}},
         1,
         2,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An existing file at the path is overwritten.
        const std::string file = writeDiagram("created.quillory.json", "Old", Json::array({addNode("z", "Z")}));
        Json command = {{"type", "createDocument"}, {"path", file}, {"title", "  Plan "}};
        // update() copies the members of extra over the command; an empty object leaves it as it
        // is.
        command.update(c.extra);
        const Json created = result(command);
        EXPECT_EQ(created["path"], file);
        // The title was sent with blanks around it and comes back trimmed.
        EXPECT_EQ(created["title"], "Plan");
        EXPECT_EQ(created["revision"], c.revision);
        EXPECT_EQ(created["nodeCount"], c.nodes);
        EXPECT_EQ(created["edgeCount"], c.edges);
        EXPECT_EQ(created["persisted"], true);
        EXPECT_FALSE(created.contains("description"));
        // The command names neither theme nor background, so these are the defaults.
        EXPECT_EQ(created["appearance"], Json::parse(R"({"theme": "light", "background": {"type": "transparent"}})"));

        // The answer alone would not show what was written; validating the file also proves that
        // it can be opened again.
        const Document onDisk = validateDocument(Json::parse(readFile(file)));
        EXPECT_EQ(onDisk.id, created["id"]);
        EXPECT_EQ(onDisk.title, "Plan");
        EXPECT_EQ(onDisk.revision, c.revision);
        EXPECT_EQ(onDisk.nodes.size(), c.nodes);
        EXPECT_EQ(store_.filePath(), file);
        EXPECT_FALSE(store_.dirty());
    }
}

TEST_F(AgentCommandHandlerTest, CreateDocumentLaysOutInTheRequestedDirection) {
    const Json nodes = Json::array({{{"id", "a"}, {"label", "A"}}, {{"id", "b"}, {"label", "B"}}});
    const Json edges = Json::array({{{"sourceNodeId", "a"}, {"targetNodeId", "b"}}});
    struct Case {
        const char* name;
        Json extra;
        const char* axis;  // along which b follows a; nothing: both stay where they were added
    };
    const std::vector<Case> cases = {
        {"default direction", {{"autoLayout", true}}, "x"},
        {"down", {{"autoLayout", true}, {"layoutDirection", "DOWN"}}, "y"},
        {"no layout", {{"layoutDirection", "DOWN"}}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json command = {{"type", "createDocument"},
                        {"path", path("laid.quillory.json")},
                        {"title", "Laid"},
                        {"nodes", nodes},
                        {"edges", edges}};
        command.update(c.extra);
        const Json created = result(command);
        // The references point into created, which must stay alive until the comparisons are done.
        // The summary lists the nodes in the order they were sent, so index 0 is a.
        const Json& a = created["nodes"][0]["position"];
        const Json& b = created["nodes"][1]["position"];
        if (c.axis) {
            // Compares the order along the axis and not exact distances, so a change of the
            // layout's spacing does not break the test.
            EXPECT_GT(b[c.axis].get<double>(), a[c.axis].get<double>()) << created["nodes"].dump();
        } else {
            // layoutDirection without autoLayout has no effect: both nodes keep the same default
            // position.
            EXPECT_EQ(a, b);
        }
    }
}

TEST_F(AgentCommandHandlerTest, CreateDocumentTakesThemeBackgroundAndDescription) {
    const std::string file = path("styled.quillory.json");
    const Json created = result({{"type", "createDocument"},
                                 {"path", file},
                                 {"title", "Styled"},
                                 {"description", "What it shows"},
                                 {"theme", "dark"},
                                 {"background", {{"type", "custom"}, {"color", "#ff0000"}}}});
    EXPECT_EQ(created["description"], "What it shows");
    EXPECT_EQ(created["appearance"]["theme"], "dark");
    EXPECT_EQ(created["appearance"]["background"]["type"], "custom");
    const Json onDisk = Json::parse(readFile(file));
    EXPECT_EQ(onDisk["description"], "What it shows");
    // Covers the colour too, in that file and answer must agree on the whole appearance.
    EXPECT_EQ(onDisk["appearance"], created["appearance"]);
}

// Creating has two stages: the new empty document first becomes the open one under its path, and
// then the records go in as one batch that is written. The batch fails here, so the first stage
// stays and the second leaves nothing, neither node a nor a file.
TEST_F(AgentCommandHandlerTest, CreateDocumentWithABadEdgeKeepsTheNewEmptyDocumentAndWritesNothing) {
    const std::string file = path("bad.quillory.json");
    const MappedError error = failure({{"type", "createDocument"},
                                       {"path", file},
                                       {"title", "Bad"},
                                       {"nodes", Json::array({{{"id", "a"}, {"label", "A"}}})},
                                       {"edges", Json::array({{{"sourceNodeId", "a"}, {"targetNodeId", "ghost"}}})}});
    EXPECT_EQ(error.code, "INVALID_REFERENCE");
    EXPECT_EQ(error.message, "Target node not found: ghost");
    // The index counts operations and the path counts records. Node a is operation 0 and the edge
    // operation 1, yet the edge is the first of its list, hence edges.0.
    EXPECT_EQ(error.details, (Json{{"operationIndex", 1}, {"path", "edges.0.targetNodeId"}}));
    EXPECT_EQ(store_.filePath(), file);
    EXPECT_EQ(store_.document().title, "Bad");
    EXPECT_TRUE(store_.document().nodes.empty());
    EXPECT_FALSE(exists(file));
    // The window's turn comes after the write, which was not reached.
    EXPECT_TRUE(window_.actions.empty());
}

// A failure of the records names the record by its list and index, and the
// member when the engine says which.
TEST_F(AgentCommandHandlerTest, CreateDocumentFailuresNameTheFailingRecord) {
    const Json nodes = Json::array({{{"id", "a"}, {"label", "A"}}, {{"id", "b"}, {"label", "B"}}});
    struct Case {
        const char* name;
        Json nodes;
        Json edges;
        Json groups;
        std::string code;
        std::string path;
    };
    // Indexes start at 0, and of two equal ids the second is the one reported: nodes.1.id. A bad
    // entry inside a member's own list gets one more index, so ghost at place 1 of the first
    // group's nodeIds gives groups.0.nodeIds.1.
    const Case cases[] = {
        {"a node ID twice", Json::array({{{"id", "a"}, {"label", "A"}}, {{"id", "a"}, {"label", "A2"}}}), Json::array(),
         Json::array(), "DUPLICATE_ID", "nodes.1.id"},
        {"an unknown source", nodes,
         Json::array({{{"sourceNodeId", "a"}, {"targetNodeId", "b"}}, {{"sourceNodeId", "x"}, {"targetNodeId", "b"}}}),
         Json::array(), "INVALID_REFERENCE", "edges.1.sourceNodeId"},
        {"an edge ID twice", nodes,
         Json::array({{{"id", "e"}, {"sourceNodeId", "a"}, {"targetNodeId", "b"}},
                      {{"id", "e"}, {"sourceNodeId", "b"}, {"targetNodeId", "a"}}}),
         Json::array(), "DUPLICATE_ID", "edges.1.id"},
        {"a group ID twice", nodes, Json::array(),
         Json::array(
             {{{"id", "g"}, {"label", "G"}, {"nodeIds", {"a"}}}, {{"id", "g"}, {"label", "H"}, {"nodeIds", {"b"}}}}),
         "DUPLICATE_ID", "groups.1.id"},
        {"a group of an unknown node", nodes, Json::array(),
         Json::array({{{"label", "G"}, {"nodeIds", {"a", "ghost"}}}}), "BATCH_FAILED", "groups.0.nodeIds.1"},
        {"a node in an unknown parent", Json::array({{{"label", "A"}}, {{"label", "B"}, {"parentId", "ghost"}}}),
         Json::array(), Json::array(), "BATCH_FAILED", "nodes.1.parentId"},
    };
    // The rounds share one path. A failed round leaves an empty document open there that is not
    // dirty, so the next create is not refused for unsaved changes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MappedError error = failure({{"type", "createDocument"},
                                           {"path", path("records.quillory.json")},
                                           {"title", "Records"},
                                           {"nodes", c.nodes},
                                           {"edges", c.edges},
                                           {"groups", c.groups}});
        EXPECT_EQ(error.code, c.code) << error.message;
        // ASSERT, since the next line reads through the optional.
        ASSERT_TRUE(error.details);
        // A details object without a path compares as an empty string, so it shows up as a
        // mismatch instead of an exception.
        EXPECT_EQ(error.details->value("path", ""), c.path) << error.details->dump();
    }
}

// A group can name just nodes that exist, so the nodes have to go in before it. Both arrive in one
// command here, the layout with them, and revision 1 shows that it was one batch.
TEST_F(AgentCommandHandlerTest, CreateDocumentMakesItsGroupsInOneCall) {
    const std::string file = path("tiers.quillory.json");
    const Json created =
        result({{"type", "createDocument"},
                {"path", file},
                {"title", "Tiers"},
                {"nodes", Json::array({{{"id", "a"}, {"label", "A"}}, {{"id", "b"}, {"label", "B"}}})},
                {"groups", Json::array({{{"id", "front"}, {"label", "Front"}, {"nodeIds", {"a", "b"}}}})},
                {"autoLayout", true}});
    EXPECT_EQ(created["revision"], 1);
    const Document onDisk = validateDocument(Json::parse(readFile(file)));
    ASSERT_EQ(onDisk.groups.size(), 1u);
    EXPECT_EQ(onDisk.groups[0]->id, "front");
    EXPECT_EQ(onDisk.groups[0]->nodeIds, (std::vector<std::string>{"a", "b"}));
}

// The file is not opened beforehand: the command opens it, applies the batch as one step and
// writes the result before it answers.
TEST_F(AgentCommandHandlerTest, ApplyOperationsCommitsAndWritesTheFile) {
    const std::string file = writeDiagram("apply.quillory.json", "Apply", Json::array({addNode("a", "A")}));
    const Json applied = result(
        {{"type", "applyOperations"},
         {"path", file},
         {"expectedRevision", 1},
         {"operations", Json::array({addNode("b", "B"),
                                     {{"type", "addEdge"},
                                      {"edge", {{"id", "e"}, {"sourceNodeId", "a"}, {"targetNodeId", "b"}}}}})}});
    const Document onDisk = validateDocument(Json::parse(readFile(file)));
    EXPECT_EQ(applied["path"], file);
    EXPECT_EQ(applied["documentId"], onDisk.id);
    EXPECT_EQ(applied["oldRevision"], 1);
    EXPECT_EQ(applied["newRevision"], 2);
    // Node a is an end of the new edge but was not itself changed, so it is not listed.
    EXPECT_EQ(applied["changedNodeIds"], Json::array({"b"}));
    EXPECT_EQ(applied["changedEdgeIds"], Json::array({"e"}));
    EXPECT_EQ(applied["changedGroupIds"], Json::array());
    EXPECT_EQ(applied["warnings"], Json::array());
    EXPECT_EQ(applied["persisted"], true);
    EXPECT_EQ(onDisk.revision, 2);
    EXPECT_EQ(onDisk.nodes.size(), 2u);
    EXPECT_FALSE(store_.dirty());
    // No agent name came with the command, so the line speaks of an agent in general.
    EXPECT_EQ(store_.status(), "Agent saved revision 2");
}

// Failures in the engine change nothing: not the store, not the file.
TEST_F(AgentCommandHandlerTest, FailedBatchesLeaveStoreAndFileUntouched) {
    const std::string file = writeDiagram("stay.quillory.json", "Stay", Json::array({addNode("a", "A")}));
    struct Case {
        const char* name;
        Json command;
        const char* code;
        const char* message;
        Json details;  // nullptr: no details at all
    };
    // In the second case the first operation is fine and the second fails, hence index 1. A batch
    // lands whole or not at all, so node b must not be there afterwards either, which the node
    // count of 1 checks.
    const std::vector<Case> cases = {
        {"stale revision",
         {{"type", "applyOperations"},
          {"path", file},
          {"expectedRevision", 5},
          {"operations", Json::array({addNode("b", "B")})}},
         "REVISION_CONFLICT",
         "Expected revision 5, current revision is 1",
         Json{{"details",
               {{"changes", nullptr},
                {"currentRevision", 1},
                {"expectedRevision", 5},
                {"sources", Json::array()},
                {"steps", Json::array()}}}}},
        {"an operation on a missing node",
         {{"type", "applyOperations"},
          {"path", file},
          {"operations", Json::array({addNode("b", "B"), {{"type", "deleteNode"}, {"nodeId", "zz"}}})}},
         "ELEMENT_NOT_FOUND",
         "node not found: zz",
         Json{{"operationIndex", 1}}},
        {"layout with a stale revision",
         {{"type", "autoLayout"}, {"path", file}, {"expectedRevision", 0}},
         "REVISION_CONFLICT",
         "Expected revision 0, current revision is 1",
         // Revision 0 was never open here: what changed since is unknown.
         Json{{"details",
               {{"changes", nullptr},
                {"currentRevision", 1},
                {"expectedRevision", 0},
                {"sources", Json::array()},
                {"steps", Json::array()}}}}},
        {"layout of an unknown node",
         {{"type", "autoLayout"}, {"path", file}, {"nodeIds", {"a", "zz", "yy"}}},
         "Error",
         "Layout node IDs not found: zz, yy",
         nullptr},
    };
    const std::string before = readFile(file);
    // The first case opens the file, and the following ones find it open at revision 1, because a
    // failed batch leaves it there; the revisions in their messages rely on that.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MappedError error = failure(c.command);
        EXPECT_EQ(error.code, c.code);
        EXPECT_EQ(error.message, c.message);
        // A null Json in the table stands for an absent optional. Comparing the two directly would
        // not do, as an empty optional is not equal to a null value.
        if (c.details.is_null()) {
            EXPECT_FALSE(error.details);
        } else {
            EXPECT_EQ(error.details, c.details);
        }
        EXPECT_EQ(readFile(file), before);
        EXPECT_EQ(store_.document().revision, 1);
        EXPECT_EQ(store_.document().nodes.size(), 1u);
        EXPECT_FALSE(store_.dirty());
    }

    // A spacing beyond the layout's own limit passes the command's rules and
    // fails in the engine with the issues as details.
    const MappedError spacing = failure({{"type", "autoLayout"}, {"path", file}, {"nodeSpacing", 1500}});
    EXPECT_EQ(spacing.code, "INVALID_OPERATION");
    EXPECT_EQ(spacing.message, "Operation validation failed");
    ASSERT_TRUE(spacing.details);
    // The layout reaches the engine as a batch of one operation, so the index is 0; the inner
    // details list what is wrong with it.
    EXPECT_EQ((*spacing.details)["operationIndex"], 0);
    EXPECT_TRUE((*spacing.details)["details"].is_array());
    EXPECT_EQ(readFile(file), before);
}

// The write after a batch fails: the store takes the batch back, says so in
// the status line, and the agent gets the host's text.
TEST_F(AgentCommandHandlerTest, AFailedWriteTakesTheBatchBackAndIsADesktopError) {
    const std::string file = writeDiagram("blocked.quillory.json", "Blocked", Json::array({addNode("a", "A")}));
    // Opened while the file still exists: after this the commands find the document in memory and
    // need no read, so it is the write that meets the folder.
    result({{"type", "openDocument"}, {"path", file}, {"focus", false}});
    // A folder now stands where the file was: the replacing rename fails.
    std::filesystem::remove(file);
    std::filesystem::create_directory(file);

    const Json apply = {{"type", "applyOperations"}, {"path", file}, {"operations", Json::array({addNode("b", "B")})}};
    const Json layout = {{"type", "autoLayout"}, {"path", file}};
    // The second command can expect the same state as the first because the roll-back restored
    // revision 1 and the clean flag.
    for (const Json& command : {apply, layout}) {
        SCOPED_TRACE(command["type"].get<std::string>());
        const MappedError error = failure(command);
        EXPECT_EQ(error.code, "DESKTOP_ERROR");
        // Just the beginning is compared; the whole text is then taken from the error to check the
        // status line.
        EXPECT_EQ(error.message.rfind("Could not atomically replace file: ", 0), 0u) << error.message;
        EXPECT_EQ(store_.status(), "Agent save failed: " + error.message);
        EXPECT_EQ(store_.document().revision, 1);
        EXPECT_EQ(store_.document().nodes.size(), 1u);
        EXPECT_FALSE(store_.dirty());
        // The history is rolled back with the document; otherwise undo would offer a step that has
        // no change behind it.
        EXPECT_FALSE(store_.history().canUndo());
    }

    // saveDocument to a place that cannot hold a file: refused, nothing moves.
    const std::string underAFile = path("blocked.quillory.json.txt");
    writeFile(underAFile, "plain");
    const MappedError save = failure({{"type", "saveDocument"}, {"path", underAFile + "/x.quillory.json"}});
    EXPECT_EQ(save.code, "DESKTOP_ERROR");
    EXPECT_EQ(save.message.rfind("Could not create folder: ", 0), 0u) << save.message;
    // A save makes its path the document's file once the write has succeeded, so a failed one
    // leaves the old path in place.
    EXPECT_EQ(store_.filePath(), file);
}

TEST_F(AgentCommandHandlerTest, AutoLayoutPassesItsOptionsAndWritesTheFile) {
    const std::string file =
        writeDiagram("layout.quillory.json", "Layout",
                     Json::array({addNode("a", "A"),
                                  addNode("b", "B"),
                                  addNode("c", "C"),
                                  {{"type", "addEdge"}, {"edge", {{"sourceNodeId", "a"}, {"targetNodeId", "b"}}}}}));
    // With DOWN, b has to end up below a. Node c is not listed, so it must keep its place at 0, 0
    // whatever the layout does with the others.
    const Json laidOut =
        result({{"type", "autoLayout"}, {"path", file}, {"direction", "DOWN"}, {"nodeIds", {"a", "b"}}});
    EXPECT_EQ(laidOut["oldRevision"], 1);
    EXPECT_EQ(laidOut["newRevision"], 2);
    EXPECT_EQ(laidOut["persisted"], true);
    // Only the listed nodes move; a stays at the block's origin.
    EXPECT_EQ(laidOut["changedNodeIds"], Json::array({"b"}));

    const Json onDisk = Json::parse(readFile(file));
    EXPECT_EQ(onDisk["revision"], 2);
    // The file keeps the nodes in the order they were added, so indexes 0, 1 and 2 are a, b and c.
    const Json& nodes = onDisk["nodes"];
    EXPECT_GT(nodes[1]["position"]["y"].get<double>(), nodes[0]["position"]["y"].get<double>());
    EXPECT_EQ(nodes[2]["position"], (Json{{"x", 0}, {"y", 0}}));
}

TEST_F(AgentCommandHandlerTest, SaveDocumentWritesWhereAskedAndMovesTheDocumentThere) {
    // The document the store starts with has no path and the command gives none. Each failure()
    // call sends the command anew, which does not matter here because the refused save changes
    // nothing.
    EXPECT_EQ(failure({{"type", "saveDocument"}}).message, "No save path is available");
    EXPECT_EQ(failure({{"type", "saveDocument"}}).code, "Error");

    const std::string original = writeDiagram("original.quillory.json", "Original", Json::array({addNode("a", "A")}));
    result({{"type", "openDocument"}, {"path", original}, {"focus", false}});
    editAsPerson(Json::array({addNode("b", "B")}));

    // Without a path: the open file.
    Json saved = result({{"type", "saveDocument"}});
    // Saving does not raise the revision: 2 comes from the edit on top of the file's 1.
    EXPECT_EQ(saved, (Json{{"path", original}, {"persisted", true}, {"revision", 2}}));
    EXPECT_EQ(Json::parse(readFile(original))["nodes"].size(), 2u);
    EXPECT_FALSE(store_.dirty());

    // With a new path (trimmed): the saved document moves there.
    const std::string moved = path("moved.quillory.json");
    saved = result({{"type", "saveDocument"}, {"path", " " + moved + " "}});
    EXPECT_EQ(saved, (Json{{"path", moved}, {"persisted", true}, {"revision", 2}}));
    EXPECT_EQ(store_.filePath(), moved);
    EXPECT_EQ(Json::parse(readFile(moved))["nodes"].size(), 2u);
    // The old file stays behind with the content of the first save. Moving means that later saves
    // without a path go to the new file, not that the old one is removed.
    EXPECT_EQ(Json::parse(readFile(original))["nodes"].size(), 2u);

    // A later command naming the old path opens the old file again.
    EXPECT_EQ(result({{"type", "getDocument"}, {"path", original}})["nodeCount"], 2);
    // With nothing unsaved, getDocument opens the file it names in the store. With unsaved changes
    // it would just read it, as GetDocumentOfAnotherFileWithUnsavedChangesReadsItAndLeavesTheStore
    // shows.
    EXPECT_EQ(store_.filePath(), original);
    EXPECT_TRUE(window_.actions.empty());
}

TEST_F(AgentCommandHandlerTest, FocusDocumentWithoutAPathUsesWhatIsOpen) {
    Json focused = result({{"type", "focusDocument"}});
    // persisted tells that there are no unsaved changes, not that a file exists: the untouched new
    // document has no path and still answers true.
    EXPECT_EQ(focused, (Json{{"path", nullptr}, {"focused", true}, {"persisted", true}}));

    const std::string file = writeDiagram("focus.quillory.json", "Focus");
    focused = result({{"type", "focusDocument"}, {"path", file}});
    EXPECT_EQ(focused, (Json{{"path", file}, {"focused", true}, {"persisted", true}}));

    editAsPerson(Json::array({addNode("a", "A")}));
    focused = result({{"type", "focusDocument"}});
    // The same command answers false once the person's edit is in memory alone.
    EXPECT_EQ(focused, (Json{{"path", file}, {"focused", true}, {"persisted", false}}));
}

// Which commands bring the window forward, with or without focus, and
// whether before or after the batch and the write.
TEST_F(AgentCommandHandlerTest, WindowActionsFollowTheCommand) {
    // The last two fields are compared when the command recorded an action; for the cases that
    // expect none, their 0 and false are fillers.
    struct Case {
        const char* name;
        Json command;
        bool minimized;
        std::vector<std::string> actions;
        std::int64_t revisionAtFirstAction;
        bool fileOnDiskAtFirstAction;
    };
    const std::string file = path("window.quillory.json");
    // The revision at the first action gives the order away. The file is at revision 1, so apply
    // with 1 asked for the window before its batch, and layout with 2 after it. A created document
    // starts at 0, so its 1 means that the batch with node N had run.
    const std::vector<Case> cases = {
        {"open", {{"type", "openDocument"}, {"path", file}}, false, {"show", "focus"}, 1, true},
        {"open a minimised window",
         {{"type", "openDocument"}, {"path", file}},
         true,
         {"show", "restore", "focus"},
         1,
         true},
        {"open without focus leaves a minimised window alone",
         {{"type", "openDocument"}, {"path", file}, {"focus", false}},
         true,
         {},
         0,
         false},
        {"get", {{"type", "getDocument"}, {"path", file}}, true, {}, 0, false},
        {"status", {{"type", "getStatus"}}, true, {}, 0, false},
        {"save", {{"type", "saveDocument"}, {"path", file}}, true, {}, 0, false},
        {"apply: before the batch, without focus",
         {{"type", "applyOperations"}, {"path", file}, {"operations", Json::array({addNode("b", "B")})}},
         true,
         {"show", "restore"},
         1,
         true},
        {"layout: after the batch, without focus", {{"type", "autoLayout"}, {"path", file}}, false, {"show"}, 2, true},
        {"focus", {{"type", "focusDocument"}}, true, {"show", "restore", "focus"}, 0, false},
        {"create: after the write, with focus",
         {{"type", "createDocument"}, {"path", file}, {"title", "New"}, {"nodes", Json::array({{{"label", "N"}}})}},
         false,
         {"show", "focus"},
         1,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Some cases change the file, so it is written afresh at revision 1 for each; otherwise
        // the expected revisions would depend on the cases before.
        writeDiagram("window.quillory.json", "Window", Json::array({addNode("a", "A")}));
        // Drops the open document, so a command that opens a path has to read the file again, and
        // focus without a path finds revision 0 and no file.
        store_.createNew();
        // Cleared after the set-up and before the command, so the list holds the command's own
        // actions.
        window_.actions.clear();
        window_.minimized = c.minimized;
        result(c.command);
        EXPECT_EQ(window_.names(), c.actions);
        if (!window_.actions.empty()) {
            EXPECT_EQ(window_.actions.front().revision, c.revisionAtFirstAction);
            EXPECT_EQ(window_.actions.front().fileOnDisk, c.fileOnDiskAtFirstAction);
        }
    }
}

// The same through the real window control on an offscreen window.
TEST_F(AgentCommandHandlerTest, AMinimisedWindowIsRestoredOnlyWhenFocusIsWanted) {
    QMainWindow window;
    WidgetWindowControl control(&window);
    // A second handler on the fixture's store, because the fixture's own is bound to the recorder.
    AgentCommandHandler handler(store_, control);
    // The outcome may come from the event loop, so the flag has to be awaited before the next
    // check of the window.
    auto runWith = [&](const Json& command) {
        bool finished = false;
        handler.execute(command, [&](CommandOutcome outcome) {
            EXPECT_TRUE(outcome.result);
            finished = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return finished; }, 10000));
    };
    const std::string file = writeDiagram("shown.quillory.json", "Shown");
    window.showMinimized();
    ASSERT_TRUE(window.isMinimized());

    // An open without focus and a plain get leave the window as it is. Focus is not the one thing
    // that restores it, though: applyOperations does so as well, as WindowActionsFollowTheCommand
    // lists.
    runWith({{"type", "openDocument"}, {"path", file}, {"focus", false}});
    EXPECT_TRUE(window.isMinimized());
    runWith({{"type", "getDocument"}, {"path", file}});
    EXPECT_TRUE(window.isMinimized());
    // The file is already open by now, so it need not be read again; the window is brought forward
    // all the same.
    runWith({{"type", "openDocument"}, {"path", file}});
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(window.isVisible());
}

TEST_F(AgentCommandHandlerTest, RefusedWindowOperationsAreDesktopErrorsAfterEarlierStepsStayDone) {
    // Held by pointer so that the window can be destroyed while the control that refers to it
    // lives on.
    auto gone = std::make_unique<QMainWindow>();
    WidgetWindowControl control(gone.get());
    gone.reset();
    AgentCommandHandler handler(store_, control);
    auto runWith = [&](const Json& command) {
        std::optional<CommandOutcome> outcome;
        handler.execute(command, [&](CommandOutcome finished) { outcome = std::move(finished); });
        EXPECT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 10000));
        // A command without an error gives an empty MappedError, so an empty code means success,
        // and the last check of this test relies on it. A timeout ends there too but has been
        // reported by the line above.
        return outcome && outcome->error ? mapAgentError(outcome->error) : MappedError{};
    };

    // createDocument: the file is written before the window is asked.
    const std::string created = path("created.quillory.json");
    MappedError error = runWith({{"type", "createDocument"}, {"path", created}, {"title", "Created"}});
    EXPECT_EQ(error.code, "DESKTOP_ERROR");
    EXPECT_EQ(error.message, "Window not found: main");
    // An error does not mean that nothing happened: the document was created and saved, and what
    // failed was bringing the window forward.
    EXPECT_TRUE(exists(created));

    // applyOperations: the window comes before the batch, so nothing is committed.
    const std::string before = readFile(created);
    error = runWith({{"type", "applyOperations"}, {"path", created}, {"operations", Json::array({addNode("a", "A")})}});
    EXPECT_EQ(error.code, "DESKTOP_ERROR");
    EXPECT_EQ(readFile(created), before);
    // A document created without elements is at revision 0, so 0 shows that the batch did not run.
    EXPECT_EQ(store_.document().revision, 0);

    // openDocument without focus never touches the window.
    EXPECT_TRUE(runWith({{"type", "openDocument"}, {"path", created}, {"focus", false}}).code.empty());
}

TEST_F(AgentCommandHandlerTest, InvalidCommandsRunNothingAndListEveryIssue) {
    const std::string file = writeDiagram("valid.quillory.json", "Valid");
    // issuePaths holds one entry per issue, itself a list of the names and indexes leading to the
    // member; an empty list stands for the command as a whole.
    struct Case {
        const char* name;
        Json command;
        std::vector<Json> issuePaths;
    };
    // The case with several faults expects three issues in this order: the path, the revision and
    // the node type of operation 0. Validation goes on after a fault, and the second operation,
    // being well formed, adds no issue.
    const std::vector<Case> cases = {
        {"not an object", Json(), {Json::array()}},
        {"unknown type", {{"type", "drawDocument"}}, {Json::array({"type"})}},
        {"path of spaces only", {{"type", "openDocument"}, {"path", "   "}}, {Json::array({"path"})}},
        {"no operations",
         {{"type", "applyOperations"}, {"path", file}, {"operations", Json::array()}},
         {Json::array({"operations"})}},
        {"two faults at once",
         {{"type", "applyOperations"},
          {"path", 7},
          {"expectedRevision", -1},
          {"operations",
           Json::array({{{"type", "addNode"}, {"node", {{"label", "A"}, {"type", "hexagon"}}}}, addNode("b", "B")})}},
         {Json::array({"path"}), Json::array({"expectedRevision"}), Json::array({"operations", 0, "node", "type"})}},
        {"render without format",
         {{"type", "renderDocument"}, {"path", file}, {"outputPath", path("out.png")}},
         {Json::array({"format"})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MappedError error = failure(c.command);
        EXPECT_EQ(error.code, "CommandValidationError");
        EXPECT_FALSE(error.details);
        // The message of a validation error is itself JSON text, the list of issues, while details
        // stay absent.
        const Json issues = Json::parse(error.message);
        ASSERT_TRUE(issues.is_array()) << error.message;
        // Dumping the parsed list again with an indent of 2 must give the same text, which fixes
        // the layout of the message as well as its content.
        EXPECT_EQ(error.message, issues.dump(2));
        std::vector<Json> paths;
        for (const Json& issue : issues) {
            EXPECT_TRUE(issue.contains("code"));
            EXPECT_TRUE(issue.contains("message"));
            paths.push_back(issue["path"]);
        }
        EXPECT_EQ(paths, c.issuePaths) << error.message;
        // The cases share one store, and Ready is the status it starts with, so a trace left by an
        // earlier round would show up here too.
        EXPECT_FALSE(store_.filePath());
        EXPECT_EQ(store_.status(), "Ready");
    }
    EXPECT_TRUE(window_.actions.empty());
}

TEST_F(AgentCommandHandlerTest, ImageCommandsAreValidatedAndThenRefused) {
    const std::string file = writeDiagram("image.quillory.json", "Image", Json::array({addNode("a", "A")}));
    // A preview carries the document itself and no path, while a render names a file. Both
    // commands are well formed, so the error expected is the later one, with the code Error and
    // not CommandValidationError.
    const Json preview = {{"type", "previewOperations"},
                          {"document", Json::parse(readFile(file))},
                          {"operations", Json::array({addNode("b", "B")})},
                          {"outputPath", path("preview.png")}};
    const Json render = {{"type", "renderDocument"}, {"path", file}, {"format", "svg"}, {"outputPath", path("r.svg")}};
    for (const Json& command : {preview, render}) {
        SCOPED_TRACE(command["type"].get<std::string>());
        const MappedError error = failure(command);
        EXPECT_EQ(error.code, "Error");
        EXPECT_EQ(error.message, kRenderingUnavailableMessage);
        EXPECT_FALSE(exists(path("preview.png")));
        EXPECT_FALSE(exists(path("r.svg")));
    }
}

// A type that passed some other validation but has no command behind it is
// named as unknown, never mistaken for a rendering command.
TEST_F(AgentCommandHandlerTest, ACommandTypeWithoutAHandlerIsUnknown) {
    AgentCommandHandler handler(store_, window_);
    std::optional<CommandOutcome> outcome;
    // run() is called directly, since execute() answers an unknown type with a
    // CommandValidationError, as InvalidCommandsRunNothingAndListEveryIssue shows.
    handler.run({{"type", "drawSomething"}}, [&](CommandOutcome finished) { outcome = std::move(finished); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 10000));
    ASSERT_TRUE(outcome->error);
    const MappedError error = mapAgentError(outcome->error);
    EXPECT_EQ(error.code, "Error");
    EXPECT_EQ(error.message, "Unknown command: drawSomething");
    EXPECT_TRUE(window_.actions.empty());
}

// Two agents that both expect revision 1: the store runs their batches one
// after the other, so exactly one wins and the other sees the conflict.
TEST_F(AgentCommandHandlerTest, ConcurrentBatchesWithTheSameExpectationConflict) {
    const std::string file = writeDiagram("race.quillory.json", "Race", Json::array({addNode("a", "A")}));
    result({{"type", "openDocument"}, {"path", file}, {"focus", false}});
    std::vector<CommandOutcome> outcomes;
    // Both commands are sent before the test turns the event loop again, so both are under way
    // while the document is still at revision 1.
    for (const char* id : {"b", "c"}) {
        handler_.execute({{"type", "applyOperations"},
                          {"path", file},
                          {"expectedRevision", 1},
                          {"operations", Json::array({addNode(id, id)})}},
                         [&](CommandOutcome outcome) { outcomes.push_back(std::move(outcome)); });
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcomes.size() == 2; }, 10000));
    // Outcomes are collected as they finish, and the queue runs the batches in the order asked
    // for, so the winner is the first.
    ASSERT_TRUE(outcomes[0].result);
    ASSERT_TRUE(outcomes[1].error);
    EXPECT_EQ(mapAgentError(outcomes[1].error).code, "REVISION_CONFLICT");
    // Node a from the file and b from the winner. The loser's c was not merged in and made no
    // revision, so the document stands at 2.
    EXPECT_EQ(Json::parse(readFile(file))["nodes"].size(), 2u);
    EXPECT_EQ(store_.document().revision, 2);
}

// One agent's command opens file B while another's change for file A, which
// is open, waits behind that open: the change must not land in B.
TEST_F(AgentCommandHandlerTest, AChangeForTheOpenFileNeverLandsInAFileOpenedMeanwhile) {
    const std::string first = writeDiagram("first.quillory.json", "First", Json::array({addNode("a", "A")}));
    const std::string second = writeDiagram("second.quillory.json", "Second", Json::array({addNode("s", "S")}));
    result({{"type", "openDocument"}, {"path", first}, {"focus", false}});
    const std::string secondBefore = readFile(second);
    std::vector<CommandOutcome> outcomes;
    // The document is clean, so this get opens the second file in the store; it is still under way
    // when the next command is sent.
    handler_.execute({{"type", "getDocument"}, {"path", second}},
                     [&](CommandOutcome outcome) { outcomes.push_back(std::move(outcome)); });
    // The first file is still the open one when this is asked, so the batch is queued for it
    // without another open, behind the one under way.
    handler_.execute({{"type", "applyOperations"}, {"path", first}, {"operations", Json::array({addNode("b", "B")})}},
                     [&](CommandOutcome outcome) { outcomes.push_back(std::move(outcome)); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcomes.size() == 2; }, 10000));
    // The get succeeds. The batch finds another file open at its turn, so it is refused instead of
    // being applied there.
    ASSERT_TRUE(outcomes[0].result);
    ASSERT_TRUE(outcomes[1].error);
    const MappedError refused = mapAgentError(outcomes[1].error);
    EXPECT_EQ(refused.code, "Error");
    EXPECT_EQ(refused.message,
              "The document at " + first + " is no longer open: another document was opened before this change ran");
    EXPECT_EQ(readFile(second), secondBefore);
    // The one node is s: the second file's document is open and unchanged.
    EXPECT_EQ(store_.document().nodes.size(), 1u);
    EXPECT_FALSE(store_.dirty());
    // Sent again, the change opens its file and lands there.
    result({{"type", "applyOperations"}, {"path", first}, {"operations", Json::array({addNode("b", "B")})}});
    // Node a from the file and b from the change, now written to the file it was meant for.
    EXPECT_EQ(Json::parse(readFile(first))["nodes"].size(), 2u);
    EXPECT_EQ(readFile(second), secondBefore);
}

}  // namespace
}  // namespace quillory
