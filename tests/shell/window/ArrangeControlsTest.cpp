// Arranging by hand in the whole window, with real mouse and key events:
// the canvas's context menus, align and distribute, node order, groups by
// hand and smart guides. Every command is one batch through the store, so
// one undo takes it back and an agent asking the editor sees the result.

#include "shell/window/ArrangeControls.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "agent/AgentCommandHandler.h"
#include "canvas/paint/DisplayList.h"
#include "canvas/tools/LabelEditor.h"
#include "canvas/view/CanvasItems.h"
#include "canvas/view/CanvasView.h"
#include "export/ExportLayer.h"
#include "host/WidgetWindowControl.h"
#include "shell/inspector/Inspector.h"
#include "shell/window/CanvasContextMenu.h"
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
using Ids = std::vector<std::string>;

// Three nodes off one line and a connector; b and c are grouped.
Document arrangeable() {
    return makeDocument(
        {makeNode("a", 0, 0, 100, 50), makeNode("b", 200, 120, 100, 60), makeNode("c", 420, 40, 120, 50)},
        {makeEdge("ab", "a", "b")}, {makeGroup("g", {"b", "c"})});
}

Point positionIn(const Document& document, const std::string& id) {
    for (const NodePtr& node : document.nodes) {
        if (node->id == id) return node->position;
    }
    return {-1, -1};
}

Ids orderOf(const Document& document) {
    Ids ids;
    for (const NodePtr& node : document.nodes) ids.push_back(node->id);
    return ids;
}

class ArrangeControlsTest : public EditorShellTest {
protected:
    void SetUp() override {
        EditorShellTest::SetUp();
        file_ = path("arranged.quillory.json");
        writeFile(file_, arrangeable());
        store_.load(arrangeable(), file_);
        canvas().setZoom(1);
        canvas().centreOn(QPointF(270, 100));
        settle();
    }

    CanvasView& canvas() { return *shell_.canvas(); }
    CanvasContextMenu& menus() { return shell_.arrangeControls().contextMenu(); }

    Point position(const std::string& id) const { return positionIn(store_.document(), id); }
    // Where a group's frame is drawn, in canvas units.
    QRectF frameOf(const std::string& groupId) {
        for (const CanvasNodeEntry& e : canvas().shownScene().nodes) {
            if (e.id == "__group_" + groupId) return QRectF(e.position.x, e.position.y, e.width, e.height);
        }
        ADD_FAILURE() << "no frame for " << groupId;
        return {};
    }
    Ids nodeOrder() const { return orderOf(store_.document()); }

    // A right button press and release at a canvas point, and the context
    // menu request the window system sends with it.
    QMenu* rightClick(QPointF scenePoint) {
        const QPoint point = canvas().mapFromScene(scenePoint);
        QTest::mouseClick(canvas().viewport(), Qt::RightButton, {}, point);
        if (!menus().menu() || !menus().menu()->isVisible()) {
            QContextMenuEvent request(QContextMenuEvent::Mouse, point, canvas().viewport()->mapToGlobal(point));
            QApplication::sendEvent(canvas().viewport(), &request);
        }
        return openMenu();
    }
    QMenu* openMenu() {
        EXPECT_TRUE(QTest::qWaitFor([&] { return menus().menu() && menus().menu()->isVisible(); }, 3000));
        return menus().menu();
    }

    // The menu's entries as shown, without the shortcuts; "-" for a line.
    static std::vector<std::string> entries(const QMenu& menu) {
        std::vector<std::string> texts;
        for (QAction* action : menu.actions()) {
            if (action->isSeparator()) {
                texts.emplace_back("-");
                continue;
            }
            std::string text = action->text().section(u'\t', 0, 0).toStdString();
            if (!action->isEnabled()) text += " (off)";
            texts.push_back(text);
        }
        return texts;
    }
    static QAction* entry(const QMenu& menu, const QString& text) {
        for (QAction* action : menu.actions()) {
            if (action->text().section(u'\t', 0, 0) == text) return action;
        }
        return nullptr;
    }
    // Clicks the entries along `path`, opening each submenu on the way.
    void choose(QMenu* menu, const std::vector<QString>& path) {
        for (std::size_t i = 0; i < path.size(); ++i) {
            ASSERT_NE(menu, nullptr);
            QAction* action = entry(*menu, path[i]);
            ASSERT_NE(action, nullptr) << path[i].toStdString();
            ASSERT_TRUE(action->isEnabled()) << path[i].toStdString();
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
            if (i + 1 < path.size()) {
                QMenu* sub = action->menu();
                ASSERT_NE(sub, nullptr);
                ASSERT_TRUE(QTest::qWaitFor([&] { return sub->isVisible(); }, 3000));
                menu = sub;
            }
        }
    }

    // What an agent reading the open document sees.
    Json agentDocument() {
        WidgetWindowControl control(&shell_);
        AgentCommandHandler handler(store_, control);
        const testing::Answer answer = testing::runOnHandler(
            handler, {{"type", "getDocument"}, {"path", file_}, {"includeDocument", true}}, 10000);
        return answer.result ? answer.result->value("document", Json()) : Json();
    }
    void expectAgentSeesTheStore() {
        const Json seen = agentDocument();
        ASSERT_TRUE(seen.is_object());
        ASSERT_EQ(seen["nodes"].size(), store_.document().nodes.size());
        for (std::size_t i = 0; i < store_.document().nodes.size(); ++i) {
            const DiagramNode& node = *store_.document().nodes[i];
            EXPECT_EQ(seen["nodes"][i]["id"], node.id);
            EXPECT_EQ(seen["nodes"][i]["position"]["x"].get<double>(), node.position.x) << node.id;
            EXPECT_EQ(seen["nodes"][i]["position"]["y"].get<double>(), node.position.y) << node.id;
        }
        EXPECT_EQ(seen["groups"].size(), store_.document().groups.size());
        EXPECT_EQ(seen["revision"].get<std::int64_t>(), store_.document().revision);
    }

    std::string file_;
};

TEST_F(ArrangeControlsTest, EachTargetsMenuOffersWhatAppliesAndSelectsTheTarget) {
    struct Case {
        const char* name;
        QPointF point;
        MenuTarget target;
        std::vector<std::string> entries;
        Ids nodes, edges, groups;
    };
    // The clipboard's commands are the window's own actions, on for a
    // selection; paste is always offered.
    const Case cases[] = {
        {"Node",
         {50, 25},
         MenuTarget::Node,
         {"Cut", "Copy", "Paste", "Duplicate", "Delete", "-", "Edit label", "-", "Bring to front", "Send to back", "-",
          "Group (off)", "Ungroup (off)", "-", "Align and distribute", "-", "Select all"},
         {"a"},
         {},
         {}},
        {"Connector",
         {150, 25 + 0.0},
         MenuTarget::Connector,
         {"Cut", "Copy", "Paste", "Duplicate", "Delete", "-", "Edit label", "-", "Line type", "Direction", "-",
          "Select all"},
         {},
         {"ab"},
         {}},
        {"GroupFrame",
         {0, 0},
         MenuTarget::Group,
         {"Cut", "Copy", "Paste", "Duplicate", "Delete", "-", "Bring to front", "Send to back", "-", "Ungroup", "-",
          "Select all"},
         {},
         {},
         {"g"}},
        {"EmptyCanvas", {100, 300}, MenuTarget::Canvas, {"Paste", "-", "Select all"}, {}, {}, {"g"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QPointF point = c.point;
        if (c.target == MenuTarget::Connector) {
            const auto* item = canvas().rooms().connectorItem("ab");
            ASSERT_NE(item, nullptr);
            point = item->route().pointAtPercent(0.5);
        }
        if (c.target == MenuTarget::Group) {
            // On the middle of the frame's left outline.
            const QRectF frame = frameOf("g");
            point = QPointF(frame.left(), frame.center().y());
        }
        QMenu* menu = rightClick(point);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menus().target(), c.target);
        EXPECT_EQ(entries(*menu), c.entries);
        EXPECT_EQ(shell_.selection().nodeIds(), c.nodes);
        EXPECT_EQ(shell_.selection().edgeIds(), c.edges);
        EXPECT_EQ(shell_.selection().groupIds(), c.groups);
        menu->close();
    }
}

// Each row: the selection, where the right click goes, the entries chosen
// and what the document holds after. One step each, undone by one undo.
TEST_F(ArrangeControlsTest, MenuCommandsAreOneUndoStepEachAndAgentsSeeThem) {
    struct Case {
        const char* name;
        Ids nodes;
        QPointF click;
        std::vector<QString> path;
        std::function<void(const Document&, const SelectionModel&)> check;
    };
    const Case cases[] = {
        {"AlignLeft",
         {"b", "c", "a"},
         {250, 150},
         {QStringLiteral("Align and distribute"), QStringLiteral("Align left")},
         [](const Document& d, const SelectionModel&) {
             EXPECT_EQ(positionIn(d, "a"), (Point{0, 0}));
             EXPECT_EQ(positionIn(d, "b"), (Point{0, 120}));
             EXPECT_EQ(positionIn(d, "c"), (Point{0, 40}));
         }},
        {"AlignMiddleOnTheFirstSelected",
         {"b", "a"},
         {250, 150},
         {QStringLiteral("Align and distribute"), QStringLiteral("Align middle")},
         [](const Document& d, const SelectionModel&) {
             EXPECT_EQ(positionIn(d, "a"), (Point{0, 125}));
             EXPECT_EQ(positionIn(d, "b"), (Point{200, 120}));
         }},
        {"DistributeHorizontally",
         {"a", "b", "c"},
         {50, 25},
         {QStringLiteral("Align and distribute"), QStringLiteral("Distribute horizontally")},
         [](const Document& d, const SelectionModel&) {
             EXPECT_EQ(positionIn(d, "b"), (Point{210, 120}));
         }},
        {"BringToFront",
         {"a"},
         {50, 25},
         {QStringLiteral("Bring to front")},
         [](const Document& d, const SelectionModel&) {
             EXPECT_EQ(orderOf(d), (Ids{"b", "c", "a"}));
         }},
        {"SendToBack",
         {"c"},
         {480, 65},
         {QStringLiteral("Send to back")},
         [](const Document& d, const SelectionModel&) {
             EXPECT_EQ(orderOf(d), (Ids{"c", "a", "b"}));
         }},
        {"GroupTwo",
         {"a", "b"},
         {50, 25},
         {QStringLiteral("Group")},
         [](const Document& d, const SelectionModel& selection) {
             ASSERT_EQ(d.groups.size(), 2U);
             EXPECT_EQ(d.groups.back()->nodeIds, (Ids{"a", "b"}));
             EXPECT_EQ(selection.groupIds(), Ids{d.groups.back()->id});
         }},
        {"UngroupFromAMember",
         {"c"},
         {480, 65},
         {QStringLiteral("Ungroup")},
         [](const Document& d, const SelectionModel&) { EXPECT_TRUE(d.groups.empty()); }},
        {"LineTypeStraight",
         {},
         {-1, -1},
         {QStringLiteral("Line type"), QStringLiteral("Straight")},
         [](const Document& d, const SelectionModel&) { EXPECT_EQ(d.edges.front()->lineType, LineType::Straight); }},
        {"DirectionBoth",
         {},
         {-1, -1},
         {QStringLiteral("Direction"), QStringLiteral("Both ways")},
         [](const Document& d, const SelectionModel&) { EXPECT_EQ(d.edges.front()->direction, EdgeDirection::Both); }},
        {"Delete",
         {"a"},
         {50, 25},
         {QStringLiteral("Delete")},
         [](const Document& d, const SelectionModel&) {
             EXPECT_EQ(orderOf(d), (Ids{"b", "c"}));
             EXPECT_TRUE(d.edges.empty());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QPointF click = c.click;
        if (c.nodes.empty()) {
            shell_.selection().set({}, {"ab"});
            click = canvas().rooms().connectorItem("ab")->route().pointAtPercent(0.5);
        } else {
            shell_.selection().set(c.nodes, {});
        }
        const std::size_t steps = store_.history().pastSize();
        const Document before = store_.document();
        choose(rightClick(click), c.path);
        settle();
        EXPECT_EQ(store_.history().pastSize(), steps + 1);
        c.check(store_.document(), shell_.selection());
        expectAgentSeesTheStore();
        store_.undo();
        settle();
        EXPECT_EQ(nodeOrder(), (Ids{"a", "b", "c"}));
        EXPECT_EQ(position("b"), before.nodes[1]->position);
        EXPECT_EQ(store_.document().groups.size(), before.groups.size());
    }
}

TEST_F(ArrangeControlsTest, EditLabelOpensTheNodesEditorOrTheConnectorsLabelField) {
    choose(rightClick(QPointF(50, 25)), {QStringLiteral("Edit label")});
    ASSERT_NE(canvas().rooms().labelEditor().editor(), nullptr);
    EXPECT_EQ(canvas().rooms().labelEditor().nodeId(), "a");
    QTest::keyClick(canvas().rooms().labelEditor().editor(), Qt::Key_Escape);

    choose(rightClick(canvas().rooms().connectorItem("ab")->route().pointAtPercent(0.5)),
           {QStringLiteral("Edit label")});
    auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->objectName(), QStringLiteral("Label"));
    EXPECT_TRUE(shell_.inspector()->isAncestorOf(field));
}

// The clipboard's entries run the window's own actions: the node menu's
// Copy puts the node on the clipboard, the canvas menu's Paste adds a copy
// of it, one step.
TEST_F(ArrangeControlsTest, TheWindowsOwnActionsRunTheClipboardEntries) {
    QMenu* menu = rightClick(QPointF(50, 25));
    ASSERT_NE(menu, nullptr);
    for (const QString& name : {QStringLiteral("Cut"), QStringLiteral("Copy"), QStringLiteral("Duplicate")}) {
        EXPECT_TRUE(entry(*menu, name)->isEnabled()) << name.toStdString();
    }
    const std::size_t nodes = store_.document().nodes.size();
    choose(menu, {QStringLiteral("Copy")});
    EXPECT_EQ(store_.document().nodes.size(), nodes);

    menu = rightClick(QPointF(100, 300));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menus().target(), MenuTarget::Canvas);
    ASSERT_TRUE(entry(*menu, QStringLiteral("Paste"))->isEnabled());
    const std::size_t steps = store_.history().pastSize();
    choose(menu, {QStringLiteral("Paste")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return store_.document().nodes.size() == nodes + 1; }, 5000));
    EXPECT_EQ(store_.history().pastSize(), steps + 1);
}

TEST_F(ArrangeControlsTest, TheMenuKeyAndShiftF10OpenTheMenuForTheSelection) {
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        Ids nodes, edges, groups;
        MenuTarget target;
    };
    const Case cases[] = {
        {"MenuKeyOnNodes", Qt::Key_Menu, Qt::NoModifier, {"a", "b"}, {}, {}, MenuTarget::Node},
        {"ShiftF10OnAConnector", Qt::Key_F10, Qt::ShiftModifier, {}, {"ab"}, {}, MenuTarget::Connector},
        {"ShiftF10OnAGroup", Qt::Key_F10, Qt::ShiftModifier, {}, {}, {"g"}, MenuTarget::Group},
        {"MenuKeyOnNothing", Qt::Key_Menu, Qt::NoModifier, {}, {}, {}, MenuTarget::Canvas},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shell_.selection().set(c.nodes, c.edges, c.groups);
        press(&canvas(), c.key, c.modifiers);
        QMenu* menu = openMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menus().target(), c.target);
        // The keyboard reaches the entries: Escape closes the menu.
        QTest::keyClick(menu, Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !menu->isVisible(); }, 3000));
    }
}

// The keyboard's menu opens at the selection's corner as seen: the node's
// own outline, not its handles, cut to the viewport; and it lies whole on
// the screen.
TEST_F(ArrangeControlsTest, TheKeyboardMenuOpensAtTheSelectionsVisibleCorner) {
    QWidget* viewport = canvas().viewport();
    const QRect screen = canvas().screen()->availableGeometry();
    struct Case {
        const char* name;
        QPointF centre;  // of the view, in canvas units, unless a corner is expected
        Ids nodes, edges, groups;
        // The expected anchor, in canvas units, or the viewport's centre.
        std::optional<QPointF> corner;
    };
    const Case cases[] = {
        // a (0, 0, 100, 50) in the viewport's top-left quarter.
        {"a node in sight", {300, 200}, {"a"}, {}, {}, QPointF(100, 50)},
        {"two nodes", {300, 200}, {"a", "b"}, {}, {}, QPointF(300, 180)},
        {"a group's frame", {300, 200}, {}, {}, {"g"}, std::nullopt},
        {"a node out of sight", {2000, 2000}, {"a"}, {}, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A corner in sight is put near the viewport's top-left, so that the
        // menu has room below it even on a small screen.
        canvas().centreOn(c.corner ? *c.corner + QPointF(viewport->width() / 2.0 - 150, viewport->height() / 2.0 - 100)
                                   : c.centre);
        settle();
        shell_.selection().set(c.nodes, c.edges, c.groups);
        QPoint expected = viewport->rect().center();
        if (c.corner) {
            expected = canvas().mapFromScene(*c.corner);
        } else if (!c.groups.empty()) {
            expected = canvas().mapFromScene(frameOf("g").bottomRight());
        }
        if (c.corner || !c.groups.empty()) ASSERT_TRUE(viewport->rect().contains(expected));
        // The closed menu hands the window back.
        shell_.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&shell_));
        press(&canvas(), Qt::Key_Menu);
        QMenu* menu = openMenu();
        ASSERT_NE(menu, nullptr);
        const QPoint global = viewport->mapToGlobal(expected);
        // Where the screen leaves room the menu's corner is the anchor; it
        // is never off the screen.
        // The node cases must not pass for want of room.
        if (c.corner) EXPECT_TRUE(screen.contains(QRect(global, menu->size())));
        if (screen.contains(QRect(global, menu->size()))) {
            EXPECT_LE((menu->pos() - global).manhattanLength(), 1)
                << menu->pos().x() << "," << menu->pos().y() << " vs " << global.x() << "," << global.y();
        }
        EXPECT_TRUE(screen.contains(menu->geometry()));
        QTest::keyClick(menu, Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !menu->isVisible(); }, 3000));
    }
}

TEST_F(ArrangeControlsTest, ControlGGroupsAndControlShiftGUngroupsOneStepEach) {
    shell_.selection().set({"a", "c"}, {});
    press(&canvas(), Qt::Key_G, Qt::ControlModifier);
    settle();
    ASSERT_EQ(store_.document().groups.size(), 2U);
    const DiagramGroup made = *store_.document().groups.back();
    EXPECT_EQ(made.nodeIds, (Ids{"a", "c"}));
    EXPECT_EQ(made.label, "Group");
    EXPECT_EQ(shell_.selection().groupIds(), Ids{made.id});
    expectAgentSeesTheStore();

    press(&canvas(), Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
    settle();
    ASSERT_EQ(store_.document().groups.size(), 1U);
    EXPECT_EQ(store_.document().groups.front()->id, "g");
    // The members are selected in the group's place.
    EXPECT_EQ(shell_.selection().nodeIds(), (Ids{"a", "c"}));
    EXPECT_EQ(store_.history().pastSize(), 2U);

    // One node is not a group; nothing happens.
    shell_.selection().set({"a"}, {});
    press(&canvas(), Qt::Key_G, Qt::ControlModifier);
    settle();
    EXPECT_EQ(store_.history().pastSize(), 2U);
}

// Control+G and Control+Shift+G typed into a field are the field's: neither
// the label editor on the canvas nor an inspector field groups or ungroups.
TEST_F(ArrangeControlsTest, GroupKeysNeverActWhileAPersonTypes) {
    const auto openLabelEditorOn = [this](QPointF middle) -> QWidget* {
        sendCanvasMouse(canvas(), QEvent::MouseButtonPress, middle, Qt::LeftButton);
        sendCanvasMouse(canvas(), QEvent::MouseButtonRelease, middle, Qt::NoButton);
        sendCanvasMouse(canvas(), QEvent::MouseButtonDblClick, middle, Qt::LeftButton);
        sendCanvasMouse(canvas(), QEvent::MouseButtonRelease, middle, Qt::NoButton);
        return canvas().rooms().labelEditor().editor();
    };
    const auto inspectorLabelField = [this]() -> QWidget* {
        for (auto* field : shell_.inspector()->findChildren<QLineEdit*>(QStringLiteral("Label"))) {
            if (field->isVisible()) return field;
        }
        return nullptr;
    };
    struct Case {
        const char* name;
        Ids selected;
        std::function<QWidget*()> field;
        Qt::KeyboardModifiers modifiers;
    };
    const Case cases[] = {
        // b is a member of g, so both keys would act on a selection holding it.
        {"GroupInTheLabelEditor",
         {"a", "b"},
         [&] { return openLabelEditorOn(QPointF(250, 150)); },
         Qt::ControlModifier},
        {"UngroupInTheLabelEditor",
         {"b"},
         [&] { return openLabelEditorOn(QPointF(250, 150)); },
         Qt::ControlModifier | Qt::ShiftModifier},
        {"GroupInAnInspectorField", {"a", "b"}, inspectorLabelField, Qt::ControlModifier},
        {"UngroupInAnInspectorField", {"b"}, inspectorLabelField, Qt::ControlModifier | Qt::ShiftModifier},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* field = c.field();
        ASSERT_NE(field, nullptr);
        shell_.selection().set(c.selected, {});
        settle();
        press(field, Qt::Key_G, c.modifiers);
        settle();
        ASSERT_EQ(store_.document().groups.size(), 1U);
        EXPECT_EQ(store_.document().groups.front()->nodeIds, (Ids{"b", "c"}));
        EXPECT_EQ(store_.history().pastSize(), 0U);
        QTest::keyClick(field, Qt::Key_Escape);
        canvas().setFocus();
        settle();
    }
    // The same key on the canvas groups, so the cases above did reach the window.
    shell_.selection().set({"a", "b"}, {});
    press(&canvas(), Qt::Key_G, Qt::ControlModifier);
    settle();
    EXPECT_EQ(store_.document().groups.size(), 2U);
}

TEST_F(ArrangeControlsTest, AClickOnAFrameSelectsTheGroupAndDraggingItMovesTheMembers) {
    const QPointF edge(frameOf("g").right(), frameOf("g").center().y());
    clickCanvas(canvas(), edge);
    EXPECT_EQ(shell_.selection().groupIds(), Ids{"g"});
    EXPECT_TRUE(shell_.selection().nodeIds().empty());

    // The inside of the frame is the canvas's: a click there clears it.
    clickCanvas(canvas(), QPointF(330, 90));
    EXPECT_TRUE(shell_.selection().empty());

    clickCanvas(canvas(), edge);
    const std::size_t steps = store_.history().pastSize();
    dragOnCanvas(canvas(), edge, edge + QPointF(40, 200));
    settle();
    EXPECT_EQ(position("b"), (Point{240, 320}));
    EXPECT_EQ(position("c"), (Point{460, 240}));
    EXPECT_EQ(position("a"), (Point{0, 0}));
    EXPECT_EQ(store_.history().pastSize(), steps + 1);
    expectAgentSeesTheStore();

    // Delete from the frame's menu takes the group and its members; one
    // undo brings them all back.
    choose(rightClick(edge + QPointF(40, 200)), {QStringLiteral("Delete")});
    settle();
    EXPECT_EQ(nodeOrder(), Ids{"a"});
    EXPECT_TRUE(store_.document().groups.empty());
    EXPECT_TRUE(store_.document().edges.empty());
    EXPECT_TRUE(shell_.selection().empty());
    store_.undo();
    settle();
    EXPECT_EQ(nodeOrder(), (Ids{"a", "b", "c"}));
    EXPECT_EQ(store_.document().groups.size(), 1U);

    // So does the Delete key, once the window has the keyboard again.
    shell_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&shell_));
    shell_.selection().set({}, {}, {"g"});
    press(&canvas(), Qt::Key_Delete);
    settle();
    EXPECT_EQ(nodeOrder(), Ids{"a"});
    EXPECT_TRUE(store_.document().groups.empty());
}

TEST_F(ArrangeControlsTest, ADraggedNodeSnapsToTheGuidesOfItsNeighbours) {
    store_.load(makeDocument({makeNode("a", 0, 0, 100, 53), makeNode("b", 300, 200, 100, 50),
                              makeNode("far", 3, 2000, 100, 50)}),
                file_);
    canvas().setZoom(1);
    canvas().centreOn(QPointF(200, 150));
    settle();
    struct Case {
        const char* name;
        QPointF to;  // where the pointer that grabbed b at its centre ends
        Point expected;
    };
    const Case cases[] = {
        // Left edge 4 right of a's: snaps there; the top keeps the grid.
        {"LeftEdgeOnLeftEdge", {54, 300}, {0, 280}},
        // 3 below a's bottom edge, which is off the grid: the guide wins.
        {"TopOnABottomOffTheGrid", {506, 81}, {460, 53}},
        {"NoGuideIsTheGrid", {520, 400}, {470, 380}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QPointF grab(position("b").x + 50, position("b").y + 25);
        shell_.selection().set({"b"}, {});
        dragOnCanvas(canvas(), grab, c.to);
        settle();
        EXPECT_EQ(position("b"), c.expected);
        store_.undo();
        settle();
    }
}

TEST_F(ArrangeControlsTest, AResizedSideSnapsToTheGuidesOfItsNeighbours) {
    store_.load(makeDocument({makeNode("a", 0, 0, 103, 53), makeNode("b", 300, 200, 100, 50)}), file_);
    canvas().setZoom(1);
    canvas().centreOn(QPointF(200, 150));
    settle();
    struct Case {
        const char* name;
        QPointF press;  // on b's outline, away from its handles
        QPointF to;
        Point position;
        Size size;
    };
    const Case cases[] = {
        // The left side 3 right of a's right edge (103, off the grid): on it.
        {"LeftSideOnARightEdge", {300, 212}, {104, 212}, {103, 200}, {297, 50}},
        // The top 3 above a's bottom (53, off the grid): on it, so b grows
        // upwards to there.
        {"TopSideOnABottom", {380, 200}, {380, 52}, {300, 53}, {100, 197}},
        {"NoGuideIsTheGrid", {400, 212}, {523, 212}, {300, 200}, {220, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shell_.selection().set({"b"}, {});
        const std::size_t steps = store_.history().pastSize();
        dragOnCanvas(canvas(), c.press, c.to);
        settle();
        const DiagramNode& b = *store_.document().nodes[1];
        EXPECT_EQ(b.position, c.position);
        EXPECT_EQ(b.size, c.size);
        EXPECT_EQ(store_.history().pastSize(), steps + 1);
        store_.undo();
        settle();
    }
}

// Pixels of the spacing guides' pink, antialiased lines included: nothing
// else on this canvas is much redder than it is green.
int spacingPixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.red() - pixel.green() > 50) ++count;
        }
    }
    return count;
}

TEST_F(ArrangeControlsTest, GuidesShowOnTheScreenAndNeverInTheExportedLayer) {
    store_.load(
        makeDocument({makeNode("a", 0, 0, 100, 50), makeNode("b", 200, 0, 100, 50), makeNode("c", 400, 200, 100, 50)}),
        file_);
    canvas().setZoom(1);
    canvas().centreOn(QPointF(250, 100));
    settle();
    // c held where its gap to b repeats the gap between a and b.
    shell_.selection().set({"c"}, {});
    const QPointF grab(450, 225);
    sendCanvasMouse(canvas(), QEvent::MouseButtonPress, grab, Qt::LeftButton);
    for (int step = 1; step <= 4; ++step) {
        sendCanvasMouse(canvas(), QEvent::MouseMove, grab + QPointF(3, -197) * step / 4, Qt::LeftButton);
    }
    QCoreApplication::processEvents();
    EXPECT_GT(spacingPixels(canvas().viewport()->grab().toImage()), 20);

    const ExportLayer layer = captureExportLayer(canvas());
    QImage exported(800, 400, QImage::Format_ARGB32_Premultiplied);
    exported.fill(Qt::white);
    {
        QPainter painter(&exported);
        painter.translate(100, 100);
        for (const DisplayList& list : layer.lists) {
            painter.save();
            painter.translate(list.origin);
            paintDisplayList(painter, list, false);
            painter.restore();
        }
    }
    EXPECT_FALSE(layer.lists.empty());
    EXPECT_EQ(spacingPixels(exported), 0);

    sendCanvasMouse(canvas(), QEvent::MouseButtonRelease, grab + QPointF(3, -197), Qt::NoButton);
    settle();
    EXPECT_EQ(position("c"), (Point{400, 0}));
    // Gone with the gesture.
    QCoreApplication::processEvents();
    EXPECT_EQ(spacingPixels(canvas().viewport()->grab().toImage()), 0);
}

TEST_F(ArrangeControlsTest, TheArrangeBarShowsForSeveralNodesAndAligns) {
    QWidget* bar = canvas().findChild<QWidget*>(QStringLiteral("arrangeBar"));
    ASSERT_NE(bar, nullptr);
    shell_.selection().set({"a"}, {});
    EXPECT_FALSE(bar->isVisible());
    shell_.selection().set({"c", "a"}, {});
    ASSERT_TRUE(bar->isVisible());
    auto* top = bar->findChild<QToolButton*>(QStringLiteral("actionAlignTopButton"));
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->toolTip(), QStringLiteral("Align top"));
    QTest::mouseClick(top, Qt::LeftButton);
    settle();
    EXPECT_EQ(position("a"), (Point{0, 0}));
    EXPECT_EQ(position("c"), (Point{420, 0}));
    auto* group = bar->findChild<QToolButton*>(QStringLiteral("actionGroupButton"));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->toolTip(),
              QStringLiteral("Group (") + QKeySequence(Qt::CTRL | Qt::Key_G).toString(QKeySequence::NativeText) + u')');
    shell_.selection().set({}, {}, {"g"});
    EXPECT_TRUE(bar->isVisible());
}

// The group panel edits the group a click on its frame selected: each
// field one step, as the node and connector panels do.
TEST_F(ArrangeControlsTest, TheGroupPanelEditsTheClickedGroup) {
    const QPointF edge(frameOf("g").left(), frameOf("g").center().y());
    clickCanvas(canvas(), edge);
    ASSERT_EQ(shell_.inspector()->panel(), InspectorPanel::Group);
    auto* panel = shell_.inspector()->findChild<QWidget*>(QStringLiteral("groupPanel"));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    struct Case {
        const char* field;
        QString typed;
        std::function<std::string(const DiagramGroup&)> stored;
    };
    const Case cases[] = {
        {"Label", QStringLiteral("Back end"), [](const DiagramGroup& g) { return g.label; }},
        {"Fill", QStringLiteral("#fef3c7"), [](const DiagramGroup& g) { return g.style.fill.value_or(""); }},
        {"Stroke", QStringLiteral("#b45309"), [](const DiagramGroup& g) { return g.style.stroke.value_or(""); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        auto* field = panel->findChild<QLineEdit*>(QString::fromUtf8(c.field));
        ASSERT_NE(field, nullptr);
        const std::size_t steps = store_.history().pastSize();
        field->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 2000));
        field->selectAll();
        QTest::keyClicks(field, c.typed);
        QTest::keyClick(field, Qt::Key_Return);
        settle();
        EXPECT_EQ(c.stored(*store_.document().groups.front()), c.typed.toStdString());
        // Typing into one field, up to Enter, is one step.
        EXPECT_EQ(store_.history().pastSize(), steps + 1);
    }
    const Json seen = agentDocument();
    EXPECT_EQ(seen["groups"][0]["label"], "Back end");
    EXPECT_EQ(seen["groups"][0]["style"]["stroke"], "#b45309");

    // A node selected instead shows the node panel again.
    clickCanvas(canvas(), QPointF(50, 25));
    EXPECT_EQ(shell_.inspector()->panel(), InspectorPanel::Node);
}

}  // namespace
}  // namespace quillory
