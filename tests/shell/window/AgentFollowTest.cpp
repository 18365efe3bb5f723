// The canvas follows what agents do so a person sees it: a document an
// agent creates and fills is fitted into view, and an agent's change out of
// sight is announced with "Show", which brings it into view.

#include <QPushButton>

#include "ShellTestFixture.h"
#include "canvas/view/AgentChangeNotice.h"
#include "canvas/view/SceneSync.h"
#include "support/DocumentBuilder.h"

namespace quillory {
namespace {

using testing::makeDocument;
using testing::makeNode;
using namespace shell_testing;

CommitOptions byAgent() {
    CommitOptions options;
    options.source = ChangeSource::Agent;
    return options;
}

AgentChangeNotice* notice(EditorShell& shell) { return shell.canvas()->findChild<AgentChangeNotice*>(); }

TEST_F(EditorShellTest, AnAgentsChangeOutOfSightIsAnnouncedAndShowBringsItIntoView) {
    store_.load(makeDocument({makeNode("a", 0, 0), makeNode("b", 300, 0)}));
    settle();
    CanvasView& view = *shell_.canvas();
    const QRectF before = view.visibleCanvasRect();
    ASSERT_NE(notice(shell_), nullptr);
    EXPECT_FALSE(notice(shell_)->isVisible());

    // In view: nothing to announce.
    finish(store_.commitWithOptions(
        Json::array({{{"type", "addNode"},
                      {"node", {{"id", "near"}, {"label", "near"}, {"position", {{"x", 100}, {"y", 100}}}}}}}),
        byAgent()));
    EXPECT_FALSE(notice(shell_)->isVisible());

    finish(store_.commitWithOptions(
        Json::array({{{"type", "addNode"},
                      {"node", {{"id", "far"}, {"label", "far"}, {"position", {{"x", 4000}, {"y", 2500}}}}}}}),
        byAgent()));
    ASSERT_TRUE(notice(shell_)->isVisible());
    // The view does not jump by itself.
    EXPECT_EQ(view.visibleCanvasRect(), before);

    QTest::mouseClick(notice(shell_)->showButton(), Qt::LeftButton);
    EXPECT_FALSE(notice(shell_)->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.animating(); }, 5000));
    const QRectF shown = view.visibleCanvasRect();
    EXPECT_TRUE(shown.contains(QRectF(4000, 2500, 180, 90))) << shown.right() << " " << shown.bottom();
    EXPECT_TRUE(shown.contains(QRectF(0, 0, 480, 90)));

    // A person's own change out of sight is not announced.
    view.centreOn({0, 0});
    finish(store_.commit(
        Json::array({{{"type", "addNode"},
                      {"node", {{"id", "mine"}, {"label", "mine"}, {"position", {{"x", -9000}, {"y", 0}}}}}}})));
    EXPECT_FALSE(notice(shell_)->isVisible());
}

TEST_F(EditorShellTest, ADocumentAnAgentCreatesIsFittedOnceItsNodesArrive) {
    CanvasView& view = *shell_.canvas();
    Document created = makeDocument({});
    created.id = "created-by-agent";
    store_.load(created);
    settle();
    finish(store_.commitWithOptions(
        Json::array(
            {{{"type", "addNode"}, {"node", {{"id", "x"}, {"label", "x"}, {"position", {{"x", 5000}, {"y", 3000}}}}}},
             {{"type", "addNode"}, {"node", {{"id", "y"}, {"label", "y"}, {"position", {{"x", 7000}, {"y", 3600}}}}}}}),
        byAgent()));
    EXPECT_TRUE(view.visibleCanvasRect().contains(view.rooms().sceneSync().contentBounds()));
    // Later agent batches in view leave the view as it is.
    const QRectF fitted = view.visibleCanvasRect();
    finish(store_.commitWithOptions(
        Json::array({{{"type", "updateNode"}, {"nodeId", "x"}, {"patch", {{"label", "X"}}}}}), byAgent()));
    EXPECT_EQ(view.visibleCanvasRect(), fitted);
}

// A file handed over by a second launch goes through the open flow; the
// view then shows the whole of it, wherever its nodes lie.
TEST_F(EditorShellTest, AFileOpenedIntoTheViewIsFitted) {
    CanvasView& view = *shell_.canvas();
    store_.load(makeDocument({makeNode("a", 0, 0)}));
    settle();
    const std::string file = path("far.quillory.json");
    writeFile(file, makeDocument({makeNode("p", 6000, -3000), makeNode("q", 6800, -2600)}));
    shell_.fileCommands().openFlow(file, true);
    settle();
    ASSERT_EQ(store_.filePath(), file);
    EXPECT_TRUE(view.visibleCanvasRect().contains(view.rooms().sceneSync().contentBounds()));

    // Saved under another name it is the same document: an undo after it
    // leaves the view where the person has it.
    finish(store_.commit(Json::array({addNodeJson("r")})));
    host_.nextSave = path("copy");
    shell_.fileCommands().save(SaveCommand::SaveAs);
    settle();
    ASSERT_EQ(store_.filePath(), path("copy.quillory.json"));
    view.centreOn({-5000, -5000});
    const QRectF before = view.visibleCanvasRect();
    shell_.undo();
    settle();
    EXPECT_EQ(view.visibleCanvasRect(), before);
}

TEST_F(EditorShellTest, AnEmptyDocumentAPersonDrawsInKeepsItsView) {
    CanvasView& view = *shell_.canvas();
    store_.createNew();
    settle();
    view.centreOn({-2000, -2000});
    const QRectF before = view.visibleCanvasRect();
    finish(store_.commit(Json::array(
        {{{"type", "addNode"}, {"node", {{"id", "n"}, {"label", "n"}, {"position", {{"x", 4000}, {"y", 0}}}}}}})));
    EXPECT_EQ(view.visibleCanvasRect(), before);
}

}  // namespace
}  // namespace quillory
