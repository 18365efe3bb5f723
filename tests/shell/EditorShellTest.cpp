// The whole editor shell on a real Document store in an offscreen window:
// its bars follow the store, its toolbar and shortcuts run the person's
// commands, the save and open flows talk to scripted dialogs and real files
// in a temporary folder, the file watch tells outside changes from the
// editor's own writes, and the app theme follows the preference and the
// desktop's scheme.

#include "shell/EditorShell.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "canvas/view/CanvasView.h"
#include "document/DocumentFactory.h"
#include "document/DocumentFile.h"
#include "document/DocumentJson.h"
#include "lib/files/DesktopHostServices.h"
#include "shell/ShellPalette.h"
#include "shell/ShellSelection.h"
#include "shell/SystemColorScheme.h"
#include "store/DocumentStore.h"
#include "support/DocumentBuilder.h"

namespace quillory {
namespace {

using testing::makeDocument;
using testing::makeEdge;
using testing::makeNode;

// The name is what follows the last slash of either kind, so a Windows path gives
// plan.quillory.json on whatever platform the test runs. A document without a path has a fixed
// name, and unsaved changes add a space and a bullet.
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

// The real file services with the two file dialogs scripted: each call is
// recorded and answered with the path the test put up.
class ScriptedHost : public DesktopHostServices {
public:
    // Counts the call and answers with nextOpen, which stays set, so a second open gets the same
    // path until the test changes it. The default, nullopt, plays a cancelled dialog.
    std::optional<std::string> chooseOpenFile() override {
        ++openDialogs;
        return nextOpen;
    }
    // The request is recorded before the hook runs, so a second dialog opened from inside the hook
    // would be counted as well. The hook runs while the caller still waits for its answer, which
    // is how a test gets keys in during the dialog.
    std::optional<std::string> chooseSaveFile(const std::string& suggestedName, const std::string& extension) override {
        saveDialogs.push_back({suggestedName, extension});
        // The person's keys still reach the window while the dialog is up.
        if (whileSaveDialogOpen) whileSaveDialogOpen();
        return nextSave;
    }

    // With a gate set, every diagram write waits after writing the file,
    // before the store may record it, until the test opens the gate.
    void saveTextFile(const std::string& target, std::string_view content) override {
        // The real write comes first. Once hasWritten turns true, the new content is on disk while
        // the store's save is still held up in here.
        DesktopHostServices::saveTextFile(target, content);
        if (!gated) return;
        // Raises `written`, then waits for release() or for ten seconds, so a failing test cannot
        // hang the writing thread for good. The wait gives up the mutex, which lets hasWritten and
        // release take it from the test's thread. Both flags are lowered before returning, so the
        // next gated write finds the gate closed again.
        std::unique_lock lock(gateMutex);
        written = true;
        gateChanged.notify_all();
        gateChanged.wait_for(lock, std::chrono::seconds(10), [&] { return released; });
        written = false;
        released = false;
    }
    // Meant for polling from the test's thread while the writing thread sits at the gate; it turns
    // false again as soon as that write goes on.
    bool hasWritten() {
        std::lock_guard lock(gateMutex);
        return written;
    }
    // Lets one gated write through. Call it after hasWritten has turned true: the flag stays up
    // until a gated write lowers it, so an early release would let the next write pass without
    // stopping.
    void release() {
        std::lock_guard lock(gateMutex);
        released = true;
        gateChanged.notify_all();
    }

    // Atomic because the writing thread reads it before taking the mutex, while the test's thread
    // sets it. The two plain flags below are read and written with gateMutex held.
    std::atomic<bool> gated = false;
    std::mutex gateMutex;
    std::condition_variable gateChanged;
    bool written = false;
    bool released = false;

    int openDialogs = 0;
    std::optional<std::string> nextOpen;
    std::vector<SaveDialogRequest> saveDialogs;
    std::optional<std::string> nextSave;
    std::function<void()> whileSaveDialogOpen;
};

// One addNode command whose label equals its id, with no type, position or size given. Callers
// wrap it in an array, because the store commits a list of commands as one batch.
Json addNodeJson(const std::string& id) { return Json{{"type", "addNode"}, {"node", {{"id", id}, {"label", id}}}}; }

// A new fixture is built for each test, so a test starts with an empty document at revision 0, a
// light desktop, no stored preference and its own temporary folder. The helpers drive a shown
// window with real events and wait for the store's queued work.
class EditorShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        shell_.resize(1440, 900);
        shell_.show();
        shell_.activateWindow();
        // Key events depend on focus, and a widget gets the focus in an active window. Without
        // this wait the first press() could run before the window system has activated the shell.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&shell_));
    }

    std::string path(const std::string& name) const {
        return folder_.filePath(QString::fromStdString(name)).toStdString();
    }
    // Reads the text a label really draws, found by object name. A missing label gives
    // "(missing)", so the comparison fails with a readable value rather than following a null
    // pointer.
    QString shown(const char* objectName) const {
        const auto* label = shell_.findChild<QLabel*>(QString::fromUtf8(objectName));
        return label ? label->text() : QStringLiteral("(missing)");
    }
    // Waits until the store has no work left, with the event loop running meanwhile, then handles
    // events posted by the last task so that the widgets have caught up. A timeout here ends this
    // helper and marks the test failed, but the calling test goes on.
    void settle() {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !store_.busy(); }, 10000));
        QCoreApplication::processEvents();
    }
    // Waits for a queued task, which must succeed.
    template <typename T>
    void finish(QFuture<T> future) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 10000));
        // waitForFinished throws again the exception a failed task stored in its future. Catching
        // it turns the failure into a test message with its text, and events still get handled
        // below.
        try {
            future.waitForFinished();
        } catch (const std::exception& error) {
            ADD_FAILURE() << "the task failed: " << error.what();
        }
        QCoreApplication::processEvents();
    }
    // Answers every discard question with `button`, recording its text.
    void answerQuestions(QMessageBox::StandardButton button) {
        // The question is modal, so the call that raises it may not return until it is answered. A
        // timer works from within whatever event loop is running then. It belongs to the shell and
        // keeps firing until stopped, so a second call adds a second timer beside the first.
        auto* timer = new QTimer(&shell_);
        QObject::connect(timer, &QTimer::timeout, [this, button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // Ticks that find no message box, or one not shown yet, do nothing and leave it to a
            // later tick. The text is stored before the click because the click closes the box.
            if (box == nullptr || !box->isVisible()) return;
            asked_.push_back(box->text());
            box->button(button)->click();
        });
        timer->start(5);
    }
    void writeFile(const std::string& target, const Document& document) {
        // The stream is a temporary, closed and flushed at the end of the statement, so the
        // complete file is on disk when the helper returns. Content already there is replaced.
        std::ofstream(target) << writeDocumentFile(document);
    }
    // Gives the target the focus and waits until the application reports it before sending the
    // key, because the shell decides by the focused widget whether a key is a command or text
    // input.
    void press(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        target->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == target; }, 2000));
        QTest::keyClick(target, key, modifiers);
    }

    // Members are built from top to bottom and destroyed in reverse, and the order matters. The
    // settings file lies in folder_, store_ takes host_, and shell_ takes references to four
    // members above it, so it must come last and go first.
    QTemporaryDir folder_;
    ScriptedHost host_;
    QSettings settings_{folder_.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat};
    FixedColorScheme system_{ResolvedTheme::Light};
    DocumentStore store_{host_};
    EditorShell shell_{store_, host_, settings_, system_};
    std::vector<QString> asked_;
};

TEST_F(EditorShellTest, ShowsTheStoreAndFollowsEveryChange) {
    struct Step {
        const char* name;
        std::function<void()> act;
        QString fileName;
        QString revision;
        QString nodes;
        QString edges;
        QString status;
    };
    const std::string plan = path("plan.quillory.json");
    // The steps build on each other in one document. The revision counts changes and not positions
    // in the history: two commits give 1 and 2, the undo goes on to 3, the agent's commit gives 4,
    // and loading another document starts again at 0. Saving keeps revision 2 and removes the
    // bullet.
    const std::vector<Step> steps = {
        {"start", [] {}, "Untitled.quillory.json", "Revision 0", "0 nodes", "0 edges", "Ready"},
        {"a person's edit", [&] { finish(store_.commit(Json::array({addNodeJson("a")}))); },
         QString::fromUtf8("Untitled.quillory.json \u2022"), "Revision 1", "1 nodes", "0 edges", "Revision 1"},
        {"a node and an edge",
         [&] {
             // Two commands in one batch make one revision, from 1 to 2. The edge can name node b
             // because the command before it in the same batch adds that node.
             finish(store_.commit(Json::array(
                 {addNodeJson("b"), {{"type", "addEdge"}, {"edge", {{"sourceNodeId", "a"}, {"targetNodeId", "b"}}}}})));
         },
         QString::fromUtf8("Untitled.quillory.json \u2022"), "Revision 2", "2 nodes", "1 edges", "Revision 2"},
        {"saved under a name", [&] { finish(store_.saveDocument(plan)); }, "plan.quillory.json", "Revision 2",
         "2 nodes", "1 edges", QString::fromStdString("Saved " + plan)},
        {"undo", [&] { store_.undo(); }, QString::fromUtf8("plan.quillory.json \u2022"), "Revision 3", "1 nodes",
         "0 edges", "Undo"},
        {"an agent's persisted change",
         [&] {
             // This commit also writes the file. That is why the bullet left by the undo is gone
             // afterwards and the status speaks of a saved revision.
             finish(store_.commitWithOptions(Json::array({addNodeJson("c")}),
                                             CommitOptions{std::nullopt, ChangeSource::Agent, true, {}}));
         },
         "plan.quillory.json", "Revision 4", "2 nodes", "0 edges", "Agent saved revision 4"},
        {"a status text", [&] { store_.setStatus("Something went wrong"); }, "plan.quillory.json", "Revision 4",
         "2 nodes", "0 edges", "Something went wrong"},
        {"another document loaded", [&] { store_.load(newDocument({.title = "Other"}), path("other.quillory.json")); },
         "other.quillory.json", "Revision 0", "0 nodes", "0 edges",
         QString::fromStdString("Opened " + path("other.quillory.json"))},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        // The file name is compared through the accessor alone, since its label may show a
        // shortened form. The other texts are checked both ways below.
        EXPECT_EQ(shell_.fileNameText(), step.fileName);
        EXPECT_EQ(shell_.revisionText(), step.revision);
        EXPECT_EQ(shell_.nodeCountText(), step.nodes);
        EXPECT_EQ(shell_.edgeCountText(), step.edges);
        EXPECT_EQ(shell_.statusText(), step.status);
        // What is drawn matches what the accessors report.
        EXPECT_EQ(shown("statusText"), step.status);
        EXPECT_EQ(shown("revision"), step.revision);
        EXPECT_EQ(shown("nodeCount"), step.nodes);
        EXPECT_EQ(shown("edgeCount"), step.edges);
    }
    // The window's title is the product's; the document's title is the
    // inspector's to show, not the top bar's.
    EXPECT_EQ(shell_.findChild<QLabel*>(QStringLiteral("documentTitle")), nullptr);
}

// The name has 134 characters, 120 letters and a 14-character extension. The accessor must return
// it whole, while the label ends in an ellipsis and takes at most 180 pixels in its own font. The
// short name loaded afterwards shows that the cut is worked out again for a new name.
TEST_F(EditorShellTest, CutsALongFileNameButKeepsItWhole) {
    const std::string name = std::string(120, 'n') + ".quillory.json";
    store_.load(newDocument({.title = "Long"}), path(name));
    const QString drawn = shown("fileName");
    EXPECT_EQ(shell_.fileNameText(), QString::fromStdString(name));
    EXPECT_LT(drawn.size(), shell_.fileNameText().size());
    EXPECT_TRUE(drawn.endsWith(QChar(0x2026))) << drawn.toStdString();
    EXPECT_LE(shell_.findChild<QLabel*>(QStringLiteral("fileName"))->fontMetrics().horizontalAdvance(drawn), 180);

    store_.load(newDocument({.title = "Short"}), path("a.quillory.json"));
    EXPECT_EQ(shown("fileName"), QStringLiteral("a.quillory.json"));
}

// Undo and Redo follow the history, Delete follows the selection, and Auto layout needs a node in
// the document.
TEST_F(EditorShellTest, ToolbarButtonsFollowTheDocumentHistoryAndSelection) {
    struct Step {
        const char* name;
        std::function<void()> act;
        bool undo;
        bool redo;
        bool remove;
        bool autoLayout;
    };
    // The rows run on from one another. After "undone" node a no longer exists but is still
    // selected, so Delete stays enabled while Auto layout goes off. The connector "e" is not in
    // the document either, which shows that Delete looks at the selected ids and not at whether
    // they exist.
    const std::vector<Step> steps = {
        {"an empty document", [] {}, false, false, false, false},
        {"a node added", [&] { finish(store_.commit(Json::array({addNodeJson("a")}))); }, true, false, false, true},
        {"the node selected", [&] { shell_.selection().setSelection({"a"}, {}); }, true, false, true, true},
        {"undone", [&] { store_.undo(); }, false, true, true, false},
        {"selection emptied", [&] { shell_.selection().clear(); }, false, true, false, false},
        {"a connector selected", [&] { shell_.selection().setSelection({}, {"e"}); }, false, true, true, false},
        {"redone", [&] { store_.redo(); }, true, false, true, true},
        {"a new document",
         [&] {
             // The redone node is unsaved, so a new document may first ask about discarding it.
             // The answering timer has to be running before the command starts.
             answerQuestions(QMessageBox::Ok);
             shell_.fileCommands().newDocument();
         },
         false, false, false, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(shell_.toolbarButton(ToolbarAction::Undo)->isEnabled(), step.undo);
        EXPECT_EQ(shell_.toolbarButton(ToolbarAction::Redo)->isEnabled(), step.redo);
        EXPECT_EQ(shell_.toolbarButton(ToolbarAction::Delete)->isEnabled(), step.remove);
        EXPECT_EQ(shell_.toolbarButton(ToolbarAction::AutoLayout)->isEnabled(), step.autoLayout);
        // These actions depend on neither history, selection nor content, so they must stay
        // enabled in each row, the empty document included.
        for (ToolbarAction always :
             {ToolbarAction::New, ToolbarAction::Open, ToolbarAction::Save, ToolbarAction::SaveAs,
              ToolbarAction::FitView, ToolbarAction::ExportSvg, ToolbarAction::ExportPng}) {
            EXPECT_TRUE(shell_.toolbarButton(always)->isEnabled());
        }
    }
    // A disabled button does nothing when clicked.
    QTest::mouseClick(shell_.toolbarButton(ToolbarAction::AutoLayout), Qt::LeftButton);
    settle();
    EXPECT_EQ(store_.document().revision, 0);
}

// Sends real keys to four kinds of focused widget and reads the result from the store, the fields
// and the recorded dialogs. Undo and redo act on the document even from a text field, while
// Backspace and Delete belong to the field when it has the focus and to the selection otherwise.
TEST_F(EditorShellTest, ShortcutsActByFocusAndKeepTextFieldsTheirOwnKeys) {
    // Stand-ins for the inspector's fields: a line, a text area.
    auto* line = new QLineEdit(shell_.findChild<QWidget*>(QStringLiteral("inspector")));
    auto* area = new QPlainTextEdit(shell_.findChild<QWidget*>(QStringLiteral("inspector")));
    // Widgets added to a parent that is already visible stay hidden until shown, and a hidden
    // widget cannot take the focus that press() waits for.
    line->show();
    area->show();
    auto* dropDown = shell_.findChild<QComboBox*>(QStringLiteral("diagramTheme"));

    enum class Focus { Canvas, Line, Area, DropDown };
    struct Case {
        const char* name;
        Focus focus;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::size_t nodes;       // in the document afterwards
        std::size_t futureSize;  // redo steps afterwards
        QString fieldText;       // of the focused text field afterwards
        int saveDialogs;
        int openDialogs;
        bool connectMode;
    };
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    // Each case starts from nodes a, b, c (c the last undoable step), a
    // selected, connect mode on, fields holding "abc".
    const std::vector<Case> cases = {
        {"Mod+Z on the canvas undoes", Focus::Canvas, Qt::Key_Z, ctrl, 2, 1, "abc", 0, 0, true},
        {"Mod+Z in a text field undoes the document", Focus::Line, Qt::Key_Z, ctrl, 2, 1, "abc", 0, 0, true},
        {"Mod+Z in a text area undoes the document", Focus::Area, Qt::Key_Z, ctrl, 2, 1, "abc", 0, 0, true},
        {"Mod+Shift+Z redoes", Focus::Canvas, Qt::Key_Z, ctrlShift, 3, 0, "abc", 0, 0, true},
        {"Mod+Y redoes", Focus::Line, Qt::Key_Y, ctrl, 3, 0, "abc", 0, 0, true},
        {"Mod+S saves", Focus::Line, Qt::Key_S, ctrl, 3, 0, "abc", 1, 0, true},
        {"Mod+Shift+S saves as", Focus::Canvas, Qt::Key_S, ctrlShift, 3, 0, "abc", 1, 0, true},
        {"Mod+O opens", Focus::Area, Qt::Key_O, ctrl, 3, 0, "abc", 0, 1, true},
        {"Escape leaves connect mode", Focus::Canvas, Qt::Key_Escape, Qt::NoModifier, 3, 0, "abc", 0, 0, false},
        {"Delete on the canvas deletes the selection", Focus::Canvas, Qt::Key_Delete, Qt::NoModifier, 2, 0, "abc", 0, 0,
         true},
        {"Backspace on a drop-down deletes the selection", Focus::DropDown, Qt::Key_Backspace, Qt::NoModifier, 2, 0,
         "abc", 0, 0, true},
        {"Backspace in a text field edits the text", Focus::Line, Qt::Key_Backspace, Qt::NoModifier, 3, 0, "ab", 0, 0,
         true},
        {"Delete in a text area edits the text", Focus::Area, Qt::Key_Delete, Qt::NoModifier, 3, 0, "bc", 0, 0, true},
        {"a plain letter on the canvas does nothing", Focus::Canvas, Qt::Key_Z, Qt::NoModifier, 3, 0, "abc", 0, 0,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Loading anew for each row keeps rows apart. The load puts a and b in place with no
        // history, and the commit adds c as the one undoable step, so an undo ends with 2 nodes
        // and 1 redo step.
        store_.load(makeDocument({makeNode("a", 0, 0), makeNode("b", 300, 0)}));
        finish(store_.commit(Json::array({addNodeJson("c")})));
        shell_.selection().setSelection({"a"}, {});
        shell_.setConnectMode(true);
        // The scripted answers stay at nullopt here. The save and open rows therefore count one
        // dialog that is then cancelled, and the document keeps its three nodes.
        host_.saveDialogs.clear();
        host_.openDialogs = 0;
        line->setText(QStringLiteral("abc"));
        area->setPlainText(QStringLiteral("abc"));
        // The cursor position decides what the editing keys remove. At the start of the area,
        // Delete turns "abc" into "bc". In the line, setText leaves the cursor at the end, so
        // Backspace gives "ab".
        area->moveCursor(QTextCursor::Start);

        // The branches have different pointer types with no common one among them, so each is
        // converted to QWidget* for the conditional expression to compile.
        QWidget* target = c.focus == Focus::Canvas ? static_cast<QWidget*>(shell_.canvas())
                          : c.focus == Focus::Line ? static_cast<QWidget*>(line)
                          : c.focus == Focus::Area ? static_cast<QWidget*>(area)
                                                   : static_cast<QWidget*>(dropDown);
        press(target, c.key, c.modifiers);
        settle();

        EXPECT_EQ(store_.document().nodes.size(), c.nodes);
        EXPECT_EQ(store_.history().futureSize(), c.futureSize);
        // Rows focused on the canvas or the drop-down have no text field to read, so they supply
        // the expected "abc" themselves.
        const QString fieldText = c.focus == Focus::Line   ? line->text()
                                  : c.focus == Focus::Area ? area->toPlainText()
                                                           : QStringLiteral("abc");
        EXPECT_EQ(fieldText, c.fieldText);
        EXPECT_EQ(static_cast<int>(host_.saveDialogs.size()), c.saveDialogs);
        EXPECT_EQ(host_.openDialogs, c.openDialogs);
        EXPECT_EQ(shell_.connectMode(), c.connectMode);
    }
}

// A dialog appears for Save As, or for Save when the document has no path yet. The chosen name
// gets the extension unless it already ends in it, and letter case does not count: "plan" becomes
// plan.quillory.json, while Plan.QUILLORY.JSON stays as typed.
TEST_F(EditorShellTest, SaveAsksWhereNeededAndAddsTheExtension) {
    struct Case {
        const char* name;
        std::optional<std::string> openPath;  // the document's file before
        SaveCommand command;
        std::optional<std::string> chosen;  // the dialog's answer
        std::vector<SaveDialogRequest> dialogs;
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
        // An earlier row may have left this file behind, and the existence check below would then
        // pass without a new write. remove_all does not complain when there is nothing to remove.
        std::filesystem::remove_all(folder_.path().toStdString() + "/plan.quillory.json");
        store_.load(makeDocument({makeNode("a", 0, 0)}), c.openPath);
        // Makes the document dirty and gives it a second node. A file with two nodes therefore
        // holds the edited document and not the one that was loaded.
        finish(store_.commit(Json::array({addNodeJson("b")})));
        host_.saveDialogs.clear();
        host_.nextSave = c.chosen;

        shell_.fileCommands().save(c.command);
        settle();
        EXPECT_FALSE(shell_.fileCommands().saving());
        EXPECT_EQ(host_.saveDialogs, c.dialogs);
        // A row without a written path is a cancelled save: the store keeps the path it had, and
        // the document stays dirty.
        EXPECT_EQ(store_.filePath(), c.written ? c.written : c.openPath);
        EXPECT_EQ(store_.dirty(), !c.written.has_value());
        if (c.written) {
            ASSERT_TRUE(std::filesystem::exists(*c.written));
            EXPECT_EQ(readDocumentText(host_.readDiagramFile(*c.written)).nodes.size(), 2U);
        }
    }
}

// Save must not be entered twice. One key arrives from inside the dialog call and another before
// the write has settled, when the store may not yet have a path and an unguarded save would ask
// again. A single recorded dialog shows that both were absorbed.
TEST_F(EditorShellTest, ModSPressedAgainWhileSavingOpensOneDialog) {
    finish(store_.commit(Json::array({addNodeJson("a")})));
    host_.nextSave = path("once");
    // The second Mod+S arrives while the first one's dialog is up.
    host_.whileSaveDialogOpen = [this] { QTest::keyClick(shell_.canvas(), Qt::Key_S, Qt::ControlModifier); };
    press(shell_.canvas(), Qt::Key_S, Qt::ControlModifier);
    // And a third one right after, while the write is under way.
    host_.whileSaveDialogOpen = nullptr;
    QTest::keyClick(shell_.canvas(), Qt::Key_S, Qt::ControlModifier);
    settle();
    EXPECT_EQ(host_.saveDialogs.size(), 1U);
    EXPECT_EQ(store_.filePath(), path("once.quillory.json"));
    EXPECT_FALSE(shell_.fileCommands().saving());
}

// The person picks a file first and is asked about unsaved changes afterwards. Cancelling that
// question must leave the path, dirty state, nodes, selection and connect mode as they were, so
// the test sets up a value for each before opening.
TEST_F(EditorShellTest, OpenWhileDirtyAsksAfterTheDialogAndCancelKeepsEverything) {
    const std::string other = path("other.quillory.json");
    writeFile(other, makeDocument({makeNode("x", 0, 0)}));
    finish(store_.commit(Json::array({addNodeJson("a")})));
    shell_.selection().setSelection({"a"}, {});
    shell_.setConnectMode(true);
    host_.nextOpen = other;

    answerQuestions(QMessageBox::Cancel);
    shell_.fileCommands().openFile();
    settle();
    EXPECT_EQ(host_.openDialogs, 1);
    // Comparing the whole list checks the wording and also that the question came up exactly once.
    EXPECT_EQ(asked_, std::vector<QString>{QStringLiteral("Discard unsaved changes?")});
    EXPECT_EQ(store_.filePath(), std::nullopt);
    EXPECT_TRUE(store_.dirty());
    EXPECT_EQ(store_.document().nodes.at(0)->id, "a");
    EXPECT_EQ(shell_.selection().nodeIds(), std::vector<std::string>{"a"});
    EXPECT_TRUE(shell_.connectMode());

    // OK opens it, ends connect mode and empties the selection.
    for (QTimer* timer : shell_.findChildren<QTimer*>()) {
        // The earlier timer would go on pressing Cancel and compete with the OK timer started
        // next. It is recognised by the 5 ms interval that answerQuestions gives it, so the two
        // numbers must be changed together.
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
    // The file does not exist, so the open fails after the dialog. The store must keep the
    // document and path it had, and the status must name the file that could not be opened.
    host_.nextOpen = path("missing.quillory.json");
    shell_.fileCommands().openFile();
    settle();
    EXPECT_TRUE(asked_.empty());
    EXPECT_EQ(store_.filePath(), other);
    EXPECT_NE(store_.status().find("missing.quillory.json"), std::string::npos) << store_.status();
}

// Node b is selected together with both of its edges. Revision 1 and a single history entry show
// that the three removals went in as one batch, which is why one undo brings back three nodes and
// two edges.
TEST_F(EditorShellTest, DeleteIsOneBatchAndOneUndoRestoresIt) {
    store_.load(makeDocument({makeNode("a", 0, 0), makeNode("b", 300, 0), makeNode("c", 0, 300)},
                             {makeEdge("ab", "a", "b"), makeEdge("bc", "b", "c")}));
    shell_.selection().setSelection({"b"}, {"ab", "bc"});
    QTest::mouseClick(shell_.toolbarButton(ToolbarAction::Delete), Qt::LeftButton);
    settle();
    EXPECT_EQ(store_.document().revision, 1);
    EXPECT_EQ(store_.document().nodes.size(), 2U);
    EXPECT_TRUE(store_.document().edges.empty());
    EXPECT_TRUE(shell_.selection().empty());
    EXPECT_EQ(store_.history().pastSize(), 1U);

    // The result is read straight after the click, without settle(), so undo has to take effect
    // before the click returns.
    QTest::mouseClick(shell_.toolbarButton(ToolbarAction::Undo), Qt::LeftButton);
    EXPECT_EQ(store_.document().nodes.size(), 3U);
    EXPECT_EQ(store_.document().edges.size(), 2U);

    // A refused delete keeps the selection and reports why.
    shell_.selection().setSelection({"gone"}, {});
    // Node "gone" is not in the document, so the store refuses the batch. The selection must be
    // emptied after a successful delete and not before, or it would be lost here.
    shell_.deleteSelection();
    settle();
    EXPECT_EQ(shell_.selection().nodeIds(), std::vector<std::string>{"gone"});
    EXPECT_NE(store_.status().find("gone"), std::string::npos) << store_.status();
}

// A new shape's position is the middle of the view less half its size. With the middle at (1000,
// -250), a Note of 180 by 120 gets its top left corner at (910, -310).
TEST_F(EditorShellTest, PaletteShapesLandCentredInView) {
    struct Case {
        NodeType type;
        const char* label;
        Size size;
    };
    const std::vector<Case> cases = {
        {NodeType::Note, "Note", {180, 120}},
        {NodeType::Rectangle, "Rectangle", {180, 90}},
        {NodeType::Cloud, "Cloud", {180, 90}},
    };
    // Moves the view well away from the origin, so a shape placed at some fixed default position
    // would fail the checks.
    shell_.canvas()->centreOn(QPointF(1000, -250));
    shell_.setConnectMode(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Read before the click, because the shape is placed by the view as it is at that moment.
        const QPointF middle = shell_.canvas()->visibleCanvasRect().center();
        QTest::mouseClick(shell_.paletteButton(c.type), Qt::LeftButton);
        settle();
        // A new node goes to the end of the list, so the last one is the shape just added.
        const DiagramNode& node = *store_.document().nodes.back();
        EXPECT_EQ(node.type, c.type);
        EXPECT_EQ(node.label, c.label);
        EXPECT_EQ(node.size.width, c.size.width);
        EXPECT_EQ(node.size.height, c.size.height);
        EXPECT_NEAR(node.position.x + node.size.width / 2, middle.x(), 1e-6);
        EXPECT_NEAR(node.position.y + node.size.height / 2, middle.y(), 1e-6);
        EXPECT_FALSE(shell_.connectMode());
    }
}

TEST(ShellSelectionTest, ReportsOnlyRealChanges) {
    struct Step {
        std::vector<std::string> nodes;
        std::vector<std::string> edges;
        bool reported;
    };
    const std::vector<Step> steps = {
        {{}, {}, false},           {{"a"}, {}, true},          {{"a"}, {}, false},
        {{"a", "b"}, {}, true},    {{"b", "a"}, {}, true},  // the same ids in another order
        {{"b", "a"}, {"e"}, true}, {{"b", "a"}, {"e"}, false}, {{}, {}, true},
    };
    // One object goes through all the steps, so a step is judged against the lists the previous
    // one set. It starts empty, which is why setting empty lists in the first step reports
    // nothing.
    ShellSelection selection;
    int reports = 0;
    QObject::connect(&selection, &ShellSelection::selectionChanged, [&] { ++reports; });
    for (std::size_t index = 0; index < steps.size(); ++index) {
        SCOPED_TRACE(index);
        const int before = reports;
        selection.setSelection(steps[index].nodes, steps[index].edges);
        EXPECT_EQ(reports - before, steps[index].reported ? 1 : 0);
        EXPECT_EQ(selection.nodeIds(), steps[index].nodes);
        EXPECT_EQ(selection.edgeIds(), steps[index].edges);
    }
}

// The shell's mode and the button's checked state must move together in both directions. Entering
// the mode also empties the selection.
TEST_F(EditorShellTest, ConnectionToolTogglesAndClearsTheSelection) {
    shell_.selection().setSelection({"a"}, {"e"});
    QTest::mouseClick(shell_.connectionButton(), Qt::LeftButton);
    EXPECT_TRUE(shell_.connectMode());
    EXPECT_TRUE(shell_.connectionButton()->isChecked());
    EXPECT_TRUE(shell_.selection().empty());
    QTest::mouseClick(shell_.connectionButton(), Qt::LeftButton);
    EXPECT_FALSE(shell_.connectMode());
    EXPECT_FALSE(shell_.connectionButton()->isChecked());
}

// Clicks on the canvas as the window sends them, at canvas points.
void clickCanvas(CanvasView& canvas, QPointF scenePoint) {
    // The view takes its mouse input through its viewport, and mapFromScene gives viewport
    // coordinates, so the click goes there and not to the view itself. The point is rounded to
    // whole pixels.
    const QPoint point = canvas.mapFromScene(scenePoint);
    QTest::mouseClick(canvas.viewport(), Qt::LeftButton, {}, point);
}

// The first click chooses the source and the second makes the connector, after which the mode ends
// by itself. Shell, button and canvas hold the mode separately, so each of them is checked.
TEST_F(EditorShellTest, TheConnectionToolMakesOneConnectorOnTheCanvasAndEnds) {
    store_.load(makeDocument({makeNode("a", 0, 0), makeNode("b", 300, 0)}));
    CanvasView& canvas = *shell_.canvas();
    // At zoom 1 a canvas unit is one pixel, and the fixed centre brings both nodes into view. The
    // clicks then land where the numbers say: x 305 is 5 units inside node b, which begins at 300.
    canvas.setZoom(1);
    canvas.centreOn(QPointF(300, 200));
    const std::int64_t before = store_.document().revision;
    QTest::mouseClick(shell_.connectionButton(), Qt::LeftButton);
    ASSERT_TRUE(canvas.connectMode());
    clickCanvas(canvas, QPointF(173, 41));
    // Choosing the source changes the prompt but not the document, and the mode has to stay on for
    // the second click.
    EXPECT_EQ(store_.status(), "Choose the connection target");
    EXPECT_TRUE(shell_.connectMode());
    clickCanvas(canvas, QPointF(305, 50));
    settle();
    // One connector from a's right side to b's left side, and the mode is over
    // in the shell, its button and the canvas.
    EXPECT_EQ(store_.document().revision - before, 1);
    ASSERT_EQ(store_.document().edges.size(), 1U);
    const DiagramEdge& edge = *store_.document().edges.front();
    EXPECT_EQ(std::make_pair(edge.sourceNodeId, edge.sourceHandle),
              std::make_pair(std::optional<std::string>("a"), std::optional<std::string>("right")));
    EXPECT_EQ(std::make_pair(edge.targetNodeId, edge.targetHandle),
              std::make_pair(std::optional<std::string>("b"), std::optional<std::string>("left")));
    EXPECT_FALSE(shell_.connectMode());
    EXPECT_FALSE(shell_.connectionButton()->isChecked());
    EXPECT_FALSE(canvas.connectMode());

    // Leaving the mode from the shell drops a chosen source on the canvas.
    shell_.setConnectMode(true);
    clickCanvas(canvas, QPointF(173, 41));
    // Makes sure there is a source to drop. If it outlived Escape, the next connector could begin
    // at a node picked long before.
    ASSERT_TRUE(canvas.connectSource().has_value());
    press(&canvas, Qt::Key_Escape);
    EXPECT_FALSE(canvas.connectMode());
    EXPECT_FALSE(canvas.connectSource().has_value());
}

// The edge runs from a to b, but a starts to the right of b, so the final check cannot pass
// without a layout. Afterwards a's right edge must lie left of b's left edge, and the whole layout
// counts as one revision.
TEST_F(EditorShellTest, AutoLayoutLaysOutFromLeftToRight) {
    store_.load(makeDocument({makeNode("a", 500, 500), makeNode("b", 0, 0)}, {makeEdge("ab", "a", "b")}));
    QTest::mouseClick(shell_.toolbarButton(ToolbarAction::AutoLayout), Qt::LeftButton);
    settle();
    EXPECT_EQ(store_.document().revision, 1);
    const auto& nodes = store_.document().nodes;
    EXPECT_LT(nodes.at(0)->position.x + nodes.at(0)->size.width, nodes.at(1)->position.x);
}

TEST_F(EditorShellTest, ExportAsksForThePathAndHandsItOn) {
    std::vector<std::pair<ExportFormat, std::string>> exported;
    // Puts a recording function in place of the export, so the test sees the format and path
    // without drawing an image. The ready future plays an export that finished at once.
    shell_.fileCommands().setImageExport([&](ExportFormat format, const std::string& target) {
        exported.emplace_back(format, target);
        return QtFuture::makeReadyFuture();
    });
    store_.load(makeDocument({}), path("plan.quillory.json"));
    host_.nextSave = path("plan.svg");
    QTest::mouseClick(shell_.toolbarButton(ToolbarAction::ExportSvg), Qt::LeftButton);
    // The second dialog is cancelled. Two dialogs are recorded but one export, which shows that a
    // cancelled dialog starts none. The suggested names replace the document's extension:
    // plan.quillory.json becomes plan.svg and plan.png.
    host_.nextSave = std::nullopt;
    QTest::mouseClick(shell_.toolbarButton(ToolbarAction::ExportPng), Qt::LeftButton);
    settle();
    const std::vector<SaveDialogRequest> dialogs = {{"plan.svg", "svg"}, {"plan.png", "png"}};
    EXPECT_EQ(host_.saveDialogs, dialogs);
    ASSERT_EQ(exported.size(), 1U);
    EXPECT_EQ(exported[0].first, ExportFormat::Svg);
    EXPECT_EQ(exported[0].second, path("plan.svg"));

    // The export's failure goes to the status line.
    shell_.fileCommands().setImageExport([](ExportFormat, const std::string&) {
        // A future that already holds an exception plays a failed export. The exception's own text
        // must reach the status line unchanged.
        return QtFuture::makeExceptionalFuture(std::make_exception_ptr(std::runtime_error("Export failed: disk")));
    });
    host_.nextSave = path("plan.png");
    shell_.fileCommands().exportImage(ExportFormat::Png);
    // Waits for the text itself, because settle() watches the store's work and not the future of
    // an export.
    ASSERT_TRUE(QTest::qWaitFor([&] { return store_.status() == "Export failed: disk"; }, 5000));
}

TEST_F(EditorShellTest, AppearanceControlsCommitOneChangeEach) {
    auto* diagram = shell_.findChild<QComboBox*>(QStringLiteral("diagramTheme"));
    auto* background = shell_.findChild<QComboBox*>(QStringLiteral("background"));
    auto* swatch = shell_.findChild<QAbstractButton*>(QStringLiteral("backgroundColor"));
    EXPECT_FALSE(swatch->isVisible());

    // Emits the signal that a person's choice would send, without moving the box's current index.
    // An index that changes later therefore comes from the document being shown in the controls.
    diagram->activated(1);  // "Dark"
    settle();
    EXPECT_EQ(store_.document().appearance.theme, Theme::Dark);
    background->activated(2);  // "Custom"
    settle();
    EXPECT_EQ(store_.document().appearance.background.type, BackgroundType::Custom);
    // Two choices, two revisions: neither control commits more than once.
    EXPECT_EQ(store_.document().revision, 2);
    // The colour button goes with the custom background: hidden at the start, visible now, and
    // hidden again when the type turns to transparent below.
    EXPECT_TRUE(swatch->isVisible());
    EXPECT_EQ(background->currentIndex(), 2);

    // An agent's change shows in the controls.
    finish(store_.commit(Json::array({{{"type", "setDocumentMetadata"},
                                       {"patch", {{"appearance", {{"background", {{"type", "transparent"}}}}}}}}})));
    EXPECT_EQ(background->currentIndex(), 0);
    EXPECT_FALSE(swatch->isVisible());
}

// --- The file watch ------------------------------------------------------------

class FileWatchShellTest : public EditorShellTest {
protected:
    // Adds a clean document that was read from a real file holding node a, so the store has a path
    // and the watch has something to compare. The base set-up runs first because it shows the
    // shell and checks the folder used here.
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
        // Writes the new content, then moves the modification time five seconds ahead. Otherwise a
        // write very close to the store's own could carry the same time and look like no change.
        writeFile(file_, document);
        QFile file(QString::fromStdString(file_));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(5), QFileDevice::FileModificationTime));
    }

    std::string file_;
};

TEST_F(FileWatchShellTest, ACleanDocumentReloadsWithinTwoAndAHalfSeconds) {
    finish(store_.commit(Json::array({addNodeJson("mine")})));
    finish(store_.saveDocument());
    // Both are needed for the checks to mean something: a dirty document would raise a conflict
    // instead of reloading, and without history the later canUndo check would hold anyway.
    ASSERT_FALSE(store_.dirty());
    ASSERT_TRUE(store_.history().canUndo());

    changeOutside(makeDocument({makeNode("theirs", 0, 0), makeNode("too", 300, 0)}));
    // Nothing here calls checkOpenFile, so the shell's own periodic check has to notice the change
    // within 2500 ms.
    ASSERT_TRUE(QTest::qWaitFor([&] { return store_.document().nodes.at(0)->id == "theirs"; }, 2500));
    EXPECT_EQ(store_.document().nodes.size(), 2U);
    EXPECT_EQ(store_.status(), "Reloaded external changes");
    // The earlier undo steps belong to the document that was replaced, so a reload leaves neither
    // undo nor redo.
    EXPECT_FALSE(store_.history().canUndo());
    EXPECT_FALSE(store_.history().canRedo());
    EXPECT_FALSE(store_.conflict());
}

TEST_F(FileWatchShellTest, ADirtyDocumentRaisesTheConflictBarAndKeepLocalHidesItForGood) {
    finish(store_.commit(Json::array({addNodeJson("mine")})));
    changeOutside(makeDocument({makeNode("theirs", 0, 0)}));
    // Runs the check directly instead of waiting for the periodic one. The document is dirty, so
    // it must raise the conflict and leave the local nodes alone.
    shell_.fileCommands().checkOpenFile();
    EXPECT_TRUE(store_.conflict());
    EXPECT_TRUE(shell_.conflictBar()->isVisible());
    // Called on the spot, so `texts` is the finished list and not a function. Labels are gathered
    // before buttons, and the expected list below follows that order.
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
    // The file on disk still differs from what the store last read. Three more checks stay quiet
    // because the outside version has been dismissed, and dismissing it must not be undone by
    // looking again.
    for (int check = 0; check < 3; ++check) shell_.fileCommands().checkOpenFile();
    EXPECT_FALSE(store_.conflict());
    EXPECT_EQ(store_.document().nodes.back()->id, "mine");

    // Saving afterwards writes over the outside change.
    finish(store_.saveDocument());
    EXPECT_EQ(readDocumentText(host_.readDiagramFile(file_)).nodes.back()->id, "mine");
}

// The other answer to the conflict: the unsaved node "mine" is given up, and the document ends
// clean with the content of the file.
TEST_F(FileWatchShellTest, ReloadFromDiskTakesTheOutsideVersion) {
    finish(store_.commit(Json::array({addNodeJson("mine")})));
    changeOutside(makeDocument({makeNode("theirs", 0, 0)}));
    shell_.fileCommands().checkOpenFile();
    ASSERT_TRUE(store_.conflict());
    QTest::mouseClick(shell_.conflictBar()->findChild<QAbstractButton*>(QStringLiteral("reloadFromDisk")),
                      Qt::LeftButton);
    settle();
    EXPECT_FALSE(store_.conflict());
    EXPECT_FALSE(store_.dirty());
    EXPECT_EQ(store_.document().nodes.at(0)->id, "theirs");
}

TEST_F(FileWatchShellTest, AnAgentsWritesAreNotTakenForOutsideChanges) {
    // The watch checks in the worst moment: the agent's change is on disk
    // and the store has not yet recorded the file's new time.
    host_.gated = true;
    // Repeated so that later writes start from a file time that an earlier agent write left
    // behind, and not just from the one seen at opening.
    for (int write = 0; write < 3; ++write) {
        SCOPED_TRACE(write);
        QFuture<BatchResult> committed =
            store_.commitWithOptions(Json::array({addNodeJson("agent" + std::to_string(write))}),
                                     CommitOptions{std::nullopt, ChangeSource::Agent, true, {}});
        // Polls while the writing thread is held at the gate. From here until release() the file
        // is newer than the store knows, which is just how an outside change looks.
        ASSERT_TRUE(QTest::qWaitFor([&] { return host_.hasWritten(); }, 10000));
        shell_.fileCommands().checkOpenFile();
        EXPECT_FALSE(store_.conflict());
        EXPECT_FALSE(shell_.conflictBar()->isVisible());
        host_.release();
        // The commit cannot complete before the gate opens, so waiting for it any earlier would
        // run into the time limit.
        finish(committed);
        // And once more after the store recorded it.
        shell_.fileCommands().checkOpenFile();
        settle();
    }
    // Opens the way for later writes, which would otherwise wait at the gate until their time
    // limit.
    host_.gated = false;
    EXPECT_FALSE(store_.conflict());
    // A mistaken reload would show here: it would replace the status text and empty the history.
    // Instead there are 4 nodes, the original a and three from the agent, with one undo step for
    // each commit.
    EXPECT_EQ(store_.status(), "Agent saved revision 3");
    EXPECT_EQ(store_.document().nodes.size(), 4U);
    EXPECT_EQ(store_.history().pastSize(), 3U);
}

// A missing file counts as neither a conflict nor a reload. The status, the open document's path
// and the conflict state must be the same as before the check.
TEST_F(FileWatchShellTest, ADeletedFileIsIgnored) {
    std::filesystem::remove(file_);
    const std::string status = store_.status();
    shell_.fileCommands().checkOpenFile();
    EXPECT_EQ(store_.status(), status);
    EXPECT_FALSE(store_.conflict());
    EXPECT_EQ(store_.filePath(), file_);
}

// --- The app theme --------------------------------------------------------------

TEST_F(EditorShellTest, TheAppThemeFollowsThePreferenceAndTheSystem) {
    struct Case {
        const char* name;
        AppThemePreference preference;
        ResolvedTheme system;
        ResolvedTheme expected;
        const char* stored;
    };
    // One shell goes through the rows, and each sets the preference before the desktop's scheme.
    // The second row shows that the shell still listens after an earlier change, and the third
    // that a fixed preference ignores the desktop.
    const std::vector<Case> cases = {
        {"system follows a dark desktop", AppThemePreference::System, ResolvedTheme::Dark, ResolvedTheme::Dark,
         "system"},
        {"system follows it back", AppThemePreference::System, ResolvedTheme::Light, ResolvedTheme::Light, "system"},
        {"light stays light on a dark desktop", AppThemePreference::Light, ResolvedTheme::Dark, ResolvedTheme::Light,
         "light"},
        {"dark on a light desktop", AppThemePreference::Dark, ResolvedTheme::Light, ResolvedTheme::Dark, "dark"},
    };
    // Collects themes across the rows. The checks look at the latest entry and not at a count,
    // because the third row stays light and may publish nothing new, in which case the value from
    // the second row still holds.
    std::vector<ResolvedTheme> published;
    QObject::connect(&shell_, &EditorShell::appThemeChanged, [&](ResolvedTheme theme) { published.push_back(theme); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shell_.setAppThemePreference(c.preference);
        system_.setScheme(c.system);
        EXPECT_EQ(shell_.effectiveAppTheme(), c.expected);
        EXPECT_EQ(shell_.canvas()->appTheme(), c.expected);
        EXPECT_EQ(shell_.palette().color(QPalette::Window), shellColors(c.expected).windowBackground);
        // The widgets inherit it: the status bar draws on the theme's surface.
        EXPECT_EQ(surfaceColor(shell_.findChild<QWidget*>(QStringLiteral("statusBar"))->palette()),
                  shellColors(c.expected).surface);
        // The inspector's fields sit on surface-2 with the theme's text.
        const QPalette field = shell_.findChild<QLineEdit*>(QStringLiteral("Title"))->palette();
        EXPECT_EQ(field.color(QPalette::Base), shellColors(c.expected).surface2);
        EXPECT_EQ(field.color(QPalette::Text), shellColors(c.expected).controlText);
        EXPECT_EQ(settings_.value(QStringLiteral("quillory-app-theme")).toString(), QString::fromUtf8(c.stored));
        // The drop-down shows the stored word with a capital first letter, so "system" is compared
        // as "System".
        EXPECT_EQ(shell_.findChild<QComboBox*>(QStringLiteral("appTheme"))->currentText(),
                  QString::fromUtf8(c.stored).replace(0, 1, QString::fromUtf8(c.stored).at(0).toUpper()));
        ASSERT_FALSE(published.empty());
        EXPECT_EQ(published.back(), c.expected);
    }
}

// Builds its own objects, because the shared fixture has already made its shell by the time a test
// body could store a preference. An unknown word such as "purple" and a missing value both fall
// back to following the desktop.
TEST(EditorShellStartTest, TheStoredPreferenceDecidesTheFirstTheme) {
    struct Case {
        const char* stored;  // nullptr: nothing stored
        ResolvedTheme system;
        ResolvedTheme expected;
    };
    const std::vector<Case> cases = {
        {"dark", ResolvedTheme::Light, ResolvedTheme::Dark},  {"light", ResolvedTheme::Dark, ResolvedTheme::Light},
        {"system", ResolvedTheme::Dark, ResolvedTheme::Dark}, {"purple", ResolvedTheme::Dark, ResolvedTheme::Dark},
        {nullptr, ResolvedTheme::Dark, ResolvedTheme::Dark},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(nothing)");
        // Each row has its own settings file, so the row with nothing stored does not find the
        // value of the row before.
        QTemporaryDir folder;
        QSettings settings(folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
        // Must be written before the shell is constructed, since the first theme is checked
        // without a later call to change it.
        if (c.stored) settings.setValue(QStringLiteral("quillory-app-theme"), QString::fromUtf8(c.stored));
        FixedColorScheme system(c.system);
        ScriptedHost host;
        DocumentStore store(host);
        // Before the shell is ever shown, its colours are the theme's.
        EditorShell shell(store, host, settings, system);
        EXPECT_EQ(shell.effectiveAppTheme(), c.expected);
        EXPECT_EQ(shell.palette().color(QPalette::Window), shellColors(c.expected).windowBackground);
        EXPECT_EQ(shell.canvas()->appTheme(), c.expected);
    }
}

// --- The narrow window ----------------------------------------------------------

TEST_F(EditorShellTest, TheNarrowRulesApplyAtAndBelow1150Pixels) {
    struct Case {
        int width;
        bool narrow;
        int inspector;
        int dropDown;
    };
    // 1150 and 1151 sit on the two sides of the limit. The order goes wide, narrow, wide, narrow,
    // so the layout is also tested changing back and not just shrinking once.
    const std::vector<Case> cases = {
        {1440, false, 280, 88}, {1150, true, 250, 76}, {1151, false, 280, 88}, {1100, true, 250, 76}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        shell_.resize(c.width, 800);
        // Lets the pending resize and layout events run; the widths read below would otherwise
        // still be those of the row before.
        QCoreApplication::processEvents();
        EXPECT_EQ(shell_.narrowLayout(), c.narrow);
        EXPECT_EQ(shell_.findChild<QWidget*>(QStringLiteral("inspector"))->width(), c.inspector);
        EXPECT_EQ(shell_.findChild<QComboBox*>(QStringLiteral("appTheme"))->width(), c.dropDown);
        // The palette keeps its width in both layouts. The inspector and drop-downs give up room
        // for the canvas instead.
        EXPECT_EQ(shell_.findChild<QWidget*>(QStringLiteral("shapePalette"))->width(), 56);
        EXPECT_GE(shell_.canvas()->width(), c.narrow ? 380 : 400);
        // Counts the captions that are really visible. All three are hidden in the narrow layout,
        // while the drop-downs they describe stay, only narrower.
        int captions = 0;
        for (const QLabel* label :
             shell_.findChild<QWidget*>(QStringLiteral("appearanceSettings"))->findChildren<QLabel*>()) {
            if (label->isVisible()) ++captions;
        }
        EXPECT_EQ(captions, c.narrow ? 0 : 3);
    }
}

// --- A person's session -----------------------------------------------------------

// Mouse events on the canvas at canvas points, with the buttons held.
void sendCanvasMouse(CanvasView& canvas, QEvent::Type type, QPointF scenePoint, Qt::MouseButtons buttons) {
    const QPointF point = canvas.mapFromScene(scenePoint);
    // Qt reports a move with no button as its cause and the held ones in `buttons`. A press or
    // release names the left button as its cause, and on release the held set is already empty.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, point, canvas.viewport()->mapToGlobal(point), button, buttons, Qt::NoModifier);
    // sendEvent delivers before it returns, so an event on the stack is enough and the caller sees
    // its effect in order.
    QApplication::sendEvent(canvas.viewport(), &event);
}

void dragOnCanvas(CanvasView& canvas, QPointF from, QPointF to) {
    sendCanvasMouse(canvas, QEvent::MouseButtonPress, from, Qt::LeftButton);
    // Several moves make it a drag rather than a jump, and the last one lands exactly on the
    // target. A move of 320 passes through 80, 160, 240 and 320.
    for (int step = 1; step <= 4; ++step) {
        sendCanvasMouse(canvas, QEvent::MouseMove, from + (to - from) * step / 4, Qt::LeftButton);
    }
    sendCanvasMouse(canvas, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// One long run in which each part needs the one before: shapes are placed and dragged apart,
// connected, one renamed, then saved and opened in a second shell. Nodes are found by index, so
// the order of creation matters throughout.
TEST_F(EditorShellTest, ANewUsersSessionSurvivesSaveAndReopen) {
    CanvasView& canvas = *shell_.canvas();
    // Reads the node from the store at each call, so the same expression gives the old place
    // before a drag and the new one after it.
    const auto box = [&](std::size_t index) {
        const DiagramNode& node = *store_.document().nodes.at(index);
        return QRectF(node.position.x, node.position.y, node.size.width, node.size.height);
    };
    // Three shapes from the palette; each lands in the middle of the view,
    // on the one before, and is dragged aside.
    const std::vector<QPointF> moves = {{0, 0}, {320, 0}, {320, 260}};
    for (std::size_t i = 0; i < moves.size(); ++i) {
        QTest::mouseClick(shell_.paletteButton(std::array{NodeType::Rectangle, NodeType::Database, NodeType::Cloud}[i]),
                          Qt::LeftButton);
        settle();
        ASSERT_EQ(store_.document().nodes.size(), i + 1);
        // The first shape stays in the middle, with a move of (0, 0). Dragging the later ones
        // aside leaves the middle free for a click on the next shape.
        if (moves[i].isNull()) continue;
        const QRectF start = box(i);
        // The drag starts at the shape's centre, where the older shape lies beneath it. The new
        // one is on top and must be the one that moves.
        dragOnCanvas(canvas, start.center(), start.center() + moves[i]);
        settle();
        // Where the pointer took it, on the nearest grid point (halves go up).
        const QPointF moved = start.topLeft() + moves[i];
        // Adding one half and rounding down sends halves upwards for negative values too: 125
        // becomes 130 and -125 becomes -120, where std::round would give -130.
        EXPECT_EQ(box(i).topLeft(),
                  QPointF(std::floor(moved.x() / 10 + 0.5) * 10, std::floor(moved.y() / 10 + 0.5) * 10));
    }
    // Connected with the connection tool: from near one node's right side
    // to near the next one's left side.
    for (std::size_t i = 0; i + 1 < 3; ++i) {
        // The tool ends after one connector, so it is switched on again for the second pair.
        QTest::mouseClick(shell_.connectionButton(), Qt::LeftButton);
        ASSERT_TRUE(canvas.connectMode());
        const QRectF from = box(i);
        const QRectF to = box(i + 1);
        clickCanvas(canvas, QPointF(from.right() - 5, from.center().y()));
        // The second shape lies to the right of the first, so the first connector enters at its
        // left side. The third lies below the second, so that connector enters from the top, 5
        // units inside the edge.
        clickCanvas(canvas, i == 0 ? QPointF(to.left() + 5, to.center().y()) : QPointF(to.center().x(), to.top() + 5));
        settle();
        EXPECT_FALSE(canvas.connectMode());
    }
    const auto& nodes = store_.document().nodes;
    ASSERT_EQ(store_.document().edges.size(), 2U);
    const DiagramEdge& second = *store_.document().edges.at(1);
    EXPECT_EQ(second.sourceNodeId, nodes[1]->id);
    EXPECT_EQ(second.sourceHandle, "right");
    EXPECT_EQ(second.targetNodeId, nodes[2]->id);
    EXPECT_EQ(second.targetHandle, "top");
    // The middle one renamed in place: a double-click, the new name, Enter.
    const Document beforeRename = store_.document();
    const QPoint middle = canvas.mapFromScene(box(1).center());
    QTest::mouseDClick(canvas.viewport(), Qt::LeftButton, {}, middle);
    // The double-click opens an editor on the canvas. Stopping here when there is none avoids
    // using a null pointer in the lines that follow.
    ASSERT_NE(canvas.labelEditor(), nullptr);
    // Selects the old name so that the typed letters replace it instead of being added to it.
    canvas.labelEditor()->selectAll();
    QTest::keyClicks(canvas.labelEditor(), QStringLiteral("Orders"));
    QTest::keyClick(canvas.labelEditor(), Qt::Key_Return);
    settle();
    EXPECT_EQ(store_.document().nodes.at(1)->label, "Orders");
    // A copy and not a reference, because the store's document changes with the undo and redo that
    // follow, and the redo is compared with this state.
    const Document renamed = store_.document();
    // Undone and redone with the keys.
    press(shell_.canvas(), Qt::Key_Z, Qt::ControlModifier);
    settle();
    // Compares the nodes alone: undo raises the revision, so the two documents as a whole would
    // differ even when the nodes are back as they were.
    EXPECT_EQ(toJson(store_.document())["nodes"], toJson(beforeRename)["nodes"]);
    press(shell_.canvas(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    settle();
    EXPECT_EQ(toJson(store_.document())["nodes"], toJson(renamed)["nodes"]);

    host_.nextSave = path("session");
    press(shell_.canvas(), Qt::Key_S, Qt::ControlModifier);
    settle();
    const std::string saved = path("session.quillory.json");
    ASSERT_EQ(store_.filePath(), saved);
    // Taken after the save, so it holds what the file should give back, the revision included.
    const Document expected = store_.document();
    shell_.close();

    // A fresh window opens it again.
    ScriptedHost host;
    // A new host and store share no state with the first ones, so whatever the second shell shows
    // has come from the file. The settings and the desktop scheme are shared.
    DocumentStore store(host);
    EditorShell shell(store, host, settings_, system_);
    shell.resize(1440, 900);
    shell.show();
    host.nextOpen = saved;
    shell.fileCommands().openFile();
    // settle() watches the fixture's own store, so this one needs its own wait. The path is part
    // of the condition because the store may not be busy yet right after the call.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !store.busy() && store.filePath() == saved; }, 10000));
    // Here the whole documents are compared, so the edges, appearance and revision must survive
    // the file as well as the nodes.
    EXPECT_EQ(toJson(store.document()), toJson(expected));
    EXPECT_EQ(readDocumentText(host.readDiagramFile(saved)).nodes.at(1)->label, "Orders");
    // Asks the canvas what it has drawn, which shows that the opened document reached the view and
    // not just the store and the counters.
    EXPECT_EQ(shell.canvas()->drawnNodeIds().size(), 3U);
    EXPECT_EQ(shell.nodeCountText(), QStringLiteral("3 nodes"));
    EXPECT_EQ(shell.edgeCountText(), QStringLiteral("2 edges"));
}

}  // namespace
}  // namespace quillory
