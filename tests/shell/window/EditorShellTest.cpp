// The editor shell as a whole window on a real Document store, offscreen:
// its bars follow the store, its toolbar and shortcuts run the person's
// commands, the app theme follows the preference and the desktop's scheme,
// the narrow layout applies below its width, and a new user's session
// survives saving and reopening.

#include "shell/window/EditorShell.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "canvas/tools/LabelEditor.h"
#include "canvas/view/CanvasView.h"
#include "canvas/view/SceneSync.h"
#include "document/DocumentFactory.h"
#include "document/DocumentJson.h"
#include "shell/look/ShellPalette.h"
#include "shell/look/SystemColorScheme.h"
#include "store/DocumentStore.h"
#include "support/DocumentBuilder.h"

#include "ShellTestFixture.h"

namespace quillory {
namespace {

using testing::makeDocument;
using testing::makeEdge;
using testing::makeNode;
using namespace shell_testing;

// Builds the editor shell around a document store and a scripted host, and checks bar texts,
// button states, colours, widths and dialogs after changes. Many tests run a table: in some the
// rows follow on from each other, in others the loop sets up a fresh start for each row, so look
// at the loop before moving a row. Changes come through the store, the shell's commands or mouse
// and key events. Results are read from the shell's accessors and from widgets found by object
// name. The last test saves a session in one window and reopens it in a second.
TEST(ShellFileNameTest, NamesTheFileAndMarksUnsavedChanges) {
    struct Case {
        std::optional<std::string> path;
        bool dirty;
        std::string expected;
    };
    // Both kinds of slash end the folder part: C:\work\plan.quillory.json gives
    // plan.quillory.json. Without a path the name is Untitled.quillory.json, and unsaved changes
    // add a blank and a bullet to either.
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

// The rows tell one story: each starts from what the row before left in the store, so revisions
// and counts are running values.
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
    // Saving keeps revision 2 and takes the bullet away. Undo goes on to revision 3 and not back
    // to 1, drops b together with its edge and brings the bullet back. The agent's change makes it
    // 4, and loading another document starts again at 0.
    const std::vector<Step> steps = {
        {"start", [] {}, "Untitled.quillory.json", "Revision 0", "0 nodes", "0 edges", "Ready"},
        {"a person's edit", [&] { finish(store_.commit(Json::array({addNodeJson("a")}))); },
         QString::fromUtf8("Untitled.quillory.json \u2022"), "Revision 1", "1 nodes", "0 edges", "Revision 1"},
        {"a node and an edge",
         [&] {
             // The node comes before the edge that names it. Both are in one commit, which costs
             // one revision and is later undone as one step.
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
             // The true asks for the change to be written as well, to the file named by the
             // earlier save. That takes the bullet off the name and makes the status say saved.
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

// A person's failure stays on the status line while agents report, until
// the person acts in the window; the store (what agents read) has the
// agent's text all along.
TEST_F(EditorShellTest, AFailureStaysShownUntilThePersonsNextAction) {
    CanvasView& canvas = *shell_.canvas();
    auto* title = shell_.findChild<QLineEdit*>(QStringLiteral("Title"));
    ASSERT_NE(title, nullptr);
    const QLabel* line = shell_.findChild<QLabel*>(QStringLiteral("statusText"));
    ASSERT_NE(line, nullptr);
    struct Case {
        const char* name;
        std::function<void()> act;
    };
    // Five ways for the person to act: mouse and keys on the canvas, a key in a field, a view key
    // and a toolbar click. The texts they leave are not fixed here; the line just has to agree
    // with the store again afterwards.
    const Case cases[] = {
        {"a click on the canvas", [&] { clickCanvas(canvas, QPointF(-400, -400)); }},
        {"a key on the canvas", [&] { press(&canvas, Qt::Key_Right); }},
        {"a key in a field", [&] { press(title, Qt::Key_End); }},
        {"a view key", [&] { press(&canvas, Qt::Key_1, Qt::ControlModifier); }},
        {"a click on a toolbar button",
         [&] { QTest::mouseClick(shell_.toolbarButton(ToolbarAction::FitView), Qt::LeftButton); }},
    };
    // Numbers the agent's nodes agent1 to agent5, since the document is kept through the loop and
    // a repeated id would clash.
    int agentNodes = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Carries the case's name, so a failure left over from the row before cannot pass for this
        // one.
        const std::string failure = std::string("Could not save plan.quillory.json: disk full, ") + c.name;
        store_.setStatus(failure, StatusKind::Failure);
        const std::string nodeId = "agent" + std::to_string(++agentNodes);
        // The agent's commit replaces the store's status. From here the two differ on purpose: the
        // store has the agent's text as Info, while the shell still shows the failure and puts the
        // agent's text in the tooltip.
        finish(store_.commitWithOptions(Json::array({addNodeJson(nodeId)}),
                                        CommitOptions{std::nullopt, ChangeSource::Agent, false, {}}));
        const std::string agentText = store_.status();
        // With equal texts the checks below could not tell which of the two the line shows.
        ASSERT_NE(agentText, failure);
        EXPECT_EQ(store_.statusKind(), StatusKind::Info);
        EXPECT_EQ(shell_.statusText().toStdString(), failure);
        EXPECT_TRUE(shell_.statusShowsFailure());
        EXPECT_TRUE(line->toolTip().contains(QString::fromStdString(agentText))) << line->toolTip().toStdString();

        // Neither a pointer passing over the canvas nor a modifier alone is an action.
        QTest::mouseMove(canvas.viewport(), QPoint(40, 40));
        press(&canvas, Qt::Key_Shift);
        EXPECT_EQ(shell_.statusText().toStdString(), failure);

        c.act();
        settle();
        EXPECT_EQ(shell_.statusText().toStdString(), store_.status());
        EXPECT_FALSE(shell_.statusShowsFailure());
        EXPECT_TRUE(line->toolTip().isEmpty());
    }
}

// The name is 134 characters long. The label gets a shortened text that ends in an ellipsis and
// fits 180 pixels, while the accessor still gives the whole name.
TEST_F(EditorShellTest, CutsALongFileNameButKeepsItWhole) {
    const std::string name = std::string(120, 'n') + ".quillory.json";
    store_.load(newDocument({.title = "Long"}), path(name));
    const QString drawn = shown("fileName");
    EXPECT_EQ(shell_.fileNameText(), QString::fromStdString(name));
    EXPECT_LT(drawn.size(), shell_.fileNameText().size());
    EXPECT_TRUE(drawn.endsWith(QChar(0x2026))) << drawn.toStdString();
    // Measured with the label's own font, since the same text has another width in another font.
    EXPECT_LE(shell_.findChild<QLabel*>(QStringLiteral("fileName"))->fontMetrics().horizontalAdvance(drawn), 180);

    // A short name after a long one has to come back whole, with no ellipsis left over.
    store_.load(newDocument({.title = "Short"}), path("a.quillory.json"));
    EXPECT_EQ(shown("fileName"), QStringLiteral("a.quillory.json"));
}

TEST_F(EditorShellTest, ToolbarButtonsFollowTheDocumentHistoryAndSelection) {
    struct Step {
        const char* name;
        std::function<void()> act;
        bool undo;
        bool redo;
        bool remove;
        bool autoLayout;
    };
    // The rows follow on from each other. Undo and redo follow the history, and auto layout needs
    // nodes in the document. Delete follows the selection alone: after the undo a is gone from the
    // document but still selected, and no connector e was ever added, yet the button is on in both
    // rows.
    const std::vector<Step> steps = {
        {"an empty document", [] {}, false, false, false, false},
        {"a node added", [&] { finish(store_.commit(Json::array({addNodeJson("a")}))); }, true, false, false, true},
        {"the node selected", [&] { shell_.selection().set({"a"}, {}); }, true, false, true, true},
        {"undone", [&] { store_.undo(); }, false, true, true, false},
        {"selection emptied", [&] { shell_.selection().clear(); }, false, true, false, false},
        {"a connector selected", [&] { shell_.selection().set({}, {"e"}); }, false, true, true, false},
        {"redone", [&] { store_.redo(); }, true, false, true, true},
        {"a new document",
         [&] {
             // The answer has to be in place before the command that asks the question.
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
        // These are of use on an empty document too, so no step may switch them off.
        for (ToolbarAction always :
             {ToolbarAction::New, ToolbarAction::Open, ToolbarAction::Save, ToolbarAction::SaveAs,
              ToolbarAction::FitView, ToolbarAction::ExportSvg, ToolbarAction::ExportPng}) {
            EXPECT_TRUE(shell_.toolbarButton(always)->isEnabled());
        }
    }
    // A disabled button does nothing when clicked.
    QTest::mouseClick(shell_.toolbarButton(ToolbarAction::AutoLayout), Qt::LeftButton);
    settle();
    // The new document starts at revision 0, so a layout that ran and committed after all would
    // show as a higher number.
    EXPECT_EQ(store_.document().revision, 0);
}

TEST_F(EditorShellTest, ShortcutsActByFocusAndKeepTextFieldsTheirOwnKeys) {
    // Stand-ins for the inspector's fields: a line, a text area.
    auto* line = new QLineEdit(shell_.findChild<QWidget*>(QStringLiteral("inspector")));
    auto* area = new QPlainTextEdit(shell_.findChild<QWidget*>(QStringLiteral("inspector")));
    // Widgets added to a parent that is already visible start hidden, and a hidden widget cannot
    // take the focus that the keys need.
    line->show();
    area->show();
    auto* dropDown = shell_.findChild<QComboBox*>(QStringLiteral("diagramTheme"));

    enum class Focus { Canvas, Line, Area, DropDown };
    // Where a key changes nothing, the row repeats the starting values: three nodes, no redo step,
    // abc, no dialogs and connect mode on.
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
        // Loading leaves no history, so the commit of c is the one step Mod+Z can take back: three
        // nodes become two, and one redo step appears. No path is given either, so Mod+S has to
        // ask for one and counts as one save dialog.
        store_.load(makeDocument({makeNode("a", 0, 0), makeNode("b", 300, 0)}));
        finish(store_.commit(Json::array({addNodeJson("c")})));
        shell_.selection().set({"a"}, {});
        shell_.setConnectMode(true);
        // The host collects its dialogs over the whole test, so the counts start again for each
        // row.
        host_.saveDialogs.clear();
        host_.openDialogs = 0;
        line->setText(QStringLiteral("abc"));
        area->setPlainText(QStringLiteral("abc"));
        // Fixes where the editing keys act: Delete at the start of abc leaves bc. setText puts the
        // line's cursor at the end, where Backspace leaves ab.
        area->moveCursor(QTextCursor::Start);

        // The casts give all branches one type, as the conditional operator needs; pointers to
        // different widget classes do not convert to one another.
        QWidget* target = c.focus == Focus::Canvas ? static_cast<QWidget*>(shell_.canvas())
                          : c.focus == Focus::Line ? static_cast<QWidget*>(line)
                          : c.focus == Focus::Area ? static_cast<QWidget*>(area)
                                                   : static_cast<QWidget*>(dropDown);
        press(target, c.key, c.modifiers);
        settle();

        EXPECT_EQ(store_.document().nodes.size(), c.nodes);
        EXPECT_EQ(store_.history().futureSize(), c.futureSize);
        // The canvas and the drop-down have no text to read, so the constant stands in and matches
        // the abc of their rows.
        const QString fieldText = c.focus == Focus::Line   ? line->text()
                                  : c.focus == Focus::Area ? area->toPlainText()
                                                           : QStringLiteral("abc");
        EXPECT_EQ(fieldText, c.fieldText);
        EXPECT_EQ(static_cast<int>(host_.saveDialogs.size()), c.saveDialogs);
        EXPECT_EQ(host_.openDialogs, c.openDialogs);
        EXPECT_EQ(shell_.connectMode(), c.connectMode);
    }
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
    // One window goes through the rows: dark, light, light, dark. The fixed preferences are set
    // against the opposite desktop, so a window that wrongly followed the desktop would show it.
    const std::vector<Case> cases = {
        {"system follows a dark desktop", AppThemePreference::System, ResolvedTheme::Dark, ResolvedTheme::Dark,
         "system"},
        {"system follows it back", AppThemePreference::System, ResolvedTheme::Light, ResolvedTheme::Light, "system"},
        {"light stays light on a dark desktop", AppThemePreference::Light, ResolvedTheme::Dark, ResolvedTheme::Light,
         "light"},
        {"dark on a light desktop", AppThemePreference::Dark, ResolvedTheme::Light, ResolvedTheme::Dark, "dark"},
    };
    std::vector<ResolvedTheme> published;
    QObject::connect(&shell_, &EditorShell::appThemeChanged, [&](ResolvedTheme theme) { published.push_back(theme); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The preference is set first, so that the desktop's change arrives with it in force and
        // is followed or ignored accordingly.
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
        // What is stored is the preference and not the theme it leads to: the first row stores
        // system although the window turns dark.
        EXPECT_EQ(settings_.value(QStringLiteral("quillory-app-theme")).toString(), QString::fromUtf8(c.stored));
        // The drop-down shows the stored word with a capital first letter, so system reads System.
        EXPECT_EQ(shell_.findChild<QComboBox*>(QStringLiteral("appTheme"))->currentText(),
                  QString::fromUtf8(c.stored).replace(0, 1, QString::fromUtf8(c.stored).at(0).toUpper()));
        ASSERT_FALSE(published.empty());
        // The last announcement is checked and not how many there were: the third row goes from
        // light to light and may announce nothing new.
        EXPECT_EQ(published.back(), c.expected);
    }
}

// The setting has to be there before the shell is built, so each row makes its own shell instead
// of using the fixture's.
TEST(EditorShellStartTest, TheStoredPreferenceDecidesTheFirstTheme) {
    struct Case {
        const char* stored;  // nullptr: nothing stored
        ResolvedTheme system;
        ResolvedTheme expected;
    };
    // An unknown word such as purple and a missing entry both lead to following the desktop, so a
    // dark desktop gives a dark window.
    const std::vector<Case> cases = {
        {"dark", ResolvedTheme::Light, ResolvedTheme::Dark},  {"light", ResolvedTheme::Dark, ResolvedTheme::Light},
        {"system", ResolvedTheme::Dark, ResolvedTheme::Dark}, {"purple", ResolvedTheme::Dark, ResolvedTheme::Dark},
        {nullptr, ResolvedTheme::Dark, ResolvedTheme::Dark},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(nothing)");
        // A new folder for each row keeps the value stored in one row out of the next. Being
        // declared first it is removed last, after the settings object that uses a file in it.
        QTemporaryDir folder;
        QSettings settings(folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
        if (c.stored) settings.setValue(QStringLiteral("quillory-app-theme"), QString::fromUtf8(c.stored));
        FixedColorScheme system(c.system);
        ScriptedHost host;
        DocumentStore store(host);
        // Before the shell is ever shown, its colours are the theme's.
        EditorSession session;
        // The store, session, host, settings and colour scheme are declared above the shell, so
        // they are destroyed after it.
        EditorShell shell(store, session, host, settings, system);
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
    // 1150 and 1151 pin the border from both sides: the first is narrow, the second is not. The
    // widths go wide, narrow, wide, narrow, so the rules have to be taken back as well as applied.
    const std::vector<Case> cases = {
        {1440, false, 280, 88}, {1150, true, 250, 76}, {1151, false, 280, 88}, {1100, true, 250, 76}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        shell_.resize(c.width, 800);
        // Lets the resize and the layout that follows it run before the widths are read.
        QCoreApplication::processEvents();
        EXPECT_EQ(shell_.narrowLayout(), c.narrow);
        EXPECT_EQ(shell_.findChild<QWidget*>(QStringLiteral("inspector"))->width(), c.inspector);
        EXPECT_EQ(shell_.findChild<QComboBox*>(QStringLiteral("appTheme"))->width(), c.dropDown);
        EXPECT_EQ(shell_.findChild<QWidget*>(QStringLiteral("shapePalette"))->width(), 56);
        // A lower bound and not an exact width: at 1100 pixels the inspector's 250 and the
        // palette's 56 leave at most 794.
        EXPECT_GE(shell_.canvas()->width(), c.narrow ? 380 : 400);
        // Counts visible labels, so it makes no difference whether the narrow layout hides the
        // captions or removes them.
        int captions = 0;
        for (const QLabel* label :
             shell_.findChild<QWidget*>(QStringLiteral("appearanceSettings"))->findChildren<QLabel*>()) {
            if (label->isVisible()) ++captions;
        }
        EXPECT_EQ(captions, c.narrow ? 0 : 3);
    }
}

// --- A person's session -----------------------------------------------------------

TEST_F(EditorShellTest, ANewUsersSessionSurvivesSaveAndReopen) {
    CanvasView& canvas = *shell_.canvas();
    // Reads the store at each call and returns a copy. A box taken after a drag therefore shows
    // the new place, while one taken before keeps the old values.
    const auto box = [&](std::size_t index) {
        const DiagramNode& node = *store_.document().nodes.at(index);
        return QRectF(node.position.x, node.position.y, node.size.width, node.size.height);
    };
    // Three shapes from the palette; each lands in the middle of the view,
    // on the one before, and is dragged aside.
    const std::vector<QPointF> moves = {{0, 0}, {320, 0}, {320, 260}};
    // i picks both the shape and its move: the Rectangle stays, the Database goes 320 to the
    // right, and the Cloud goes 320 to the right and 260 down.
    for (std::size_t i = 0; i < moves.size(); ++i) {
        QTest::mouseClick(shell_.paletteButton(std::array{NodeType::Rectangle, NodeType::Database, NodeType::Cloud}[i]),
                          Qt::LeftButton);
        settle();
        ASSERT_EQ(store_.document().nodes.size(), i + 1);
        // The first shape stays where it landed. Leaving here also keeps box(i - 1) further down
        // from being asked for a node before the first.
        if (moves[i].isNull()) continue;
        const QRectF start = box(i);
        dragOnCanvas(canvas, start.center(), start.center() + moves[i]);
        settle();
        // Where the pointer took it, on the nearest grid point (halves go up),
        // except along an edge of the node before: the smart guides keep it
        // lined up there.
        const QPointF moved = start.topLeft() + moves[i];
        const QRectF before = box(i - 1);
        // floor(v / 10 + 0.5) * 10 takes 125 to 130 and -125 to -120, where std::round would give
        // -130 for the second. x and y are decided apart, so a node can be lined up with its
        // neighbour in one and sit on the grid in the other.
        EXPECT_EQ(box(i).topLeft(),
                  QPointF(moved.x() == before.left() ? moved.x() : std::floor(moved.x() / 10 + 0.5) * 10,
                          moved.y() == before.top() ? moved.y() : std::floor(moved.y() / 10 + 0.5) * 10));
    }
    // Connected with the connection tool: from near one node's right side
    // to near the next one's left side.
    for (std::size_t i = 0; i + 1 < 3; ++i) {
        // Clicked anew for each connection, because finishing one ends connect mode, as the check
        // at the end of the loop confirms.
        QTest::mouseClick(shell_.connectionButton(), Qt::LeftButton);
        ASSERT_TRUE(canvas.session().connectMode());
        const QRectF from = box(i);
        const QRectF to = box(i + 1);
        // Five units inside the right edge, which is near enough to that side for the connector to
        // take the handle called right.
        clickCanvas(canvas, QPointF(from.right() - 5, from.center().y()));
        // The third node was dragged below the second, so the second connection ends near its
        // target's top edge and not its left one; the handle checked afterwards is top.
        clickCanvas(canvas, i == 0 ? QPointF(to.left() + 5, to.center().y()) : QPointF(to.center().x(), to.top() + 5));
        settle();
        EXPECT_FALSE(canvas.session().connectMode());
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
    ASSERT_NE(canvas.rooms().labelEditor().editor(), nullptr);
    // With the whole label selected, the typed name replaces it; otherwise Orders would be added
    // to the old text.
    canvas.rooms().labelEditor().editor()->selectAll();
    QTest::keyClicks(canvas.rooms().labelEditor().editor(), QStringLiteral("Orders"));
    QTest::keyClick(canvas.rooms().labelEditor().editor(), Qt::Key_Return);
    settle();
    EXPECT_EQ(store_.document().nodes.at(1)->label, "Orders");
    // The redo has to give this document's nodes back, and the undo before it those of
    // beforeRename.
    const Document renamed = store_.document();
    // Undone and redone with the keys.
    press(shell_.canvas(), Qt::Key_Z, Qt::ControlModifier);
    settle();
    // Compares the nodes alone, since an undo moves the revision on instead of restoring it.
    EXPECT_EQ(toJson(store_.document())["nodes"], toJson(beforeRename)["nodes"]);
    press(shell_.canvas(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    settle();
    EXPECT_EQ(toJson(store_.document())["nodes"], toJson(renamed)["nodes"]);

    // The name is given without an ending, yet the store's path has to become
    // session.quillory.json, so the ending is added during the save.
    host_.nextSave = path("session");
    press(shell_.canvas(), Qt::Key_S, Qt::ControlModifier);
    settle();
    const std::string saved = path("session.quillory.json");
    ASSERT_EQ(store_.filePath(), saved);
    // Taken after the save and before the window closes, to be compared with the reopened
    // document.
    const Document expected = store_.document();
    shell_.close();

    // A fresh window opens it again.
    ScriptedHost host;
    DocumentStore store(host);
    EditorSession session;
    // The host, store and session are new, so the diagram has to reach this window through the
    // saved file. The settings and the colour scheme are shared with the first window.
    EditorShell shell(store, session, host, settings_, system_);
    shell.resize(1440, 900);
    shell.show();
    // The answer to the open dialog has to be there before openFile asks for it.
    host.nextOpen = saved;
    shell.fileCommands().openFile();
    // Opening ends later, and both parts of the condition are needed: a store that has not begun
    // to load is not busy either, but it does not have the path yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !store.busy() && store.filePath() == saved; }, 10000));
    // Whole documents are compared this time, because saving and reopening, unlike an undo, must
    // bring back whatever toJson writes.
    EXPECT_EQ(toJson(store.document()), toJson(expected));
    EXPECT_EQ(readDocumentText(host.readDiagramFile(saved)).nodes.at(1)->label, "Orders");
    // Looks past the store to the scene, where the three nodes have to be drawn as well as loaded.
    EXPECT_EQ(shell.canvas()->rooms().sceneSync().drawnNodeIds().size(), 3U);
    EXPECT_EQ(shell.nodeCountText(), QStringLiteral("3 nodes"));
    EXPECT_EQ(shell.edgeCountText(), QStringLiteral("2 edges"));
}

}  // namespace
}  // namespace quillory
