/*
 * Drives a DocumentStore through edits, undo, redo and reloads, then checks what it remembers: the
 * log step behind each revision and the documents still reachable by revision number. The fixture
 * gives each test its own folder, host and store. Commits complete through the Qt event loop, so a
 * test waits on the returned future before it reads results that depend on it.
 */
#include "store/EditLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StoreTestSupport.h"
#include "document/DocumentFactory.h"
#include "store/DocumentStore.h"
#include "support/TempFolder.h"

namespace quillory {
namespace {

using testing::addNode;
using testing::batch;
using testing::failureOf;
using testing::finish;
using testing::GatedHost;
using testing::TempFolder;
using testing::updateLabel;

// Flattens each step to text such as "alpha@1", so one comparison covers the order, source and
// revision of the whole log.
std::vector<std::string> sources(const EditLog& log) {
    std::vector<std::string> out;
    for (const EditStep& step : log.steps()) out.push_back(step.source + "@" + std::to_string(step.revision));
    return out;
}

class EditLogTest : public ::testing::Test {
protected:
    // The ASSERT macros return only from this helper, so a failed commit is reported but the
    // calling test carries on.
    void commit(Json operations, CommitOptions options) {
        auto future = store.commitWithOptions(std::move(operations), std::move(options));
        ASSERT_TRUE(finish(future));
        ASSERT_EQ(failureOf(future), "(no error)");
    }

    // Passing nullopt as the name is a case of its own: the step's source then reads "agent".
    CommitOptions agent(std::optional<std::string> name, std::optional<std::string> intent = std::nullopt) {
        CommitOptions options{std::nullopt, ChangeSource::Agent, true, {}};
        options.agentName = std::move(name);
        options.intent = std::move(intent);
        return options;
    }

    // Members are destroyed in reverse order, so the store goes before the host it was built with,
    // and the folder goes last.
    TempFolder temp;
    GatedHost host;
    DocumentStore store{host};
};

TEST_F(EditLogTest, EachRevisionNamesItsSourceIntentAndChangedIds) {
    store.load(newDocument({"Log"}), temp.file("log.quillory.json"));
    commit(batch(addNode("a")), agent("alpha", "first node"));
    EXPECT_EQ(store.status(), "alpha saved revision 1");
    commit(batch(addNode("b")), agent(std::nullopt));
    // Without a name the status line keeps its words.
    EXPECT_EQ(store.status(), "Agent saved revision 2");
    auto personal = store.commit(batch(updateLabel("a", "Renamed")));
    ASSERT_TRUE(finish(personal));
    store.undo();
    store.redo();

    // Undo and redo count upwards like any edit: the rename is revision 3, its undo 4 and its redo
    // 5.
    EXPECT_EQ(sources(store.editLog()),
              (std::vector<std::string>{"alpha@1", "agent@2", "person@3", "person@4", "person@5"}));
    const auto& steps = store.editLog().steps();
    EXPECT_EQ(steps[0].intent, "first node");
    EXPECT_EQ(steps[0].kind, "change");
    EXPECT_EQ(steps[0].nodeIds, std::vector<std::string>{"a"});
    EXPECT_FALSE(steps[2].intent);
    // Undo and redo name what they changed back and forth.
    EXPECT_EQ(steps[3].kind, "undo");
    EXPECT_EQ(steps[3].nodeIds, std::vector<std::string>{"a"});
    EXPECT_EQ(steps[4].kind, "redo");
    EXPECT_EQ(steps[4].nodeIds, std::vector<std::string>{"a"});
    // The given revision is excluded, which leaves steps 4 and 5.
    EXPECT_EQ(store.editLog().since(3).size(), 2u);

    store.createNew();
    EXPECT_TRUE(store.editLog().steps().empty());
}

// A change whose write fails is taken back, and so is its step.
TEST_F(EditLogTest, ARolledBackChangeLeavesNoStep) {
    store.load(newDocument({"Log"}), temp.file("log.quillory.json"));
    commit(batch(addNode("a")), agent("alpha"));
    // Set only after the first commit has finished, so revision 1 keeps its step and only beta's
    // commit meets the error.
    host.failFileInfo = true;
    auto failed = store.commitWithOptions(batch(addNode("b")), agent("beta"));
    ASSERT_TRUE(finish(failed));
    EXPECT_EQ(failureOf(failed), "metadata unavailable");
    EXPECT_EQ(sources(store.editLog()), std::vector<std::string>{"alpha@1"});

    // Without a path nothing can be kept either.
    store.load(newDocument({"Unsaved"}));
    // An empty log here also shows that alpha@1 did not outlive the load.
    auto unsaved = store.commitWithOptions(batch(addNode("c")), agent("alpha"));
    ASSERT_TRUE(finish(unsaved));
    EXPECT_TRUE(store.editLog().steps().empty());
}

TEST_F(EditLogTest, DocumentsAtRevisionsStillInTheHistory) {
    store.load(newDocument({"Log"}));
    store.commit(batch(addNode("a")));
    auto second = store.commit(batch(addNode("b")));
    ASSERT_TRUE(finish(second));
    store.undo();  // revision 3 holds what revision 1 held; 1 itself is no more
    ASSERT_EQ(store.document().revision, 3);
    // Keeps a missing revision (nullopt) apart from one that exists without nodes (0), as revision
    // 0 does.
    const auto nodesAt = [&](std::int64_t revision) -> std::optional<std::size_t> {
        const auto found = store.documentAtRevision(revision);
        if (!found) return std::nullopt;
        return found->nodes.size();
    };
    EXPECT_EQ(nodesAt(0), 0u);
    EXPECT_EQ(nodesAt(1), std::nullopt);
    EXPECT_EQ(nodesAt(2), 2u);  // now in the redo list
    EXPECT_EQ(nodesAt(3), 1u);
    EXPECT_FALSE(store.documentAtRevision(4));
}

}  // namespace
}  // namespace quillory
