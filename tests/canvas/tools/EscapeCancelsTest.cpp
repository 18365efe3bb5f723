#include "canvas/tools/CanvasTool.h"

#include <gtest/gtest.h>

#include <QKeyEvent>

#include "canvas/view/CanvasToolDispatch.h"
#include "canvas/view/CanvasViewFixtures.h"

// Escape during any drag: the drawn document goes back to the stored one,
// and nothing is committed, neither then nor at the release that follows.

namespace quillory {
namespace {

using namespace canvastest;

class EscapeCancelsTest : public CanvasViewTest {
public:
    void SetUp() override {
        CanvasViewTest::SetUp();
        // a and b side by side, c below b; a → b, and b → c with one bend.
        auto bent = makeEdge("bc", "b", "c");
        bent.lineType = LineType::Straight;
        bent.controlPoints = std::vector<Point>{{520, 200}};
        load(makeDocument({makeNode("a", 0, 0), makeNode("b", 300, 0), makeNode("c", 300, 300)},
                          {makeEdge("ab", "a", "b"), bent}));
        view_.setZoom(1);
        view_.centreOn(QPointF(300, 200));
    }

    // Where a control of a selected connector is drawn.
    QPointF control(const std::string& edgeId, ConnectorControlKind kind, std::size_t index) const {
        const ConnectorControlsItem* item = view_.rooms().connectorControls().item(edgeId);
        if (!item) return {NAN, NAN};
        for (const auto& found : item->controls()) {
            if (found.kind == kind && found.index == index) return {found.position.x, found.position.y};
        }
        return {NAN, NAN};
    }

    std::pair<Ids, Ids> selection() const {
        return {view_.session().selection().nodeIds(), view_.session().selection().edgeIds()};
    }

    void escape() {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&view_, &press);
    }

    // What the view draws, against a fresh view of the stored document
    // with the same selection and no pointer over it.
    void expectDrawnAsStored() {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&view_, &leave);
        EditorSession freshSession;
        CanvasView fresh(store_, freshSession);
        fresh.setSelection(view_.session().selection().nodeIds(), view_.session().selection().edgeIds());
        EXPECT_EQ(drawing(view_), drawing(fresh));
        EXPECT_FALSE(view_.rooms().context().rubberBand());
        EXPECT_FALSE(view_.rooms().tools().endDropTarget());
        EXPECT_FALSE(view_.rooms().handles().dropTargetHighlight());
        EXPECT_FALSE(view_.rooms().tools().handleDragStart());
    }
};

TEST_F(EscapeCancelsTest, EveryDragPutsTheStoredDocumentBackAndCommitsNothing) {
    struct Case {
        const char* name;
        Ids nodes;  // selected before the press
        Ids edges;
        std::function<QPointF(const EscapeCancelsTest&)> press;
        QPointF by;
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    };
    const auto at = [](QPointF point) { return [point](const EscapeCancelsTest&) { return point; }; };
    const auto on = [](const char* edgeId, ConnectorControlKind kind, std::size_t index) {
        return [=](const EscapeCancelsTest& test) { return test.control(edgeId, kind, index); };
    };
    const Case cases[] = {
        {"node drag", {}, {}, at({90, 45}), {100, 100}},
        {"drag of two selected nodes", {"a", "b"}, {}, at({90, 45}), {60, 140}},
        {"resize by a corner", {"a"}, {}, at({180, 90}), {60, 50}},
        {"resize by the left side", {"a"}, {}, at({0, 45}), {-40, 0}},
        {"corner radius", {"a"}, {}, at({12, 12}), {20, 20}},
        {"handle drag onto another node's handle", {}, {}, at({178, 45}), {122, 0}},
        {"handle drag to empty canvas", {}, {}, at({90, 88}), {0, 150}},
        {"bend drag", {}, {"bc"}, on("bc", ConnectorControlKind::BendDot, 0), {40, 30}},
        {"bend made on an add-bend dot", {}, {"ab"}, on("ab", ConnectorControlKind::AddBendDot, 0), {0, 60}},
        {"segment drag", {}, {"ab"}, on("ab", ConnectorControlKind::SegmentBand, 1), {0, 40}},
        {"end dragged onto a node", {}, {"ab"}, on("ab", ConnectorControlKind::EndDot, 1), {0, 300}},
        {"end dragged to empty canvas", {}, {"ab"}, on("ab", ConnectorControlKind::EndDot, 0), {-100, 200}},
        {"rubber band", {"c"}, {}, at({-40, -40}), {260, 180}, Qt::ShiftModifier},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view_.setSelection(c.nodes, c.edges);
        const std::int64_t revision = store_.document().revision;
        const QPointF from = c.press(*this);
        ASSERT_TRUE(std::isfinite(from.x()) && std::isfinite(from.y()));
        const std::vector<std::string> before = drawing(view_);

        sendMouse(view_, QEvent::MouseButtonPress, from, Qt::LeftButton, c.modifiers);
        sendMouse(view_, QEvent::MouseMove, from + c.by / 2, Qt::LeftButton, c.modifiers);
        sendMouse(view_, QEvent::MouseMove, from + c.by, Qt::LeftButton, c.modifiers);
        // The drag draws something of its own before Escape takes it back.
        EXPECT_NE(drawing(view_), before);
        escape();
        expectDrawnAsStored();
        // The band's selection goes back to what it was at the press.
        if (c.modifiers & Qt::ShiftModifier) {
            EXPECT_EQ(selection(), (std::pair{c.nodes, c.edges}));
        }

        // The release that follows commits nothing either.
        sendMouse(view_, QEvent::MouseMove, from + c.by * 1.5, Qt::LeftButton, c.modifiers);
        sendMouse(view_, QEvent::MouseButtonRelease, from + c.by * 1.5, Qt::NoButton, c.modifiers);
        QApplication::processEvents();
        EXPECT_FALSE(store_.busy());
        EXPECT_EQ(store_.document().revision, revision);
        expectDrawnAsStored();
    }
}

}  // namespace
}  // namespace quillory
