// The clipboard, select-all, nudge and view keys in the shell window, with
// real mouse and key events on the offscreen platform: the document after
// each action through the store, one undo step per action, and the same
// document for an agent's getDocument.

#include "shell/window/EditActions.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "agent/AgentCommandHandler.h"
#include "canvas/tools/LabelEditor.h"
#include "canvas/view/CanvasChrome.h"
#include "canvas/view/CanvasZoomControls.h"
#include "document/DocumentFile.h"
#include "document/DocumentJson.h"
#include "export/ImageExport.h"
#include "host/WidgetWindowControl.h"
#include "shell/inspector/Inspector.h"
#include "shell/model/ClipboardFragment.h"
#include "support/DocumentBuilder.h"

#include "../../agent/HandlerAnswer.h"
#include "ShellTestFixture.h"

namespace quillory {
namespace {

using testing::makeDocument;
using testing::makeEdge;
using testing::makeGroup;
using testing::makeNode;
using namespace shell_testing;

// Sends the shell window's copy, cut, paste, duplicate, select-all, delete, nudge and zoom keys as
// Qt events, then reads the store, the selection, the history and the clipboard. The fixture loads
// one small diagram and keeps an agent handler on the same store, so the agent's answer can be
// compared with the open document. Tests select nodes by clicking, press keys on the canvas and
// let queued work settle before they read results. Mermaid, DOT and picture work ends later, so
// those tests wait on a condition with a time limit.
const DiagramNode* nodeById(const Document& document, const std::string& id) {
    for (const NodePtr& node : document.nodes) {
        if (node->id == id) return node.get();
    }
    return nullptr;
}

// Gives the first match in document order, so after a paste of C it would find the original and
// not the copy. The pointer belongs to the document and lasts no longer than the node in it.
const DiagramNode* findLabel(const Document& document, const std::string& label) {
    for (const NodePtr& node : document.nodes) {
        if (node->label == label) return node.get();
    }
    return nullptr;
}

// Keeps document order, so a comparison with A, B checks the order of the nodes as well as their
// labels.
std::vector<std::string> labels(const Document& document) {
    std::vector<std::string> out;
    for (const NodePtr& node : document.nodes) out.push_back(node->label);
    return out;
}

// The diagram is chosen to show what a selection carries along. With a and b selected, connector
// ab lies inside the selection, bc crosses its border, and group g is covered whole.
class EditActionsTest : public EditorShellTest {
protected:
    // The file and the store get the same document under the same path, so that an agent's request
    // by path meets the document open in the window. The base set-up comes first because the lines
    // after it already use the canvas and the store.
    void SetUp() override {
        EditorShellTest::SetUp();
        DiagramNode a = makeNode("a", 0, 0);
        a.label = "A";
        DiagramNode b = makeNode("b", 300, 0);
        b.label = "B";
        DiagramNode c = makeNode("c", 0, 300);
        c.label = "C";
        const Document document =
            makeDocument({a, b, c}, {makeEdge("ab", "a", "b"), makeEdge("bc", "b", "c")}, {makeGroup("g", {"a", "b"})});
        writeFile(file_, document);
        store_.load(document, file_);
        // Scale 1 is the value the zoom test multiplies from, and a fixed centre gives the clicks
        // the same mapping from scene to viewport in each test.
        canvas().setZoom(1);
        canvas().centreOn(QPointF(300, 200));
        // The clipboard belongs to the application, so content left by an earlier test in the same
        // process would still be there to paste.
        QGuiApplication::clipboard()->clear();
        settle();
    }

    CanvasView& canvas() { return *shell_.canvas(); }
    EditActions& actions() { return shell_.editActions(); }

    // A click on the node's middle, with Control to add it to the selection.
    void clickNode(const std::string& id, bool add = false) {
        const DiagramNode* node = nodeById(store_.document(), id);
        // ASSERT returns from this helper alone: with an unknown id the test is marked as failed,
        // but its body goes on without the click.
        ASSERT_NE(node, nullptr) << id;
        const QPointF middle(node->position.x + node->size.width / 2, node->position.y + node->size.height / 2);
        QTest::mouseClick(canvas().viewport(), Qt::LeftButton, add ? Qt::ControlModifier : Qt::NoModifier,
                          canvas().mapFromScene(middle));
    }
    // A move with no button held tells the canvas where the pointer is, which decides where a
    // later paste lands.
    void pointAt(QPointF scenePoint) { sendCanvasMouse(canvas(), QEvent::MouseMove, scenePoint, Qt::NoButton); }
    // Control is the default, so bare and Shift keys have to pass their modifiers. Settling is not
    // enough for Mermaid and DOT pastes, whose cases also wait for the node count.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
        press(&canvas(), key, modifiers);
        settle();
    }

    // What an agent reads of the document over the channel's handler.
    Json agentDocument() {
        const testing::Answer answer =
            testing::runOnHandler(agent_, {{"type", "getDocument"}, {"path", file_}, {"includeDocument", true}}, 10000);
        // A refused request or an answer without a document gives an empty Json, which then fails
        // the comparison with the store's document.
        return answer.result ? answer.result->value("document", Json()) : Json();
    }

    std::string file_ = path("shared.quillory.json");
    // Has to stand above agent_, which takes it in its constructor: members are built in the order
    // they are declared, after the base class that holds the store and the shell.
    WidgetWindowControl window_{&shell_};
    AgentCommandHandler agent_{store_, window_};
};

// Each case starts from the same loaded document: act does the person's part, check looks at the
// result, and the loop adds the shared checks on history, agent and undo. A fatal assertion inside
// a lambda leaves that lambda and not the test, so the later cases still run.
TEST_F(EditActionsTest, EachActionIsOneStepThatAnAgentSees) {
    struct Case {
        const char* name;
        std::function<void()> act;
        std::function<void(const Document&, const SelectionModel&)> check;
    };
    const std::vector<Case> cases = {
        {"copy and paste at the pointer",
         [this] {
             clickNode("c");
             key(Qt::Key_C);
             pointAt(QPointF(600, 400));
             key(Qt::Key_V);
         },
         [](const Document& document, const SelectionModel& selection) {
             ASSERT_EQ(document.nodes.size(), 4U);
             const DiagramNode& pasted = *document.nodes.back();
             EXPECT_EQ(pasted.label, "C");
             EXPECT_NE(pasted.id, "c");
             // The corner lies 90 left of and 40 above the pointer at (600, 400), so the copy
             // lands around the pointer and not beside its original at (0, 300).
             EXPECT_EQ(pasted.position, (Point{510, 360}));
             EXPECT_EQ(selection.nodeIds(), std::vector<std::string>{pasted.id});
         }},
        {"cut takes the nodes, their connectors and their whole group",
         [this] {
             clickNode("a");
             clickNode("b", true);
             key(Qt::Key_X);
         },
         [](const Document& document, const SelectionModel& selection) {
             EXPECT_EQ(labels(document), std::vector<std::string>{"C"});
             // Both connectors go although c stays: ab joins two cut nodes, and bc loses its
             // source b.
             EXPECT_TRUE(document.edges.empty());
             // g held a and b and nothing else, so no member is left to keep it.
             EXPECT_TRUE(document.groups.empty());
             EXPECT_TRUE(selection.empty());
         }},
        {"duplicate lands beside the originals, re-linked and grouped",
         [this] {
             clickNode("a");
             clickNode("b", true);
             key(Qt::Key_D);
         },
         [](const Document& document, const SelectionModel& selection) {
             ASSERT_EQ(document.nodes.size(), 5U);
             const DiagramNode& a2 = *document.nodes[3];
             const DiagramNode& b2 = *document.nodes[4];
             // Both copies move by the same (20, 20), from (0, 0) and (300, 0), so the distance
             // between them stays 300.
             EXPECT_EQ(a2.position, (Point{20, 20}));
             EXPECT_EQ(b2.position, (Point{320, 20}));
             // Two originals and one copy: ab has both ends in the selection and is repeated
             // between the new ids, while bc ends at c and is not.
             ASSERT_EQ(document.edges.size(), 3U);
             EXPECT_EQ(document.edges[2]->sourceNodeId, std::optional<std::string>(a2.id));
             EXPECT_EQ(document.edges[2]->targetNodeId, std::optional<std::string>(b2.id));
             ASSERT_EQ(document.groups.size(), 2U);
             EXPECT_EQ(document.groups[1]->nodeIds, (std::vector<std::string>{a2.id, b2.id}));
             EXPECT_EQ(selection.nodeIds(), (std::vector<std::string>{a2.id, b2.id}));
             EXPECT_EQ(selection.edgeIds(), std::vector<std::string>{document.edges[2]->id});
         }},
        {"select all, then delete",
         [this] {
             key(Qt::Key_A);
             // Looked at here because check runs after the delete, when this selection can no
             // longer be seen.
             EXPECT_EQ(shell_.selection().nodeIds().size(), 3U);
             EXPECT_EQ(shell_.selection().edgeIds().size(), 2U);
             key(Qt::Key_Delete, Qt::NoModifier);
         },
         [](const Document& document, const SelectionModel&) {
             EXPECT_TRUE(document.nodes.empty());
             EXPECT_TRUE(document.edges.empty());
         }},
        {"an arrow nudges by one unit",
         [this] {
             clickNode("a");
             clickNode("c", true);
             key(Qt::Key_Right, Qt::NoModifier);
         },
         [](const Document& document, const SelectionModel&) {
             // c was added with Control, so one key moves both nodes by 1. b stays where it is,
             // although connectors join it to both.
             EXPECT_EQ(nodeById(document, "a")->position, (Point{1, 0}));
             EXPECT_EQ(nodeById(document, "b")->position, (Point{300, 0}));
             EXPECT_EQ(nodeById(document, "c")->position, (Point{1, 300}));
         }},
        {"Shift and an arrow nudge by the grid",
         [this] {
             clickNode("b");
             key(Qt::Key_Up, Qt::ShiftModifier);
         },
         [](const Document& document, const SelectionModel&) {
             // Up is towards smaller y, so one grid step of 10 takes 0 to -10; positions may be
             // negative.
             EXPECT_EQ(nodeById(document, "b")->position, (Point{300, -10}));
         }},
        {"plain text becomes a node at the pointer",
         [this] {
             // The blanks around the words and the line end must not reach the label, which is
             // looked up as plain "Billing service".
             QGuiApplication::clipboard()->setText(QStringLiteral("  Billing service \n"));
             pointAt(QPointF(400, 500));
             key(Qt::Key_V);
         },
         [](const Document& document, const SelectionModel& selection) {
             const DiagramNode* node = findLabel(document, "Billing service");
             ASSERT_NE(node, nullptr);
             // (400, 500) less (90, 45) puts the node's middle on the pointer, and the 455 shows
             // that this position is not rounded to tens.
             EXPECT_EQ(node->position, (Point{310, 455}));
             EXPECT_EQ(selection.nodeIds(), std::vector<std::string>{node->id});
         }},
        {"Mermaid text becomes a laid-out fragment",
         [this] {
             QGuiApplication::clipboard()->setText(QStringLiteral("flowchart LR\n  P[Parse] --> Q{Valid?}\n"));
             pointAt(QPointF(700, 700));
             key(Qt::Key_V);
             // The conversion ends some time after the key, so the case waits for the three loaded
             // nodes plus P and Q. Reading right after settle could still find the old document.
             ASSERT_TRUE(QTest::qWaitFor([&] { return store_.document().nodes.size() == 5; }, 10000));
             settle();
         },
         [](const Document& document, const SelectionModel& selection) {
             const DiagramNode* parse = findLabel(document, "Parse");
             const DiagramNode* valid = findLabel(document, "Valid?");
             ASSERT_TRUE(parse && valid);
             EXPECT_EQ(valid->type, NodeType::Diamond);
             // LR runs from left to right, and the middle worked out further down relies on it:
             // Parse gives the pair's left edge and Valid? its right edge.
             EXPECT_LT(parse->position.x, valid->position.x);
             ASSERT_EQ(document.edges.size(), 3U);
             EXPECT_EQ(document.edges[2]->sourceNodeId, std::optional<std::string>(parse->id));
             EXPECT_EQ(selection.nodeIds().size(), 2U);
             // The pair lands around the pointer.
             const double middle = (parse->position.x + valid->position.x + valid->size.width) / 2;
             EXPECT_NEAR(middle, 700, 10);
         }},
        {"DOT text becomes a fragment",
         [this] {
             QGuiApplication::clipboard()->setText(QStringLiteral("digraph { x -> y -> z }"));
             key(Qt::Key_V);
             // Three loaded nodes and x, y, z make six, and the two arrows take the connectors
             // from two to four.
             ASSERT_TRUE(QTest::qWaitFor([&] { return store_.document().nodes.size() == 6; }, 10000));
             settle();
         },
         [](const Document& document, const SelectionModel& selection) {
             EXPECT_NE(findLabel(document, "x"), nullptr);
             EXPECT_NE(findLabel(document, "z"), nullptr);
             EXPECT_EQ(document.edges.size(), 4U);
             EXPECT_EQ(selection.nodeIds().size(), 3U);
         }},
    };
    // Loaded anew for each case, so that no case sees the edits of the one before, and compared
    // with the document after the undo.
    const Document original = store_.document();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store_.load(original, file_);
        // The selection is held by the shell and not by the document, so it is emptied separately.
        shell_.selection().clear();
        settle();
        c.act();
        settle();
        // Counted from the load, so load has to begin with no past steps. A cut that took nodes
        // and connectors in separate steps would give 2.
        EXPECT_EQ(store_.history().pastSize(), 1U);
        c.check(store_.document(), shell_.selection());
        // No case saves, so an answer read from the file that SetUp wrote would lack the action.
        // Equality means that the handler answers from the open document.
        EXPECT_EQ(agentDocument(), toJson(store_.document()));
        // One undo takes the whole action back.
        store_.undo();
        // Undo moves the revision on and not back, so the nodes and edges are compared by
        // themselves.
        EXPECT_EQ(toJson(store_.document())["nodes"], toJson(original)["nodes"]);
        EXPECT_EQ(toJson(store_.document())["edges"], toJson(original)["edges"]);
    }
}

// The offset is counted from the copied node and grows with each paste: a at (0, 0) gives (20, 20)
// and then (40, 40).
TEST_F(EditActionsTest, WithThePointerOffTheCanvasPastesCascadeFromTheOriginals) {
    clickNode("a");
    key(Qt::Key_C);
    // The click on a gave the canvas a pointer position. Without this Leave the pastes would go
    // there instead of beside the original.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(canvas().viewport(), &leave);
    key(Qt::Key_V);
    key(Qt::Key_V);
    const Document& document = store_.document();
    ASSERT_EQ(document.nodes.size(), 5U);
    EXPECT_EQ(document.nodes[3]->position, (Point{20, 20}));
    EXPECT_EQ(document.nodes[4]->position, (Point{40, 40}));
    EXPECT_EQ(store_.history().pastSize(), 2U);
}

// Copying fills the clipboard in two stages: the fragment and the plain labels are there once the
// key is handled, and the pictures follow with picturesPlaced.
TEST_F(EditActionsTest, TheClipboardCarriesTheFragmentTheLabelsAndPicturesOfTheSelection) {
    clickNode("a");
    clickNode("b", true);
    // Set up before the key, since the signal may already come while key settles.
    QSignalSpy placed(&actions(), &EditActions::picturesPlaced);
    key(Qt::Key_C);
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    const QByteArray fragmentText = mime->data(QString::fromUtf8(kFragmentMimeType));
    const Document fragment = readDocumentText(fragmentText.toStdString());
    EXPECT_EQ(labels(fragment), (std::vector<std::string>{"A", "B"}));
    // Just ab is carried; bc would point at c, which the fragment does not hold.
    ASSERT_EQ(fragment.edges.size(), 1U);
    EXPECT_EQ(fragment.groups.size(), 1U);
    EXPECT_EQ(mime->text(), QStringLiteral("A\nB"));

    // wait looks for a further emission and does not see one already recorded, hence the second
    // test on the count.
    ASSERT_TRUE(placed.wait(20000) || placed.count() > 0);
    EXPECT_TRUE(placed.takeFirst().at(0).toBool());
    // Placing the pictures changes the clipboard, and Qt may drop the object behind the older
    // pointer, so it is fetched again. The fragment's bytes must come through that change
    // unaltered.
    mime = QGuiApplication::clipboard()->mimeData();
    EXPECT_EQ(mime->data(QString::fromUtf8(kFragmentMimeType)), fragmentText);
    const QImage picture = QImage::fromData(mime->data(QStringLiteral("image/png")), "PNG");
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(mime->data(QStringLiteral("image/svg+xml")).startsWith("<?xml") ||
                mime->data(QStringLiteral("image/svg+xml")).contains("<svg"));

    // The picture is what the image export draws of those elements alone.
    class Captured : public DocumentFiles {
    public:
        std::string readDiagramFile(const std::string&) override { return {}; }
        // Keeps the PNG's bytes in memory instead of writing them. A string_view carries its
        // length, so zero bytes inside the picture are kept.
        void saveTextFile(const std::string&, std::string_view content) override { bytes.assign(content); }
        FileInfo fileInfo(const std::string&) override { return {}; }
        std::string bytes;
    } captured;
    ImageExporter exporter(captured, [this]() -> CanvasCapture* { return &canvas(); });
    ExportOptions options;
    options.format = ImageFormat::Png;
    options.outputPath = path("expected.png");
    // Has to match the scale of the clipboard's picture, or the two sizes compared below differ.
    options.scale = 2;
    QFuture<ExportResult> done = exporter.exportImage(fragment, options);
    finish(done);
    const QImage expected = QImage::fromData(QByteArray::fromStdString(captured.bytes), "PNG");
    ASSERT_FALSE(expected.isNull());
    EXPECT_EQ(picture.size(), expected.size());
    // QImage's equality also looks at the pixel format, so both pictures are brought to ARGB32
    // first.
    EXPECT_EQ(picture.convertToFormat(QImage::Format_ARGB32), expected.convertToFormat(QImage::Format_ARGB32));
    // Two nodes side by side and their margins: wider than high.
    EXPECT_GT(picture.width(), picture.height());
}

// The two bad inputs fail at different moments: the fragment by the time key returns, the Mermaid
// text once its conversion has run. Neither may leave a step in the history, not even an empty
// one.
TEST_F(EditActionsTest, APasteOfABrokenFragmentChangesNothingAndSaysWhy) {
    // Needs no delete, because setMimeData hands the object over to the clipboard.
    auto* mime = new QMimeData;
    // Well-formed JSON of the wrong shape, with a number where the list of nodes belongs.
    mime->setData(QString::fromUtf8(kFragmentMimeType), "{\"nodes\": 3}");
    QGuiApplication::clipboard()->setMimeData(mime);
    key(Qt::Key_V);
    EXPECT_EQ(store_.document().nodes.size(), 3U);
    EXPECT_EQ(store_.history().pastSize(), 0U);
    EXPECT_NE(store_.status().find("Could not paste"), std::string::npos) << store_.status();

    // The arrow on the second line has no target, and the status has to name that line.
    QGuiApplication::clipboard()->setText(QStringLiteral("flowchart LR\n  A --> \n"));
    key(Qt::Key_V);
    ASSERT_TRUE(QTest::qWaitFor([&] { return store_.status().find("Mermaid") != std::string::npos; }, 10000));
    EXPECT_NE(store_.status().find("line 2"), std::string::npos) << store_.status();
    EXPECT_EQ(store_.history().pastSize(), 0U);
}

TEST_F(EditActionsTest, KeysLeaveTextFieldsAlone) {
    clickNode("a");
    settle();
    auto* panel = shell_.inspector()->findChild<QWidget*>(QStringLiteral("nodePanel"));
    ASSERT_NE(panel, nullptr);
    auto* label = panel->findChild<QLineEdit*>(QStringLiteral("Label"));
    ASSERT_NE(label, nullptr);
    QGuiApplication::clipboard()->setText(QStringLiteral("typed"));
    const Document before = store_.document();
    press(label, Qt::Key_A, Qt::ControlModifier);
    // The field's own text is selected, while the canvas still has a alone; a select-all on the
    // canvas would have made it three nodes.
    EXPECT_EQ(label->selectedText(), QStringLiteral("A"));
    EXPECT_EQ(shell_.selection().nodeIds(), std::vector<std::string>{"a"});
    // Drops the selection and puts the cursor before the A, so the paste gives typedA instead of
    // replacing the text. Taken as a nudge, the key would have moved the node to (-1, 0).
    press(label, Qt::Key_Left);
    press(label, Qt::Key_D, Qt::ControlModifier);
    press(label, Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(canvas().zoom(), 1);
    press(label, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(label->text(), QStringLiteral("typedA"));
    settle();
    // Only the field's own typing reached the document: no paste, no nudge, no duplicate.
    ASSERT_EQ(store_.document().nodes.size(), 3U);
    EXPECT_EQ(nodeById(store_.document(), "a")->position, (Point{0, 0}));
}

// Here the text widget opens on the canvas itself. The typing stays in it while it is open, so the
// history has to be empty at the end.
TEST_F(EditActionsTest, KeysLeaveTheLabelEditorAlone) {
    clickNode("b");
    // A double click on the node's body opens its label editor.
    const QPointF middle(390, 45);
    // A double click reaches a widget as press, release, double-click and release, so the four
    // events are sent in that order.
    sendCanvasMouse(canvas(), QEvent::MouseButtonPress, middle, Qt::LeftButton);
    sendCanvasMouse(canvas(), QEvent::MouseButtonRelease, middle, Qt::NoButton);
    sendCanvasMouse(canvas(), QEvent::MouseButtonDblClick, middle, Qt::LeftButton);
    sendCanvasMouse(canvas(), QEvent::MouseButtonRelease, middle, Qt::NoButton);
    QPlainTextEdit* editor = canvas().rooms().labelEditor().editor();
    ASSERT_NE(editor, nullptr);
    QGuiApplication::clipboard()->setText(QStringLiteral("X"));
    // The order makes the result: Ctrl+A selects B, Right drops the selection with the cursor at
    // the end, and Ctrl+V then adds X to give BX. The last three keys would duplicate, zoom out or
    // move b by 10 if the canvas took them.
    for (const auto& [key, modifiers] :
         std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>>{{Qt::Key_A, Qt::ControlModifier},
                                                                {Qt::Key_Right, Qt::NoModifier},
                                                                {Qt::Key_V, Qt::ControlModifier},
                                                                {Qt::Key_D, Qt::ControlModifier},
                                                                {Qt::Key_Minus, Qt::ControlModifier},
                                                                {Qt::Key_Up, Qt::ShiftModifier}}) {
        press(editor, key, modifiers);
    }
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("BX"));
    EXPECT_EQ(canvas().zoom(), 1);
    settle();
    EXPECT_EQ(store_.document().nodes.size(), 3U);
    EXPECT_EQ(nodeById(store_.document(), "b")->position, (Point{300, 0}));
    EXPECT_EQ(store_.history().pastSize(), 0U);
}

// Five presses with no release between them move b from 300 to 295 and count as one step. The
// release closes that step, so the next press begins another.
TEST_F(EditActionsTest, AHeldArrowIsOneStep) {
    clickNode("b");
    canvas().setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == &canvas(); }, 2000));
    for (int repeat = 0; repeat < 5; ++repeat) {
        // Built by hand because the auto-repeat flag has to be false on the first press and true
        // on the later four, as with a key held down.
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier, QString(), repeat > 0);
        QApplication::sendEvent(&canvas(), &down);
    }
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Left, Qt::NoModifier);
    QApplication::sendEvent(&canvas(), &up);
    settle();
    EXPECT_EQ(nodeById(store_.document(), "b")->position, (Point{295, 0}));
    EXPECT_EQ(store_.history().pastSize(), 1U);
    // A second press after the release is a step of its own.
    key(Qt::Key_Left, Qt::NoModifier);
    EXPECT_EQ(nodeById(store_.document(), "b")->position, (Point{294, 0}));
    EXPECT_EQ(store_.history().pastSize(), 2U);
    // Takes back the single press alone, 294 to 295, and not the held move before it.
    store_.undo();
    EXPECT_EQ(nodeById(store_.document(), "b")->position, (Point{295, 0}));
}

// The cases build on one another by a factor of 1.2: from 1 to 1.2, to 1.44, back to 1.2, and then
// Ctrl+1 sets 1 outright. Another order would need other expected values.
TEST_F(EditActionsTest, ViewKeysZoomAroundTheCentreAndShowTheLevel) {
    CanvasZoomControls& controls = canvas().rooms().chrome().zoomControls();
    // Taken once before the first key, so that a small drift at each step would add up and show.
    const QPointF centre = canvas().viewCentre();
    struct Case {
        Qt::Key key;
        double zoom;
        const char* level;
    };
    const Case cases[] = {
        {Qt::Key_Equal, 1.2, "120 %"},
        {Qt::Key_Plus, 1.44, "144 %"},
        {Qt::Key_Minus, 1.2, "120 %"},
        {Qt::Key_1, 1, "100 %"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        key(c.key);
        EXPECT_NEAR(canvas().zoom(), c.zoom, 1e-9);
        EXPECT_NEAR(canvas().viewCentre().x(), centre.x(), 1e-6);
        EXPECT_NEAR(canvas().viewCentre().y(), centre.y(), 1e-6);
        EXPECT_EQ(controls.zoomLevelButton()->text(), QString::fromUtf8(c.level));
    }
    key(Qt::Key_0);
    // Fitting is animated, so the zoom is read once the movement has stopped. It has to end at
    // something other than 1, or the click that follows would prove nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !canvas().animating(); }, 5000));
    EXPECT_NE(canvas().zoom(), 1);
    QTest::mouseClick(controls.zoomLevelButton(), Qt::LeftButton);
    EXPECT_EQ(canvas().zoom(), 1);
    EXPECT_EQ(store_.history().pastSize(), 0U);
}

TEST_F(EditActionsTest, EveryShortcutIsInItsControlsTooltip) {
    CanvasZoomControls& zoom = canvas().rooms().chrome().zoomControls();
    struct Case {
        // Tool buttons and actions share no base but QObject, yet both have a toolTip property, so
        // one table and one read by name serve for both.
        QObject* control;
        const char* tooltip;
    };
    const Case cases[] = {
        {shell_.toolbarButton(ToolbarAction::Undo), "Undo (Ctrl+Z)"},
        {shell_.toolbarButton(ToolbarAction::Redo), "Redo (Ctrl+Shift+Z)"},
        {shell_.toolbarButton(ToolbarAction::Save), "Save (Ctrl+S)"},
        {shell_.toolbarButton(ToolbarAction::Open), "Open (Ctrl+O)"},
        {shell_.toolbarButton(ToolbarAction::Delete), "Delete (Del)"},
        {shell_.toolbarButton(ToolbarAction::FitView), "Fit view (Ctrl+0)"},
        {shell_.toolbarButton(ToolbarAction::New), "New"},
        {zoom.zoomInButton(), "Zoom in (Ctrl+=)"},
        {zoom.zoomOutButton(), "Zoom out (Ctrl+-)"},
        {zoom.fitViewButton(), "Fit view (Ctrl+0)"},
        {zoom.zoomLevelButton(), "Actual size (Ctrl+1)"},
        {actions().cutAction(), "Cut (Ctrl+X)"},
        {actions().copyAction(), "Copy (Ctrl+C)"},
        {actions().pasteAction(), "Paste (Ctrl+V)"},
        {actions().duplicateAction(), "Duplicate (Ctrl+D)"},
        {actions().selectAllAction(), "Select all (Ctrl+A)"},
        {actions().deleteAction(), "Delete (Del)"},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.control, nullptr) << c.tooltip;
        EXPECT_EQ(c.control->property("toolTip").toString(), QString::fromUtf8(c.tooltip));
    }
    // The actions are found by their names, for menus made elsewhere.
    for (const char* name :
         {"actionCut", "actionCopy", "actionPaste", "actionDuplicate", "actionSelectAll", "actionDelete"}) {
        EXPECT_NE(shell_.findChild<QAction*>(QString::fromUtf8(name)), nullptr) << name;
    }
}

// trigger needs no key event and no focus. Duplicating takes three nodes to four and deleting
// takes four to none; selecting adds no step, so the history ends at two.
TEST_F(EditActionsTest, TriggeredActionsWorkLikeTheirKeys) {
    clickNode("c");
    EXPECT_TRUE(actions().copyAction()->isEnabled());
    actions().duplicateAction()->trigger();
    settle();
    EXPECT_EQ(store_.document().nodes.size(), 4U);
    actions().selectAllAction()->trigger();
    EXPECT_EQ(shell_.selection().nodeIds().size(), 4U);
    actions().deleteAction()->trigger();
    settle();
    EXPECT_TRUE(store_.document().nodes.empty());
    // The delete left nothing selected, and so nothing to cut.
    EXPECT_FALSE(actions().cutAction()->isEnabled());
    EXPECT_EQ(store_.history().pastSize(), 2U);
}

}  // namespace
}  // namespace quillory
