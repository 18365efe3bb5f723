// The editor half inside a real (offscreen) main window: the close
// question, the start-up order of listeners and readiness, the initial file
// and the open-path event. Host commands and events are the real registries;
// the commands the host would register are small stand-ins that record
// what the editor asked.

#include "lib/Editor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "canvas/view/CanvasView.h"
#include "desktop_ipc/DesktopIpcState.h"
#include "desktop_ipc/HostNames.h"
#include "document/DocumentFactory.h"
#include "document/DocumentFile.h"
#include "document/DocumentJson.h"
#include "document/Validation.h"
#include "files/DesktopHostServices.h"
#include "shell/look/ShellPalette.h"
#include "shell/window/EditorShell.h"

namespace quillory {
namespace {

constexpr char kCloseQuestion[] = "Close Quillory without saving your changes?";

// Answers the close question, if it is asked, with `answer`, and notes
// each question's text. Polls for the modal box from the event loop that
// the box's own exec() turns.
class QuestionAnswerer {
public:
    // The timer runs for the object's whole life, so questions are answered from here until the
    // end of its scope. Two answerers alive at once would compete for the same box.
    explicit QuestionAnswerer(QMessageBox::StandardButton answer) : answer_(answer) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            // The result is null while nothing is modal and also when the modal widget is not a
            // message box; both are left for the next tick.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            // Text and buttons are read before the click, since the click ends the box.
            asked.push_back(box->text().toStdString());
            buttons = box->standardButtons();
            if (QAbstractButton* button = box->button(answer_)) {
                button->click();
            } else {
                // The box does not offer the wanted button. Rejecting it lets its exec() return,
                // so the test fails on its checks instead of hanging.
                box->reject();
            }
        });
        timer_.start();
    }

    // One entry per question in the order asked; empty means that none came up. The buttons field
    // holds those of the latest question only.
    std::vector<std::string> asked;
    QMessageBox::StandardButtons buttons;

private:
    QMessageBox::StandardButton answer_;
    QTimer timer_;
};

// Fixture that owns everything an Editor needs and starts it on request, so a test can first set
// initialPath_, refuseReady_ or stored settings.
class EditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        // Counts the listeners at the moment of the call. Counting after start() would not show
        // whether they were there before readiness was declared.
        commands_.add("desktop_ipc_ready", [this](const Json&) {
            // Readiness comes only once both listeners are in place.
            listenersAtReady_ = {events_.listenerCount(kIpcRequestEvent), events_.listenerCount(kOpenPathEvent)};
            // Thrown after the counts are taken; the editor sees the same kind of failure that a
            // refusing host would give.
            if (refuseReady_) throw HostError("ready refused");
            return Json();
        });
        // Reads initialPath_ when called, so a test can set it after SetUp. A null JSON value
        // means that the launch named no file.
        commands_.add("get_initial_path", [this](const Json&) { return initialPath_ ? Json(*initialPath_) : Json(); });
    }

    // Writes a valid document with the given title and returns its path. The temporary stream
    // closes at the end of its statement, so the file is complete on return.
    std::string writeDiagram(const char* name, const std::string& title) {
        const std::string file = folder_.filePath(QString::fromUtf8(name)).toStdString();
        std::ofstream(file, std::ios::binary) << writeDocumentFile(newDocument({.title = title}));
        return file;
    }

    Editor& startEditor() {
        // emplace destroys an editor that is still there before it builds the new one, so the same
        // window can be started again within a test.
        editor_.emplace(files_, events_, commands_, window_);
        window_.show();
        editor_->start();
        return *editor_;
    }

    void makeDirty() {
        // Commits straight to the store, which changes the document without writing a file and so
        // leaves it dirty. The future is awaited with the event loop running.
        QFuture<void> done =
            editor_->store().commit(Json::array({{{"type", "addNode"}, {"node", {{"label", "unsaved"}}}}}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return done.isFinished(); }, 10000));
        ASSERT_TRUE(editor_->store().dirty());
    }

    QTemporaryDir folder_;
    DesktopHostServices files_;
    HostEvents events_;
    HostCommands commands_;
    MainWindow window_;
    // Declared after the services, registries and window it is built on, so it is destroyed before
    // them when the fixture goes.
    std::optional<Editor> editor_;
    std::optional<std::string> initialPath_;
    bool refuseReady_ = false;
    // First the count for IPC requests, then the one for open-path events; both stay 0 if
    // readiness is never declared.
    std::pair<std::size_t, std::size_t> listenersAtReady_{0, 0};
};

TEST_F(EditorTest, ClosingACleanDocumentAsksNothing) {
    startEditor();
    // Cancel would keep the window open, so an unwanted question would show in the result of
    // close() as well as in the list.
    QuestionAnswerer answerer(QMessageBox::Cancel);
    EXPECT_TRUE(window_.close());
    EXPECT_TRUE(answerer.asked.empty());
    EXPECT_FALSE(window_.isVisible());
}

TEST_F(EditorTest, ClosingWithUnsavedChangesAsksAndHonoursTheAnswer) {
    startEditor();
    makeDirty();
    const Json before = toJson(editor_->store().document());

    {
        // The block ends this answerer before the next one starts; otherwise its Cancel could
        // answer the second question too.
        QuestionAnswerer cancel(QMessageBox::Cancel);
        EXPECT_FALSE(window_.close());
        EXPECT_EQ(cancel.asked, std::vector<std::string>{kCloseQuestion});
        // Three ways out: Save writes first, Ok closes without saving and Cancel keeps the window.
        EXPECT_EQ(cancel.buttons, QMessageBox::Save | QMessageBox::Ok | QMessageBox::Cancel);
    }
    EXPECT_TRUE(window_.isVisible());
    EXPECT_TRUE(editor_->store().dirty());
    EXPECT_EQ(toJson(editor_->store().document()), before);

    QuestionAnswerer ok(QMessageBox::Ok);
    EXPECT_TRUE(window_.close());
    EXPECT_EQ(ok.asked, std::vector<std::string>{kCloseQuestion});
    EXPECT_FALSE(window_.isVisible());
}

// Save in the close question saves first and closes only once the file is
// written; a save that fails keeps the window and the changes.
TEST_F(EditorTest, SaveInTheCloseQuestionClosesOnlyAfterTheFileIsWritten) {
    startEditor();
    // A path under a regular file: the save cannot write it.
    std::ofstream(folder_.filePath(QStringLiteral("plain")).toStdString()) << "not a folder";
    const std::string unwritable = folder_.filePath(QStringLiteral("plain/x.quillory.json")).toStdString();
    // Puts in a document that counts as unsaved and already has a path, so Save knows where to
    // write.
    editor_->store().restoreUnsaved(newDocument({.title = "Mine"}), unwritable);
    {
        QuestionAnswerer save(QMessageBox::Save);
        // close() returns false even though Save was chosen: the save is still to finish, and the
        // window may go only after it succeeds.
        EXPECT_FALSE(window_.close());
        // Waits for both the store and the file commands to be idle, so the checks below see the
        // state after the failed save and not during it. The answerer lives through the wait and
        // would record a second question.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !editor_->store().busy() && !editor_->shell().fileCommands().saving(); }, 10000));
        EXPECT_EQ(save.asked, std::vector<std::string>{kCloseQuestion});
    }
    EXPECT_TRUE(window_.isVisible());
    EXPECT_TRUE(editor_->store().dirty());

    const std::string file = folder_.filePath(QStringLiteral("close.quillory.json")).toStdString();
    editor_->store().restoreUnsaved(newDocument({.title = "Mine"}), file);
    QuestionAnswerer save(QMessageBox::Save);
    EXPECT_FALSE(window_.close());
    // The window goes by itself once the file is written. By then the document is no longer dirty,
    // so that second close asks nothing and the list still has one entry.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window_.isVisible(); }, 10000));
    EXPECT_EQ(save.asked, std::vector<std::string>{kCloseQuestion});
    EXPECT_FALSE(editor_->store().dirty());
    // Reads the file back through validation, which shows that the window closed on a complete
    // document with the right title.
    EXPECT_EQ(validateDocument(Json::parse(std::ifstream(file))).title, "Mine");
}

TEST_F(EditorTest, SavingAgainMakesTheCloseQuestionGoAway) {
    startEditor();
    makeDirty();
    // Saves through the store and not through the question, so the next close depends on the dirty
    // state alone.
    QFuture<std::string> saved =
        editor_->store().saveDocument(folder_.filePath(QStringLiteral("saved.quillory.json")).toStdString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return saved.isFinished(); }, 10000));
    QuestionAnswerer answerer(QMessageBox::Cancel);
    EXPECT_TRUE(window_.close());
    EXPECT_TRUE(answerer.asked.empty());
}

TEST_F(EditorTest, ClosingAfterTheEditorIsGoneAsksNothing) {
    startEditor();
    makeDirty();
    // The window outlives the editor here. The unsaved changes went with the store, so closing
    // must not ask about them or reach for the editor.
    editor_.reset();
    QuestionAnswerer answerer(QMessageBox::Cancel);
    EXPECT_TRUE(window_.close());
    EXPECT_TRUE(answerer.asked.empty());
}

TEST_F(EditorTest, DeclaresReadinessOnlyWithBothListenersInPlace) {
    startEditor();
    // The counts come from inside the readiness command, so {1, 1} means that both listeners were
    // registered before the call.
    EXPECT_EQ(listenersAtReady_, (std::pair<std::size_t, std::size_t>{1, 1}));
    EXPECT_EQ(editor_->store().status(), "Ready");
    // Taking the editor down removes its listeners.
    editor_.reset();
    EXPECT_EQ(events_.listenerCount(kIpcRequestEvent), 0u);
    EXPECT_EQ(events_.listenerCount(kOpenPathEvent), 0u);
}

TEST_F(EditorTest, AReadinessFailureGoesToTheStatusLineAndRemovesTheListeners) {
    // Has to be set before startEditor, because start() is what declares readiness.
    refuseReady_ = true;
    startEditor();
    // The text of the HostError becomes the status as it is, and the listeners are taken away
    // although the editor itself lives on.
    EXPECT_EQ(editor_->store().status(), "ready refused");
    EXPECT_EQ(events_.listenerCount(kIpcRequestEvent), 0u);
    EXPECT_EQ(events_.listenerCount(kOpenPathEvent), 0u);
}

TEST_F(EditorTest, OpensTheInitialFileOrShowsWhyNot) {
    struct Case {
        const char* name;
        std::optional<std::string> initial;
        std::string title;
        std::string statusStart;
    };
    const std::string good = writeDiagram("start.quillory.json", "Start");
    const std::string missing = folder_.filePath(QStringLiteral("missing.quillory.json")).toStdString();
    const std::vector<Case> cases = {
        {"no initial path", std::nullopt, "Untitled diagram", "Ready"},
        {"a diagram", good, "Start", "Opened " + good},
        {"a file that cannot be read", missing, "Untitled diagram", "Could not open " + missing + ": "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Ends the previous case's editor first, so the next one starts with a new store and its
        // own initial path.
        editor_.reset();
        initialPath_ = c.initial;
        startEditor();
        // Compares only the start of the status, because the reason after "Could not open ...: "
        // comes from the failed read and is not fixed here.
        EXPECT_TRUE(QTest::qWaitFor([&] { return editor_->store().status().rfind(c.statusStart, 0) == 0; }, 10000))
            << editor_->store().status();
        EXPECT_EQ(editor_->store().document().title, c.title);
        EXPECT_TRUE(window_.isVisible());  // no question stood in the way
    }
}

TEST_F(EditorTest, StartReopensTheLastDocumentWhenTheLaunchNamesNone) {
    struct Case {
        const char* name;
        bool lastExists;
        std::optional<std::string> initial;
        std::string title;
    };
    const std::string given = writeDiagram("given.quillory.json", "Given");
    const std::vector<Case> cases = {
        {"the last document", true, std::nullopt, "Last"},
        {"the launch's file instead", true, given, "Given"},
        {"a last document that is gone", false, std::nullopt, "Untitled diagram"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editor_.reset();
        // Written anew for each case, since a case may delete it. Deleting it after writing leaves
        // a well-formed path in the settings with no file behind it.
        const std::string last = writeDiagram("last.quillory.json", "Last");
        if (!c.lastExists) std::remove(last.c_str());
        // The recent files are stored before the start, because that is where the editor finds the
        // last document. With an initial path set, as in the second case, that file wins over this
        // entry.
        QSettings().setValue(QStringLiteral("recentFiles"), QStringList{QString::fromStdString(last)});
        initialPath_ = c.initial;
        startEditor();
        EXPECT_TRUE(QTest::qWaitFor([&] { return editor_->store().document().title == c.title; }, 10000))
            << editor_->store().document().title;
        // Reopening must not count as a change, or the next close would ask about a document that
        // nobody touched.
        EXPECT_FALSE(editor_->store().dirty());
    }
}

TEST_F(EditorTest, TheWindowTitleNamesTheFileAndItsUnsavedMark) {
    startEditor();
    EXPECT_EQ(window_.windowTitle(), QStringLiteral("Untitled.quillory.json \u2014 Quillory"));
    // The file name and the document title differ, plan.quillory.json against Plan, so the check
    // below shows that the window uses the file name.
    editor_->openPath(writeDiagram("plan.quillory.json", "Plan"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor_->store().document().title == "Plan"; }, 10000));
    EXPECT_EQ(window_.windowTitle(), QStringLiteral("plan.quillory.json \u2014 Quillory"));
    makeDirty();
    // An unsaved change puts a bullet between the file name and the dash.
    EXPECT_EQ(window_.windowTitle(), QStringLiteral("plan.quillory.json \u2022 \u2014 Quillory"));
}

TEST_F(EditorTest, ControlWAndControlQCloseThroughTheDiscardQuestion) {
    for (const Qt::Key key : {Qt::Key_W, Qt::Key_Q}) {
        SCOPED_TRACE(key == Qt::Key_W ? "Control+W" : "Control+Q");
        editor_.reset();
        startEditor();
        makeDirty();
        QWidget* canvas = editor_->shell().canvas();
        // Key events act on the focused widget of the active window, so the canvas must really
        // have the focus before a key is sent.
        window_.activateWindow();
        canvas->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == canvas; }, 2000));
        {
            QuestionAnswerer cancel(QMessageBox::Cancel);
            // The question runs its own event loop inside this call, so it has been asked and
            // answered when keyClick returns and needs no further wait.
            QTest::keyClick(canvas, key, Qt::ControlModifier);
            EXPECT_EQ(cancel.asked, std::vector<std::string>{kCloseQuestion});
        }
        EXPECT_TRUE(window_.isVisible());
        EXPECT_TRUE(editor_->store().dirty());
        QuestionAnswerer ok(QMessageBox::Ok);
        QTest::keyClick(canvas, key, Qt::ControlModifier);
        EXPECT_FALSE(window_.isVisible());
        window_.show();
    }
}

// A file handed over by a second launch goes through the discard question
// while there are unsaved changes; without them it opens at once.
TEST_F(EditorTest, TheOpenPathEventAsksBeforeReplacingUnsavedChanges) {
    startEditor();
    makeDirty();
    // A snapshot as JSON, so the comparison after Cancel covers the whole document and not just
    // its title.
    const Json before = toJson(editor_->store().document());
    const std::string file = writeDiagram("handed.quillory.json", "Handed");
    {
        QuestionAnswerer cancel(QMessageBox::Cancel);
        // emitEvent returns a value when delivery fails; having none means that the listener took
        // the event.
        ASSERT_FALSE(events_.emitEvent(kOpenPathEvent, file).has_value());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !cancel.asked.empty(); }, 10000));
        EXPECT_EQ(cancel.asked, std::vector<std::string>{"Discard unsaved changes?"});
        EXPECT_EQ(cancel.buttons, QMessageBox::Save | QMessageBox::Ok | QMessageBox::Cancel);
    }
    // Lets work that is still queued run first, so a replacement that came late would show in the
    // checks below.
    QCoreApplication::processEvents();
    EXPECT_EQ(toJson(editor_->store().document()), before);
    EXPECT_TRUE(editor_->store().dirty());
    // Cancel must also keep the history, so the unsaved change can still be undone.
    EXPECT_TRUE(editor_->store().history().canUndo());

    // It takes the shell's open flow: the tool and the selection end with it.
    editor_->shell().setConnectMode(true);
    // Connect mode and a selection are set up on purpose, so that their being gone after the open
    // shows which flow was taken.
    editor_->shell().selection().set({"n"}, {});
    QuestionAnswerer ok(QMessageBox::Ok);
    ASSERT_FALSE(events_.emitEvent(kOpenPathEvent, file).has_value());
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor_->store().filePath() == file; }, 10000));
    EXPECT_EQ(ok.asked, std::vector<std::string>{"Discard unsaved changes?"});
    EXPECT_EQ(editor_->store().document().title, "Handed");
    EXPECT_FALSE(editor_->store().dirty());
    EXPECT_FALSE(editor_->shell().connectMode());
    EXPECT_TRUE(editor_->shell().selection().empty());

    // Clean: no question. A path that cannot be opened leaves the document.
    ASSERT_FALSE(events_.emitEvent(kOpenPathEvent, file + ".missing").has_value());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return editor_->store().status().rfind("Could not open " + file + ".missing: ", 0) == 0; }, 10000));
    // The Ok answerer is still running, so a count that stays at 1 shows that the failed open
    // asked nothing.
    EXPECT_EQ(ok.asked.size(), 1u);
    EXPECT_EQ(editor_->store().filePath(), file);
}

// Mouse events on the canvas at canvas points, with the buttons held.
void sendCanvasMouse(CanvasView& canvas, QEvent::Type type, QPointF scenePoint, Qt::MouseButtons buttons) {
    const QPointF point = canvas.mapFromScene(scenePoint);
    // A Qt move event names no button of its own; the held ones are passed in buttons. A release
    // names the left button while buttons no longer holds it.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, point, canvas.viewport()->mapToGlobal(point), button, buttons, Qt::NoModifier);
    // Sent to the viewport, because a scroll area receives its mouse events there and not on the
    // outer widget.
    QApplication::sendEvent(canvas.viewport(), &event);
}

// A person drags one node while an agent's batch for another lands through
// the agent channel: both changes stay, as two steps of history in the
// order they landed, and the drag is neither lost nor applied twice.
TEST_F(EditorTest, AnAgentsBatchLandingDuringADragKeepsBothChanges) {
    std::vector<Json> responses;
    // Stands in for the host command through which the editor returns its answer to an agent, and
    // keeps each payload so the test can wait for it and read it.
    commands_.add(kCompleteDesktopIpcRequestCommand, [&responses](const Json& payload) {
        responses.push_back(payload);
        return Json();
    });
    Document document = newDocument({.title = "Shared"});
    // Node a covers x from 0 to 180 and y from 0 to 90, and b starts at x 400, so a press at (90,
    // 45) lands in the middle of a and well away from b.
    for (const auto& [id, x] : {std::pair{"a", 0.0}, std::pair{"b", 400.0}}) {
        DiagramNode node;
        node.id = id;
        node.label = id;
        node.position = Point{x, 0};
        node.size = Size{180, 90};
        document.nodes.push_back(std::make_shared<const DiagramNode>(std::move(node)));
    }
    const std::string file = folder_.filePath(QStringLiteral("shared.quillory.json")).toStdString();
    std::ofstream(file, std::ios::binary) << writeDocumentFile(document);
    initialPath_ = file;
    Editor& editor = startEditor();
    DocumentStore& store = editor.store();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !store.busy() && store.filePath() == file; }, 10000));
    CanvasView& canvas = *editor.shell().canvas();
    // At zoom 1 a step in canvas points is the same number of pixels, so the drag distances below
    // are not scaled.
    canvas.setZoom(1);
    canvas.centreOn(QPointF(300, 150));
    // The press needs something to hit, and the item for a node may appear some time after the
    // document is loaded.
    ASSERT_TRUE(QTest::qWaitFor([&] { return canvas.rooms().nodeItem("a") != nullptr; }, 5000));
    const std::int64_t before = store.document().revision;

    sendCanvasMouse(canvas, QEvent::MouseButtonPress, QPointF(90, 45), Qt::LeftButton);
    // Moves the pointer by (40, 30) with the button held, so a drag is under way before the
    // agent's batch arrives.
    sendCanvasMouse(canvas, QEvent::MouseMove, QPointF(130, 75), Qt::LeftButton);
    // The agent's batch arrives and lands while the button is still down.
    const Json request = {
        {"id", "agent-1"},
        {"command",
         {{"type", "applyOperations"},
          {"path", file},
          {"operations",
           Json::array({{{"type", "moveNode"}, {"nodeId", "b"}, {"position", {{"x", 400}, {"y", 300}}}}})}}}};
    ASSERT_FALSE(events_.emitEvent(kIpcRequestEvent, request).has_value());
    // Waits for the answer as well as an idle store, since either may come first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !responses.empty() && !store.busy(); }, 10000));
    EXPECT_TRUE(responses.front()["response"].value("ok", false)) << responses.front().dump();
    // One step for the agent's batch: the drag in progress has not touched the stored document
    // yet.
    EXPECT_EQ(store.document().revision, before + 1);
    sendCanvasMouse(canvas, QEvent::MouseMove, QPointF(180, 110), Qt::LeftButton);
    sendCanvasMouse(canvas, QEvent::MouseMove, QPointF(241, 126), Qt::LeftButton);
    sendCanvasMouse(canvas, QEvent::MouseButtonRelease, QPointF(241, 126), Qt::NoButton);
    // The whole drag becomes one more revision at the release, however many moves it took.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !store.busy() && store.document().revision == before + 2; }, 10000));

    // Looks the node up in the store's current document at each call, so it can be used again
    // after every undo. A missing node gives (-1, -1), which matches none of the expected
    // positions.
    const auto position = [&store](const char* id) {
        for (const auto& node : store.document().nodes) {
            if (node->id == id) return node->position;
        }
        return Point{-1, -1};
    };
    // Moved by (151, 81), on the grid.
    EXPECT_EQ(position("a"), (Point{150, 80}));
    EXPECT_EQ(position("b"), (Point{400, 300}));
    // The agent's write reached the file; the person's drag is unsaved.
    const Document saved = readDocumentText(files_.readDiagramFile(file));
    EXPECT_EQ(saved.nodes.at(1)->position, (Point{400, 300}));
    EXPECT_EQ(saved.nodes.at(0)->position, (Point{0, 0}));
    // Undo takes back the drag first, then the agent's move.
    store.undo();
    EXPECT_EQ(position("a"), (Point{0, 0}));
    EXPECT_EQ(position("b"), (Point{400, 300}));
    store.undo();
    // After the second undo b is back at x 400, y 0, where the file first had it.
    EXPECT_EQ(position("b"), (Point{400, 0}));
    // And no step more.
    const std::int64_t atStart = store.document().revision;
    store.undo();
    // With the history used up, undo must leave the revision as it is and not commit an empty
    // step.
    EXPECT_EQ(store.document().revision, atStart);
}

TEST_F(EditorTest, TheAppThemeReachesTheWindowAndIsStored) {
    startEditor();
    struct Case {
        AppThemePreference preference;
        const char* stored;
    };
    // System comes last, so it has to lift the light palette forced just before and not merely
    // leave the window as it started.
    for (const Case& c : {Case{AppThemePreference::Dark, "dark"}, Case{AppThemePreference::Light, "light"},
                          Case{AppThemePreference::System, "system"}}) {
        SCOPED_TRACE(c.stored);
        editor_->shell().setAppThemePreference(c.preference);
        EXPECT_EQ(QSettings().value(QStringLiteral("quillory-app-theme")).toString(), QString::fromUtf8(c.stored));
        // The window is forced to the theme, or follows the system again.
        const QPalette expected =
            c.preference == AppThemePreference::System
                ? QApplication::palette()
                : shellPalette(c.preference == AppThemePreference::Dark ? ResolvedTheme::Dark : ResolvedTheme::Light);
        // Compares the Window colour as a sample of the palette, taken from the application for
        // System and from shellPalette for the forced themes.
        EXPECT_EQ(window_.palette().color(QPalette::Window), expected.color(QPalette::Window));
    }
}

TEST(WidgetWindowControlTest, SettingTheThemeOfAGoneWindowIsRefused) {
    auto gone = std::make_unique<QWidget>();
    // The control is made while the window exists and used after it is gone, so it must notice the
    // loss at the call and report it instead of touching the destroyed widget.
    WidgetWindowControl control(gone.get());
    gone.reset();
    try {
        control.setTheme(WindowTheme::Dark);
        // Reached only if setTheme returned normally, which counts as a failure here.
        ADD_FAILURE() << "no error";
    } catch (const HostError& error) {
        EXPECT_STREQ(error.what(), "Window not found: main");
    }
}

TEST(MainWindowTest, HasItsTitleSizeAndMinimum) {
    MainWindow window;
    window.show();
    EXPECT_EQ(window.objectName(), QStringLiteral("main"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Quillory"));
    EXPECT_EQ(window.size(), QSize(1440, 900));
    // Asks for less than the minimum in both directions; the window stops at 1000 by 650 and does
    // not take 400 by 300.
    window.resize(400, 300);
    EXPECT_EQ(window.size(), QSize(1000, 650));
}

}  // namespace
}  // namespace quillory
