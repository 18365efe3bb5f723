// The Open button's menu in the shell window, with real clicks: the recent
// files as the per-user settings keep them, and Import… for Mermaid and DOT
// files.

#include "shell/window/OpenMenu.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "document/DocumentFactory.h"
#include "document/FileNames.h"
#include "shell/model/RecentFiles.h"

#include "ShellTestFixture.h"

namespace quillory {
namespace {

using namespace shell_testing;

// Drives the menu through its widgets as a person would. The helpers write input files, click
// entries and read the recent list back, so the tests compare what the menu shows with what the
// store holds.
class OpenMenuTest : public EditorShellTest {
protected:
    OpenMenu& menu() { return shell_.openMenu(); }

    // The file name doubles as the document's title. The returned path is the form in which the
    // tests compare recent entries and the store's file path.
    std::string writeDiagram(const std::string& name) {
        const std::string file = path(name);
        writeFile(file, newDocument({.title = name}));
        return file;
    }
    std::string writeText(const std::string& name, const std::string& text) {
        const std::string file = path(name);
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }

    // Shows the menu by its arrow and clicks the entry named `objectName`.
    void choose(const char* objectName) {
        // A failed ASSERT in here ends only this helper, not the test that called it, so the
        // checks after the call still run.
        QTest::mouseClick(menu().arrowButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu().menu()->isVisible(); }, 2000));
        QAction* action = menu().menu()->findChild<QAction*>(QString::fromUtf8(objectName));
        ASSERT_NE(action, nullptr) << objectName;
        // The menu draws its actions itself and they are no widgets of their own, so the click
        // goes to the menu at the centre of the action's rectangle.
        const QRect place = menu().menu()->actionGeometry(action);
        QTest::mouseClick(menu().menu(), Qt::LeftButton, {}, place.center());
        settle();
    }
    std::vector<std::string> entries() {
        QTest::mouseClick(menu().arrowButton(), Qt::LeftButton);
        std::vector<std::string> texts;
        for (QAction* action : menu().menu()->actions()) {
            // The prefix keeps out the menu's other actions, such as clearRecentFiles and
            // actionImport. The tooltip is read because it is what the tests match against full
            // paths.
            if (action->objectName().startsWith(QStringLiteral("recentFile"))) {
                texts.push_back(action->toolTip().toStdString());
            }
        }
        // Leaves the menu closed, so that the next click on the arrow opens it again.
        menu().menu()->hide();
        return texts;
    }
};

TEST_F(OpenMenuTest, OpenedAndSavedFilesComeFirstAndOpenFromTheMenu) {
    const std::string a = writeDiagram("a.quillory.json");
    const std::string b = writeDiagram("b.quillory.json");
    EXPECT_TRUE(entries().empty());
    shell_.fileCommands().openFlow(a, true);
    settle();
    shell_.fileCommands().openFlow(b, true);
    settle();
    host_.nextSave = path("c.quillory.json");
    shell_.fileCommands().save(SaveCommand::SaveAs);
    settle();
    // The latest comes first: a and b were opened in that order, then Save As added c, which gives
    // c, b, a.
    EXPECT_EQ(entries(), (std::vector<std::string>{path("c.quillory.json"), b, a}));
    // The per-user settings hold the same list.
    EXPECT_EQ(settings_.value(QString::fromUtf8(kRecentFilesKey)).toStringList().size(), 3);

    // The object names count from 1, so recentFile3 is the last of c, b, a. Opening it moves a to
    // the front without a second entry.
    choose("recentFile3");
    EXPECT_EQ(store_.filePath(), std::optional<std::string>(a));
    EXPECT_EQ(entries().front(), a);

    // A file that is gone leaves the list and says so.
    std::remove(b.c_str());
    // The list is now a, c, b. That puts b at index 2, and adding 1 gives the name recentFile3.
    const std::vector<std::string> before = entries();
    const auto position = std::find(before.begin(), before.end(), b) - before.begin();
    choose(("recentFile" + std::to_string(position + 1)).c_str());
    EXPECT_EQ(store_.filePath(), std::optional<std::string>(a));
    EXPECT_NE(store_.status().find("no longer exists"), std::string::npos) << store_.status();
    EXPECT_EQ(entries(), (std::vector<std::string>{a, path("c.quillory.json")}));

    choose("clearRecentFiles");
    EXPECT_TRUE(entries().empty());
}

TEST_F(OpenMenuTest, ImportMakesANewDocumentFromMermaidOrDot) {
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::string> labels;
        std::size_t edges;
    };
    // The expected labels follow the order in which nodes first appear. A node without a label of
    // its own takes its id, as C and app do, and the edge text "yes" adds no node.
    const std::vector<Case> cases = {
        {"Mermaid",
         writeText("flow.mmd", "flowchart TD\n  A[Start] --> B{Ok?}\n  B -->|yes| C\n"),
         {"Start", "Ok?", "C"},
         2},
        {"DOT",
         writeText("deps.dot", "digraph deps { rankdir=LR; app -> lib; lib -> libc }"),
         {"app", "lib", "libc"},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host_.nextImport = c.file;
        choose("actionImport");
        // The status includes the file's path, so the second case can't pass on the message left
        // by the first.
        ASSERT_TRUE(QTest::qWaitFor([&] { return store_.status() == "Imported " + c.file; }, 10000));
        settle();
        std::vector<std::string> labels;
        for (const NodePtr& node : store_.document().nodes) labels.push_back(node->label);
        EXPECT_EQ(labels, c.labels);
        EXPECT_EQ(store_.document().edges.size(), c.edges);
        EXPECT_EQ(store_.document().title, baseFileName(std::optional<std::string_view>(c.file)));
        // An import has no file of its own yet and counts as unchanged, so the next case replaces
        // it without a question about unsaved work.
        EXPECT_FALSE(store_.filePath().has_value());
        EXPECT_FALSE(store_.dirty());
    }
}

TEST_F(OpenMenuTest, ImportAsksBeforeReplacingUnsavedWorkAndReportsSyntaxErrors) {
    // One committed node makes the document dirty, which is what brings up the question.
    finish(store_.commit(Json::array({addNodeJson("mine")})));
    ASSERT_TRUE(store_.dirty());
    host_.nextImport = writeText("flow.mmd", "graph LR\n  A --> B\n");
    answerQuestions(QMessageBox::Cancel);
    choose("actionImport");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !asked_.empty(); }, 10000));
    settle();
    // The import would have brought two nodes, A and B, so a count of one shows that Cancel kept
    // the old document.
    EXPECT_EQ(store_.document().nodes.size(), 1U);
    EXPECT_TRUE(store_.dirty());

    host_.nextImport = writeText("broken.mmd", "flowchart LR\n  A --> B\n  C -->\n");
    choose("actionImport");
    ASSERT_TRUE(QTest::qWaitFor([&] { return store_.status().find("broken.mmd") != std::string::npos; }, 10000));
    EXPECT_NE(store_.status().find("line 3, column"), std::string::npos) << store_.status();
    EXPECT_EQ(store_.document().nodes.size(), 1U);

    // A Mermaid diagram of another kind than a flowchart is refused, and the message names that
    // kind.
    host_.nextImport = writeText("sequence.mmd", "sequenceDiagram\n  A->>B: hi\n");
    choose("actionImport");
    ASSERT_TRUE(QTest::qWaitFor([&] { return store_.status().find("sequence.mmd") != std::string::npos; }, 10000));
    EXPECT_NE(store_.status().find("sequenceDiagram"), std::string::npos) << store_.status();
    // Each of the three attempts opened the import dialog once, including the cancelled one and
    // the two that failed.
    EXPECT_EQ(host_.importDialogs, 3);
}

TEST_F(OpenMenuTest, ReopensTheLastDocumentOnlyWhenItMayAndItExists) {
    const std::string last = writeDiagram("last.quillory.json");
    // Writing the setting directly stands for a list kept from an earlier session, as nothing has
    // been opened in this one.
    settings_.setValue(QString::fromUtf8(kRecentFilesKey), QStringList{QString::fromStdString(last)});
    // Either argument being true is enough to refuse. Only with both false is the file opened.
    EXPECT_FALSE(menu().reopenLast(true, false));
    EXPECT_FALSE(menu().reopenLast(false, true));
    EXPECT_TRUE(menu().reopenLast(false, false));
    settle();
    EXPECT_EQ(store_.filePath(), std::optional<std::string>(last));

    // This path was never written to disk, so the call returns false even though both arguments
    // allow reopening.
    settings_.setValue(QString::fromUtf8(kRecentFilesKey), QStringList{QString::fromStdString(path("gone.json"))});
    EXPECT_FALSE(menu().reopenLast(false, false));
}

TEST_F(OpenMenuTest, TheOpenButtonsRightClickShowsTheMenuToo) {
    QAbstractButton* open = shell_.toolbarButton(ToolbarAction::Open);
    QTest::mouseClick(open, Qt::RightButton, {}, QPoint(5, 5));
    // QTest's right click sends only a press and a release to the widget, so the context menu
    // event is sent by hand.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), open->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(open, &event);
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu().menu()->isVisible(); }, 2000));
    // The right click must not also act as Open. The count goes to 1 only after the left click
    // below.
    EXPECT_EQ(host_.openDialogs, 0);
    menu().menu()->hide();
    QTest::mouseClick(open, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(host_.openDialogs, 1);
}

}  // namespace
}  // namespace quillory
