// The shell's top bar and status bar, redrawn live from a real Document
// store as its state changes.

#include "shell/EditorShell.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "document/DocumentFactory.h"
#include "lib/files/DesktopHostServices.h"
#include "store/DocumentStore.h"

namespace quillory {
namespace {

TEST(ShellFileNameTest, NamesTheFileAndMarksUnsavedChanges) {
    struct Case {
        std::optional<std::string> path;
        bool dirty;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {std::nullopt, false, "Untitled.quillory.json"},
        {std::nullopt, true, "Untitled.quillory.json \u2022"},
        {"/work/plan.quillory.json", false, "plan.quillory.json"},
        {"C:\\work\\plan.quillory.json", true, "plan.quillory.json \u2022"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shellFileName(c.path, c.dirty), c.expected) << c.path.value_or("(none)") << " " << c.dirty;
    }
}

template <typename T>
void finish(const QFuture<T>& future) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 10000));
}

Json addNode(const std::string& id) { return Json{{"type", "addNode"}, {"node", {{"id", id}, {"label", id}}}}; }

class EditorShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        shell_.show();
    }

    std::string path(const char* name) const { return folder_.filePath(QString::fromUtf8(name)).toStdString(); }
    QString shown(const char* objectName) const {
        const auto* label = shell_.findChild<QLabel*>(QString::fromUtf8(objectName));
        return label ? label->text() : QStringLiteral("(missing)");
    }

    QTemporaryDir folder_;
    DesktopHostServices host_;
    DocumentStore store_{host_};
    EditorShell shell_{store_};
};

TEST_F(EditorShellTest, ShowsTheStoreAndFollowsEveryChange) {
    struct Step {
        const char* name;
        std::function<void()> act;
        QString fileName;
        QString title;
        QString revision;
        QString nodes;
        QString edges;
        QString status;
    };
    const std::string plan = path("plan.quillory.json");
    const std::vector<Step> steps = {
        {"start", [] {}, "Untitled.quillory.json", "Untitled diagram", "Revision 0", "0 nodes", "0 edges", "Ready"},
        {"a person's edit", [&] { finish(store_.commit(Json::array({addNode("a")}))); },
         QString::fromUtf8("Untitled.quillory.json \u2022"), "Untitled diagram", "Revision 1", "1 nodes", "0 edges",
         "Revision 1"},
        {"a node and an edge",
         [&] {
             finish(store_.commit(Json::array(
                 {addNode("b"), {{"type", "addEdge"}, {"edge", {{"sourceNodeId", "a"}, {"targetNodeId", "b"}}}}})));
         },
         QString::fromUtf8("Untitled.quillory.json \u2022"), "Untitled diagram", "Revision 2", "2 nodes", "1 edges",
         "Revision 2"},
        {"saved under a name", [&] { finish(store_.saveDocument(plan)); }, "plan.quillory.json", "Untitled diagram",
         "Revision 2", "2 nodes", "1 edges", QString::fromStdString("Saved " + plan)},
        {"undo", [&] { store_.undo(); }, QString::fromUtf8("plan.quillory.json \u2022"), "Untitled diagram",
         "Revision 3", "1 nodes", "0 edges", "Undo"},
        {"an agent's persisted change",
         [&] {
             finish(store_.commitWithOptions(Json::array({addNode("c")}),
                                             CommitOptions{std::nullopt, ChangeSource::Agent, true, {}}));
         },
         "plan.quillory.json", "Untitled diagram", "Revision 4", "2 nodes", "0 edges", "Agent saved revision 4"},
        {"a status text", [&] { store_.setStatus("Something went wrong"); }, "plan.quillory.json", "Untitled diagram",
         "Revision 4", "2 nodes", "0 edges", "Something went wrong"},
        {"another document loaded", [&] { store_.load(newDocument({.title = "Other"}), path("other.quillory.json")); },
         "other.quillory.json", "Other", "Revision 0", "0 nodes", "0 edges",
         QString::fromStdString("Opened " + path("other.quillory.json"))},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(shell_.fileNameText(), step.fileName);
        EXPECT_EQ(shell_.documentTitleText(), step.title);
        EXPECT_EQ(shell_.revisionText(), step.revision);
        EXPECT_EQ(shell_.nodeCountText(), step.nodes);
        EXPECT_EQ(shell_.edgeCountText(), step.edges);
        EXPECT_EQ(shell_.statusText(), step.status);
        EXPECT_EQ(shell_.statusText(), QString::fromStdString(store_.status()));
        // What is drawn matches what the accessors report.
        EXPECT_EQ(shown("statusText"), step.status);
        EXPECT_EQ(shown("revision"), step.revision);
        EXPECT_EQ(shown("nodeCount"), step.nodes);
        EXPECT_EQ(shown("edgeCount"), step.edges);
        EXPECT_EQ(shown("documentTitle"), step.title);
    }
}

TEST_F(EditorShellTest, CutsALongFileNameButKeepsItWhole) {
    const std::string name = std::string(120, 'n') + ".quillory.json";
    store_.load(newDocument({.title = "Long"}), path(name.c_str()));
    const QString drawn = shown("fileName");
    EXPECT_EQ(shell_.fileNameText(), QString::fromStdString(name));
    EXPECT_LT(drawn.size(), shell_.fileNameText().size());
    EXPECT_TRUE(drawn.endsWith(QChar(0x2026))) << drawn.toStdString();
    EXPECT_LE(shell_.findChild<QLabel*>(QStringLiteral("fileName"))->fontMetrics().horizontalAdvance(drawn), 180);

    // A short name is drawn as it is.
    store_.load(newDocument({.title = "Short"}), path("a.quillory.json"));
    EXPECT_EQ(shown("fileName"), QStringLiteral("a.quillory.json"));
}

}  // namespace
}  // namespace quillory
