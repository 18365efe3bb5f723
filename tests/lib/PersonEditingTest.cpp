// A person edits in the real editor window with real mouse and key events,
// and an agent asking over the agent channel after each action sees what
// the person made: a new shape named in place, a connector labelled in
// place, a connector let go on empty canvas that made its node, and two
// nodes recoloured together from the inspector.

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "canvas/tools/LabelEditor.h"
#include "canvas/view/CanvasView.h"
#include "desktop_ipc/HostNames.h"
#include "document/DocumentFactory.h"
#include "document/DocumentFile.h"
#include "files/DesktopHostServices.h"
#include "lib/Editor.h"
#include "shell/inspector/Inspector.h"
#include "shell/window/EditorShell.h"

namespace quillory {
namespace {

// Delivers one mouse event to the viewport before returning, at a point given in canvas
// coordinates, so callers can use node positions directly. `buttons` is what is held once the
// event has happened: a press passes the left button, its release passes none.
void sendCanvasMouse(CanvasView& canvas, QEvent::Type type, QPointF scenePoint, Qt::MouseButtons buttons,
                     Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QPointF point = canvas.mapFromScene(scenePoint);
    // Qt reports no changed button for a move. A button held during a drag shows only in
    // `buttons`.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, point, canvas.viewport()->mapToGlobal(point), button, buttons, modifiers);
    QApplication::sendEvent(canvas.viewport(), &event);
}

// Modifiers go on both the press and the release, as when a key is held through the whole click.
void clickCanvas(CanvasView& canvas, QPointF point, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    sendCanvasMouse(canvas, QEvent::MouseButtonPress, point, Qt::LeftButton, modifiers);
    sendCanvasMouse(canvas, QEvent::MouseButtonRelease, point, Qt::NoButton, modifiers);
}

// One editor on a real window and a temporary file, with the test standing in for the host on the
// agent channel. `editor_` is declared after the services and the window it is built with, so it
// is destroyed before them.
class PersonEditingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        commands_.add("desktop_ipc_ready", [](const Json&) { return Json(); });
        // `file_` is read when the command runs, so this handler can be registered before the path
        // is set below.
        commands_.add("get_initial_path", [this](const Json&) { return Json(file_); });
        // Each answer to an agent request arrives here, and `agentDocument` waits for this list to
        // grow.
        commands_.add(kCompleteDesktopIpcRequestCommand, [this](const Json& payload) {
            responses_.push_back(payload);
            return Json();
        });
        Document document = newDocument({.title = "Shared"});
        // Node a covers x 0 to 180 and b covers 400 to 580, both y 0 to 90. Their centres are (90,
        // 45) and (490, 45), and the straight connector between them runs along y = 45. The cases
        // below aim at these numbers.
        for (const auto& [id, x] : {std::pair{"a", 0.0}, std::pair{"b", 400.0}}) {
            DiagramNode node;
            node.id = id;
            node.label = id;
            node.position = Point{x, 0};
            node.size = Size{180, 90};
            document.nodes.push_back(std::make_shared<const DiagramNode>(std::move(node)));
        }
        DiagramEdge edge;
        edge.id = "ab";
        edge.sourceNodeId = "a";
        edge.targetNodeId = "b";
        edge.sourceHandle = "right";
        edge.targetHandle = "left";
        edge.lineType = LineType::Straight;
        document.edges.push_back(std::make_shared<const DiagramEdge>(std::move(edge)));
        file_ = folder_.filePath(QStringLiteral("shared.quillory.json")).toStdString();
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the editor starts.
        std::ofstream(file_, std::ios::binary) << writeDocumentFile(document);

        editor_.emplace(files_, events_, commands_, window_);
        window_.resize(1440, 900);
        window_.show();
        window_.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
        editor_->start();
        // An idle store alone could mean that opening has not begun, so the path must match as
        // well.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !store().busy() && store().filePath() == file_; }, 10000));
        canvas().setZoom(1);
        canvas().centreOn(QPointF(300, 150));
        // Mouse events need the node's item on the canvas, which an open document alone does not
        // promise.
        ASSERT_TRUE(QTest::qWaitFor([&] { return canvas().rooms().nodeItem("a") != nullptr; }, 5000));
    }

    DocumentStore& store() { return editor_->store(); }
    CanvasView& canvas() { return *editor_->shell().canvas(); }
    // A failed assertion here ends only this helper; the calling test carries on.
    void settle() {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !store().busy(); }, 10000));
        QCoreApplication::processEvents();
    }

    // The document as an agent reads it over the channel.
    Json agentDocument() {
        // Earlier answers stay in the list, so a new one is recognised by the count, not by the
        // list being non-empty.
        const std::size_t before = responses_.size();
        const Json request = {{"id", "agent-" + std::to_string(++requests_)},
                              {"command", {{"type", "getDocument"}, {"path", file_}, {"includeDocument", true}}}};
        EXPECT_FALSE(events_.emitEvent(kIpcRequestEvent, request).has_value());
        EXPECT_TRUE(QTest::qWaitFor([&] { return responses_.size() > before; }, 10000));
        if (responses_.size() <= before) return Json();
        // This refers into `responses_`, so no events may run while it is in use: another answer
        // could move the elements.
        const Json& response = responses_.back()["response"];
        EXPECT_TRUE(response.value("ok", false)) << response.dump();
        return response.contains("result") ? response["result"]["document"] : Json();
    }

    QTemporaryDir folder_;
    DesktopHostServices files_;
    HostEvents events_;
    HostCommands commands_;
    MainWindow window_;
    std::optional<Editor> editor_;
    std::string file_;
    std::vector<Json> responses_;
    int requests_ = 0;
};

// Finds the element with `id` in the agent's node or edge list.
Json elementOf(const Json& list, const std::string& id) {
    // Returns a copy of the first match, or null when there is none. Calling `value` on that null
    // throws, which fails the test.
    for (const Json& element : list) {
        if (element.value("id", "") == id) return element;
    }
    return Json();
}

// The cases share one document and run in order, so each starts from what the earlier ones left
// behind.
TEST_F(PersonEditingTest, AnAgentSeesWhatThePersonMadeAfterEachAction) {
    struct Case {
        const char* name;
        // How far the undo history must grow: two for adding a shape and then naming it, one for
        // recolouring two nodes at once.
        std::size_t steps;  // of the person's history
        std::function<void()> act;
        std::function<void(const Json& document)> check;
    };
    // Set by a case's `act` and read by its `check`, for nodes whose id is known only once they
    // exist.
    std::string added;
    const std::vector<Case> cases = {
        {"a palette shape named in place: the shape and its name", 2,
         [&] {
             QTest::mouseClick(editor_->shell().paletteButton(NodeType::Database), Qt::LeftButton);
             settle();
             QPlainTextEdit* editor = canvas().rooms().labelEditor().editor();
             ASSERT_NE(editor, nullptr);
             // Taken while the label editor is still open on the new node, before Return ends the
             // edit.
             added = canvas().rooms().labelEditor().nodeId();
             QTest::keyClicks(editor, QStringLiteral("Ledger"));
             QTest::keyClick(editor, Qt::Key_Return);
         },
         [&](const Json& document) {
             const Json node = elementOf(document["nodes"], added);
             EXPECT_EQ(node.value("label", ""), "Ledger");
             EXPECT_EQ(node.value("type", ""), "database");
         }},
        {"a connector labelled in place", 1,
         [&] {
             // (220, 45) lies on the connector, between a's right side at 180 and b's left side at
             // 400. Press, release, double-click, release is the order Qt gives for a real
             // double-click.
             clickCanvas(canvas(), QPointF(220, 45));
             sendCanvasMouse(canvas(), QEvent::MouseButtonDblClick, QPointF(220, 45), Qt::LeftButton);
             sendCanvasMouse(canvas(), QEvent::MouseButtonRelease, QPointF(220, 45), Qt::NoButton);
             QPlainTextEdit* editor = canvas().rooms().labelEditor().editor();
             ASSERT_NE(editor, nullptr);
             QTest::keyClicks(editor, QStringLiteral("bills"));
             QTest::keyClick(editor, Qt::Key_Return);
         },
         [](const Json& document) { EXPECT_EQ(elementOf(document["edges"], "ab").value("label", ""), "bills"); }},
        {"a connector let go on empty canvas makes its node", 1,
         [&] {
             // The pointer enters b at its centre, then moves to the middle of its bottom edge:
             // 400 + 180 / 2 = 490 and 0 + 90 = 90. The check expects the connector to leave from
             // that handle.
             sendCanvasMouse(canvas(), QEvent::MouseMove, QPointF(490, 45), Qt::NoButton);
             sendCanvasMouse(canvas(), QEvent::MouseMove, QPointF(490, 90), Qt::NoButton);
             sendCanvasMouse(canvas(), QEvent::MouseButtonPress, QPointF(490, 90), Qt::LeftButton);
             // The moves stop at y 150, 210, 270 and 330, the last being where the button is let
             // go.
             for (int step = 1; step <= 4; ++step) {
                 sendCanvasMouse(canvas(), QEvent::MouseMove, QPointF(490, 90 + 60 * step), Qt::LeftButton);
             }
             sendCanvasMouse(canvas(), QEvent::MouseButtonRelease, QPointF(490, 330), Qt::NoButton);
             auto* menu = editor_->shell().findChild<QMenu*>(QStringLiteral("quickConnectMenu"));
             ASSERT_NE(menu, nullptr);
             ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 5000));
             QTest::keyClick(menu, Qt::Key_Down);
             QTest::keyClick(menu, Qt::Key_Return);
             settle();
             added = canvas().rooms().labelEditor().nodeId();
             ASSERT_NE(canvas().rooms().labelEditor().editor(), nullptr);
             // Escape leaves the new node unnamed, so the node and its connector together must
             // count as one step.
             QTest::keyClick(canvas().rooms().labelEditor().editor(), Qt::Key_Escape);
         },
         [&](const Json& document) {
             EXPECT_EQ(elementOf(document["nodes"], added).value("type", ""), "ellipse");
             bool connected = false;
             // The new connector's id is not known, so it is found by its ends.
             for (const Json& edge : document["edges"]) {
                 connected = connected ||
                             (edge.value("sourceNodeId", "") == "b" && edge.value("sourceHandle", "") == "bottom" &&
                              edge.value("targetNodeId", "") == added);
             }
             EXPECT_TRUE(connected) << document["edges"].dump();
         }},
        {"two nodes recoloured together", 1,
         [&] {
             clickCanvas(canvas(), QPointF(90, 45));
             // Control adds b to the selection that the plain click on a began.
             clickCanvas(canvas(), QPointF(490, 45), Qt::ControlModifier);
             auto* fill = editor_->shell()
                              .inspector()
                              ->findChild<QWidget*>(QStringLiteral("nodePanel"))
                              ->findChild<QLineEdit*>(QStringLiteral("Fill"));
             ASSERT_NE(fill, nullptr);
             EXPECT_TRUE(fill->isVisible());
             // Only an active window gives a field the keyboard.
             window_.activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
             fill->setFocus();
             ASSERT_TRUE(QTest::qWaitFor([&] { return fill->hasFocus(); }, 2000));
             // Selects the present colour so the typed one replaces it.
             QTest::keyClick(fill, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClicks(fill, QStringLiteral("#aabbcc"));
             QTest::keyClick(fill, Qt::Key_Return);
         },
         [](const Json& document) {
             for (const char* id : {"a", "b"}) {
                 EXPECT_EQ(elementOf(document["nodes"], id)["style"].value("fill", ""), "#aabbcc") << id;
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t steps = store().history().pastSize();
        // An assertion failing inside `act` returns from that lambda only, so the checks below
        // still run.
        c.act();
        settle();
        // Both sizes are unsigned: a history that shrank would wrap to a huge number and still
        // fail.
        EXPECT_EQ(store().history().pastSize() - steps, c.steps);
        const Json document = agentDocument();
        ASSERT_TRUE(document.is_object()) << responses_.back().dump();
        // Equal revisions show that the agent read the store's current document and not an earlier
        // one.
        EXPECT_EQ(document.value("revision", -1), store().document().revision);
        c.check(document);
    }
}

}  // namespace
}  // namespace quillory
