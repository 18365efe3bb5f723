// The person's file commands in the shell window: the save and open flows
// talk to scripted dialogs and real files in a temporary folder, the export
// asks for its path, and the file watch tells outside changes from the
// editor's own writes.

#include "shell/window/ShellFileCommands.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "store/DocumentStore.h"
#include "support/DocumentBuilder.h"

#include "ShellTestFixture.h"

namespace quillory {
namespace {

// Reads raw bytes in binary mode, so two reads can be compared exactly. A file that cannot be
// opened gives an empty string rather than an error, because the stream iterator is at its end at
// once.
std::string readFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

using testing::makeDocument;
using testing::makeEdge;
using testing::makeNode;
using namespace shell_testing;

// Runs one save per row on a document with an unsaved change, then compares the dialogs shown, the
// store's path, the dirty flag and the file on disk. In the first row the answer "plan" has no
// extension, so the file must end up as "plan.quillory.json".
TEST_F(EditorShellTest, SaveAsksWhereNeededAndAddsTheExtension) {
    struct Case {
        const char* name;
        std::optional<std::string> openPath;  // the document's file before
        SaveCommand command;
        // Empty stands for a cancelled dialog, or for a row where no dialog may open at all. The
        // expected `dialogs` list tells the two apart.
        std::optional<std::string> chosen;  // the dialog's answer
        std::vector<SaveDialogRequest> dialogs;
        // Empty means that nothing was written: the store must then keep `openPath` and stay
        // dirty.
        std::optional<std::string> written;  // the store's path afterwards
    };
    const std::vector<Case> cases = {
        {"save of a new document",
         std::nullopt,
         SaveCommand::Save,
         path("plan"),
         {{"Untitled.quillory.json", "quillory.json"}},
         path("plan.quillory.json")},
        {"an extension in another case is kept",
         std::nullopt,
         SaveCommand::Save,
         path("Plan.QUILLORY.JSON"),
         {{"Untitled.quillory.json", "quillory.json"}},
         path("Plan.QUILLORY.JSON")},
        {"save as suggests the current name",
         path("plan.quillory.json"),
         SaveCommand::SaveAs,
         path("copy"),
         {{"plan.quillory.json", "quillory.json"}},
         path("copy.quillory.json")},
        {"save with a path writes without a dialog",
         path("plan.quillory.json"),
         SaveCommand::Save,
         std::nullopt,
         {},
         path("plan.quillory.json")},
        {"a cancelled dialog writes nothing",
         std::nullopt,
         SaveCommand::Save,
         std::nullopt,
         {{"Untitled.quillory.json", "quillory.json"}},
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first row writes this file. Without the removal a leftover could satisfy the exists
        // check of the later row that saves to the same path without a dialog.
        std::filesystem::remove_all(folder_.path().toStdString() + "/plan.quillory.json");
        store_.load(makeDocument({makeNode("a", 0, 0)}), c.openPath);
        // The commit adds a second node to the loaded one. That makes the document dirty before
        // the save and gives the count of 2 that is read back from the file below.
        finish(store_.commit(Json::array({addNodeJson("b")})));
        // The host is shared by all rows, so its record of dialogs has to start empty for each of
        // them.
        host_.saveDialogs.clear();
        host_.nextSave = c.chosen;

        shell_.fileCommands().save(c.command);
        settle();
        EXPECT_FALSE(shell_.fileCommands().saving());
        EXPECT_EQ(host_.saveDialogs, c.dialogs);
        // Without a write the path has to stay as it was loaded, which is also empty for a new
        // document.
        EXPECT_EQ(store_.filePath(), c.written ? c.written : c.openPath);
        EXPECT_EQ(store_.dirty(), !c.written.has_value());
        if (c.written) {
            // The file must exist before it is read back. A failure here ends the whole test, so
            // the rows after it do not run.
            ASSERT_TRUE(std::filesystem::exists(*c.written));
            EXPECT_EQ(readDocumentText(host_.readDiagramFile(*c.written)).nodes.size(), 2U);
        }
    }
}

// A failed save names the file the person chose, with the failure's own
// mark and colour, and the mark goes with the next action's status.
TEST_F(EditorShellTest, AFailedSaveNamesTheChosenFileUntilTheNextAction) {
    // A file where the save needs a folder: the host cannot make it.
    writeFile(path("blocker"), makeDocument({}));
    // The path already carries the full extension, so nothing is added to it and the status can be
    // compared with exactly this text.
    const std::string chosen = path("blocker/plan.quillory.json");
    store_.load(makeDocument({makeNode("a", 0, 0)}));
    host_.nextSave = chosen;
    shell_.fileCommands().save(SaveCommand::Save);
    settle();
    EXPECT_TRUE(store_.status().starts_with("Could not save " + chosen + ": ")) << store_.status();
    // The host's own wording of the step, for agents, is not the person's.
    EXPECT_EQ(store_.status().find("folder"), std::string::npos) << store_.status();
    EXPECT_EQ(store_.status().find("os error"), std::string::npos) << store_.status();
    EXPECT_EQ(store_.statusKind(), StatusKind::Failure);
    EXPECT_EQ(shell_.statusText().toStdString(), store_.status());
    EXPECT_TRUE(shell_.statusShowsFailure());
    EXPECT_FALSE(std::filesystem::exists(chosen + ".tmp"));

    // Any action that sets its own status would do here. The palette click puts an Info status in
    // place of the failure, and the shell must drop its mark together with the text.
    QTest::mouseClick(shell_.paletteButton(NodeType::Rectangle), Qt::LeftButton);
    settle();
    EXPECT_EQ(store_.statusKind(), StatusKind::Info);
    EXPECT_FALSE(shell_.statusShowsFailure());
}

TEST_F(EditorShellTest, ModSPressedAgainWhileSavingOpensOneDialog) {
    finish(store_.commit(Json::array({addNodeJson("a")})));
    host_.nextSave = path("once");
    // The second Mod+S arrives while the first one's dialog is up.
    host_.whileSaveDialogOpen = [this] { QTest::keyClick(shell_.canvas(), Qt::Key_S, Qt::ControlModifier); };
    press(shell_.canvas(), Qt::Key_S, Qt::ControlModifier);
    // And a third one right after, while the write is under way.
    host_.whileSaveDialogOpen = nullptr;
    // This press comes before `settle()`, so the first save has not been waited for yet and must
    // still count as running.
    QTest::keyClick(shell_.canvas(), Qt::Key_S, Qt::ControlModifier);
    settle();
    // Three presses and one dialog: the presses that arrive during a save must not start a second
    // flow of their own.
    EXPECT_EQ(host_.saveDialogs.size(), 1U);
    EXPECT_EQ(store_.filePath(), path("once.quillory.json"));
    EXPECT_FALSE(shell_.fileCommands().saving());
}

// Goes through the open flow three times: refused at the question, accepted, and with a file that
// does not exist. The selection and connect mode are set first, so that the refused open can show
// they survive and the accepted one that they are reset.
TEST_F(EditorShellTest, OpenWhileDirtyAsksAfterTheDialogAndCancelKeepsEverything) {
    const std::string other = path("other.quillory.json");
    writeFile(other, makeDocument({makeNode("x", 0, 0)}));
    finish(store_.commit(Json::array({addNodeJson("a")})));
    shell_.selection().set({"a"}, {});
    shell_.setConnectMode(true);
    host_.nextOpen = other;

    answerQuestions(QMessageBox::Cancel);
    shell_.fileCommands().openFile();
    settle();
    // The file dialog was shown although the open was then refused, so the question about unsaved
    // changes comes after a file is chosen.
    EXPECT_EQ(host_.openDialogs, 1);
    EXPECT_EQ(asked_, std::vector<QString>{QStringLiteral("Discard unsaved changes?")});
    EXPECT_EQ(store_.filePath(), std::nullopt);
    EXPECT_TRUE(store_.dirty());
    EXPECT_EQ(store_.document().nodes.at(0)->id, "a");
    EXPECT_EQ(shell_.selection().nodeIds(), std::vector<std::string>{"a"});
    EXPECT_TRUE(shell_.connectMode());

    // OK opens it, ends connect mode and empties the selection.
    for (QTimer* timer : shell_.findChildren<QTimer*>()) {
        // `answerQuestions` is called a second time below with another button. Polling timers left
        // from the Cancel round have to stop first, or they could press Cancel on the next
        // question too.
        if (timer->interval() == 5) timer->stop();
    }
    answerQuestions(QMessageBox::Ok);
    shell_.fileCommands().openFile();
    settle();
    EXPECT_EQ(store_.filePath(), other);
    EXPECT_EQ(store_.document().nodes.at(0)->id, "x");
    EXPECT_TRUE(shell_.selection().empty());
    EXPECT_FALSE(shell_.connectMode());

    // A clean document opens without a question; a failed open keeps it.
    asked_.clear();
    // The accepted open left the document clean, so no question may appear. The path names a file
    // that was never written, which makes the open itself fail.
    host_.nextOpen = path("missing.quillory.json");
    shell_.fileCommands().openFile();
    settle();
    EXPECT_TRUE(asked_.empty());
    EXPECT_EQ(store_.filePath(), other);
    EXPECT_NE(store_.status().find("missing.quillory.json"), std::string::npos) << store_.status();
}

TEST_F(EditorShellTest, ExportAsksForThePathAndHandsItOn) {
    std::vector<std::pair<ExportFormat, std::string>> exported;
    // The handler keeps `exported` by reference while the shell belongs to the fixture and
    // outlives this local. The second `setImageExport` below replaces the handler before the test
    // body ends.
    shell_.fileCommands().setImageExport([&](ExportFormat format, const std::string& target) {
        exported.emplace_back(format, target);
        return QtFuture::makeReadyFuture();
    });
    store_.load(makeDocument({}), path("plan.quillory.json"));
    host_.nextSave = path("plan.svg");
    QTest::mouseClick(shell_.toolbarButton(ToolbarAction::ExportSvg), Qt::LeftButton);
    // Changed before `settle()`, so the SVG export must already have taken its answer during the
    // click. The PNG export then gets a cancelled dialog.
    host_.nextSave = std::nullopt;
    QTest::mouseClick(shell_.toolbarButton(ToolbarAction::ExportPng), Qt::LeftButton);
    settle();
    // The suggested name swaps the document's whole extension for the format's:
    // "plan.quillory.json" becomes "plan.svg" and "plan.png". Both dialogs are recorded, but only
    // the answered one reaches the handler.
    const std::vector<SaveDialogRequest> dialogs = {{"plan.svg", "svg"}, {"plan.png", "png"}};
    EXPECT_EQ(host_.saveDialogs, dialogs);
    ASSERT_EQ(exported.size(), 1U);
    EXPECT_EQ(exported[0].first, ExportFormat::Svg);
    EXPECT_EQ(exported[0].second, path("plan.svg"));

    // The export's failure goes to the status line.
    shell_.fileCommands().setImageExport([](ExportFormat, const std::string&) {
        // The error arrives through the returned future, not as a throw from the handler. Its
        // message must appear in the status unchanged, so the handler words the complete sentence.
        return QtFuture::makeExceptionalFuture(std::make_exception_ptr(std::runtime_error("Export failed: disk")));
    });
    host_.nextSave = path("plan.png");
    shell_.fileCommands().exportImage(ExportFormat::Png);
    ASSERT_TRUE(QTest::qWaitFor([&] { return store_.status() == "Export failed: disk"; }, 5000));
}

// --- The file watch ------------------------------------------------------------

class FileWatchShellTest : public EditorShellTest {
protected:
    // The base set-up comes first because the folder, host and shell are used right after it. The
    // file must be on disk before it is opened. If the last assertion fails, gtest skips the test
    // body, so the tests below can rely on an open, watched file holding the single node "a".
    void SetUp() override {
        EditorShellTest::SetUp();
        file_ = path("watched.quillory.json");
        writeFile(file_, makeDocument({makeNode("a", 0, 0)}));
        shell_.fileCommands().openFlow(file_, true);
        settle();
        ASSERT_EQ(store_.filePath(), file_);
    }
    // Another program writes the file, a little later than the store did.
    void changeOutside(const Document& document) {
        writeFile(file_, document);
        // Setting a file time needs an open file, and ReadWrite opens it without cutting off the
        // content just written. The time is moved 5 seconds ahead so that it differs from the
        // store's own write even when both fall in the same clock tick. A failed assertion here
        // only leaves this helper, not the calling test.
        QFile file(QString::fromStdString(file_));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(5), QFileDevice::FileModificationTime));
    }

    std::string file_;
};

// Nothing here calls `checkOpenFile()`: the reload has to come from the watch itself within the
// wait. The document is saved first, because an unsaved change would lead to a conflict instead.
TEST_F(FileWatchShellTest, ACleanDocumentReloadsWithinTwoAndAHalfSeconds) {
    finish(store_.commit(Json::array({addNodeJson("mine")})));
    finish(store_.saveDocument());
    ASSERT_FALSE(store_.dirty());
    ASSERT_TRUE(store_.history().canUndo());

    changeOutside(makeDocument({makeNode("theirs", 0, 0), makeNode("too", 300, 0)}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return store_.document().nodes.at(0)->id == "theirs"; }, 2500));
    EXPECT_EQ(store_.document().nodes.size(), 2U);
    EXPECT_EQ(store_.status(), "Reloaded external changes");
    EXPECT_FALSE(store_.history().canRedo());
    EXPECT_FALSE(store_.conflict());
    // The reload is one step: undo brings back what was shown before it.
    store_.undo();
    EXPECT_EQ(store_.document().nodes.size(), 2U);
    // Both versions hold two nodes, so the count alone could not tell them apart. The id shows
    // that the person's version is back.
    EXPECT_EQ(store_.document().nodes.back()->id, "mine");
    // The second undo takes back the commit of "mine" and leaves only "a". The reload must
    // therefore add to the history and not clear it.
    store_.undo();
    EXPECT_EQ(store_.document().nodes.size(), 1U);
}

TEST_F(FileWatchShellTest, ADirtyDocumentRaisesTheConflictBarAndKeepLocalHidesItForGood) {
    finish(store_.commit(Json::array({addNodeJson("mine")})));
    changeOutside(makeDocument({makeNode("theirs", 0, 0)}));
    shell_.fileCommands().checkOpenFile();
    EXPECT_TRUE(store_.conflict());
    EXPECT_TRUE(shell_.conflictBar()->isVisible());
    // Collects the labels first and then the buttons, so the expected texts below are in that
    // order and not by position on screen.
    const auto texts = [&] {
        std::vector<QString> out;
        for (const QLabel* label : shell_.conflictBar()->findChildren<QLabel*>()) out.push_back(label->text());
        for (const QAbstractButton* button : shell_.conflictBar()->findChildren<QAbstractButton*>()) {
            out.push_back(button->text());
        }
        return out;
    }();
    const std::vector<QString> expected = {"File changed on disk.", "Your local edits were kept.", "Reload from disk",
                                           "Keep local"};
    EXPECT_EQ(texts, expected);

    QTest::mouseClick(shell_.conflictBar()->findChild<QAbstractButton*>(QStringLiteral("keepLocal")), Qt::LeftButton);
    EXPECT_FALSE(store_.conflict());
    EXPECT_FALSE(shell_.conflictBar()->isVisible());
    // The outside version is still on disk with its later time. Repeated checks must remember that
    // this change was dismissed and not raise the bar again.
    for (int check = 0; check < 3; ++check) shell_.fileCommands().checkOpenFile();
    EXPECT_FALSE(store_.conflict());
    EXPECT_EQ(store_.document().nodes.back()->id, "mine");

    // Saving afterwards writes over the outside change.
    finish(store_.saveDocument());
    EXPECT_EQ(readDocumentText(host_.readDiagramFile(file_)).nodes.back()->id, "mine");
}

TEST_F(FileWatchShellTest, ReloadFromDiskTakesTheOutsideVersion) {
    finish(store_.commit(Json::array({addNodeJson("mine")})));
    changeOutside(makeDocument({makeNode("theirs", 0, 0)}));
    shell_.fileCommands().checkOpenFile();
    ASSERT_TRUE(store_.conflict());
    QTest::mouseClick(shell_.conflictBar()->findChild<QAbstractButton*>(QStringLiteral("reloadFromDisk")),
                      Qt::LeftButton);
    settle();
    EXPECT_FALSE(store_.conflict());
    // After the reload the document equals the file, so it is clean. The undo below makes it
    // differ from the file again, so it must turn dirty.
    EXPECT_FALSE(store_.dirty());
    EXPECT_EQ(store_.document().nodes.at(0)->id, "theirs");
    // Control+Z brings the person's version back.
    press(shell_.canvas(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(store_.document().nodes.back()->id, "mine");
    EXPECT_TRUE(store_.dirty());
}

// While the conflict bar shows, Control+S asks before writing over the
// outside change, and only Replace writes there.
TEST_F(FileWatchShellTest, SavingOverAnOutsideChangeAsksFirst) {
    struct Case {
        const char* name;
        // The object name of the button to click, or null to press the box's standard Cancel
        // button.
        const char* button;
        bool fileReplaced;
        bool savedElsewhere;
    };
    const std::vector<Case> cases = {
        {"cancel", nullptr, false, false},
        {"save as", "saveAs", false, true},
        {"replace", "replace", true, false},
    };
    const std::string elsewhere = path("elsewhere.quillory.json");
    host_.nextSave = elsewhere;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Opening the watched file again gives each case the same start. The case before may have
        // left a dirty document, a conflict, or a store that now points to the other file.
        shell_.fileCommands().openFlow(file_, true);
        settle();
        finish(store_.commit(Json::array({addNodeJson("mine")})));
        changeOutside(makeDocument({makeNode("theirs", 0, 0)}));
        shell_.fileCommands().checkOpenFile();
        ASSERT_TRUE(store_.conflict());
        // The "save as" case creates this file, and the "replace" case after it expects that it
        // does not exist.
        std::filesystem::remove(elsewhere);
        // Taken after the outside write and before the save, so any difference later comes from
        // the save alone.
        const std::string outside = readFileText(file_);

        std::vector<QString> asked;
        QTimer answer;
        // The question is modal, so a timer started before the key press has to answer it from the
        // event loop. Ticks without a visible message box do nothing. Each answered box adds its
        // text to `asked`, so the single expected entry also proves that the question came only
        // once.
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible()) return;
            asked.push_back(box->text());
            std::vector<QString> buttons;
            for (QAbstractButton* button : box->buttons()) buttons.push_back(button->text());
            EXPECT_EQ(buttons.size(), 3U);
            if (c.button) {
                box->findChild<QAbstractButton*>(QString::fromUtf8(c.button))->click();
            } else {
                box->button(QMessageBox::Cancel)->click();
            }
        });
        answer.start(5);
        // The question of the case before took the window's activation.
        shell_.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&shell_));
        press(shell_.canvas(), Qt::Key_S, Qt::ControlModifier);
        settle();
        // The timer has to stop before the next case, where a new one answers with a different
        // button.
        answer.stop();

        EXPECT_EQ(asked,
                  std::vector<QString>{QStringLiteral("The file changed on disk. Replace it with your version?")});
        EXPECT_EQ(readFileText(file_) != outside, c.fileReplaced);
        EXPECT_EQ(std::filesystem::exists(elsewhere), c.savedElsewhere);
        // Only the cancelled case stays dirty. Writing to either file counts as a save.
        EXPECT_EQ(store_.dirty(), !c.fileReplaced && !c.savedElsewhere);
    }
}

TEST_F(FileWatchShellTest, AnAgentsWritesAreNotTakenForOutsideChanges) {
    // The watch checks in the worst moment: the agent's change is on disk
    // and the store has not yet recorded the file's new time.
    host_.gated = true;
    for (int write = 0; write < 3; ++write) {
        SCOPED_TRACE(write);
        QFuture<BatchResult> committed =
            store_.commitWithOptions(Json::array({addNodeJson("agent" + std::to_string(write))}),
                                     CommitOptions{std::nullopt, ChangeSource::Agent, true, {}});
        // Waits until the gated host has written the file but still holds the commit back. This is
        // the gap in which a check could mistake the store's own write for an outside one.
        ASSERT_TRUE(QTest::qWaitFor([&] { return host_.hasWritten(); }, 10000));
        shell_.fileCommands().checkOpenFile();
        EXPECT_FALSE(store_.conflict());
        EXPECT_FALSE(shell_.conflictBar()->isVisible());
        // The host must let go before `finish`, since the commit cannot complete while it is held.
        host_.release();
        finish(committed);
        // And once more after the store recorded it.
        shell_.fileCommands().checkOpenFile();
        settle();
    }
    host_.gated = false;
    EXPECT_FALSE(store_.conflict());
    EXPECT_EQ(store_.status(), "Agent saved revision 3");
    // The node from the set-up and three from the agent make 4. The history holds exactly the
    // three commits, so no write came back as an extra reload step.
    EXPECT_EQ(store_.document().nodes.size(), 4U);
    EXPECT_EQ(store_.history().pastSize(), 3U);
}

TEST_F(FileWatchShellTest, ADeletedFileIsIgnored) {
    std::filesystem::remove(file_);
    // Remembered before the check, because opening the file may have left a status of its own. The
    // check must leave that text alone and keep the path.
    const std::string status = store_.status();
    shell_.fileCommands().checkOpenFile();
    EXPECT_EQ(store_.status(), status);
    EXPECT_FALSE(store_.conflict());
    EXPECT_EQ(store_.filePath(), file_);
}

}  // namespace
}  // namespace quillory
