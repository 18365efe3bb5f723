// "renderDocument" and "previewOperations" through the handler, drawn on a
// real canvas in an offscreen window and written to real files: their
// result members, what they leave as it was, and their failures.

#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>
#include <string>

#include "HandlerAnswer.h"
#include "agent/AgentCommandHandler.h"
#include "agent/AgentErrorMapping.h"
#include "canvas/view/CanvasView.h"
#include "document/DocumentFactory.h"
#include "document/DocumentFile.h"
#include "document/DocumentJson.h"
#include "document/Validation.h"
#include "export/ImageExport.h"
#include "files/DesktopHostServices.h"
#include "host/CanvasImageRenderer.h"
#include "operations/OperationBatch.h"
#include "operations/OperationError.h"
#include "store/DocumentStore.h"

namespace quillory {
namespace {

using testing::Answer;
using testing::runOnHandler;

// Runs render and preview commands through the handler and checks three things: the members of the
// answer, the image file, and that the store, canvas and window are left as they were. Diagrams
// are written to disk by the document library, so a test decides itself whether the store has the
// file open. Tests that need unsaved changes open the file, commit to the store and wait for the
// commit before sending the command. Sizes in the expectations follow from one default node plus
// the margin round it.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A set ignores the order of the members but fails on one too many just as on one too few.
std::set<std::string> memberNames(const Json& object) {
    std::set<std::string> names;
    for (const auto& [name, value] : object.items()) names.insert(name);
    return names;
}

// Gives neither position nor size, so the defaults apply; the image sizes expected further down
// depend on them.
Json addNode(const std::string& id, const std::string& label) {
    return Json{{"type", "addNode"}, {"node", {{"id", id}, {"label", label}}}};
}

// The window is not what these commands are about; they must not touch it.
class UntouchedWindow : public WindowControl {
public:
    // Anything that would change the window is counted; asking whether it is minimized is not,
    // since that changes nothing.
    void show() override { ++actions; }
    bool isMinimized() const override { return false; }
    void restore() override { ++actions; }
    void focus() override { ++actions; }
    void setTheme(WindowTheme) override { ++actions; }
    int actions = 0;
};

// What a render and a preview answer in common. The tests add the members that belong to the one
// command or to its options.
const std::set<std::string> kImageMembers = {"outputPath", "format",         "mimeType", "width",
                                             "height",     "implementation", "theme",    "background",
                                             "metrics",    "review",         "findings"};

std::set<std::string> imageMembersWith(std::initializer_list<const char*> extra) {
    std::set<std::string> names = kImageMembers;
    for (const char* name : extra) names.insert(name);
    return names;
}

class RenderCommandsTest : public ::testing::Test {
protected:
    // The offscreen window has to be exposed before anything is drawn on it, and the handler needs
    // its renderer before the first command.
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        view_.resize(1000, 700);
        view_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view_));
        handler_.setRenderer(&renderer_);
    }

    std::string path(const char* name) const { return folder_.filePath(QString::fromUtf8(name)).toStdString(); }

    // Works without the handler, so the store knows nothing of the file until a command names it.
    // The one batch brings the new document to revision 1, which the render tests expect.
    std::string writeDiagram(const char* name, const Json& operations, std::optional<Viewport> viewport = {}) {
        Document document = newDocument({.title = "Plan"});
        document = applyOperationBatch(document, operations).document;
        // Set after the batch, straight on the document; without a value the file has no saved
        // viewport.
        document.viewport = viewport;
        const std::string file = path(name);
        // The temporary stream closes at the end of the statement, so the file is complete before
        // its path is returned. Binary mode keeps the bytes as written, which the comparisons
        // through readFile() rely on.
        std::ofstream(file, std::ios::binary) << writeDocumentFile(document);
        return file;
    }

    Answer run(const Json& command) { return runOnHandler(handler_, command, 30000); }

    Json result(const Json& command) {
        Answer answer = run(command);
        EXPECT_TRUE(answer.result) << (answer.error ? answer.error->code + " " + answer.error->message : "");
        return answer.result.value_or(Json::object());
    }

    MappedError failure(const Json& command) {
        Answer answer = run(command);
        EXPECT_TRUE(answer.error) << answer.result.value_or(Json()).dump();
        return answer.error.value_or(MappedError{});
    }

    // Each member uses ones declared above it, and they are destroyed in reverse: the handler
    // before the renderer and store, the view before the store. The folder goes last.
    QTemporaryDir folder_;
    DesktopHostServices host_;
    DocumentStore store_{host_};
    EditorSession session_;
    CanvasView view_{store_, session_};
    ImageExporter exporter_{host_, [this] { return &view_; }};
    CanvasImageRenderer renderer_{exporter_};
    UntouchedWindow window_;
    AgentCommandHandler handler_{store_, window_};
};

TEST_F(RenderCommandsTest, RenderDocumentAnswersItsMembers) {
    const Json operations = Json::array(
        {addNode("a", "A"),
         addNode("b", "B"),
         {{"type", "addEdge"}, {"edge", {{"id", "e"}, {"sourceNodeId", "a"}, {"targetNodeId", "b"}, {"label", "x"}}}}});
    const std::string plain = writeDiagram("plain.quillory.json", operations);
    const std::string withView = writeDiagram("view.quillory.json", operations, Viewport{10, 20, 1.5});
    struct Case {
        const char* name;
        std::string file;
        std::string format;
        // Three states: no value leaves the member out of the command, while true and false are
        // both sent.
        std::optional<bool> includeViewport;
        std::set<std::string> members;
        Json viewport;  // expected when the member is there
    };
    // The cases differ in two rules. "scale" belongs to PNG answers only, and "viewport" appears
    // only when asked for, as null if the document has none saved.
    const Case cases[] = {
        {"png without includeViewport", plain, "png", std::nullopt,
         imageMembersWith({"path", "revision", "persisted", "scale"}), nullptr},
        {"svg with includeViewport and no viewport", plain, "svg", true,
         imageMembersWith({"path", "revision", "persisted", "viewport"}), nullptr},
        {"png with a saved viewport", withView, "png", true,
         imageMembersWith({"path", "revision", "persisted", "scale", "viewport"}),
         Json{{"x", 10}, {"y", 20}, {"zoom", 1.5}}},
        {"includeViewport false", withView, "svg", false, imageMembersWith({"path", "revision", "persisted"}), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string output = path(c.format == "png" ? "out.png" : "out.svg");
        Json command = {{"type", "renderDocument"}, {"path", c.file}, {"format", c.format}, {"outputPath", output}};
        if (c.includeViewport) command["includeViewport"] = *c.includeViewport;
        const Json out = result(command);
        EXPECT_EQ(memberNames(out), c.members);
        EXPECT_EQ(out["path"], c.file);
        EXPECT_EQ(out["revision"], 1);
        EXPECT_EQ(out["persisted"], true);
        EXPECT_EQ(out["outputPath"], output);
        EXPECT_EQ(out["format"], c.format);
        EXPECT_EQ(out["implementation"], std::string(kRendererIdentifier));
        EXPECT_EQ(out["metrics"]["nodeCount"], 2);
        EXPECT_EQ(out["metrics"]["edgeCount"], 1);
        EXPECT_TRUE(out["review"].is_object());
        // Whether the member should be there is settled by the set comparison above; this only
        // checks its value.
        if (out.contains("viewport")) {
            EXPECT_EQ(out["viewport"], c.viewport);
        }
        EXPECT_TRUE(std::filesystem::is_regular_file(output));
    }
    EXPECT_EQ(window_.actions, 0);
    // Unpinned means the canvas has gone back from the rendered document to the store's own.
    EXPECT_FALSE(view_.pinned());
}

TEST_F(RenderCommandsTest, RenderOfUnsavedChangesIsNotPersistedAndShowsThem) {
    const std::string file = writeDiagram("plan.quillory.json", Json::array({addNode("a", "A")}));
    // Opening comes first because the commit below works on the store's open document.
    ASSERT_TRUE(result({{"type", "openDocument"}, {"path", file}, {"focus", false}}).is_object());
    QFuture<void> edit = store_.commit(Json::array({addNode("b", "B")}));
    // The commit finishes through the event loop, so its future has to be waited for; rendering
    // earlier could still meet revision 1.
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit.isFinished(); }, 10000));
    ASSERT_TRUE(store_.dirty());
    const Json out = result({{"type", "renderDocument"},
                             {"path", file},
                             {"format", "png"},
                             {"outputPath", path("dirty.png")},
                             {"scale", 1}});
    // The file still holds revision 1 with one node. Revision 2 and two nodes show that the open
    // document was drawn from memory.
    EXPECT_EQ(out["persisted"], false);
    EXPECT_EQ(out["revision"], 2);
    EXPECT_EQ(out["metrics"]["nodeCount"], 2);
    EXPECT_TRUE(store_.dirty());
}

// Another file rendered while the open document has unsaved changes is
// drawn from its file, as if opened, and the open document stays.
TEST_F(RenderCommandsTest, RenderOfAnotherFileWithUnsavedChangesLeavesTheOpenDocument) {
    const std::string open = writeDiagram("open.quillory.json", Json::array({addNode("a", "A")}));
    const std::string other =
        writeDiagram("other.quillory.json", Json::array({addNode("x", "X"), addNode("y", "Y"), addNode("z", "Z")}));
    ASSERT_TRUE(result({{"type", "openDocument"}, {"path", open}, {"focus", false}}).is_object());
    QFuture<void> edit = store_.commit(Json::array({addNode("b", "B")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit.isFinished(); }, 10000));
    // The whole document as JSON, so that any change to its contents shows up, not only a
    // different revision or node count.
    const Json before = toJson(store_.document());

    const Json out = result({{"type", "renderDocument"},
                             {"path", other},
                             {"format", "png"},
                             {"outputPath", path("other.png")},
                             {"scale", 1}});
    EXPECT_EQ(memberNames(out), imageMembersWith({"path", "revision", "persisted", "scale"}));
    EXPECT_EQ(out["path"], other);
    // The other file's own revision; the open document is at 2 by now.
    EXPECT_EQ(out["revision"], 1);
    EXPECT_EQ(out["persisted"], true);
    EXPECT_EQ(out["metrics"]["nodeCount"], 3);
    EXPECT_TRUE(QFileInfo(QString::fromStdString(path("other.png"))).isFile());

    EXPECT_EQ(toJson(store_.document()), before);
    EXPECT_EQ(store_.filePath(), open);
    EXPECT_TRUE(store_.dirty());
    // One entry for the one commit: the render must neither add a step to undo nor clear the
    // history.
    EXPECT_EQ(store_.history().pastSize(), 1u);
    // The canvas shows the open document again.
    EXPECT_FALSE(view_.pinned());

    // A preview of the other file by its path reads it from disk too.
    const Json preview = result({{"type", "previewOperations"},
                                 {"path", other},
                                 {"operations", Json::array({addNode("w", "W")})},
                                 {"outputPath", path("preview.png")},
                                 {"scale", 1}});
    // Three nodes from the file and the added w. The open document has two, so a preview built on
    // it would give 3.
    EXPECT_EQ(preview["metrics"]["nodeCount"], 4);
    EXPECT_EQ(preview["changedNodeIds"], Json::array({"w"}));
    EXPECT_EQ(toJson(store_.document()), before);
    EXPECT_EQ(store_.filePath(), open);
    EXPECT_TRUE(store_.dirty());
    EXPECT_EQ(store_.history().pastSize(), 1u);
}

TEST_F(RenderCommandsTest, PreviewLeavesTheOpenDocumentAsItWas) {
    const std::string file = writeDiagram("plan.quillory.json", Json::array({addNode("a", "A")}));
    ASSERT_TRUE(result({{"type", "openDocument"}, {"path", file}, {"focus", false}}).is_object());
    // A text of its own, so that it can be recognised after the preview has shown its status and
    // put this one back.
    store_.setStatus("Before the preview");
    const std::string fileBefore = readFile(file);
    // The document is passed in the command itself, equal to the one that is open, which makes any
    // leak of the preview into the store visible below.
    const Json given = Json::parse(fileBefore);

    const std::string output = path("preview.png");
    const Json out = result({{"type", "previewOperations"},
                             {"document", given},
                             {"operations", Json::array({addNode("b", "B")})},
                             {"outputPath", output},
                             {"theme", "dark"},
                             {"background", {{"type", "theme"}}}});
    EXPECT_EQ(memberNames(out), imageMembersWith({"documentId", "originalRevision", "previewRevision", "changedNodeIds",
                                                  "changedEdgeIds", "changedGroupIds", "persisted", "scale"}));
    EXPECT_EQ(out["originalRevision"], given["revision"]);
    // The batch counts as one revision on top of the given document, even though nothing is saved.
    EXPECT_EQ(out["previewRevision"], given["revision"].get<int>() + 1);
    EXPECT_EQ(out["documentId"], given["id"]);
    EXPECT_EQ(out["changedNodeIds"], Json::array({"b"}));
    EXPECT_EQ(out["persisted"], false);
    EXPECT_EQ(out["theme"], "dark");
    EXPECT_EQ(out["format"], "png");
    // The metrics describe the batch's result.
    EXPECT_EQ(out["metrics"]["nodeCount"], 2);
    // A dark image: the theme's own canvas colour behind everything.
    const QImage image(QString::fromStdString(output));
    ASSERT_FALSE(image.isNull());
    // The corner pixel lies in the margin outside the node, so it shows the background. Lightness
    // runs from 0 to 255, and below 80 is clearly dark.
    EXPECT_LT(image.pixelColor(0, 0).lightness(), 80);

    EXPECT_EQ(readFile(file), fileBefore);
    EXPECT_EQ(store_.document().revision, given["revision"]);
    EXPECT_EQ(store_.document().nodes.size(), 1u);
    EXPECT_EQ(store_.status(), "Before the preview");
    EXPECT_FALSE(store_.dirty());
    EXPECT_FALSE(view_.pinned());
    // Node b existed only in the preview, so no item for it may remain on the canvas.
    EXPECT_EQ(view_.rooms().nodeItem("b"), nullptr);
    EXPECT_EQ(window_.actions, 0);
}

// Given the file's path instead of the document, the preview works on the
// document as it is in memory (unsaved changes included), and still leaves
// it and its file alone.
TEST_F(RenderCommandsTest, PreviewOfAPathUsesTheDocumentInMemory) {
    const std::string file = writeDiagram("plan.quillory.json", Json::array({addNode("a", "A")}));
    ASSERT_TRUE(result({{"type", "openDocument"}, {"path", file}, {"focus", false}}).is_object());
    const std::string fileBefore = readFile(file);
    store_.commit(Json::array({addNode("unsaved", "Unsaved")}));
    // The commit's future is dropped here, so the wait looks at its effect: a and the unsaved node
    // make two.
    ASSERT_TRUE(QTest::qWaitFor([&] { return store_.document().nodes.size() == 2; }));

    const Json out = result({{"type", "previewOperations"},
                             {"path", file},
                             {"operations", Json::array({addNode("b", "B")})},
                             {"outputPath", path("preview.png")}});
    // Two nodes in memory plus b. Read from disk, the document would have had one and the answer
    // would be 2.
    EXPECT_EQ(out["metrics"]["nodeCount"], 3);
    EXPECT_EQ(out["changedNodeIds"], Json::array({"b"}));
    // The revision in memory, which the unsaved commit has already raised above the file's.
    EXPECT_EQ(out["originalRevision"], store_.document().revision);
    EXPECT_EQ(out["persisted"], false);
    EXPECT_EQ(readFile(file), fileBefore);
    EXPECT_EQ(store_.document().nodes.size(), 2u);
    EXPECT_TRUE(store_.dirty());
}

// A status written while the preview is on the canvas is newer than the one
// the preview noted, so it stays.
TEST_F(RenderCommandsTest, AStatusWrittenDuringThePreviewIsKept) {
    const std::string file = writeDiagram("plan.quillory.json", Json::array({addNode("a", "A")}));
    store_.setStatus("Before the preview");
    std::vector<std::string> seen;
    // The stamp changes while the preview is being drawn, which gives the test a way to act in the
    // middle of the command.
    const auto connection = QObject::connect(&view_, &CanvasView::renderStampChanged, [this, &seen] {
        // Stamps outside the preview are passed over; otherwise the new status would be written at
        // the wrong moment.
        if (!view_.pinned()) return;
        // Noted before it is overwritten, so the list holds the status the preview itself had set.
        seen.push_back(store_.status());
        store_.setStatus("Saved meanwhile");
    });
    result({{"type", "previewOperations"},
            {"document", Json::parse(readFile(file))},
            {"operations", Json::array({addNode("b", "B")})},
            {"outputPath", path("preview.svg")},
            {"format", "svg"}});
    // The lambda refers to the local `seen`, and the view outlives this test body, so the
    // connection must end here.
    QObject::disconnect(connection);
    // Exactly one entry: the canvas was pinned with the preview's status, and the stamp changed
    // once in that state.
    EXPECT_EQ(seen, std::vector<std::string>{std::string(kAgentPreviewStatus)});
    EXPECT_EQ(store_.status(), "Saved meanwhile");
}

TEST_F(RenderCommandsTest, AFailingPreviewBatchReturnsTheOperationErrorAndChangesNothing) {
    const std::string file = writeDiagram("plan.quillory.json", Json::array({addNode("a", "A")}));
    ASSERT_TRUE(result({{"type", "openDocument"}, {"path", file}, {"focus", false}}).is_object());
    store_.setStatus("Before the preview");
    const Json given = Json::parse(readFile(file));
    const Json operations = Json::array({{{"type", "deleteNode"}, {"nodeId", "missing"}}});
    std::string expectedCode;
    // The expected code is taken from running the same batch directly on the library, so the test
    // demands that the handler passes it on without fixing its name here. FAIL leaves the test if
    // the batch succeeds after all.
    try {
        applyOperationBatch(validateDocument(given), operations);
        FAIL() << "the batch should fail";
    } catch (const OperationError& error) {
        expectedCode = error.code();
    }
    const MappedError error = failure({{"type", "previewOperations"},
                                       {"document", given},
                                       {"operations", operations},
                                       {"outputPath", path("never.png")}});
    EXPECT_EQ(error.code, expectedCode);
    // The batch fails before anything is drawn, so no image may appear.
    EXPECT_FALSE(std::filesystem::exists(path("never.png")));
    EXPECT_EQ(store_.status(), "Before the preview");
    EXPECT_EQ(store_.document().revision, given["revision"]);
}

TEST_F(RenderCommandsTest, ExportFailuresReachTheAgentAndRestoreTheStatus) {
    const std::string file = writeDiagram("plan.quillory.json", Json::array({addNode("a", "A")}));
    const Json given = Json::parse(readFile(file));
    // The folder "missing" is never created, so the export itself fails after the command has
    // passed validation.
    const std::string missing = path("missing/out.png");
    for (const Json& command :
         {Json{{"type", "renderDocument"}, {"path", file}, {"format", "png"}, {"outputPath", missing}},
          Json{{"type", "previewOperations"},
               {"document", given},
               {"operations", Json::array({addNode("z", "Z")})},
               {"outputPath", missing}}}) {
        SCOPED_TRACE(command["type"].get<std::string>());
        // Opening the file sets a status of its own; the preview's is put back.
        if (command["type"] == "previewOperations") store_.setStatus("Before");
        const MappedError error = failure(command);
        EXPECT_EQ(error.code, "Error");
        EXPECT_NE(error.message.find("does not exist"), std::string::npos) << error.message;
        EXPECT_FALSE(std::filesystem::exists(missing));
        // A failed export has to release the canvas too, or it would go on showing the rendered
        // document.
        EXPECT_FALSE(view_.pinned());
    }
    // The preview runs last in the loop, so this is the status it found and had to restore.
    EXPECT_EQ(store_.status(), "Before");
}

TEST_F(RenderCommandsTest, ScalesOutsideTheRangeAreRefusedByValidation) {
    const std::string file = writeDiagram("plan.quillory.json", Json::array({addNode("a", "A")}));
    // Below, above and at the excluded lower end 0, plus a number sent as text. NaN is placed in
    // the JSON value directly, as JSON text has no way to write it; the trace prints it as null.
    const Json scales[] = {0, 8.0001, std::numeric_limits<double>::quiet_NaN(), "2", -1};
    for (const Json& scale : scales) {
        SCOPED_TRACE(scale.dump());
        const MappedError error = failure({{"type", "renderDocument"},
                                           {"path", file},
                                           {"format", "png"},
                                           {"outputPath", path("scaled.png")},
                                           {"scale", scale}});
        EXPECT_EQ(error.code, "CommandValidationError");
        EXPECT_FALSE(std::filesystem::exists(path("scaled.png")));
    }
    // The largest allowed scale is taken.
    const Json out = result({{"type", "renderDocument"},
                             {"path", file},
                             {"format", "png"},
                             {"outputPath", path("scaled.png")},
                             {"scale", 8}});
    // The width is 324 at scale 1, so 2592 pixels here; the upper limit itself is allowed.
    EXPECT_EQ(out["width"], 324 * 8);
}

// One node's export bounds are 324 × 234 canvas units: the scale is the
// largest that fits the pixels asked for, never above the given or default
// scale, and the result says which it was.
TEST_F(RenderCommandsTest, RenderFitsThePngIntoTheSizeGivenAndReportsTheScale) {
    const std::string file = writeDiagram("plan.quillory.json", Json::array({addNode("a", "A")}));
    // `options` is merged into the command; the other fields are the pixels and the scale expected
    // back.
    struct Case {
        const char* name;
        Json options;
        int width;
        int height;
        double scale;
    };
    // With a width of 300 the scale is 300 / 324, about 0.926, and the height 234 becomes 216.67,
    // rounded to 217. With both bounds, 162 / 324 = 0.5 beats 400 / 234 = 1.71. In the last case
    // scale 4 would need 1296 pixels, so the bound of 648 brings it down to 2.
    const Case cases[] = {
        {"no bound: the default scale", Json::object(), 648, 468, 2},
        {"width bound", {{"maxWidth", 300}}, 300, 217, 300.0 / 324},
        {"height bound", {{"maxHeight", 117}}, 162, 117, 0.5},
        {"both bounds, the tighter wins", {{"maxWidth", 162}, {"maxHeight", 400}}, 162, 117, 0.5},
        {"bounds larger than the image leave the scale",
         {{"scale", 1}, {"maxWidth", 1000}, {"maxHeight", 1000}},
         324,
         234,
         1},
        {"a bound below a given scale", {{"scale", 4}, {"maxWidth", 648}}, 648, 468, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json command = {{"type", "renderDocument"}, {"path", file}, {"format", "png"}, {"outputPath", path("fit.png")}};
        command.update(c.options);
        const Json out = result(command);
        EXPECT_EQ(out["width"], c.width);
        EXPECT_EQ(out["height"], c.height);
        // A missing scale reads as 0 and fails the comparison. The tolerance is for the division,
        // as 300 / 324 has no exact binary value.
        EXPECT_NEAR(out.value("scale", 0.0), c.scale, 1e-9);
        // The file is loaded again, so the size in the answer is checked against the real picture.
        const QImage written(QString::fromStdString(path("fit.png")));
        EXPECT_EQ(written.size(), QSize(c.width, c.height));
    }
}

// With focusNodeIds the image frames those nodes alone; the metrics and the
// review still cover the whole diagram.
TEST_F(RenderCommandsTest, FocusDrawsOnlyTheAreaAroundTheNamedNodes) {
    // Unlike addNode() this fixes the position, because the framed area follows from where the
    // nodes stand.
    const auto placed = [](const char* id, double x, double y) {
        return Json{{"type", "addNode"}, {"node", {{"id", id}, {"label", id}, {"position", {{"x", x}, {"y", y}}}}}};
    };
    const std::string file = writeDiagram(
        "focus.quillory.json", Json::array({placed("a", 0, 0), placed("b", 400, 0), placed("c", 3000, 2000)}));
    const Json out = result({{"type", "renderDocument"},
                             {"path", file},
                             {"format", "png"},
                             {"outputPath", path("focus.png")},
                             {"scale", 1},
                             {"focusNodeIds", {"a", "b"}}});
    // From the left of a at 0 to the right of b at 400 + 180, plus a margin of 72 on both sides:
    // 724. Node c would stretch the image to 3324.
    EXPECT_EQ(out["width"], 400 + 180 + 144);
    EXPECT_EQ(out["height"], 90 + 144);
    EXPECT_EQ(out["metrics"]["nodeCount"], 3);

    // One known ID does not save the command: a single unknown one refuses the whole render, and
    // no file is written.
    const MappedError error = failure({{"type", "renderDocument"},
                                       {"path", file},
                                       {"format", "png"},
                                       {"outputPath", path("unknown.png")},
                                       {"focusNodeIds", {"a", "zz"}}});
    EXPECT_EQ(error.message, "No node to focus on with the ID \"zz\"");
    EXPECT_FALSE(std::filesystem::exists(path("unknown.png")));
}

// A file may hold a side that names no handle (written by hand, or by an
// older build); it renders, the end drawn at its default side, and the
// review says which end it is.
TEST_F(RenderCommandsTest, AStoredSideThatNamesNoHandleRendersAndTheReviewNamesIt) {
    Document document = newDocument({.title = "Plan"});
    document = applyOperationBatch(
                   document, Json::array({addNode("a", "A"),
                                          addNode("b", "B"),
                                          {{"type", "addEdge"},
                                           {"edge", {{"id", "e_bad"}, {"sourceNodeId", "a"}, {"targetNodeId", "b"}}}}}))
                   .document;
    // The document holds its edges through shared pointers, so the edge is copied, changed and put
    // back as a new object. The side is set here and not in the addEdge operation, so it reaches
    // the file without passing through the batch.
    DiagramEdge edge = *document.edges[0];
    edge.targetHandle = "east";
    document.edges[0] = std::make_shared<DiagramEdge>(edge);
    const std::string file = path("east.quillory.json");
    std::ofstream(file, std::ios::binary) << writeDocumentFile(document);

    const Json out =
        result({{"type", "renderDocument"}, {"path", file}, {"format", "png"}, {"outputPath", path("east.png")}});
    EXPECT_EQ(out["metrics"]["edgeCount"], 1);
    const Json suggestions = out["review"]["suggestions"];
    // One and the same suggestion has to hold all three: the edge's ID, the stored side in curly
    // quotes, and the word "target" for the end. Spread over several suggestions they would not
    // tell the reader which end is meant.
    const bool named = std::any_of(suggestions.begin(), suggestions.end(), [](const Json& text) {
        const std::string line = text.get<std::string>();
        return line.find("e_bad") != std::string::npos && line.find("\u201ceast\u201d") != std::string::npos &&
               line.find("target") != std::string::npos;
    });
    EXPECT_TRUE(named) << suggestions.dump();
}

}  // namespace
}  // namespace quillory
