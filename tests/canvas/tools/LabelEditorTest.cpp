/*
 * Opens the label editor by double-clicking nodes and connectors, types into it with real key
 * events and checks what reaches the store. The field is found through
 * view_.rooms().labelEditor(), whose editor() is null while nothing is being edited, so the
 * pointer has to be fetched again after each opening. Stored labels show what was saved, and the
 * change in revision shows whether a commit happened, which an equal label alone could not tell.
 * Other tests change the document while the field is open, or compare its size and place with the
 * node or connector beneath it.
 */
#include "canvas/tools/LabelEditor.h"

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTextCursor>

#include "canvas/view/CanvasViewFixtures.h"

// The in-place label editor.

namespace quillory {
namespace {

using namespace canvastest;

TEST_F(CanvasEditingTest, TheLabelEditorCommitsOneChangedLabelOnly) {
    enum class End { Enter, Escape, ClickAway };
    struct Case {
        const char* name;
        std::string label;
        // With no pieces, the editor is opened and left untouched.
        std::vector<std::string> typed;  // pieces typed, Shift+Enter between them
        End end;
        std::string expected;
        std::int64_t revisions;
    };
    const Case cases[] = {
        {"an empty label is typed into and committed", "", {"Cache"}, End::Enter, "Cache", 1},
        {"the whole label is selected, so typing replaces it", "API", {"Gateway"}, End::Enter, "Gateway", 1},
        {"Escape throws the typing away", "API", {"Gateway"}, End::Escape, "API", 0},
        {"Enter with the text unchanged commits nothing", "API", {}, End::Enter, "API", 0},
        {"a multi-line label survives opening and leaving", "two\nlines", {}, End::ClickAway, "two\nlines", 0},
        {"Shift+Enter breaks the line", "x", {"top", "bottom"}, End::Enter, "top\nbottom", 1},
        {"leaving the field commits the text", "x", {"left"}, End::ClickAway, "left", 1},
    };
    // Each case loads its own document, so the label under test comes from the store and not from
    // the case before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiagramNode a = makeNode("a", 0, 0);
        a.label = c.label;
        load(makeDocument({a, makeNode("b", 300, 0)}, {}));
        const std::int64_t before = store_.document().revision;
        doubleClick(view_, QPointF(90, 45));
        QPlainTextEdit* editor = view_.rooms().labelEditor().editor();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(view_.rooms().labelEditor().nodeId(), "a");
        EXPECT_EQ(editor->accessibleName(), QStringLiteral("Node label"));
        // Line breaks have to come through unchanged. If the editor altered them, leaving an
        // untouched \"two\nlines\" would look like an edit and be committed.
        EXPECT_EQ(editor->toPlainText().toStdString(), c.label);
        for (std::size_t i = 0; i < c.typed.size(); ++i) {
            // Plain Enter ends the editing, so a break needs Shift. It goes between pieces and not
            // before the first: \"top\" and \"bottom\" give one break.
            if (i > 0) QTest::keyClick(editor, Qt::Key_Return, Qt::ShiftModifier);
            // The text is selected when the editor opens, so the first key replaces it: \"API\"
            // becomes \"Gateway\", not \"APIGateway\".
            QTest::keyClicks(editor, QString::fromStdString(c.typed[i]));
        }
        switch (c.end) {
            case End::Enter: QTest::keyClick(editor, Qt::Key_Return); break;
            case End::Escape: QTest::keyClick(editor, Qt::Key_Escape); break;
            case End::ClickAway: click(view_, QPointF(700, 700)); break;
        }
        // Checked before settle(), since the field must close at once and not wait for the store
        // to finish the commit.
        EXPECT_EQ(view_.rooms().labelEditor().editor(), nullptr);
        settle();
        EXPECT_EQ(storedLabel(store_, "a"), c.expected);
        EXPECT_EQ(store_.document().revision - before, c.revisions);
        // Editing a label moves nothing.
        EXPECT_EQ(position("a"), (Point{0, 0}));
    }
}

TEST_F(CanvasEditingTest, TheLabelEditorStaysOverItsNodeAtEveryZoom) {
    doubleClick(view_, QPointF(90, 45));
    QPlainTextEdit* editor = view_.rooms().labelEditor().editor();
    ASSERT_NE(editor, nullptr);
    // The zoom changes while the field is open, so an open editor has to be placed and scaled
    // again. At zoom 2 its width may reach 361 pixels, at 0.5 just 91; the extra pixel allows for
    // rounding.
    for (const double zoom : {1.0, 2.0, 0.5}) {
        SCOPED_TRACE(zoom);
        view_.setZoom(zoom);
        // Within the 180-unit node, centred on it, in the node's text size.
        EXPECT_LE(editor->width(), 180 * zoom + 1);
        EXPECT_NEAR(editor->geometry().center().x(), view_.mapFromScene(QPointF(90, 45)).x(), 1);
        EXPECT_NEAR(editor->geometry().center().y(), view_.mapFromScene(QPointF(90, 45)).y(), 1);
        EXPECT_NEAR(editor->font().pixelSize(), kNodeDefaultFontSize * zoom, 1);
    }
}

TEST_F(CanvasEditingTest, TheLabelEditorKeepsThePersonsTypingThroughOtherChanges) {
    const std::int64_t start = store_.document().revision;
    doubleClick(view_, QPointF(90, 45));
    QPlainTextEdit* editor = view_.rooms().labelEditor().editor();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("Hello"));
    // An agent moves another node, then relabels this one: the open
    // editor and what the person typed stay.
    finish(store_.commit(ops(R"([{"type":"moveNode","nodeId":"b","position":{"x":320,"y":0}}])")));
    finish(store_.commit(ops(R"([{"type":"updateNode","nodeId":"a","patch":{"label":"Agent"}}])")));
    QApplication::processEvents();
    // The same widget must still be there. A new one with the same text would have lost the cursor
    // and the undo steps of the typing.
    ASSERT_EQ(view_.rooms().labelEditor().editor(), editor);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("Hello"));
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    // The person's commit comes after the agent's, so \"Hello\" replaces \"Agent\", while the
    // agent's move of b is kept.
    EXPECT_EQ(storedLabel(store_, "a"), "Hello");
    EXPECT_EQ(position("b"), (Point{320, 0}));
    // Three commits: the move, the agent's label and the person's.
    EXPECT_EQ(store_.document().revision - start, 3);

    // Untouched, the editor follows a label changed from outside.
    doubleClick(view_, QPointF(390, 45));
    // b was moved to x 320 and now reaches to 500, so a double-click at x 390 still hits its body.
    // The earlier editor has closed, so its pointer must not be used again.
    editor = view_.rooms().labelEditor().editor();
    ASSERT_NE(editor, nullptr);
    finish(store_.commit(ops(R"([{"type":"updateNode","nodeId":"b","patch":{"label":"Renamed"}}])")));
    QApplication::processEvents();
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("Renamed"));
    // Enter on the followed text changes nothing of the person's: no commit.
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    // The fourth commit is the rename from outside. Enter compares with the text the editor
    // followed, not with the label it opened on, or it would have committed a fifth.
    EXPECT_EQ(store_.document().revision - start, 4);

    // Its node deleted meanwhile, the editor closes and commits nothing.
    doubleClick(view_, QPointF(390, 45));
    ASSERT_NE(view_.rooms().labelEditor().editor(), nullptr);
    // Typing first gives the editor something it could commit, so closing it without a commit
    // means more than it would for an untouched field.
    QTest::keyClicks(view_.rooms().labelEditor().editor(), QStringLiteral("gone"));
    finish(store_.commit(ops(R"([{"type":"deleteNode","nodeId":"b"}])")));
    QApplication::processEvents();
    EXPECT_EQ(view_.rooms().labelEditor().editor(), nullptr);
    settle();
    EXPECT_EQ(store_.document().revision - start, 5);
}

// The person relabels a node, and at once opens the editor again and types
// fast while the store's worker is still busy with a save: the reopened
// editor goes on from the committed label, and the echo of that commit,
// landing mid-typing, overwrites nothing.
TEST_F(HeldStoreCanvasTest, TypingWhileTheOwnLabelCommitLandsKeepsEveryCharacter) {
    // While the worker is held, commits wait in the queue and the stored document stays as it was.
    holdWorker();
    doubleClick(view_, QPointF(90, 45));
    ASSERT_NE(view_.rooms().labelEditor().editor(), nullptr);
    QTest::keyClicks(view_.rooms().labelEditor().editor(), QStringLiteral("First"));
    QTest::keyClick(view_.rooms().labelEditor().editor(), Qt::Key_Return);
    EXPECT_EQ(store_.document().revision, start_);  // still queued

    doubleClick(view_, QPointF(90, 45));
    QPlainTextEdit* editor = view_.rooms().labelEditor().editor();
    ASSERT_NE(editor, nullptr);
    // The stored document does not have \"First\" yet, so the editor has to take it from the
    // commit still waiting. Opening on the old label would show the person their edit undone.
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("First"));
    const QString typed = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123");
    // The text has 30 characters, 15 typed before the commit lands and 15 after it, so a reset of
    // the text or the cursor in between would show in the result.
    QTest::keyClicks(editor, typed.left(15));
    releaseWorker();
    EXPECT_EQ(storedLabel(store_, "a"), "First");
    QTest::keyClicks(editor, typed.mid(15));
    ASSERT_EQ(view_.rooms().labelEditor().editor(), editor);
    EXPECT_EQ(editor->toPlainText(), typed);

    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    EXPECT_EQ(storedLabel(store_, "a"), typed.toStdString());
    // Two commits, \"First\" and the long text; the first one landing must not cause another.
    EXPECT_EQ(store_.document().revision - start_, 2);
}

TEST_F(CanvasEditingTest, ADoubleClickOpensTheLabelEditorOffTheControlsOnly) {
    struct Case {
        const char* name;
        QPointF point;
        bool opens;
    };
    const Case cases[] = {
        {"the body", {90, 45}, true},
        {"a connection handle", {178, 45}, false},
        {"a resize corner", {180, 90}, false},
        {"a corner radius control", {12, 12}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Selecting a first puts its resize and radius controls in place, so the points below hit
        // controls and not the bare body.
        view_.setSelection({"a"}, {});
        doubleClick(view_, c.point);
        EXPECT_EQ(view_.rooms().labelEditor().editor() != nullptr, c.opens);
        // Escape closes the field without a commit, so the next case starts with no editor open.
        if (view_.rooms().labelEditor().editor()) QTest::keyClick(view_.rooms().labelEditor().editor(), Qt::Key_Escape);
        settle();
        // Nothing was committed on the way.
        EXPECT_FALSE(store_.history().canUndo());
    }
}

TEST_F(CanvasEditingTest, TheLabelEditorGrowsWithItsTextThenWraps) {
    struct Case {
        const char* name;
        QString typed;
        bool nodeWide;  // as wide as the 180-unit node
        bool severalLines;
    };
    // The order matters: the texts go from short to long, and the loop below expects the field not
    // to shrink from one to the next.
    const Case cases[] = {
        {"a word: narrower than the node", QStringLiteral("API"), false, false},
        {"a longer phrase: wider, still one line", QStringLiteral("Payment API"), false, false},
        {"a sentence: the node's width, wrapped",
         QStringLiteral("The payment gateway that every checkout request goes through"), true, true},
    };
    for (const double zoom : {1.0, 2.0}) {
        view_.setZoom(zoom);
        view_.centreOn(QPointF(90, 45));
        // Both start again at each zoom, because sizes in pixels from one zoom say nothing about
        // those at another.
        double lastWidth = 0;
        int lastHeight = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.name << " at zoom " << zoom);
            doubleClick(view_, QPointF(90, 45));
            QPlainTextEdit* editor = view_.rooms().labelEditor().editor();
            ASSERT_NE(editor, nullptr);
            QTest::keyClicks(editor, c.typed);
            // Each case's text is longer than the one before.
            EXPECT_GT(editor->width(), lastWidth - 1);
            EXPECT_GE(editor->height(), lastHeight);
            lastWidth = editor->width();
            lastHeight = editor->height();
            EXPECT_LE(editor->width(), 180 * zoom + 1);
            if (c.nodeWide) {
                EXPECT_NEAR(editor->width(), 180 * zoom, 1);
            } else {
                // Clearly narrower than the node, by more than 10 pixels: under 170 at zoom 1 and
                // under 350 at zoom 2.
                EXPECT_LT(editor->width(), 180 * zoom - 10);
            }
            const int lineHeight = editor->fontMetrics().lineSpacing();
            // One line with its margins stays within two line heights, so anything taller counts
            // as wrapped. The comparison works both ways, and a short text in too tall a field
            // fails as well.
            EXPECT_EQ(editor->height() > 2 * lineHeight, c.severalLines) << editor->height();
            // Nothing scrolled: the first line is at the top of the field.
            EXPECT_EQ(editor->verticalScrollBar()->value(), 0);
            QTextCursor start(editor->document());
            // cursorRect() is in the viewport's coordinates, so a first line scrolled out of sight
            // would have a negative top.
            EXPECT_GE(editor->cursorRect(start).top(), 0);
            QTextCursor end(editor->document());
            end.movePosition(QTextCursor::End);
            EXPECT_LE(editor->cursorRect(end).bottom(), editor->viewport()->height());
            // Escape leaves the stored label alone, so the longer texts do not pile up in the
            // document and the history is still empty at the end.
            QTest::keyClick(editor, Qt::Key_Escape);
        }
    }
    settle();
    EXPECT_FALSE(store_.history().canUndo());
}

// Double-clicking a connector edits its label in place, one undo step per
// commit, and the field sits on the label's point.
TEST_F(CanvasEditingTest, ADoubleClickOnAConnectorEditsItsLabel) {
    struct Case {
        const char* name;
        QString typed;  // empty: Escape
        std::optional<std::string> expected;
    };
    // The cases share one document and depend on their order: the second replaces the label the
    // first one stored, and the third expects to find the second's.
    const Case cases[] = {
        {"a connector without a label gets one", QStringLiteral("calls"), "calls"},
        {"typing replaces the label", QStringLiteral("sends"), "sends"},
        {"Escape keeps the label", QString(), "sends"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int64_t before = store_.document().revision;
        // ab runs straight from (180, 45) to (300, 45); its middle holds the
        // add-bend dot once it is selected.
        doubleClick(view_, QPointF(205, 45));
        QPlainTextEdit* editor = view_.rooms().labelEditor().editor();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(view_.rooms().labelEditor().target(), LabelEditor::Target::Connector);
        // For a connector, nodeId() gives the connector's id, so target() has to be read with it
        // to know what the id belongs to.
        EXPECT_EQ(view_.rooms().labelEditor().nodeId(), "ab");
        EXPECT_EQ(editor->accessibleName(), QStringLiteral("Connector label"));
        // The field is centred on the middle of the line, (180 + 300) / 2 = 240, and not on the
        // click at x 205.
        EXPECT_NEAR(editor->geometry().center().x(), view_.mapFromScene(QPointF(240, 45)).x(), 1);
        EXPECT_NEAR(editor->geometry().center().y(), view_.mapFromScene(QPointF(240, 45)).y(), 1);
        if (c.typed.isEmpty()) {
            QTest::keyClick(editor, Qt::Key_Escape);
        } else {
            QTest::keyClicks(editor, c.typed);
            QTest::keyClick(editor, Qt::Key_Return);
        }
        settle();
        // Looked up after settle(), because the pointer belongs to the stored document and a
        // commit may put another edge in its place.
        const DiagramEdge* edge = nullptr;
        for (const auto& stored : store_.document().edges) {
            if (stored->id == "ab") edge = stored.get();
        }
        ASSERT_NE(edge, nullptr);
        EXPECT_EQ(edge->label, c.expected);
        EXPECT_EQ(store_.document().revision - before, c.typed.isEmpty() ? 0 : 1);
        // The ends stay where they were.
        EXPECT_EQ(edge->sourceNodeId, std::optional<std::string>("a"));
        EXPECT_EQ(edge->targetNodeId, std::optional<std::string>("b"));
    }
    // One undo takes back one label.
    store_.undo();
    settle();
    // The labels were stored as \"calls\" and then \"sends\", so one undo gives \"calls\". Had
    // Escape added a step of its own, the undo would have been spent on it and \"sends\" would
    // remain.
    EXPECT_EQ(store_.document().edges.front()->label, std::optional<std::string>("calls"));
}

}  // namespace
}  // namespace quillory
