// The inspector in the real shell window on a real Document store, driven
// with real typing: which panel a selection gets, what each field shows and
// commits, rejected changes, and typing that is never lost while the
// store's queue is held.

#include "shell/inspector/Inspector.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "canvas/view/CanvasView.h"
#include "files/DesktopHostServices.h"
#include "shell/look/ShellWidgets.h"
#include "shell/look/SystemColorScheme.h"
#include "shell/window/EditorShell.h"
#include "store/DocumentStore.h"
#include "support/DocumentBuilder.h"

namespace quillory {
namespace {

using testing::makeDocument;
using testing::makeEdge;
using testing::makeNode;

// The real file services; with the gate closed, a diagram write waits after
// writing until the test opens it, and with it the store's whole queue.
class GatedHost : public DesktopHostServices {
public:
    // The file is written before the wait starts, so a held write has already put its content on
    // disk. With the gate open, which is the starting state, the predicate is true at once and
    // this behaves like the plain host.
    void saveTextFile(const std::string& target, std::string_view content) override {
        DesktopHostServices::saveTextFile(target, content);
        std::unique_lock lock(mutex_);
        written_ = true;
        // Waiting releases the mutex, so the test thread can still call written() and open(). The
        // 20 second limit keeps a test that stops early from hanging for good; when it runs out,
        // the write returns just as if the gate had been opened.
        changed_.wait_for(lock, std::chrono::seconds(20), [&] { return open_; });
    }
    // Clearing written_ along with the gate makes written() answer for writes since this call, not
    // for one made earlier.
    void close() {
        std::lock_guard lock(mutex_);
        open_ = false;
        written_ = false;
    }
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    bool written() {
        std::lock_guard lock(mutex_);
        return written_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = true;
    bool written_ = false;
};

// Takes the node by value and returns it, so a call can wrap makeNode() inside the braced list
// given to makeDocument().
DiagramNode labelled(DiagramNode node, std::string label) {
    node.label = std::move(label);
    return node;
}

class InspectorTest : public ::testing::Test {
protected:
    // Keyboard focus needs an active window: without the wait, the hasFocus() checks in the tests
    // could time out on a window that is shown but not yet active.
    void SetUp() override {
        shell_.resize(1440, 900);
        shell_.show();
        shell_.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&shell_));
    }

    Inspector& inspector() { return *shell_.inspector(); }
    // Looks inside one named panel because the same field name occurs in several: "Label" exists
    // in both the node and the connector panel. A missing control records a failure and returns
    // null but doesn't end the test, so tests that go on to use the pointer often assert on it
    // first.
    template <typename T>
    T* control(const char* panel, const char* name) {
        QWidget* box = inspector().findChild<QWidget*>(QString::fromUtf8(panel));
        T* found = box ? box->findChild<T*>(QString::fromUtf8(name)) : nullptr;
        EXPECT_NE(found, nullptr) << panel << " " << name;
        return found;
    }
    QLineEdit* nodeLine(const char* name) { return control<QLineEdit>("nodePanel", name); }
    // Waits until the store has worked off its queue, then runs the event loop once more so that
    // what was posted to the window is delivered before a test reads fields. A timeout ends this
    // helper with a fatal failure, but the calling test carries on.
    void settle() {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !store_.busy(); }, 10000));
        QCoreApplication::processEvents();
    }
    // Sets the selection directly in the shell, without a click, so ids that are not in the
    // document can be selected too.
    void select(std::vector<std::string> nodes, std::vector<std::string> edges = {}) {
        shell_.selection().set(std::move(nodes), std::move(edges));
    }
    // Focuses `field`, selects all its text and types `text` key by key.
    void typeInto(QWidget* field, const QString& text) {
        field->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 2000));
        // With everything selected, the first key typed replaces the old text. Typing "120" over
        // "180" thus passes through "1", "12" and "120".
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        // keyClicks() with an empty string sends no key, so clearing a field needs a Backspace on
        // the selected text.
        if (text.isEmpty()) {
            QTest::keyClick(field, Qt::Key_Backspace);
        } else {
            QTest::keyClicks(field, text);
        }
    }
    // Searches the store's current document on each call, so it has to be called again after a
    // change to see the new values. An unknown id throws, which ends the test as a failure.
    const DiagramNode& node(const std::string& id) {
        for (const auto& candidate : store_.document().nodes) {
            if (candidate->id == id) return *candidate;
        }
        throw std::runtime_error("no node " + id);
    }

    // The order of these members matters. Each is built from those above it, and they are
    // destroyed in reverse: the shell goes first while the store, session and host still exist,
    // and the temporary folder with the settings file goes last.
    QTemporaryDir folder_;
    GatedHost host_;
    QSettings settings_{folder_.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat};
    FixedColorScheme system_{ResolvedTheme::Light};
    DocumentStore store_{host_};
    EditorSession session_;
    EditorShell shell_{store_, session_, host_, settings_, system_};
};

TEST_F(InspectorTest, TheSelectionPicksThePanel) {
    // Connectors run both ways between the two nodes, so the two-connector case has two real ids
    // to select.
    store_.load(makeDocument({makeNode("a", 0, 0), makeNode("b", 300, 0)},
                             {makeEdge("ab", "a", "b"), makeEdge("ba", "b", "a")}));
    struct Case {
        const char* name;
        std::vector<std::string> nodes;
        std::vector<std::string> edges;
        InspectorPanel expected;
        const char* heading;
    };
    // Nodes win over connectors when both are selected, and ids that no longer exist count as no
    // selection, which leads back to the document panel.
    const std::vector<Case> cases = {
        {"nothing", {}, {}, InspectorPanel::Document, "documentPanel"},
        {"a node and a connector", {"a"}, {"ab"}, InspectorPanel::Node, "nodePanel"},
        {"one connector", {}, {"ab"}, InspectorPanel::Connector, "connectorPanel"},
        {"two nodes", {"a", "b"}, {}, InspectorPanel::Node, "nodePanel"},
        {"two connectors", {}, {"ab", "ba"}, InspectorPanel::Connector, "connectorPanel"},
        {"a deleted node", {"gone"}, {}, InspectorPanel::Document, "documentPanel"},
        {"a deleted connector", {}, {"gone"}, InspectorPanel::Document, "documentPanel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        select(c.nodes, c.edges);
        // The panel value and the widget on screen are checked separately, since the one could
        // change without the other being shown.
        EXPECT_EQ(inspector().panel(), c.expected);
        EXPECT_TRUE(inspector().findChild<QWidget*>(QString::fromUtf8(c.heading))->isVisible());
    }

    // A node deleted while it is shown gives the document panel.
    select({"a"});
    ASSERT_EQ(inspector().panel(), InspectorPanel::Node);
    // The selection is left alone here, so the panel has to change because the document did, not
    // because of a new selection.
    store_.commit(Json::array({{{"type", "deleteNode"}, {"nodeId", "a"}}}));
    settle();
    EXPECT_EQ(inspector().panel(), InspectorPanel::Document);
}

TEST_F(InspectorTest, TypingANumberCommitsEveryKeystroke) {
    store_.load(makeDocument({makeNode("a", 0, 0)}));
    select({"a"});
    std::vector<double> widths;
    QObject::connect(&store_, &DocumentStore::documentChanged,
                     [&] { widths.push_back(store_.document().nodes.at(0)->size.width); });
    typeInto(nodeLine("Width"), QStringLiteral("120"));
    settle();
    // One entry for each key: the first digit replaces the selected old width, and the next two
    // extend it. Select-all itself changes no text and so adds no entry.
    EXPECT_EQ(widths, (std::vector<double>{1, 12, 120}));
    // A loaded document starts at revision 0, so three commits give 3, even though they share one
    // undo step.
    EXPECT_EQ(store_.document().revision, 3);
    EXPECT_EQ(nodeLine("Width")->text(), QStringLiteral("120"));
    // Typed into one field: one step.
    EXPECT_EQ(store_.history().pastSize(), 1U);
}

// Every keystroke is drawn at once, and the typing is one undo step: one
// Control+Z brings back the whole previous text.
TEST_F(InspectorTest, TypingInOneFieldUntilEnterIsOneUndoStep) {
    store_.load(makeDocument({labelled(makeNode("a", 0, 0), "Service"), labelled(makeNode("b", 300, 0), "B")}));
    select({"a"});
    QLineEdit* label = nodeLine("Label");
    std::vector<std::string> shown;
    QObject::connect(&store_, &DocumentStore::documentChanged, [&] { shown.push_back(node("a").label); });
    typeInto(label, QStringLiteral("Payments API"));
    QTest::keyClick(label, Qt::Key_Return);
    settle();
    // "Payments API" has 12 characters counting the space, so there are 12 changes and 12
    // revisions. Neither the select-all nor the Enter adds one.
    ASSERT_EQ(shown.size(), 12U);
    EXPECT_EQ(shown.front(), "P");
    EXPECT_EQ(shown.back(), "Payments API");
    EXPECT_EQ(store_.document().revision, 12);
    EXPECT_EQ(store_.history().pastSize(), 1U);

    // After Enter, typing on in the same field is a step of its own.
    label->end(false);
    // Three more keys, again merged into a single step, but not into the one that Enter closed.
    // That makes two steps in the history.
    QTest::keyClicks(label, QStringLiteral(" v2"));
    settle();
    EXPECT_EQ(store_.history().pastSize(), 2U);

    // Control+Z on the canvas: first " v2", then the whole label.
    shell_.canvas()->setFocus();
    // The focus has to leave the line edit first, as a QLineEdit handles Control+Z with an undo
    // history of its own and the store's history would not be the one tested.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shell_.canvas()->hasFocus(); }, 2000));
    QTest::keyClick(shell_.canvas(), Qt::Key_Z, Qt::ControlModifier);
    // There is no settle() before this check: the undo is expected to have changed the document by
    // the time the key press returns.
    EXPECT_EQ(node("a").label, "Payments API");
    QTest::keyClick(shell_.canvas(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(node("a").label, "Service");
    // Loading the document is not a step, so nothing is left after the two undos.
    EXPECT_FALSE(store_.history().canUndo());

    // Another field of the node is another step.
    select({"b"});
    typeInto(nodeLine("Label"), QStringLiteral("Queue"));
    nodeLine("Width")->setFocus();
    typeInto(nodeLine("Width"), QStringLiteral("200"));
    settle();
    // Both earlier steps were undone, so the count starts from 0 here: one step for the label and
    // one for the width, though both belong to the same node.
    EXPECT_EQ(store_.history().pastSize(), 2U);
}

TEST_F(InspectorTest, FieldsShowAndCommitTheirValues) {
    DiagramNode legacy = labelled(makeNode("legacy", 0, 0, 180, 90, NodeType::RoundedRectangle), "Legacy");
    DiagramNode database = labelled(makeNode("db", 300, 0, 180, 90, NodeType::Database), "Store");
    DiagramNode tinted = labelled(makeNode("tinted", 0, 200), "Tinted");
    tinted.style.fill = "rgba(37, 99, 235, 0.5)";
    // Loaded once for all the cases, so a case sees what the ones before it stored.
    store_.load(makeDocument({legacy, database, tinted}));

    // shownAfter is read once the focus has left the field, and it can differ from what was typed
    // when the value is brought into range: typing 9 gives 5.
    struct Case {
        const char* name;
        std::string nodeId;
        const char* field;
        QString shownBefore;
        QString typed;
        QString shownAfter;
        std::function<void(const DiagramNode&)> check;
    };
    // The order matters for the two stack count cases. The first finds 1, types 9 and leaves 5;
    // the second expects that 5, clears the field and gets 1. Swapping them or reloading in
    // between would break shownBefore.
    const std::vector<Case> cases = {
        {"a legacy rounded rectangle shows 16 and becomes a rectangle with the typed radius", "legacy", "Corner radius",
         "16", "10", "10",
         [](const DiagramNode& n) {
             EXPECT_EQ(n.type, NodeType::Rectangle);
             EXPECT_EQ(n.data.cornerRadius, 10);
         }},
        {"a stack count of 9 is stored as 5", "db", "Stacked databases", "1", "9", "5",
         [](const DiagramNode& n) { EXPECT_EQ(n.data.stackCount, 5); }},
        {"an empty stack count is stored as 1", "db", "Stacked databases", "5", "", "1",
         [](const DiagramNode& n) { EXPECT_EQ(n.data.stackCount, 1); }},
        {"a label", "tinted", "Label", "Tinted", "Hot path", "Hot path",
         [](const DiagramNode& n) { EXPECT_EQ(n.label, "Hot path"); }},
        {"a fill colour", "tinted", "Fill", "rgba(37, 99, 235, 0.5)", "#ff0000", "#ff0000",
         [](const DiagramNode& n) { EXPECT_EQ(n.style.fill, "#ff0000"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        select({c.nodeId});
        QLineEdit* field = nodeLine(c.field);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->text(), c.shownBefore);
        typeInto(field, c.typed);
        settle();
        // Leaving the field shows what is stored.
        shell_.canvas()->setFocus();
        // Delivers the events that follow the focus change before the field is read again.
        QCoreApplication::processEvents();
        EXPECT_EQ(field->text(), c.shownAfter);
        // Reads the stored node and not the field, so a field that shows the right text without
        // having committed it still fails.
        c.check(node(c.nodeId));
        // Clearing the selection makes the next case fill the panel anew, even when it selects the
        // same node, as the two database cases do.
        select({});
    }
}

// Several nodes, selected with Control+clicks on the canvas: the fields
// they share show their value, the others are mixed, and a change applies
// to every one of them as one step.
TEST_F(InspectorTest, SeveralSelectedNodesShowSharedFieldsAndChangeTogether) {
    DiagramNode a = labelled(makeNode("a", 0, 0), "Orders");
    a.style.fill = "#ffeeaa";
    DiagramNode b = labelled(makeNode("b", 300, 0), "Billing");
    DiagramNode ellipse = labelled(makeNode("c", 0, 200, 180, 90, NodeType::Ellipse), "Orders");
    CanvasView& canvas = *shell_.canvas();
    canvas.setZoom(1);
    // The three nodes cover x from 0 to 480 and y from 0 to 290, so this is the middle of them
    // all. At zoom 1 the click points below then lie inside the visible canvas.
    canvas.centreOn(QPointF(240, 145));
    // The points are scene coordinates, so they are mapped to the viewport, which is the widget
    // that receives a graphics view's mouse events.
    const auto clickNode = [&](QPointF point, Qt::KeyboardModifiers modifiers) {
        QTest::mouseClick(canvas.viewport(), Qt::LeftButton, modifiers, canvas.mapFromScene(point));
    };
    enum class Edit { Type, Choose };
    struct Case {
        const char* name;
        std::vector<QPointF> clicks;  // the first plain, the others with Control
        const char* field;
        bool mixedBefore;
        QString shownBefore;  // when not mixed
        Edit edit;
        QString value;  // typed, or the option chosen
        std::function<void(const DiagramNode&)> check;
    };
    // The points are the middles of the nodes: (90, 45) is a, (390, 45) is b and (90, 245) is c. a
    // and c share the label "Orders", all three share the width 180, and b and c differ in type.
    const std::vector<Case> cases = {
        {"two fills differ: mixed, and one colour for both",
         {{90, 45}, {390, 45}},
         "Fill",
         true,
         "",
         Edit::Type,
         "#123456",
         [](const DiagramNode& n) { EXPECT_EQ(n.style.fill, "#123456"); }},
        {"the same label is shared",
         {{90, 45}, {90, 245}},
         "Label",
         false,
         "Orders",
         Edit::Type,
         "Checkout",
         [](const DiagramNode& n) { EXPECT_EQ(n.label, "Checkout"); }},
        {"a shared width for three",
         {{90, 45}, {390, 45}, {90, 245}},
         "Width",
         false,
         "180",
         Edit::Type,
         "240",
         [](const DiagramNode& n) { EXPECT_EQ(n.size.width, 240); }},
        {"types differ: none is chosen, and one type for both",
         {{390, 45}, {90, 245}},
         "Type",
         true,
         "",
         Edit::Choose,
         "Diamond",
         [](const DiagramNode& n) { EXPECT_EQ(n.type, NodeType::Diamond); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        select({});
        // Each case starts from the original three nodes, so unlike the cases of the single-node
        // test these don't depend on their order. The selection is emptied first so that the plain
        // click starts from nothing.
        store_.load(makeDocument({a, b, ellipse}));
        settle();
        for (std::size_t i = 0; i < c.clicks.size(); ++i) {
            clickNode(c.clicks[i], i == 0 ? Qt::NoModifier : Qt::ControlModifier);
        }
        // A copy of the ids the clicks really selected. The size check below stops the case if a
        // click missed its node, before anything is typed into the wrong set.
        std::vector<std::string> ids = shell_.selection().nodeIds();
        ASSERT_EQ(ids.size(), c.clicks.size());
        ASSERT_EQ(inspector().panel(), InspectorPanel::Node);
        EXPECT_EQ(control<QLabel>("nodePanel", "nodeId")->text(),
                  QString::number(ids.size()) + QStringLiteral(" nodes"));
        // Taken before the edit, so that the later check counts the steps of the edit alone.
        const std::size_t steps = store_.history().pastSize();
        if (c.edit == Edit::Type) {
            QLineEdit* field = nodeLine(c.field);
            ASSERT_NE(field, nullptr);
            // A mixed field is empty with "Mixed" as its placeholder. Checking the placeholder for
            // shared values too keeps an empty shared value distinct from a mixed one.
            EXPECT_EQ(field->text(), c.mixedBefore ? QString() : c.shownBefore);
            EXPECT_EQ(field->placeholderText(), c.mixedBefore ? QStringLiteral("Mixed") : QString());
            typeInto(field, c.value);
            QTest::keyClick(field, Qt::Key_Return);
        } else {
            auto* combo = control<QComboBox>("nodePanel", c.field);
            ASSERT_NE(combo, nullptr);
            EXPECT_EQ(combo->currentIndex(), c.mixedBefore ? -1 : combo->currentIndex());
            EXPECT_EQ(combo->placeholderText(), c.mixedBefore ? QStringLiteral("Mixed") : QString());
            combo->setFocus();
            // Opens the list as a person would from the keyboard. The list has to be visible
            // before it is sent keys, hence the wait.
            QTest::keyClick(combo, Qt::Key_Space);
            auto* list = combo->view();
            ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }, 2000));
            const int row = combo->findText(c.value);
            // findText() gives -1 when no option has that text, which would otherwise make an
            // invalid index in the next line.
            ASSERT_GE(row, 0);
            // This moves the highlight in the open list; the Return that follows makes the choice.
            list->setCurrentIndex(combo->model()->index(row, 0));
            QTest::keyClick(list, Qt::Key_Return);
        }
        settle();
        for (const std::string& id : ids) {
            SCOPED_TRACE(id);
            c.check(node(id));
        }
        // The one not selected keeps its own.
        for (const std::string id : {"a", "b", "c"}) {
            // Skips the selected nodes, so with all three selected nothing is left to compare.
            if (std::find(ids.begin(), ids.end(), id) != ids.end()) continue;
            // Only a was loaded with a fill; b and c had none and must still have none, rather
            // than a default written into them.
            EXPECT_EQ(node(id).style.fill,
                      id == std::string("a") ? std::optional<std::string>("#ffeeaa") : std::nullopt);
        }
        // One step for all of them, and the field now shows what they share.
        EXPECT_EQ(store_.history().pastSize() - steps, 1U);
        // Leaving the field makes it show the stored value, so the checks below don't merely read
        // back the typed text.
        shell_.canvas()->setFocus();
        QCoreApplication::processEvents();
        if (c.edit == Edit::Type) {
            EXPECT_EQ(nodeLine(c.field)->text(), c.value);
            EXPECT_EQ(nodeLine(c.field)->placeholderText(), QString());
        } else {
            EXPECT_EQ(control<QComboBox>("nodePanel", c.field)->currentText(), c.value);
        }
        // And one undo takes it back from all of them.
        store_.undo();
        // Compares with the loaded values: b is the one labelled "Billing", c is the one ellipse,
        // and all three were 180 wide.
        for (const std::string& id : ids) {
            EXPECT_EQ(node(id).label, id == std::string("b") ? "Billing" : "Orders");
            EXPECT_EQ(node(id).size.width, 180);
            EXPECT_EQ(node(id).type, id == std::string("c") ? NodeType::Ellipse : NodeType::Rectangle);
        }
    }
}

// Several connectors: a check box that differs is partly checked, and a
// click sets it for all of them as one step.
TEST_F(InspectorTest, SeveralSelectedConnectorsChangeTogether) {
    // Only ab has the flag set; the other two edges leave it unset. An unset flag beside a true
    // one is enough to make the box partly checked.
    DiagramEdge dashed = makeEdge("ab", "a", "b");
    dashed.style.dashed = true;
    store_.load(makeDocument({makeNode("a", 0, 0), makeNode("b", 300, 0), makeNode("c", 300, 300)},
                             {dashed, makeEdge("bc", "b", "c"), makeEdge("ac", "a", "c")}));
    // ac stays unselected as the control: it must come through the edits unchanged.
    select({}, {"ab", "bc"});
    ASSERT_EQ(inspector().panel(), InspectorPanel::Connector);
    EXPECT_EQ(control<QLabel>("connectorPanel", "connectorId")->text(), QStringLiteral("2 connections"));
    auto* box = control<QCheckBox>("connectorPanel", "Dashed line");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->checkState(), Qt::PartiallyChecked);
    // Their targets differ: none is chosen.
    EXPECT_EQ(control<QComboBox>("connectorPanel", "Target")->currentIndex(), -1);
    // On the box itself, at its left.
    const QPoint onBox(8, box->height() / 2);
    QTest::mouseClick(box, Qt::LeftButton, {}, onBox);
    settle();
    // A click on a partly checked box turns the line style on for both, not off. ac keeps an unset
    // flag, which is not the same as false.
    for (const auto& edge : store_.document().edges) {
        SCOPED_TRACE(edge->id);
        EXPECT_EQ(edge->style.dashed, edge->id == "ac" ? std::nullopt : std::optional<bool>(true));
    }
    EXPECT_EQ(store_.history().pastSize(), 1U);
    EXPECT_EQ(box->checkState(), Qt::Checked);
    QTest::mouseClick(box, Qt::LeftButton, {}, onBox);
    settle();
    EXPECT_EQ(store_.history().pastSize(), 2U);
    // Turning it off stores an explicit false, so these edges don't return to the unset state that
    // bc was loaded with.
    for (const auto& edge : store_.document().edges) {
        if (edge->id != "ac") {
            EXPECT_EQ(edge->style.dashed, std::optional<bool>(false)) << edge->id;
        }
    }
}

TEST_F(InspectorTest, AnRgbaFillShowsAWhitePickerBesideItsText) {
    DiagramNode tinted = makeNode("tinted", 0, 0);
    // QColor can't read rgba() text, so the picker has no colour to take from it, while the text
    // field keeps the stored string as it is.
    tinted.style.fill = "rgba(37, 99, 235, 0.5)";
    store_.load(makeDocument({tinted}));
    select({"tinted"});
    EXPECT_EQ(nodeLine("Fill")->text(), QStringLiteral("rgba(37, 99, 235, 0.5)"));
    EXPECT_EQ(control<ColorSwatch>("nodePanel", "Fill picker")->color(), QColor(Qt::white));
    // Compared with the colour in the text field next to it, so the test doesn't depend on which
    // stroke colour is the default.
    EXPECT_EQ(control<ColorSwatch>("nodePanel", "Stroke picker")->color(), QColor(nodeLine("Stroke")->text()));
    // Filling the panel must not write the picker's white back over the stored fill; a revision
    // above 0 would show that it did.
    EXPECT_EQ(store_.document().revision, 0);
}

TEST_F(InspectorTest, ClearingTheTitleGivesUntitledDiagram) {
    Document document = makeDocument({});
    document.title = "Plan";
    store_.load(document);
    QLineEdit* title = control<QLineEdit>("documentPanel", "Title");
    EXPECT_EQ(title->text(), QStringLiteral("Plan"));
    EXPECT_EQ(control<QPlainTextEdit>("documentPanel", "Description")->toPlainText(), QString());
    // An empty text means select-all and one Backspace, which is a single commit and explains the
    // revision 1 and the "r1" badge below.
    typeInto(title, QString());
    settle();
    EXPECT_EQ(store_.document().title, "Untitled diagram");
    // The title field still has the focus here, so the replacement title appears at once and not
    // only on leaving the field.
    EXPECT_EQ(title->text(), QStringLiteral("Untitled diagram"));
    EXPECT_EQ(store_.document().revision, 1);
    EXPECT_EQ(control<Badge>("documentPanel", "revisionBadge")->text(), QStringLiteral("r1"));
}

// Whether the document is loaded before the window opens or after.
TEST(InspectorDocumentTest, ShowsTheStoredTitleAndDescription) {
    // Builds its own objects instead of using the fixture, whose shell exists before a test can
    // load anything. The two rounds cover both ways the panel can get its text: from a document
    // already in the store when it is built, and from a later load.
    for (const bool loadedFirst : {true, false}) {
        SCOPED_TRACE(loadedFirst ? "loaded before the window" : "loaded after the window");
        QTemporaryDir folder;
        GatedHost host;
        QSettings settings(folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
        FixedColorScheme system(ResolvedTheme::Light);
        DocumentStore store(host);
        Document document = makeDocument({});
        document.title = "Checkout flow";
        document.description = "Requests from the web app\nto the order store.";
        if (loadedFirst) store.load(document);
        EditorSession session;
        EditorShell shell(store, session, host, settings, system);
        shell.resize(1440, 900);
        shell.show();
        if (!loadedFirst) store.load(document);
        QCoreApplication::processEvents();
        QWidget* panel = shell.inspector()->findChild<QWidget*>(QStringLiteral("documentPanel"));
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->findChild<QLineEdit*>(QStringLiteral("Title"))->text(), QStringLiteral("Checkout flow"));
        auto* description = panel->findChild<QPlainTextEdit*>(QStringLiteral("Description"));
        EXPECT_EQ(description->toPlainText(), QStringLiteral("Requests from the web app\nto the order store."));
        // And the text is drawn: dark glyphs on the light field.
        const QImage drawn = description->grab().toImage();
        // Checking the text alone would pass even if nothing were painted, so the widget is
        // rendered to an image and its dark pixels are counted.
        int dark = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            // Grey values run from 0 to 255, so below 128 is the darker half. This relies on the
            // light scheme set above; in a dark one the background itself would be counted.
            for (int x = 0; x < drawn.width(); ++x) dark += qGray(drawn.pixel(x, y)) < 128 ? 1 : 0;
        }
        EXPECT_GT(dark, 50);
    }
}

TEST_F(InspectorTest, ARejectedChangeReportsAndShowsTheStoredValue) {
    store_.load(makeDocument({makeNode("a", 0, 0)}));
    select({"a"});
    QLineEdit* fontSize = nodeLine("Font size");
    EXPECT_EQ(fontSize->text(), QStringLiteral("15"));
    // The 0 replaces the whole 15 and is refused, so there is no commit and the revision stays 0.
    typeInto(fontSize, QStringLiteral("0"));
    settle();
    EXPECT_EQ(store_.document().revision, 0);
    EXPECT_FALSE(store_.status().empty());
    // A status of "Ready" would mean that the refusal was not reported, so being non-empty is not
    // enough.
    EXPECT_NE(store_.status(), "Ready");
    // The stored size comes back while the field still has the focus, without the person having to
    // leave it first.
    EXPECT_EQ(fontSize->text(), QStringLiteral("15")) << store_.status();
    EXPECT_TRUE(fontSize->hasFocus());
}

TEST_F(InspectorTest, ArrowsStepTheCornerRadiusToItsMaximum) {
    struct Case {
        NodeType type;
        const char* expected;
    };
    // Both nodes are 180 by 90, so the different maximum comes from the type alone: 22 for the
    // diamond and 45, half the height, for the rectangle.
    for (const Case& c : {Case{NodeType::Diamond, "22"}, Case{NodeType::Rectangle, "45"}}) {
        SCOPED_TRACE(c.expected);
        store_.load(makeDocument({makeNode("n", 0, 0, 180, 90, c.type)}));
        select({"n"});
        QLineEdit* radius = nodeLine("Corner radius");
        radius->setFocus();
        // Sixty presses are more than either maximum, so the extra ones check that the value stops
        // there instead of running past it.
        for (int press = 0; press < 60; ++press) QTest::keyClick(radius, Qt::Key_Up);
        settle();
        EXPECT_EQ(radius->text(), QString::fromUtf8(c.expected));
        // The field and the stored value are checked separately, so a limit applied only to the
        // displayed text would fail.
        EXPECT_EQ(node("n").data.cornerRadius, std::stod(c.expected));
        select({});
    }
}

TEST_F(InspectorTest, ConnectorEndsListNodesAndFreeKeepsTheDrawnEnd) {
    DiagramEdge edge = makeEdge("e", "a", "b");
    // A named handle gives the end a definite place on node a, which the freed end is later
    // expected to keep.
    edge.sourceHandle = "right-source";
    store_.load(
        makeDocument({labelled(makeNode("a", 0, 0, 180, 90), "Alpha"), labelled(makeNode("b", 400, 0), "")}, {edge}));
    select({}, {"e"});
    auto* source = control<QComboBox>("connectorPanel", "Source");
    // One entry for "Free" and one for each of the two nodes, in document order.
    ASSERT_EQ(source->count(), 3);
    EXPECT_EQ(source->itemText(0), QStringLiteral("Free"));
    EXPECT_EQ(source->itemText(1), QStringLiteral("Alpha"));
    // A node without a label is listed by its id.
    EXPECT_EQ(source->itemText(2), QStringLiteral("b"));
    EXPECT_EQ(source->currentText(), QStringLiteral("Alpha"));

    source->setFocus();
    // Home picks the first entry, which is "Free" as checked above.
    QTest::keyClick(source, Qt::Key_Home);
    settle();
    // Fetched after settle(), so it refers to the edge as stored after the change.
    const DiagramEdge& stored = *store_.document().edges.at(0);
    EXPECT_EQ(stored.sourceNodeId, std::nullopt);
    EXPECT_EQ(stored.sourceHandle, std::nullopt);
    ASSERT_TRUE(stored.sourcePoint.has_value());
    // Node a lies at (0, 0) and is 180 by 90, so the middle of its right side is (180, 45). The
    // end stays where it was drawn, now as a point with neither node nor handle.
    EXPECT_EQ(stored.sourcePoint->x, 180);
    EXPECT_EQ(stored.sourcePoint->y, 45);
    EXPECT_EQ(source->currentText(), QStringLiteral("Free"));
}

// The choices read as words; what is stored is the document's own value.
TEST_F(InspectorTest, DirectionAndLineTypeShowWordsAndStoreValues) {
    store_.load(makeDocument({makeNode("a", 0, 0), makeNode("b", 400, 0)}, {makeEdge("e", "a", "b")}));
    select({}, {"e"});
    auto* direction = control<QComboBox>("connectorPanel", "Direction");
    auto* lineType = control<QComboBox>("connectorPanel", "Line type");
    EXPECT_EQ(direction->currentText(), QStringLiteral("Arrow at end"));
    EXPECT_EQ(lineType->currentText(), QStringLiteral("Step"));

    lineType->setFocus();
    // End picks the last entry, so this relies on "Curved" being last in the list.
    QTest::keyClick(lineType, Qt::Key_End);
    settle();
    EXPECT_EQ(store_.document().edges.at(0)->lineType, LineType::Bezier);
    EXPECT_EQ(lineType->currentText(), QStringLiteral("Curved"));

    direction->setFocus();
    // Down moves one entry on from "Arrow at end", so "Arrow at start" has to come directly after
    // it. Reordering the choices would break this test though the stored values were still right.
    QTest::keyClick(direction, Qt::Key_Down);
    settle();
    EXPECT_EQ(store_.document().edges.at(0)->direction, EdgeDirection::Backward);
    EXPECT_EQ(direction->currentText(), QStringLiteral("Arrow at start"));
}

TEST_F(InspectorTest, ANodeRenamedElsewhereLeavesTheConnectorLabelBeingTyped) {
    store_.load(makeDocument({labelled(makeNode("a", 0, 0), "A"), labelled(makeNode("b", 300, 0), "B")},
                             {makeEdge("e", "a", "b")}));
    select({}, {"e"});
    auto* label = control<QLineEdit>("connectorPanel", "Label");
    std::vector<std::string> shown;
    // textChanged also fires when code sets the text, unlike textEdited. A refill that cleared the
    // field and put the same text back would therefore leave extra entries in this list.
    QObject::connect(label, &QLineEdit::textChanged, [&](const QString& text) { shown.push_back(text.toStdString()); });
    label->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return label->hasFocus(); }, 2000));
    // No settle() follows, so the agent's change is committed while the typing is still in
    // progress.
    QTest::keyClicks(label, QStringLiteral("cal"));
    // The person is mid-word: the field holds text the store has not
    // echoed yet when an agent renames a node, which refills the node lists.
    store_.commitWithOptions(Json::array({{{"type", "updateNode"}, {"nodeId", "a"}, {"patch", {{"label", "Alpha"}}}}}),
                             CommitOptions{std::nullopt, ChangeSource::Agent, false, {}});
    QTest::keyClicks(label, QStringLiteral("ls"));
    settle();
    // Only the person's keys ever changed the field.
    EXPECT_EQ(shown, (std::vector<std::string>{"c", "ca", "cal", "call", "calls"}));
    EXPECT_EQ(label->text(), QStringLiteral("calls"));
    EXPECT_EQ(store_.document().edges.at(0)->label, "calls");
    auto* source = control<QComboBox>("connectorPanel", "Source");
    // Both the chosen text and the list entry must carry the new name; entry 1 is node a, after
    // "Free".
    EXPECT_EQ(source->currentText(), QStringLiteral("Alpha"));
    EXPECT_EQ(source->itemText(1), QStringLiteral("Alpha"));
}

TEST_F(InspectorTest, OpeningAndLeavingAFieldCommitsNothingAndKeepsLineBreaks) {
    store_.load(makeDocument({labelled(makeNode("a", 0, 0), "First line\nSecond line")}));
    select({"a"});
    QLineEdit* label = nodeLine("Label");
    label->setFocus();
    QCoreApplication::processEvents();
    shell_.canvas()->setFocus();
    QCoreApplication::processEvents();
    // Putting the focus in the field and taking it out again is not an edit. A commit here could
    // also have replaced the two-line label with whatever a single-line field holds.
    EXPECT_EQ(store_.document().revision, 0);
    // Typing at the end keeps the stored line break.
    label->setFocus();
    label->end(false);
    // The cursor was moved to the end without a selection, so the key adds to the text instead of
    // replacing it.
    QTest::keyClicks(label, QStringLiteral("!"));
    settle();
    EXPECT_EQ(node("a").label, "First line\nSecond line!");
}

TEST_F(InspectorTest, TypingIsNeverLostWhileTheQueueIsHeld) {
    // The path lies in the temporary folder, so the held write leaves nothing behind after the
    // test.
    const std::string path = folder_.filePath(QStringLiteral("held.quillory.json")).toStdString();
    store_.load(makeDocument({labelled(makeNode("a", 0, 0), ""), labelled(makeNode("b", 300, 0), "B")}), path);
    select({"a"});
    QLineEdit* label = nodeLine("Label");
    QLineEdit* width = nodeLine("Width");

    // An agent's persisted change holds the store's worker in its write.
    host_.close();
    // The third option is true here and false for the later agent commit, so this is the one that
    // reaches the gated file write. It touches only b, leaving the fields of a alone.
    QFuture<BatchResult> held = store_.commitWithOptions(
        Json::array({{{"type", "updateNode"}, {"nodeId", "b"}, {"patch", {{"description", "held"}}}}}),
        CommitOptions{std::nullopt, ChangeSource::Agent, true, {}});
    // Makes sure the worker is really inside the write before any typing, so that the keys below
    // pile up behind it and are not simply worked off.
    ASSERT_TRUE(QTest::qWaitFor([&] { return host_.written(); }, 10000));

    const QString typed = QStringLiteral("The quick brown fox jumps over");
    // The length is fixed because the two halves of 15 keys and the final revision count depend on
    // it.
    ASSERT_EQ(typed.size(), 30);
    label->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return label->hasFocus(); }, 2000));
    for (int index = 0; index < 15; ++index) QTest::keyClick(label, typed.at(index).toLatin1());
    // Meanwhile an agent renames the other node and resizes this one.
    store_.commitWithOptions(
        Json::array({{{"type", "updateNode"}, {"nodeId", "b"}, {"patch", {{"label", "Agent"}}}},
                     {{"type", "resizeNode"}, {"nodeId", "a"}, {"size", {{"width", 240}, {"height", 90}}}}}),
        CommitOptions{std::nullopt, ChangeSource::Agent, false, {}});
    // The second half is typed with the agent's change queued between the two halves, so echoes of
    // older text and a change to the same node both arrive after the field already holds more.
    for (int index = 15; index < 30; ++index) QTest::keyClick(label, typed.at(index).toLatin1());
    EXPECT_EQ(label->text(), typed);

    host_.open();
    // While the echoes come back one by one, the field keeps the whole text.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // This sits inside the polled condition, so the text is checked on every poll while
            // the queue drains. A field that briefly fell back to an older echo could pass a check
            // made only at the end.
            EXPECT_EQ(label->text(), typed);
            return !store_.busy();
        },
        20000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(held.isFinished());
    EXPECT_EQ(node("a").label, typed.toStdString());
    EXPECT_EQ(node("b").label, "Agent");
    EXPECT_EQ(label->text(), typed);
    EXPECT_TRUE(label->hasFocus());
    // The other field of the same node shows the agent's change.
    EXPECT_EQ(width->text(), QStringLiteral("240"));
    EXPECT_EQ(node("a").size.width, 240);
    // One for the held change, 30 for the keys and one for the agent's second commit, whose two
    // operations count as a single revision: 32 in all. A lost or merged keystroke would make it
    // smaller.
    EXPECT_EQ(store_.document().revision, 1 + 30 + 1);
}

}  // namespace
}  // namespace quillory
