/*
 * Drives a DocumentStore through its public calls and checks the document, path, dirty flag,
 * history and status it ends up with. The fixture supplies a temporary folder, a host whose writes
 * can be held back, and the store built on that host. Commits, opens and saves are queued and
 * answer through futures, so a test waits for them on the event loop. Undo, redo and load act at
 * once, which lets a test call them in the middle of a held task. Failures are checked by
 * comparing a snapshot taken beforehand with the store afterwards.
 */
#include "store/DocumentStore.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <filesystem>
#include <vector>

#include "StoreTestSupport.h"
#include "document/DocumentFactory.h"
#include "document/DocumentFile.h"
#include "document/DocumentJson.h"
#include "document/Validation.h"
#include "files/FileCommands.h"
#include "operations/OperationError.h"
#include "store/StoreError.h"
#include "store/UnsavedChanges.h"
#include "support/TempFolder.h"

namespace quillory {
namespace {

namespace fs = std::filesystem;
using testing::addNode;
using testing::batch;
using testing::failureOf;
using testing::finish;
using testing::GatedHost;
using testing::TempFolder;
using testing::updateLabel;

// The values are the expected revision, the source, the persist flag and a last field left empty
// here. With no expected revision the batch runs on whatever revision it finds; the true makes the
// task write the file before it finishes.
const CommitOptions kAgentPersist{std::nullopt, ChangeSource::Agent, true, {}};

class DocumentStoreTest : public ::testing::Test {
protected:
    // Runs before the members are destroyed, also when a failed ASSERT has ended the test early.
    // Without it a write still held at that point would have nobody left to let it go.
    void TearDown() override { host.releaseWrites(); }

    // Commits one operation and waits for it; fails the test on error.
    void commitOne(Json operation) {
        // A failed ASSERT in this helper returns from the helper only. The calling test carries on
        // with the failure recorded, so later checks in it may fail as a consequence.
        auto future = store.commitWithOptions(batch(std::move(operation)));
        ASSERT_TRUE(finish(future));
        // finish is true for a task that ended in an error as well, so whether the commit
        // succeeded needs this second look.
        ASSERT_EQ(failureOf(future), "(no error)");
    }

    // A valid diagram file holding a document with the given nodes.
    std::string writeDiagram(const std::string& name, const std::vector<std::string>& nodeIds, int revision = 3) {
        // Starts from the JSON of a real new document, so only the revision and the nodes have to
        // be filled in. Calling the helper again with the same name replaces the file, which the
        // reload test uses as a change made outside the store.
        Json value = toJson(newDocument({"File diagram"}));
        value["revision"] = revision;
        for (const std::string& id : nodeIds) {
            value["nodes"].push_back({{"id", id},
                                      {"type", "rectangle"},
                                      {"label", id},
                                      {"position", {{"x", 0}, {"y", 0}}},
                                      {"size", {{"width", 10}, {"height", 10}}},
                                      {"style", Json::object()},
                                      {"data", Json::object()}});
        }
        const std::string path = temp.file(name);
        // writeDocumentFile also gives the text a saved file is compared with further down, so a
        // diagram planted here has the same form as one the store wrote.
        TempFolder::write(path, writeDocumentFile(validateDocument(value)));
        return path;
    }

    // Everything a failed task must leave alone.
    struct Snapshot {
        // Kept as JSON, a copy with no tie to the live document that compares by value, revision
        // included.
        Json document;
        std::optional<std::string> filePath;
        bool dirty;
        std::size_t pastSize;
        std::size_t futureSize;
        std::string status;
    };
    Snapshot snapshot() const {
        // The values are matched to the members by position. pastSize and futureSize have the same
        // type, so swapping them would still compile and quietly compare the wrong numbers.
        return {toJson(store.document()),     store.filePath(), store.dirty(), store.history().pastSize(),
                store.history().futureSize(), store.status()};
    }
    // Leaves the status out, because a failed persist does change it; tests where it must stay
    // compare it themselves. The conflict flag and the last saved time are not in the snapshot
    // either.
    void expectUnchanged(const Snapshot& before) const {
        EXPECT_EQ(toJson(store.document()), before.document);
        EXPECT_EQ(store.filePath(), before.filePath);
        EXPECT_EQ(store.dirty(), before.dirty);
        EXPECT_EQ(store.history().pastSize(), before.pastSize);
        EXPECT_EQ(store.history().futureSize(), before.futureSize);
    }

    // The order of these three matters. The store is built last, on a host that already exists,
    // and destroyed first, while the host and the folder are still there.
    TempFolder temp;
    GatedHost host;
    DocumentStore store{host};
};

// --- Initial state, load, createNew -------------------------------------------

TEST_F(DocumentStoreTest, StartsWithANewUntitledDocument) {
    EXPECT_EQ(store.document().title, "Untitled diagram");
    EXPECT_EQ(store.document().revision, 0);
    // Only a store that has done nothing yet says this; createNew gives an equally empty document
    // but the status "New diagram".
    EXPECT_EQ(store.status(), "Ready");
    EXPECT_FALSE(store.filePath());
    EXPECT_FALSE(store.dirty());
    EXPECT_FALSE(store.conflict());
    EXPECT_FALSE(store.lastSavedModifiedMs());
    EXPECT_FALSE(store.history().canUndo());
    EXPECT_FALSE(store.busy());
}

TEST_F(DocumentStoreTest, LoadReplacesEverythingAndTouchesNoFile) {
    // The store first gets an undo step, a conflict and a save time, because on a fresh store the
    // checks that load clears them would pass without load doing anything.
    commitOne(addNode("a"));
    store.setConflict(true);
    store.setLastSavedModifiedMs(5);
    Json value = toJson(newDocument({"  Agent plan  "}));
    value["revision"] = 12;
    store.load(value, temp.file("agent.quillory.json"));
    EXPECT_EQ(store.document().title, "Agent plan");  // validated, so normalised
    EXPECT_EQ(store.document().revision, 12);
    EXPECT_EQ(store.filePath(), temp.file("agent.quillory.json"));
    EXPECT_EQ(store.status(), "Opened " + temp.file("agent.quillory.json"));
    EXPECT_FALSE(store.dirty());
    EXPECT_FALSE(store.conflict());
    EXPECT_FALSE(store.lastSavedModifiedMs());
    EXPECT_FALSE(store.history().canUndo());
    // No file was made at this path, so load took the path as given, neither reading from it nor
    // writing to it.
    EXPECT_FALSE(fs::exists(temp.file("agent.quillory.json")));

    // Leaving out the path drops the earlier one instead of keeping it, so a later save cannot
    // land on the previous diagram's file.
    store.load(newDocument({"Fresh"}));
    EXPECT_EQ(store.status(), "New diagram");
    EXPECT_FALSE(store.filePath());
}

TEST_F(DocumentStoreTest, LoadOfAnInvalidValueChangesNothing) {
    commitOne(addNode("a"));
    const Snapshot before = snapshot();
    Json value = toJson(newDocument({"Plan"}));
    // The supported version is 1, so this one field makes an otherwise valid document invalid.
    value["schemaVersion"] = 2;
    // load throws straight at its caller, whereas the queued tasks keep their error in the future.
    EXPECT_THROW(store.load(value, temp.file("x.json")), DiagramValidationError);
    expectUnchanged(before);
    EXPECT_EQ(store.status(), before.status);
}

TEST_F(DocumentStoreTest, CreateNewDropsDocumentPathAndHistory) {
    store.load(newDocument({"Old"}), temp.file("old.json"));
    commitOne(addNode("a"));
    store.setConflict(true);
    store.createNew();
    EXPECT_EQ(store.document().title, "Untitled diagram");
    EXPECT_EQ(store.document().revision, 0);
    EXPECT_FALSE(store.filePath());
    EXPECT_FALSE(store.dirty());
    EXPECT_FALSE(store.conflict());
    EXPECT_EQ(store.status(), "New diagram");
    EXPECT_FALSE(store.history().canUndo());
}

// --- Commits and the queue ------------------------------------------------------

TEST_F(DocumentStoreTest, CommitStatusTexts) {
    const struct {
        const char* name;
        CommitOptions options;
        std::string status;
    } cases[] = {
        {"no source", {}, "Revision 1"},
        {"user", {std::nullopt, ChangeSource::User, false, {}}, "Revision 1"},
        {"agent", {std::nullopt, ChangeSource::Agent, false, {}}, "Agent editing\u2026 revision 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the revision back to 0 and empties the history, so each row ends at revision 1 with
        // one step, whatever the row before it did.
        store.createNew();
        auto future = store.commitWithOptions(batch(addNode("a")), c.options);
        ASSERT_TRUE(finish(future));
        EXPECT_EQ(future.result().newRevision, 1);
        EXPECT_EQ(store.status(), c.status);
        EXPECT_TRUE(store.dirty());
        EXPECT_EQ(store.history().pastSize(), 1u);
    }
}

TEST_F(DocumentStoreTest, TypedOperationsFromEditorCode) {
    commitOne(addNode("a", "Old"));
    // The patch starts empty and only the label is set. Adding the node gave revision 1 and this
    // update gives 2, so typed operations count revisions just as the other batches do.
    op::UpdateNode update{"a", {}};
    update.patch.label = "New";
    auto future = store.commit(std::vector<Operation>{Operation(update)});
    ASSERT_TRUE(finish(future));
    EXPECT_EQ(failureOf(future), "(no error)");
    EXPECT_EQ(store.document().nodes.at(0)->label, "New");
    EXPECT_EQ(store.document().revision, 2);
}

TEST_F(DocumentStoreTest, TasksRunInOrderAndAFailureNeverBlocksTheNext) {
    std::vector<std::string> completed;
    auto first = store.commitWithOptions(batch(addNode("a")));
    // Queued when the document is at revision 0, but checked when it runs.
    auto conflicting = store.commitWithOptions(batch(addNode("b")), {0, ChangeSource::Agent, false, {}});
    // Expecting 1 is right only because a failed batch uses up no revision: the first batch gives
    // 1, the conflicting one fails on expecting 0, and this one gives 2. The missing node then
    // fails and leaves 2, and the fifth batch gives 3.
    auto third = store.commitWithOptions(batch(addNode("c")), {1, std::nullopt, false, {}});
    auto missing = store.commitWithOptions(batch(updateLabel("nobody", "x")));
    auto fifth = store.commitWithOptions(batch(addNode("e")));
    // Each continuation notes its name when its task finishes. A then handler is passed over on
    // failure and an onFailed handler on success, so a wrong outcome shows up as a missing name
    // and a wrong order as a shuffled list. onFailed has to return the future's own result type,
    // hence the empty BatchResult.
    first.then([&](const BatchResult&) { completed.push_back("first"); });
    conflicting.onFailed([&] {
        completed.push_back("conflicting");
        return BatchResult{};
    });
    third.then([&](const BatchResult&) { completed.push_back("third"); });
    missing.onFailed([&] {
        completed.push_back("missing");
        return BatchResult{};
    });
    fifth.then([&](const BatchResult&) { completed.push_back("fifth"); });
    EXPECT_TRUE(store.busy());

    ASSERT_TRUE(finish(fifth));
    EXPECT_EQ(failureOf(conflicting), "Expected revision 0, current revision is 1");
    EXPECT_EQ(failureOf(missing), "node not found: nobody");
    try {
        // failureOf gives only the text. The code and the operation index sit on the exception
        // itself, which waitForFinished throws again; index 0 is the first operation of the batch.
        missing.waitForFinished();
    } catch (const OperationError& error) {
        EXPECT_EQ(error.code(), "ELEMENT_NOT_FOUND");
        EXPECT_EQ(error.operationIndex(), 0u);
    }
    EXPECT_EQ(completed, (std::vector<std::string>{"first", "conflicting", "third", "missing", "fifth"}));
    EXPECT_EQ(store.document().revision, 3);
    ASSERT_EQ(store.document().nodes.size(), 3u);
    EXPECT_EQ(store.document().nodes[2]->id, "e");
    EXPECT_EQ(store.status(), "Revision 3");
    // The store may still count as busy when the last future has finished, so this waits for it
    // instead of reading the flag once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !store.busy(); }));
}

TEST_F(DocumentStoreTest, RejectedBatchLeavesEveryFieldIncludingStatus) {
    commitOne(addNode("a"));
    // Differs from the "Revision 1" the commit left, so a rejected batch that wrote that text
    // again would be noticed.
    store.setStatus("Something else");
    const Snapshot before = snapshot();
    EXPECT_EQ(failureOf(store.commitWithOptions(Json::array())), "At least one operation is required");
    expectUnchanged(before);
    EXPECT_EQ(store.status(), "Something else");
}

TEST_F(DocumentStoreTest, ObserversLearnWhatChanged) {
    QSignalSpy states(&store, &DocumentStore::stateChanged);
    std::vector<DocumentChange> changes;
    QObject::connect(&store, &DocumentStore::documentChanged,
                     [&](const DocumentChange& change) { changes.push_back(change); });
    commitOne(addNode("a"));
    ASSERT_EQ(changes.size(), 1u);
    // A commit names the ids it touched, so an observer can limit its work to those. The undo
    // below puts a whole document in place and is reported as everything.
    EXPECT_FALSE(changes[0].everything);
    EXPECT_EQ(changes[0].nodeIds, std::vector<std::string>{"a"});
    store.undo();
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_TRUE(changes[1].everything);
    ASSERT_FALSE(states.isEmpty());
    // The signal carries a set of flags. The last one comes from the undo, and testFlag asks only
    // for the three that must be in it, leaving room for others.
    const auto fields = states.last().at(0).value<StoreFields>();
    EXPECT_TRUE(fields.testFlag(StoreField::Document));
    EXPECT_TRUE(fields.testFlag(StoreField::History));
    EXPECT_TRUE(fields.testFlag(StoreField::Status));

    const qsizetype before = states.size();
    store.setStatus("Hello");
    ASSERT_EQ(states.size(), before + 1);
    // Here the whole set is compared, so a status change that also announced some other field
    // would fail.
    EXPECT_EQ(states.last().at(0).value<StoreFields>(), StoreFields(StoreField::Status));
    store.setStatus("Hello");  // no change, no notification
    EXPECT_EQ(states.size(), before + 1);
}

// --- History --------------------------------------------------------------------

TEST_F(DocumentStoreTest, HistoryKeepsTheLastHundredDocuments) {
    for (int i = 0; i < 101; ++i) {
        // The futures are dropped on purpose of order alone: tasks run one after another, so
        // waiting for the last batch below also waits for these 101.
        store.commitWithOptions(batch(addNode("n" + std::to_string(i))));
    }
    auto last = store.commitWithOptions(batch(updateLabel("n0", "last")));
    ASSERT_TRUE(finish(last));
    // 101 additions lead from revision 0 to 101 and the label update to 102. That would leave
    // revisions 0 to 101 behind, 102 entries, of which the newest 100 are kept: 2 to 101.
    EXPECT_EQ(store.document().revision, 102);
    EXPECT_EQ(store.history().pastSize(), 100u);
    // The new empty document (revision 0) and revision 1 are gone.
    EXPECT_EQ(store.history().past(0).revision, 2);
    EXPECT_EQ(store.history().past(99).revision, 101);
    for (int i = 0; i < 100; ++i) store.undo();
    EXPECT_FALSE(store.history().canUndo());
    // Undoing moves entries to the other side and loses none, so all 100 can be redone. Revision 2
    // had the nodes n0 and n1, which is why two are left.
    EXPECT_EQ(store.history().futureSize(), 100u);
    EXPECT_EQ(store.document().nodes.size(), 2u);  // the content of revision 2
}

TEST_F(DocumentStoreTest, UndoAndRedoMoveTheRevisionForward) {
    for (int i = 0; i < 7; ++i) commitOne(addNode("n" + std::to_string(i)));
    ASSERT_EQ(store.document().revision, 7);
    store.undo();
    // Undo brings back the content of revision 6 under a new number. If it went back to 6, the
    // next edit would be a second, different revision 7, and a caller expecting the first one
    // would be let through.
    EXPECT_EQ(store.document().revision, 8);
    EXPECT_EQ(store.document().nodes.size(), 6u);  // the content of revision 6
    EXPECT_EQ(store.status(), "Undo");
    EXPECT_TRUE(store.dirty());
    store.redo();
    EXPECT_EQ(store.document().revision, 9);
    EXPECT_EQ(store.document().nodes.size(), 7u);  // the content of revision 7
    EXPECT_EQ(store.status(), "Redo");
    EXPECT_NE(store.document().updatedAt, "");

    // An agent holding revision 7 now conflicts, exactly as after an edit.
    EXPECT_EQ(failureOf(store.commitWithOptions(batch(addNode("x")), {7, ChangeSource::Agent, false, {}})),
              "Expected revision 7, current revision is 9");
}

TEST_F(DocumentStoreTest, AtTheLargestRevisionChangesAreRefusedAndTheDocumentCanStillBeSaved) {
    Json value = toJson(newDocument({"Old diagram"}));
    // One below the limit, so a single commit reaches it and also leaves a step in the history for
    // the undo to try.
    value["revision"] = kMaxRevision - 1;
    store.load(value);
    commitOne(addNode("a"));
    ASSERT_EQ(store.document().revision, kMaxRevision);

    const std::string limit = "Revision 9007199254740991 is the largest a document can have";
    const Snapshot before = snapshot();
    EXPECT_EQ(failureOf(store.commitWithOptions(batch(addNode("b")))),
              "Batch would produce an invalid document: revision: " + limit);
    expectUnchanged(before);
    // An undo needs a new revision number too, so it is refused like the batch. Only the status
    // tells of it, and the step stays in the history.
    store.undo();
    EXPECT_EQ(store.status(), "Cannot undo: " + limit);
    EXPECT_EQ(store.document().revision, kMaxRevision);
    EXPECT_EQ(store.document().nodes.size(), 1u);
    EXPECT_TRUE(store.history().canUndo());

    // Saved under a new name, the file reads back as the same document.
    const std::string path = temp.file("limit.quillory.json");
    // Saving takes no new revision, so it works at the limit, and the work done so far can still
    // be kept.
    auto saved = store.saveDocument(path);
    ASSERT_TRUE(finish(saved));
    ASSERT_EQ(failureOf(saved), "(no error)");
    const Document reread = readDocumentText(TempFolder::read(path));
    EXPECT_EQ(reread.revision, kMaxRevision);
    EXPECT_EQ(toJson(reread), toJson(store.document()));
}

TEST_F(DocumentStoreTest, UndoOrRedoWithoutAStepChangesNothing) {
    store.setStatus("Keep me");
    // Created after setStatus, which sends a signal of its own; an empty spy then shows that
    // neither undo nor redo sent one.
    QSignalSpy states(&store, &DocumentStore::stateChanged);
    store.undo();
    store.redo();
    EXPECT_TRUE(states.isEmpty());
    EXPECT_EQ(store.status(), "Keep me");
    EXPECT_EQ(store.document().revision, 0);
    EXPECT_FALSE(store.dirty());
}

TEST_F(DocumentStoreTest, AChangeAfterUndoEmptiesTheFuture) {
    commitOne(addNode("a"));
    commitOne(addNode("b"));
    store.undo();
    // Makes sure there is something to lose: without a redo step at this point the check after the
    // next commit would prove nothing.
    ASSERT_TRUE(store.history().canRedo());
    commitOne(addNode("c"));
    EXPECT_FALSE(store.history().canRedo());
    const Json before = toJson(store.document());
    store.redo();
    EXPECT_EQ(toJson(store.document()), before);
}

// Nodes are reached through pointers, so a history entry could end up sharing them with the
// document shown. This checks that neither a later commit nor an edit to a copied entry writes
// through to the recorded one.
TEST_F(DocumentStoreTest, HistoryEntriesAreIndependentDocuments) {
    commitOne(addNode("a", "first"));
    const Json revisionOne = toJson(store.document());
    commitOne(updateLabel("a", "second"));
    commitOne(addNode("b"));
    // The document shown goes on changing; the recorded revision does not.
    EXPECT_EQ(toJson(store.history().past(1)), revisionOne);
    Document entry = store.history().past(1);
    entry.title = "edited copy";
    entry.nodes.clear();
    EXPECT_EQ(toJson(store.history().past(1)), revisionOne);
    // The first undo takes away node b and still shows the label "second"; the second one brings
    // back the document of revision 1.
    store.undo();
    store.undo();
    EXPECT_EQ(store.document().nodes.at(0)->label, "first");
}

// --- Open -----------------------------------------------------------------------

TEST_F(DocumentStoreTest, OpenMakesTheFileTheOpenDocument) {
    // Without the argument that refuses unsaved changes, an open simply drops them, along with the
    // conflict set next.
    commitOne(addNode("unsaved"));
    store.setConflict(true);
    const std::string path = writeDiagram("plan.quillory.json", {"a", "b"}, 7);
    auto future = store.openDocument(path);
    ASSERT_TRUE(finish(future));
    EXPECT_EQ(future.result().nodes.size(), 2u);
    EXPECT_EQ(store.document().revision, 7);
    EXPECT_EQ(store.filePath(), path);
    EXPECT_FALSE(store.dirty());
    EXPECT_FALSE(store.conflict());
    EXPECT_FALSE(store.history().canUndo());
    // The time recorded is that of the file just read, so a later change on disk can be told from
    // it.
    EXPECT_EQ(store.lastSavedModifiedMs(), files::fileInfo(path).modifiedMs);
    EXPECT_EQ(store.status(), "Opened " + path);
}

TEST_F(DocumentStoreTest, AnOpenThatRefusesUnsavedChangesReadsNothingAndChangesNothing) {
    const std::string path = writeDiagram("plan.quillory.json", {"a"});
    // On a store with nothing unsaved the extra true makes no difference and the open goes
    // through. The same kind of call is refused once the commit below has made the store dirty.
    auto clean = store.openDocument(path, true);
    ASSERT_TRUE(finish(clean));
    ASSERT_EQ(failureOf(clean), "(no error)");
    commitOne(addNode("unsaved"));
    const Snapshot before = snapshot();
    auto refused = store.openDocument(writeDiagram("other.quillory.json", {"b"}), true);
    ASSERT_TRUE(finish(refused));
    // The message names the document that has the unsaved changes, not the file that was asked
    // for.
    EXPECT_EQ(failureOf(refused), "The open document has unsaved changes: " + path);
    expectUnchanged(before);
}

TEST_F(DocumentStoreTest, ReloadIsOneStepOfTheHistory) {
    const std::string path = writeDiagram("plan.quillory.json", {"a"});
    auto opened = store.openDocument(path);
    ASSERT_TRUE(finish(opened));
    commitOne(addNode("mine"));
    const Json shown = toJson(store.document());
    // Rewrites the open file without the store taking part, so that the reload finds other content
    // than the store shows.
    writeDiagram("plan.quillory.json", {"a", "b", "c"}, 9);
    store.setConflict(true);

    auto reloaded = store.reloadDocument();
    ASSERT_TRUE(finish(reloaded));
    EXPECT_EQ(store.document().nodes.size(), 3u);
    // The reload takes the file's own revision, 9, and does not count on from the 4 reached by the
    // commit.
    EXPECT_EQ(store.document().revision, 9);
    EXPECT_FALSE(store.dirty());
    EXPECT_FALSE(store.conflict());
    EXPECT_EQ(store.lastSavedModifiedMs(), files::fileInfo(path).modifiedMs);
    // One step for the commit and one for the reload; the open before them had started with an
    // empty history.
    EXPECT_EQ(store.history().pastSize(), 2u);

    store.undo();
    Json back = toJson(store.document());
    // Only the nodes are compared, because the undo gives the document a new revision. It is dirty
    // again since the file now holds a, b and c, while the store shows a and mine.
    EXPECT_EQ(back["nodes"], shown["nodes"]);
    EXPECT_TRUE(store.dirty());
    store.redo();
    EXPECT_EQ(store.document().nodes.size(), 3u);
}

// The person types "Abc" in one field: three batches, all drawn, one step.
TEST_F(DocumentStoreTest, AnEditSessionIsOneStepUntilSomethingElseChangesTheDocument) {
    commitOne(addNode("a", "Label"));
    const auto type = [this](const std::string& label) {
        auto future = store.commitTyping(batch(updateLabel("a", label)));
        ASSERT_TRUE(finish(future));
    };
    store.beginEditSession();
    for (const char* label : {"A", "Ab", "Abc"}) {
        type(label);
        EXPECT_EQ(store.document().nodes[0]->label, label);
    }
    // The addition is one step and the three typed batches together are the second.
    EXPECT_EQ(store.history().pastSize(), 2u);

    // An agent's batch in the middle ends the step; the typing after it is a
    // step of its own.
    auto agent =
        store.commitWithOptions(batch(addNode("b")), CommitOptions{std::nullopt, ChangeSource::Agent, false, {}});
    ASSERT_TRUE(finish(agent));
    type("Abcd");
    type("Abcde");
    store.endEditSession();
    // The four steps are the addition, "Abc", the agent's node and "Abcde".
    EXPECT_EQ(store.history().pastSize(), 4u);

    store.undo();
    EXPECT_EQ(store.document().nodes[0]->label, "Abc");
    EXPECT_EQ(store.document().nodes.size(), 2u);
    store.undo();
    EXPECT_EQ(store.document().nodes.size(), 1u);
    store.undo();
    EXPECT_EQ(store.document().nodes[0]->label, "Label");

    // After the session each batch is a step again.
    store.redo();
    store.redo();
    store.redo();
    type("X");
    type("XY");
    // Three redos brought the history back to four steps, and with no session open "X" and "XY"
    // add one each.
    EXPECT_EQ(store.history().pastSize(), 6u);

    // Another edit of the person's (a shape from the palette) while the field
    // keeps focus is a step of its own, and so is the typing after it.
    store.beginEditSession();
    type("XYZ");
    auto shape = store.commit(batch(addNode("shape")));
    ASSERT_TRUE(finish(shape));
    type("XYZW");
    store.endEditSession();
    // "XYZ", the shape and "XYZW" add three steps to the six. The three undos below take exactly
    // these back, which leaves six again.
    EXPECT_EQ(store.history().pastSize(), 9u);
    store.undo();
    store.undo();
    store.undo();
    EXPECT_EQ(store.document().nodes[0]->label, "XY");

    // A batch asked for in the session that lands after its end still joins it.
    store.beginEditSession();
    auto first = store.commitTyping(batch(updateLabel("a", "Q")));
    auto second = store.commitTyping(batch(updateLabel("a", "QR")));
    store.endEditSession();
    ASSERT_TRUE(finish(second));
    // Waiting for the second batch was enough, because the queue had to finish the first one
    // before it.
    ASSERT_TRUE(first.isFinished());
    // The six steps left by the undos and one more for "Q" and "QR" together, although the session
    // had been ended before either was waited for.
    EXPECT_EQ(store.history().pastSize(), 7u);
    store.undo();
    EXPECT_EQ(store.document().nodes[0]->label, "XY");
    EXPECT_EQ(store.document().nodes.size(), 2u);
}

TEST_F(DocumentStoreTest, RestoredUnsavedChangesAreTheDirtyOpenDocument) {
    Document recovered = newDocument({"Recovered"});
    recovered.revision = 12;
    store.restoreUnsaved(recovered, std::string("/tmp/plan.quillory.json"));
    // Compares the whole document, so revision 12 is kept as it was and not counted on.
    EXPECT_EQ(toJson(store.document()), toJson(recovered));
    EXPECT_EQ(store.filePath(), "/tmp/plan.quillory.json");
    EXPECT_TRUE(store.dirty());
    // Nothing to undo, so the person cannot step back from the restored work to the blank document
    // the store started with.
    EXPECT_FALSE(store.history().canUndo());
    EXPECT_EQ(store.status(), "Restored unsaved changes");
}

TEST_F(DocumentStoreTest, AFileThatIsNotADocumentNeverReplacesTheOpenOne) {
    const std::string original = writeDiagram("original.quillory.json", {"a"});
    ASSERT_TRUE(finish(store.openDocument(original)));
    commitOne(addNode("b"));
    const Snapshot before = snapshot();

    // In UTF-8 the byte E9 opens a sequence of three bytes, and the quote after it cannot continue
    // one, so the file is refused before any JSON is read.
    TempFolder::write(temp.file("latin1.json"), "{\"title\": \"Caf\xE9\"}");
    // The comma promises another member, but the reader meets the closing brace instead. That
    // brace is on the third line of the file, which the last check of this test looks for.
    TempFolder::write(temp.file("broken.json"), "{\n  \"title\": \"x\",\n}\n");
    Json invalid = toJson(newDocument({"Plan"}));
    invalid["schemaVersion"] = 2;
    TempFolder::write(temp.file("invalid.json"), invalid.dump());
    const struct {
        const char* name;
        std::string path;
        std::string error;  // a prefix of the failure's message
    } cases[] = {
        {"not UTF-8", temp.file("latin1.json"),
         "Could not read " + temp.file("latin1.json") + ": stream did not contain valid UTF-8"},
        {"not JSON", temp.file("broken.json"), "Invalid JSON: "},
        {"not a valid document", temp.file("invalid.json"),
         "schemaVersion: Unsupported schema version. This build supports schemaVersion 1."},
        {"missing", temp.file("missing.json"),
         "Could not read " + temp.file("missing.json") + ": No such file or directory (os error 2)"},
        {"root", "/", "A filesystem root is not a valid diagram path"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string error = failureOf(store.openDocument(c.path));
        // Compares only as many characters as the row gives, since the JSON reader's own words
        // follow "Invalid JSON: ". A message shorter than that still fails, because substr then
        // returns all of it.
        EXPECT_EQ(error.substr(0, c.error.size()), c.error) << error;
        expectUnchanged(before);
    }
    // The JSON reader names where it stopped.
    const std::string error = failureOf(store.openDocument(temp.file("broken.json")));
    EXPECT_NE(error.find("line 3"), std::string::npos) << error;
}

// --- Save -----------------------------------------------------------------------

TEST_F(DocumentStoreTest, SaveWithoutAnyPathFails) {
    commitOne(addNode("a"));
    const Snapshot before = snapshot();
    // No path is passed and the store holds none to fall back on. Unlike a failed persist, this
    // failure leaves the status alone too.
    EXPECT_EQ(failureOf(store.saveDocument()), "No save path is available");
    expectUnchanged(before);
    EXPECT_EQ(store.status(), before.status);
}

TEST_F(DocumentStoreTest, SaveAsWritesTheFileAndAdoptsThePath) {
    commitOne(addNode("a"));
    store.setConflict(true);
    // Nothing has made the folder "new" yet, so the save has to create it on the way.
    const std::string path = temp.file("new/plan.quillory.json");
    auto future = store.saveDocument(path);
    ASSERT_TRUE(finish(future));
    EXPECT_EQ(future.result(), path);
    EXPECT_EQ(store.filePath(), path);
    EXPECT_FALSE(store.dirty());
    EXPECT_FALSE(store.conflict());
    EXPECT_EQ(store.status(), "Saved " + path);
    EXPECT_EQ(store.lastSavedModifiedMs(), files::fileInfo(path).modifiedMs);
    // Compares the full text on disk with what writeDocumentFile gives for the document, so the
    // file holds exactly that and nothing more.
    EXPECT_EQ(TempFolder::read(path), writeDocumentFile(store.document()));

    // Save without a path goes to filePath.
    commitOne(addNode("b"));
    ASSERT_TRUE(finish(store.saveDocument()));
    EXPECT_EQ(readDocumentText(TempFolder::read(path)).nodes.size(), 2u);
}

TEST_F(DocumentStoreTest, FailedSaveKeepsDirtyAndEverythingElse) {
    commitOne(addNode("a"));
    // The content is first written to the target's name with ".tmp" added. A folder of that name
    // makes this first write fail, before the target itself is touched.
    fs::create_directories(temp.file("plan.json.tmp"));
    const Snapshot before = snapshot();
    EXPECT_EQ(failureOf(store.saveDocument(temp.file("plan.json"))),
              "Could not write temporary file: Is a directory (os error 21)");
    expectUnchanged(before);
    EXPECT_TRUE(store.dirty());
    EXPECT_FALSE(store.lastSavedModifiedMs());
}

// --- Persisted agent changes ----------------------------------------------------

TEST_F(DocumentStoreTest, PersistedAgentChangeIsWrittenAndMarkedSaved) {
    const std::string path = writeDiagram("plan.quillory.json", {}, 4);
    ASSERT_TRUE(finish(store.openDocument(path)));
    store.setConflict(true);
    host.holdWrites();
    auto future = store.commitWithOptions(batch(addNode("a")), kAgentPersist);
    // Returns once a write has reached the gate, so the checks up to releaseWrites see the store
    // between applying the batch and recording the save.
    ASSERT_TRUE(host.waitForWrites(1));
    // The change is in place while its file is being written.
    EXPECT_EQ(store.status(), "Agent editing\u2026 revision 5");
    EXPECT_TRUE(store.dirty());
    // The file was opened at revision 4 and the batch added one. The change already shows and is
    // dirty until the write has succeeded.
    EXPECT_EQ(store.document().revision, 5);
    host.releaseWrites();
    ASSERT_TRUE(finish(future));
    EXPECT_EQ(future.result().newRevision, 5);
    EXPECT_EQ(store.status(), "Agent saved revision 5");
    EXPECT_FALSE(store.dirty());
    EXPECT_FALSE(store.conflict());
    EXPECT_EQ(store.lastSavedModifiedMs(), files::fileInfo(path).modifiedMs);
    EXPECT_EQ(readDocumentText(TempFolder::read(path)).revision, 5);
    EXPECT_TRUE(store.history().canUndo());
}

TEST_F(DocumentStoreTest, PersistWithoutAPathRollsBack) {
    commitOne(addNode("a"));
    const Snapshot before = snapshot();
    EXPECT_EQ(failureOf(store.commitWithOptions(batch(addNode("b")), kAgentPersist)),
              "Cannot persist agent operations before the document has a path");
    expectUnchanged(before);
    // This status stands without a reason, whereas a write that fails adds a colon and the error's
    // text.
    EXPECT_EQ(store.status(), "Agent save failed");
}

TEST_F(DocumentStoreTest, FailedPersistRollsBackDocumentHistoryAndDirty) {
    const struct {
        const char* name;
        std::function<std::string(const TempFolder&)> arrange;  // returns the document's path
        std::string error;
    } cases[] = {
        {"a regular file where the folder must be",
         [](const TempFolder& t) {
             // A regular file now has the name the folder would need, so the parent of the
             // diagram's path cannot be created.
             TempFolder::write(t.file("blocker"), "file");
             return t.file("blocker/plan.quillory.json");
         },
         "Could not create folder: File exists (os error 17)"},
        {"a folder where the temporary file must be",
         [](const TempFolder& t) {
             fs::create_directories(t.file("plan.quillory.json.tmp"));
             return t.file("plan.quillory.json");
         },
         "Could not write temporary file: Is a directory (os error 21)"},
        {"a folder where the file must be",
         [](const TempFolder& t) {
             // The temporary file can be written in this case; it is the last step, putting it in
             // the place of the target, that fails on the folder.
             fs::create_directories(t.file("plan.quillory.json/x"));
             return t.file("plan.quillory.json");
         },
         "Could not atomically replace file: Is a directory (os error 21)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets its own folder, since the obstacles would get in each other's way: the
        // ".tmp" folder of the second row would make the third fail one step too early.
        TempFolder folder;
        store.load(newDocument({"Plan"}), c.arrange(folder));
        commitOne(addNode("a"));
        // Leaves a step to redo. A commit normally empties that side of the history, so a rollback
        // that restored only the document and the past would be caught here.
        store.undo();
        ASSERT_TRUE(store.history().canRedo());
        const Snapshot before = snapshot();
        auto future = store.commitWithOptions(batch(addNode("b")), kAgentPersist);
        EXPECT_EQ(failureOf(future), c.error);
        try {
            future.waitForFinished();
        } catch (const HostError&) {  // the host's refusal reaches the caller unchanged
        } catch (...) {
            ADD_FAILURE() << "not a HostError";
        }
        expectUnchanged(before);
        EXPECT_TRUE(store.history().canRedo());
        EXPECT_EQ(store.status(), "Agent save failed: " + c.error);
    }
}

TEST_F(DocumentStoreTest, FailedTimeQueryRollsBackWhileTheFileKeepsTheChange) {
    const std::string path = writeDiagram("plan.quillory.json", {}, 0);
    ASSERT_TRUE(finish(store.openDocument(path)));
    const Snapshot before = snapshot();
    // Set after the open, which records the file's time itself. The write below goes through, and
    // only the question for the new time fails.
    host.failFileInfo = true;
    EXPECT_EQ(failureOf(store.commitWithOptions(batch(addNode("a")), kAgentPersist)), "metadata unavailable");
    expectUnchanged(before);
    EXPECT_EQ(store.status(), "Agent save failed: metadata unavailable");
    // The store is back at revision 0 while the file already holds revision 1, because the
    // rollback does not undo the write.
    EXPECT_EQ(readDocumentText(TempFolder::read(path)).revision, 1);
}

// --- Undo and redo while a queued task is under way -------------------------------

TEST_F(DocumentStoreTest, UndoDuringASaveIsKeptAndNotMarkedSaved) {
    commitOne(addNode("a"));
    commitOne(addNode("b"));
    host.holdWrites();
    auto future = store.saveDocument(temp.file("plan.json"));
    ASSERT_TRUE(host.waitForWrites(1));
    store.undo();  // the file will hold revision 2, the store shows revision 3
    host.releaseWrites();
    ASSERT_TRUE(finish(future));
    EXPECT_EQ(store.document().revision, 3);
    EXPECT_EQ(store.document().nodes.size(), 1u);
    // The save succeeded, so its path and time are taken over, but what it wrote is revision 2
    // with two nodes and the store shows revision 3 with one. Clearing the dirty flag here would
    // hide that the undo was never saved.
    EXPECT_TRUE(store.dirty());
    EXPECT_EQ(store.filePath(), temp.file("plan.json"));
    EXPECT_EQ(store.lastSavedModifiedMs(), files::fileInfo(temp.file("plan.json")).modifiedMs);
    EXPECT_EQ(readDocumentText(TempFolder::read(temp.file("plan.json"))).revision, 2);
    // A save with no interruption then marks it clean.
    ASSERT_TRUE(finish(store.saveDocument()));
    EXPECT_FALSE(store.dirty());
}

TEST_F(DocumentStoreTest, UndoDuringAPersistedWriteIsKept) {
    const std::string path = writeDiagram("plan.quillory.json", {}, 0);
    ASSERT_TRUE(finish(store.openDocument(path)));
    commitOne(addNode("a"));
    host.holdWrites();
    auto future = store.commitWithOptions(batch(addNode("b")), kAgentPersist);
    ASSERT_TRUE(host.waitForWrites(1));
    store.undo();  // undoes the agent's change while it is being written
    host.releaseWrites();
    ASSERT_TRUE(finish(future));
    EXPECT_EQ(failureOf(future), "(no error)");
    EXPECT_EQ(store.document().revision, 3);
    EXPECT_EQ(store.document().nodes.size(), 1u);
    EXPECT_TRUE(store.dirty());  // the file holds revision 2, not what is shown
    // Names the revision that was written, 2, and not the one shown, 3. It also takes the place of
    // the "Undo" status set in the meantime.
    EXPECT_EQ(store.status(), "Agent saved revision 2");
    EXPECT_EQ(store.lastSavedModifiedMs(), files::fileInfo(path).modifiedMs);
}

TEST_F(DocumentStoreTest, UndoDuringAFailingPersistedWriteIsNotRolledBackAway) {
    store.load(newDocument({"Plan"}), temp.file("plan.quillory.json"));
    // Blocks only a write of the file. The plain commit that follows writes none and succeeds.
    fs::create_directories(temp.file("plan.quillory.json.tmp"));
    commitOne(addNode("a"));
    host.holdWrites();
    auto future = store.commitWithOptions(batch(addNode("b")), kAgentPersist);
    ASSERT_TRUE(host.waitForWrites(1));
    store.undo();
    // Taken after the undo, at revision 3. Rolling back to the state before the batch would show
    // the same single node under revision 1, and the comparison of the JSON would catch it.
    const Json afterUndo = toJson(store.document());
    host.releaseWrites();
    EXPECT_EQ(failureOf(future), "Could not write temporary file: Is a directory (os error 21)");
    EXPECT_EQ(toJson(store.document()), afterUndo);
    EXPECT_TRUE(store.dirty());
    EXPECT_EQ(store.status(), "Agent save failed: Could not write temporary file: Is a directory (os error 21)");
}

TEST_F(DocumentStoreTest, UndoWhileTheEngineRunsComesFirst) {
    commitOne(addNode("a"));
    commitOne(addNode("b"));
    // Undo as soon as the batch has gone to the worker, before its result can
    // come back through the event loop.
    bool undone = false;
    QObject::connect(&store, &DocumentStore::taskStarted, [&] {
        // The flag keeps this to one undo. If the signal came again, a second undo would take back
        // node a as well.
        if (!undone) {
            undone = true;
            store.undo();
        }
    });
    auto future = store.commitWithOptions(batch(addNode("c")));
    ASSERT_TRUE(finish(future));
    ASSERT_TRUE(undone);
    // Undo gave revision 3 with nodes a; the batch then ran on that.
    EXPECT_EQ(future.result().previousRevision, 3);
    EXPECT_EQ(store.document().revision, 4);
    ASSERT_EQ(store.document().nodes.size(), 2u);
    EXPECT_EQ(store.document().nodes[1]->id, "c");
    // The recorded step is the document as the undo left it. Undoing the addition of c therefore
    // returns to node a alone, and not to revision 2, which still had b.
    EXPECT_EQ(store.history().past(store.history().pastSize() - 1).revision, 3);
}

TEST_F(DocumentStoreTest, UndoWhileAnExpectingAgentBatchRunsIsAConflict) {
    commitOne(addNode("a"));
    bool undone = false;
    QObject::connect(&store, &DocumentStore::taskStarted, [&] {
        if (!undone) {
            undone = true;
            store.undo();
        }
    });
    // The expectation was right when the batch was queued, but the undo makes revision 2 before
    // the result can be applied. The batch is refused instead of being run again on a document its
    // sender has not seen, and the undo stands, leaving no nodes.
    EXPECT_EQ(failureOf(store.commitWithOptions(batch(addNode("b")), {1, ChangeSource::Agent, false, {}})),
              "Expected revision 1, current revision is 2");
    EXPECT_EQ(store.document().nodes.size(), 0u);
}

TEST_F(DocumentStoreTest, LoadDuringASaveLeavesTheNewDocumentAlone) {
    commitOne(addNode("a"));
    host.holdWrites();
    auto future = store.saveDocument(temp.file("old.json"));
    ASSERT_TRUE(host.waitForWrites(1));
    // Takes effect at once, while the old document's write is still held at the gate.
    store.load(newDocument({"Other"}), temp.file("other.json"));
    host.releaseWrites();
    ASSERT_TRUE(finish(future));
    // The save itself still succeeds and reports where it wrote. Its path, time and status are not
    // put on the store, because they belong to a document that is no longer open; after an undo,
    // by contrast, the path and time are taken over.
    EXPECT_EQ(future.result(), temp.file("old.json"));
    EXPECT_EQ(store.filePath(), temp.file("other.json"));
    EXPECT_EQ(store.document().title, "Other");
    EXPECT_FALSE(store.lastSavedModifiedMs());
    EXPECT_EQ(store.status(), "Opened " + temp.file("other.json"));
}

TEST_F(DocumentStoreTest, ReplaceDocumentShowsADocumentWithoutHistoryOrDirty) {
    commitOne(addNode("a"));
    store.saveDocument(temp.file("plan.json"));
    // The save's future was not kept, so the test waits for the queue to run empty instead.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !store.busy(); }));
    // A copy and not a reference, since the store's own document is about to become the preview.
    const Document shown = store.document();
    Document preview = newDocument({"Preview"});
    store.replaceDocument(preview);
    EXPECT_EQ(store.document().title, "Preview");
    // The dirty flag, the history and the status go on describing the saved document while the
    // preview shows. Whoever shows a preview has to hand the earlier document back, as the last
    // call does.
    EXPECT_FALSE(store.dirty());
    EXPECT_EQ(store.history().pastSize(), 1u);
    EXPECT_EQ(store.status(), "Saved " + temp.file("plan.json"));
    store.replaceDocument(shown);
    EXPECT_EQ(toJson(store.document()), toJson(shown));
}

}  // namespace
}  // namespace quillory
