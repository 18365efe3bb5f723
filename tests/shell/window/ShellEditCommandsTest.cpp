// The person's editing commands in the shell window: delete, the shape
// palette, the connection tool, auto layout and the appearance controls,
// each one change through the store.

#include "shell/window/EditorShell.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "canvas/tools/LabelEditor.h"
#include "canvas/view/CanvasItems.h"
#include "canvas/view/CanvasToolDispatch.h"
#include "canvas/view/CanvasView.h"
#include "canvas/view/ConnectionHandlesController.h"
#include "shell/window/QuickConnectMenu.h"
#include "store/DocumentStore.h"
#include "support/DocumentBuilder.h"

#include "ShellTestFixture.h"

namespace quillory {
namespace {

using testing::makeDocument;
using testing::makeEdge;
using testing::makeNode;
using namespace shell_testing;

// Presses `button`, moves in steps to `shellPoint` (in the shell's
// coordinates) with the button held, calls `held`, and lets go there.
void dragToShellPoint(QAbstractButton& button, const QWidget& shell, QPoint shellPoint,
                      const std::function<void()>& held = {}) {
    const QPoint start = button.rect().center();
    const QPoint end = button.mapFrom(&shell, shellPoint);
    QTest::mousePress(&button, Qt::LeftButton, {}, start);
    for (int step = 1; step <= 4; ++step) QTest::mouseMove(&button, start + (end - start) * step / 4);
    if (held) held();
    QTest::mouseRelease(&button, Qt::LeftButton, {}, end);
}

// The picture of a dragged palette button, while one is shown.
QWidget* dragGhost() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QStringLiteral("paletteDragGhost") && widget->isVisible()) return widget;
    }
    return nullptr;
}

TEST_F(EditorShellTest, DeleteIsOneBatchAndOneUndoRestoresIt) {
    store_.load(makeDocument({makeNode("a", 0, 0), makeNode("b", 300, 0), makeNode("c", 0, 300)},
                             {makeEdge("ab", "a", "b"), makeEdge("bc", "b", "c")}));
    shell_.selection().set({"b"}, {"ab", "bc"});
    QTest::mouseClick(shell_.toolbarButton(ToolbarAction::Delete), Qt::LeftButton);
    settle();
    EXPECT_EQ(store_.document().revision, 1);
    EXPECT_EQ(store_.document().nodes.size(), 2U);
    EXPECT_TRUE(store_.document().edges.empty());
    EXPECT_TRUE(shell_.selection().empty());
    EXPECT_EQ(store_.history().pastSize(), 1U);

    QTest::mouseClick(shell_.toolbarButton(ToolbarAction::Undo), Qt::LeftButton);
    EXPECT_EQ(store_.document().nodes.size(), 3U);
    EXPECT_EQ(store_.document().edges.size(), 2U);

    // A refused delete keeps the selection and reports why.
    shell_.selection().set({"gone"}, {});
    shell_.deleteSelection();
    settle();
    EXPECT_EQ(shell_.selection().nodeIds(), std::vector<std::string>{"gone"});
    EXPECT_NE(store_.status().find("gone"), std::string::npos) << store_.status();
}

// Each shape lands in the first clear place from the middle of the view,
// selected, with its label editor open: typing names it.
TEST_F(EditorShellTest, PaletteShapesCascadeFromTheMiddleSelectedAndReadyToName) {
    struct Case {
        NodeType type;
        const char* label;
        Size size;
        QPointF offset;  // of its centre from the middle of the view
        QString typed;   // empty: left as the palette names it
    };
    // The note (180 × 120) takes the middle; the rectangle steps past it
    // and the cloud past both, 40 right and down each step.
    const std::vector<Case> cases = {
        {NodeType::Note, "Note", {180, 120}, {0, 0}, QString()},
        {NodeType::Rectangle, "Gateway", {180, 90}, {160, 160}, QStringLiteral("Gateway")},
        {NodeType::Cloud, "Cloud", {180, 90}, {280, 280}, QString()},
    };
    shell_.canvas()->setZoom(0.5);
    shell_.canvas()->centreOn(QPointF(1000, -250));
    shell_.setConnectMode(true);
    const QPointF middle = shell_.canvas()->visibleCanvasRect().center();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::size_t steps = store_.history().pastSize();
        QTest::mouseClick(shell_.paletteButton(c.type), Qt::LeftButton);
        settle();
        const DiagramNode& node = *store_.document().nodes.back();
        EXPECT_EQ(node.type, c.type);
        EXPECT_EQ(node.size.width, c.size.width);
        EXPECT_EQ(node.size.height, c.size.height);
        EXPECT_NEAR(node.position.x + node.size.width / 2, middle.x() + c.offset.x(), 1e-6);
        EXPECT_NEAR(node.position.y + node.size.height / 2, middle.y() + c.offset.y(), 1e-6);
        EXPECT_FALSE(shell_.connectMode());
        EXPECT_EQ(shell_.selection().nodeIds(), std::vector<std::string>{node.id});
        ASSERT_NE(shell_.canvas()->rooms().labelEditor().editor(), nullptr);
        EXPECT_EQ(shell_.canvas()->rooms().labelEditor().nodeId(), node.id);
        QPlainTextEdit* editor = shell_.canvas()->rooms().labelEditor().editor();
        if (!c.typed.isEmpty()) QTest::keyClicks(editor, c.typed);
        QTest::keyClick(editor, Qt::Key_Return);
        settle();
        EXPECT_EQ(store_.document().nodes.back()->label, c.label);
        // The shape and its name are a step each; an untouched name none.
        EXPECT_EQ(store_.history().pastSize() - steps, c.typed.isEmpty() ? 1U : 2U);
    }
}

// A palette button dragged onto the canvas drops its shape centred where it
// is released, in one step; a drag let go off the canvas adds nothing.
TEST_F(EditorShellTest, APaletteButtonDraggedOntoTheCanvasDropsItsShapeThere) {
    struct Case {
        const char* name;
        NodeType type;
        QPointF drop;  // canvas point, or none for off the canvas
        bool onCanvas;
    };
    const std::vector<Case> cases = {
        {"a database at the top left", NodeType::Database, {-150, -100}, true},
        {"a diamond to the right", NodeType::Diamond, {300, 120}, true},
        {"let go over the palette", NodeType::Cloud, {}, false},
    };
    CanvasView& canvas = *shell_.canvas();
    canvas.setZoom(1);
    canvas.centreOn(QPointF(0, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t nodes = store_.document().nodes.size();
        const std::size_t steps = store_.history().pastSize();
        QAbstractButton* button = shell_.paletteButton(c.type);
        const QPoint target = c.onCanvas ? canvas.viewport()->mapTo(&shell_, canvas.mapFromScene(c.drop))
                                         : button->mapTo(&shell_, QPoint(button->width() / 2, 4));
        dragToShellPoint(*button, shell_, target, [&] {
            // A faint picture of the button follows the pointer.
            QWidget* ghost = dragGhost();
            ASSERT_NE(ghost, nullptr);
            EXPECT_LE((ghost->geometry().center() - shell_.mapToGlobal(target)).manhattanLength(), 1);
        });
        EXPECT_EQ(dragGhost(), nullptr);
        settle();
        EXPECT_EQ(store_.document().nodes.size() - nodes, c.onCanvas ? 1U : 0U);
        EXPECT_EQ(store_.history().pastSize() - steps, c.onCanvas ? 1U : 0U);
        if (!c.onCanvas) continue;
        const DiagramNode& node = *store_.document().nodes.back();
        EXPECT_EQ(node.type, c.type);
        EXPECT_NEAR(node.position.x + node.size.width / 2, c.drop.x(), 1);
        EXPECT_NEAR(node.position.y + node.size.height / 2, c.drop.y(), 1);
        EXPECT_EQ(shell_.selection().nodeIds(), std::vector<std::string>{node.id});
        ASSERT_NE(canvas.rooms().labelEditor().editor(), nullptr);
        QTest::keyClick(canvas.rooms().labelEditor().editor(), Qt::Key_Escape);
    }
}

// A connector dragged from a handle and let go on empty canvas offers the
// shapes there; the one chosen and the connector to it are one step.
TEST_F(EditorShellTest, AConnectorLetGoOnEmptyCanvasOffersTheShapeToConnect) {
    struct Case {
        const char* name;
        QPointF drop;
        int downs;  // Down presses before Enter; negative: Escape
        std::optional<NodeType> made;
        std::string targetSide;
    };
    const std::vector<Case> cases = {
        {"the first shape, to the right", {560, 45}, 0, NodeType::Rectangle, "left"},
        {"the fourth, below", {90, 420}, 3, NodeType::Database, "top"},
        {"Escape makes nothing", {560, 300}, -1, std::nullopt, ""},
    };
    CanvasView& canvas = *shell_.canvas();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store_.load(makeDocument({makeNode("a", 0, 0)}));
        settle();
        canvas.setZoom(1);
        canvas.centreOn(QPointF(250, 150));
        // a's right handle shows while a is hovered; the drag starts on it.
        sendCanvasMouse(canvas, QEvent::MouseMove, QPointF(150, 45), Qt::NoButton);
        sendCanvasMouse(canvas, QEvent::MouseMove, QPointF(180, 45), Qt::NoButton);
        dragOnCanvas(canvas, QPointF(180, 45), c.drop);
        auto* menu = shell_.findChild<QuickConnectMenu*>(QStringLiteral("quickConnectMenu"));
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 5000));
        // Offered for the point it was let go at.
        EXPECT_EQ(menu->start(), (HandleRef{"a", "right"}));
        EXPECT_NEAR(menu->drop().x, c.drop.x(), 1);
        EXPECT_NEAR(menu->drop().y, c.drop.y(), 1);
        // The line let go stays drawn while the shapes are offered.
        ASSERT_NE(canvas.rooms().handles().preview(), nullptr);
        EXPECT_TRUE(canvas.rooms().handles().preview()->displayList().bounds.contains(QPointF(180, 45)));
        EXPECT_EQ(store_.document().edges.size(), 0U);
        if (c.downs < 0) {
            QTest::keyClick(menu, Qt::Key_Escape);
        } else {
            for (int i = 0; i < c.downs; ++i) QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
        }
        settle();
        EXPECT_FALSE(menu->isVisible());
        EXPECT_EQ(canvas.rooms().handles().preview(), nullptr);
        const Document& document = store_.document();
        if (!c.made) {
            EXPECT_EQ(document.nodes.size(), 1U);
            EXPECT_EQ(document.edges.size(), 0U);
            EXPECT_FALSE(store_.history().canUndo());
            continue;
        }
        ASSERT_EQ(document.nodes.size(), 2U);
        ASSERT_EQ(document.edges.size(), 1U);
        const DiagramNode& made = *document.nodes.back();
        EXPECT_EQ(made.type, *c.made);
        EXPECT_NEAR(made.position.x + made.size.width / 2, c.drop.x(), 1);
        EXPECT_NEAR(made.position.y + made.size.height / 2, c.drop.y(), 1);
        const DiagramEdge& edge = *document.edges.front();
        EXPECT_EQ(edge.sourceNodeId, std::optional<std::string>("a"));
        EXPECT_EQ(edge.sourceHandle, std::optional<std::string>("right"));
        EXPECT_EQ(edge.targetNodeId, std::optional<std::string>(made.id));
        EXPECT_EQ(edge.targetHandle, std::optional<std::string>(c.targetSide));
        // Selected and ready to name.
        EXPECT_EQ(shell_.selection().nodeIds(), std::vector<std::string>{made.id});
        ASSERT_NE(canvas.rooms().labelEditor().editor(), nullptr);
        QTest::keyClick(canvas.rooms().labelEditor().editor(), Qt::Key_Escape);
        // One undo takes back the shape and its connector.
        EXPECT_EQ(store_.history().pastSize(), 1U);
        store_.undo();
        EXPECT_EQ(store_.document().nodes.size(), 1U);
        EXPECT_EQ(store_.document().edges.size(), 0U);
    }
}

TEST_F(EditorShellTest, ConnectionToolTogglesAndClearsTheSelection) {
    shell_.selection().set({"a"}, {"e"});
    QTest::mouseClick(shell_.connectionButton(), Qt::LeftButton);
    EXPECT_TRUE(shell_.connectMode());
    EXPECT_TRUE(shell_.connectionButton()->isChecked());
    EXPECT_TRUE(shell_.selection().empty());
    QTest::mouseClick(shell_.connectionButton(), Qt::LeftButton);
    EXPECT_FALSE(shell_.connectMode());
    EXPECT_FALSE(shell_.connectionButton()->isChecked());
}

TEST_F(EditorShellTest, TheConnectionToolMakesOneConnectorOnTheCanvasAndEnds) {
    store_.load(makeDocument({makeNode("a", 0, 0), makeNode("b", 300, 0)}));
    CanvasView& canvas = *shell_.canvas();
    canvas.setZoom(1);
    canvas.centreOn(QPointF(300, 200));
    const std::int64_t before = store_.document().revision;
    QTest::mouseClick(shell_.connectionButton(), Qt::LeftButton);
    ASSERT_TRUE(canvas.session().connectMode());
    clickCanvas(canvas, QPointF(173, 41));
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
    EXPECT_FALSE(canvas.session().connectMode());

    // Leaving the mode from the shell drops a chosen source on the canvas.
    shell_.setConnectMode(true);
    clickCanvas(canvas, QPointF(173, 41));
    ASSERT_TRUE(canvas.rooms().tools().connectSource().has_value());
    press(&canvas, Qt::Key_Escape);
    EXPECT_FALSE(canvas.session().connectMode());
    EXPECT_FALSE(canvas.rooms().tools().connectSource().has_value());
}

TEST_F(EditorShellTest, AutoLayoutLaysOutFromLeftToRight) {
    store_.load(makeDocument({makeNode("a", 500, 500), makeNode("b", 0, 0)}, {makeEdge("ab", "a", "b")}));
    QTest::mouseClick(shell_.toolbarButton(ToolbarAction::AutoLayout), Qt::LeftButton);
    settle();
    EXPECT_EQ(store_.document().revision, 1);
    const auto& nodes = store_.document().nodes;
    EXPECT_LT(nodes.at(0)->position.x + nodes.at(0)->size.width, nodes.at(1)->position.x);
}

TEST_F(EditorShellTest, AppearanceControlsCommitOneChangeEach) {
    auto* diagram = shell_.findChild<QComboBox*>(QStringLiteral("diagramTheme"));
    auto* background = shell_.findChild<QComboBox*>(QStringLiteral("background"));
    auto* swatch = shell_.findChild<QAbstractButton*>(QStringLiteral("backgroundColor"));
    EXPECT_FALSE(swatch->isVisible());

    diagram->activated(1);  // "Dark"
    settle();
    EXPECT_EQ(store_.document().appearance.theme, Theme::Dark);
    background->activated(2);  // "Custom"
    settle();
    EXPECT_EQ(store_.document().appearance.background.type, BackgroundType::Custom);
    EXPECT_EQ(store_.document().revision, 2);
    EXPECT_TRUE(swatch->isVisible());
    EXPECT_EQ(background->currentIndex(), 2);

    // An agent's change shows in the controls.
    finish(store_.commit(Json::array({{{"type", "setDocumentMetadata"},
                                       {"patch", {{"appearance", {{"background", {{"type", "transparent"}}}}}}}}})));
    EXPECT_EQ(background->currentIndex(), 0);
    EXPECT_FALSE(swatch->isVisible());
}

}  // namespace
}  // namespace quillory
