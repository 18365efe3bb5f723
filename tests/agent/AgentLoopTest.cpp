// The agent's loop through the handler on a real canvas in an offscreen
// window: the review after a batch against renders of the same documents,
// and who made each step when a person's real gestures and two named agents
// take turns.

#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "HandlerAnswer.h"
#include "agent/AgentCommandHandler.h"
#include "agent/AgentErrorMapping.h"
#include "canvas/view/CanvasView.h"
#include "export/DocumentGeometry.h"
#include "export/ImageExport.h"
#include "files/DesktopHostServices.h"
#include "host/CanvasImageRenderer.h"
#include "store/DocumentStore.h"

namespace quillory {
namespace {

using testing::Answer;
using testing::runOnHandler;

// Drives the agent command handler on a live store and canvas, and checks what it answers after
// batches and in its history. A fixture wires store, view, exporter, renderer and handler
// together; helpers send one JSON command, wait for its outcome and hand back the result or the
// mapped error. Mouse gestures go to the view's viewport, so a drag and a command both end up as
// revisions of the one shared store. Commands that follow a drag must first wait until the store
// has reached the drag's revision and is idle. The window stub ignores what it is asked and says
// it is not minimized.
class QuietWindow : public WindowControl {
public:
    void show() override {}
    bool isMinimized() const override { return false; }
    void restore() override {}
    void focus() override {}
    void setTheme(WindowTheme) override {}
};

// The fixed size matters to the drags below: a node at (0, 0) covers 160 by 80, so (80, 40) is its
// centre. The label "Node " plus the ID is also what the conflict test expects as the old label.
Json node(const std::string& id, double x, double y) {
    return Json{{"id", id},
                {"label", "Node " + id},
                {"position", {{"x", x}, {"y", y}}},
                {"size", {{"width", 160}, {"height", 80}}}};
}

Json moveNode(const std::string& id, double x, double y) {
    return Json{{"type", "moveNode"}, {"nodeId", id}, {"position", {{"x", x}, {"y", y}}}};
}

// Keeps the order and the repeats, so a comparison checks who acted and in which turn. A step
// without a source makes at() throw, which fails the test.
std::vector<std::string> sourcesOf(const Json& steps) {
    std::vector<std::string> sources;
    for (const Json& step : steps) sources.push_back(step.at("source").get<std::string>());
    return sources;
}

class AgentLoopTest : public ::testing::Test {
protected:
    // The handler is built with the store and window alone, so the renderer and the measuring
    // functions have to be handed over before the first command. A failed ASSERT here keeps the
    // test body from running.
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        view_.resize(1000, 700);
        view_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view_));
        handler_.setRenderer(&renderer_);
        handler_.setGeometryMeasurer({measureDocumentGeometry, fittingNodeSize, measureChangedGeometry});
    }

    std::string path(const char* name) const { return folder_.filePath(QString::fromUtf8(name)).toStdString(); }

    Answer run(const Json& command) { return runOnHandler(handler_, command, 60000); }

    // ASSERT macros need a function that returns void, so this one records the failure with
    // EXPECT, prints the mapped error and goes on with an empty object.
    Json result(const Json& command) {
        auto [answer, error] = run(command);
        EXPECT_TRUE(answer) << (error ? error->code + " " + error->message : "");
        return answer.value_or(Json::object());
    }

    // The reverse of result(): an unexpected success fails the test and prints the answer that
    // came instead.
    MappedError failure(const Json& command) {
        auto [answer, error] = run(command);
        EXPECT_TRUE(error) << answer.value_or(Json()).dump();
        return error.value_or(MappedError{});
    }

    // Each call writes over the same r.png; the callers compare the metrics, review and findings
    // in the answer, not the picture.
    Json render(const std::string& file) {
        return result({{"type", "renderDocument"}, {"path", file}, {"format", "png"}, {"outputPath", path("r.png")}});
    }

    // A left-button drag on the canvas, in canvas coordinates, as the window would send it.
    void drag(QPointF from, QPointF to) {
        const auto send = [this](QEvent::Type type, QPointF scenePoint, Qt::MouseButtons buttons) {
            const QPointF point = view_.mapFromScene(scenePoint);
            // In Qt a move event has no causing button, while the buttons still held travel in the
            // separate `buttons` argument. For the release it is the other way round: the left
            // button caused it and none is held any more.
            const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
            QMouseEvent event(type, point, view_.viewport()->mapToGlobal(point), button, buttons, Qt::NoModifier);
            QApplication::sendEvent(view_.viewport(), &event);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        // Four even moves, the last one on the end point. From (80, 40) to (80, 240) they go to y
        // = 90, 140, 190 and 240, so the release adds no further distance.
        for (int step = 1; step <= 4; ++step) send(QEvent::MouseMove, from + (to - from) * step / 4, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }

    // Waits for the exact revision and an idle store, as the number alone could be reached while
    // the store is still at work. A revision that overshoots runs into the 10 second limit. The
    // ASSERT leaves only this helper, not the test that called it.
    void waitForRevision(std::int64_t revision) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return store_.document().revision == revision && !store_.busy(); }, 10000))
            << "revision " << store_.document().revision;
    }

    // The order of these members is the order of construction: the later ones take references or
    // pointers to the earlier. Destruction runs backwards, so the handler goes before the renderer
    // it points to, and the folder is removed last.
    QTemporaryDir folder_;
    DesktopHostServices host_;
    DocumentStore store_{host_};
    EditorSession session_;
    CanvasView view_{store_, session_};
    ImageExporter exporter_{host_, [this] { return &view_; }};
    CanvasImageRenderer renderer_{exporter_};
    QuietWindow window_;
    AgentCommandHandler handler_{store_, window_};
};

// A batch that moves one node out of another: its review and reviewDelta
// are what renders of the document before and after measure.
TEST_F(AgentLoopTest, ReviewDeltaIsTheDifferenceOfTwoRenders) {
    const std::string file = path("loop.quillory.json");
    Json nodes = Json::array();
    // Three columns and two rows: n4 lands at (320, 240). With nodes of 160 by 80 the gaps are 160
    // both ways, so nothing overlaps at the start.
    for (int i = 0; i < 6; ++i) nodes.push_back(node("n" + std::to_string(i), (i % 3) * 320, (i / 3) * 240));
    Json edges = Json::array({
        {{"id", "e01"}, {"sourceNodeId", "n0"}, {"targetNodeId", "n1"}, {"label", "calls"}},
        {{"id", "e12"}, {"sourceNodeId", "n1"}, {"targetNodeId", "n2"}},
        {{"id", "e03"}, {"sourceNodeId", "n0"}, {"targetNodeId", "n3"}},
        {{"id", "e34"}, {"sourceNodeId", "n3"}, {"targetNodeId", "n4"}, {"label", "feeds"}},
        {{"id", "e25"}, {"sourceNodeId", "n2"}, {"targetNodeId", "n5"}},
        {{"id", "e14"}, {"sourceNodeId", "n1"}, {"targetNodeId", "n4"}},
    });
    result({{"type", "createDocument"}, {"path", file}, {"title", "Loop"}, {"nodes", nodes}, {"edges", edges}});

    // The fixed seed makes a failing batch come up again on the next run with the same standard
    // library.
    std::mt19937 random(26);
    std::uniform_int_distribution<int> pick(0, 5);
    // Offsets below 160 and 80 always leave the mover overlapping its host: even at (60, 60) they
    // share 100 by 20.
    std::uniform_real_distribution<double> inside(5, 60);
    // Used directly for x; for y, 700 plus a quarter of it gives 650 to 1000, below the grid the
    // nodes started in.
    std::uniform_real_distribution<double> away(-200, 1200);
    for (int batch = 0; batch < 50; ++batch) {
        const int mover = pick(random);
        int host = pick(random);
        // A node can't be moved into itself, so a clash takes the next index, with 5 wrapping
        // round to 0.
        if (host == mover) host = (host + 1) % 6;
        SCOPED_TRACE("batch " + std::to_string(batch));
        // The index stands for the ID as long as the store keeps the nodes in the order they were
        // created. The position is copied, so it stays valid when the batch replaces the document.
        const Point at = store_.document().nodes[static_cast<std::size_t>(host)]->position;
        const std::string id = "n" + std::to_string(mover);
        result({{"type", "applyOperations"},
                {"path", file},
                {"operations", Json::array({moveNode(id, at.x + inside(random), at.y + inside(random))})}});
        // Rendered after the move into the host and before the reviewed move away, so nothing but
        // the reviewed batch lies between the two renders.
        const Json before = render(file);

        const Json out = result({{"type", "applyOperations"},
                                 {"path", file},
                                 {"review", true},
                                 {"operations", Json::array({moveNode(id, away(random), 700 + away(random) / 4)})}});
        const Json after = render(file);
        ASSERT_TRUE(out.contains("reviewDelta"));
        const Json& delta = out["reviewDelta"];
        // Equal sizes, together with the loop over each name in `before`, also rule out a metric
        // that appears only in the delta.
        ASSERT_EQ(delta["metrics"].size(), before["metrics"].size());
        for (const auto& [name, value] : before["metrics"].items()) {
            EXPECT_EQ(delta["metrics"][name]["before"], value) << name;
            EXPECT_EQ(delta["metrics"][name]["after"], after["metrics"][name]) << name;
        }
        EXPECT_EQ(out["metrics"], after["metrics"]);
        EXPECT_EQ(out["review"], after["review"]);
        EXPECT_EQ(out["findings"], after["findings"]);
        EXPECT_EQ(delta["score"], (Json{{"before", before["review"]["score"]}, {"after", after["review"]["score"]}}));
    }
}

// Follows one diagram through three commands: a reviewed creation that finds an overlap, its
// repair applied without review, and a reviewed layout.
TEST_F(AgentLoopTest, ABatchWithoutReviewAnswersAsBefore) {
    const std::string file = path("plain.quillory.json");
    const Json created = result({{"type", "createDocument"},
                                 {"path", file},
                                 {"title", "Plain"},
                                 {"review", true},
                                 {"nodes", Json::array({node("a", 0, 0), node("b", 40, 20)})}});
    // The new document against the empty one it started as.
    EXPECT_EQ(created["reviewDelta"]["metrics"]["nodeCount"], (Json{{"before", 0}, {"after", 2}}));
    // Stops the test here if there is no finding, since the lines below index the first one. The
    // nodes at (0, 0) and (40, 20) share an area of 120 by 60.
    ASSERT_FALSE(created["findings"].empty());
    EXPECT_EQ(created["findings"][0]["kind"], kOverlappingNodesFinding);
    ASSERT_TRUE(created["findings"][0].contains("repair"));

    // The repair is itself a list of operations and is passed on unchanged.
    const Json plain =
        result({{"type", "applyOperations"}, {"path", file}, {"operations", created["findings"][0]["repair"]}});
    for (const char* name : {"metrics", "review", "findings", "reviewDelta"})
        EXPECT_FALSE(plain.contains(name)) << name;
    const Json laidOut = result({{"type", "autoLayout"}, {"path", file}, {"review", true}});
    // The list is already empty before the layout because the repair moved the nodes apart, so the
    // delta starts from the repaired document and not from the created one.
    EXPECT_EQ(laidOut["reviewDelta"]["metrics"]["overlappingNodes"]["before"], Json::array());
    EXPECT_TRUE(laidOut.contains("findings"));
}

// A person's drags on the canvas and two named agents take turns; each step
// names who made it, and a stale revision is told what the others changed.
TEST_F(AgentLoopTest, StepsNameThePersonAndEachAgent) {
    const std::string file = path("shared.quillory.json");
    result({{"type", "createDocument"},
            {"path", file},
            {"title", "Shared"},
            {"agentName", "alpha"},
            {"intent", "first draft"},
            {"nodes", Json::array({node("a", 0, 0), node("b", 400, 0)})},
            {"edges", Json::array({{{"id", "ab"}, {"sourceNodeId", "a"}, {"targetNodeId", "b"}}})}});
    EXPECT_EQ(store_.status(), "alpha saved revision 1");
    // At zoom 1 a view of 1000 by 700 centred here shows roughly x from -200 to 800 and y from
    // -150 to 550, which takes in both drags from end to end.
    view_.setZoom(1);
    view_.centreOn(QPointF(300, 200));

    // Grabs node a by its centre and pulls it down by 200.
    drag(QPointF(80, 40), QPointF(80, 240));
    waitForRevision(2);
    const Json renamed = result(
        {{"type", "applyOperations"},
         {"path", file},
         {"agentName", "beta"},
         {"intent", "rename"},
         {"expectedRevision", 2},
         {"operations", Json::array({{{"type", "updateNode"}, {"nodeId", "b"}, {"patch", {{"label", "Billing"}}}}})}});
    EXPECT_EQ(renamed["newRevision"], 3);
    EXPECT_EQ(store_.status(), "beta saved revision 3");
    // Node b starts at (400, 0), so this is its centre; the drag is revision 4.
    drag(QPointF(480, 40), QPointF(480, 340));
    waitForRevision(4);

    const Json history = result({{"type", "getHistory"}, {"path", file}});
    EXPECT_EQ(history["revision"], 4);
    ASSERT_EQ(history["steps"].size(), 4u);
    EXPECT_EQ(sourcesOf(history["steps"]), (std::vector<std::string>{"alpha", "person", "beta", "person"}));
    EXPECT_EQ(history["steps"][0]["intent"], "first draft");
    EXPECT_EQ(history["steps"][1]["changedNodeIds"], Json::array({"a"}));
    // A gesture states no intent, and the member is left out rather than sent empty.
    EXPECT_FALSE(history["steps"][1].contains("intent"));
    EXPECT_EQ(history["steps"][2]["intent"], "rename");
    EXPECT_EQ(history["steps"][3]["changedNodeIds"], Json::array({"b"}));
    for (const Json& step : history["steps"]) EXPECT_FALSE(step["time"].get<std::string>().empty());

    // alpha still holds revision 1.
    const MappedError conflict = failure({{"type", "applyOperations"},
                                          {"path", file},
                                          {"agentName", "alpha"},
                                          {"expectedRevision", 1},
                                          {"operations", Json::array({moveNode("a", 0, 0)})}});
    EXPECT_EQ(conflict.code, "REVISION_CONFLICT");
    ASSERT_TRUE(conflict.details);
    const Json& details = (*conflict.details)["details"];
    EXPECT_EQ(details["expectedRevision"], 1);
    EXPECT_EQ(details["currentRevision"], 4);
    // Each source is named once, in order of first appearance, while the steps list keeps both
    // turns of the person.
    EXPECT_EQ(details["sources"], Json::array({"person", "beta"}));
    EXPECT_EQ(sourcesOf(details["steps"]), (std::vector<std::string>{"person", "beta", "person"}));
    // The changes are the sum of revisions 2 to 4 with one entry per node: b was renamed in 3 and
    // moved in 4, yet appears once.
    const Json& changed = details["changes"]["nodes"]["changed"];
    ASSERT_EQ(changed.size(), 2u);
    EXPECT_EQ(changed[0]["id"], "a");
    EXPECT_TRUE(changed[0]["fields"].contains("position"));
    EXPECT_EQ(changed[1]["id"], "b");
    EXPECT_EQ(changed[1]["fields"]["label"], (Json{{"before", "Node b"}, {"after", "Billing"}}));

    const Json changes = result({{"type", "getChanges"}, {"path", file}, {"sinceRevision", 3}});
    EXPECT_EQ(changes["revision"], 4);
    EXPECT_EQ(sourcesOf(changes["steps"]), std::vector<std::string>{"person"});
    ASSERT_EQ(changes["changes"]["nodes"]["changed"].size(), 1u);
    EXPECT_EQ(changes["changes"]["nodes"]["changed"][0]["id"], "b");
    // Only the position: the rename made revision 3 itself, so it is not among the changes since
    // 3.
    EXPECT_EQ(changes["changes"]["nodes"]["changed"][0]["fields"].size(), 1u);
    // Moving b does not count as a change to the edge that ends at it.
    EXPECT_EQ(changes["changes"]["edges"],
              (Json{{"added", Json::array()}, {"removed", Json::array()}, {"changed", Json::array()}}));

    // The new, empty document is still in the history; a revision never made is not.
    const Json all = result({{"type", "getChanges"}, {"path", file}, {"sinceRevision", 0}});
    EXPECT_EQ(all["changes"]["nodes"]["added"], Json::array({"a", "b"}));
    EXPECT_EQ(sourcesOf(all["steps"]), (std::vector<std::string>{"alpha", "person", "beta", "person"}));
    // The newest revision is 4. The answer carries the general code "Error", so the message has to
    // name the revision asked for.
    const MappedError gone = failure({{"type", "getChanges"}, {"path", file}, {"sinceRevision", 9}});
    EXPECT_EQ(gone.code, "Error");
    EXPECT_NE(gone.message.find("Revision 9"), std::string::npos) << gone.message;
}

}  // namespace
}  // namespace quillory
