// "renderDocument" and "previewOperations" through the handler, drawn on a
// real canvas in an offscreen window and written to real files: their
// result members, what they leave as it was, and their failures.

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>
#include <string>

#include "agent/AgentCommandHandler.h"
#include "agent/AgentErrorMapping.h"
#include "canvas/view/CanvasView.h"
#include "document/DocumentFactory.h"
#include "document/DocumentFile.h"
#include "document/DocumentJson.h"
#include "document/Validation.h"
#include "export/ImageExport.h"
#include "lib/CanvasImageRenderer.h"
#include "lib/files/DesktopHostServices.h"
#include "operations/OperationBatch.h"
#include "operations/OperationError.h"
#include "store/DocumentStore.h"

namespace quillory {
namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::set<std::string> memberNames(const Json& object) {
    std::set<std::string> names;
    for (const auto& [name, value] : object.items()) names.insert(name);
    return names;
}

Json addNode(const std::string& id, const std::string& label) {
    return Json{{"type", "addNode"}, {"node", {{"id", id}, {"label", label}}}};
}

// The window is not what these commands are about; they must not touch it.
class UntouchedWindow : public WindowControl {
public:
    void show() override { ++actions; }
    bool isMinimized() const override { return false; }
    void restore() override { ++actions; }
    void focus() override { ++actions; }
    void setTheme(WindowTheme) override { ++actions; }
    int actions = 0;
};

struct Answer {
    std::optional<Json> result;
    std::optional<MappedError> error;
};

const std::set<std::string> kImageMembers = {"outputPath",     "format", "mimeType",   "width",   "height",
                                             "implementation", "theme",  "background", "metrics", "review",
                                             "findings"};

std::set<std::string> imageMembersWith(std::initializer_list<const char*> extra) {
    std::set<std::string> names = kImageMembers;
    for (const char* name : extra) names.insert(name);
    return names;
}

class RenderCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        view_.resize(1000, 700);
        view_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view_));
        handler_.setRenderer(&renderer_);
    }

    std::string path(const char* name) const { return folder_.filePath(QString::fromUtf8(name)).toStdString(); }

    std::string writeDiagram(const char* name, const Json& operations, std::optional<Viewport> viewport = {}) {
        Document document = newDocument({.title = "Plan"});
        document = applyOperationBatch(document, operations).document;
        document.viewport = viewport;
        const std::string file = path(name);
        std::ofstream(file, std::ios::binary) << writeDocumentFile(document);
        return file;
    }

    Answer run(const Json& command) {
        std::optional<CommandOutcome> outcome;
        handler_.execute(command, [&](CommandOutcome finished) { outcome = std::move(finished); });
        if (!QTest::qWaitFor([&] { return outcome.has_value(); }, 30000)) {
            ADD_FAILURE() << "no outcome for " << command.dump();
            return {};
        }
        if (outcome->error) return {std::nullopt, mapAgentError(outcome->error)};
        return {outcome->result, std::nullopt};
    }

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

    QTemporaryDir folder_;
    DesktopHostServices host_;
    DocumentStore store_{host_};
    CanvasView view_{store_};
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
        std::optional<bool> includeViewport;
        std::set<std::string> members;
        Json viewport;  // expected when the member is there
    };
    const Case cases[] = {
        {"png without includeViewport", plain, "png", std::nullopt, imageMembersWith({"path", "revision", "persisted"}),
         nullptr},
        {"svg with includeViewport and no viewport", plain, "svg", true,
         imageMembersWith({"path", "revision", "persisted", "viewport"}), nullptr},
        {"png with a saved viewport", withView, "png", true,
         imageMembersWith({"path", "revision", "persisted", "viewport"}), Json{{"x", 10}, {"y", 20}, {"zoom", 1.5}}},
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
        if (out.contains("viewport")) {
            EXPECT_EQ(out["viewport"], c.viewport);
        }
        EXPECT_TRUE(std::filesystem::is_regular_file(output));
    }
    EXPECT_EQ(window_.actions, 0);
    EXPECT_FALSE(view_.pinned());
}

TEST_F(RenderCommandsTest, RenderOfUnsavedChangesIsNotPersistedAndShowsThem) {
    const std::string file = writeDiagram("plan.quillory.json", Json::array({addNode("a", "A")}));
    ASSERT_TRUE(result({{"type", "openDocument"}, {"path", file}, {"focus", false}}).is_object());
    QFuture<void> edit = store_.commit(Json::array({addNode("b", "B")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit.isFinished(); }, 10000));
    ASSERT_TRUE(store_.dirty());
    const Json out = result({{"type", "renderDocument"},
                             {"path", file},
                             {"format", "png"},
                             {"outputPath", path("dirty.png")},
                             {"scale", 1}});
    EXPECT_EQ(out["persisted"], false);
    EXPECT_EQ(out["revision"], 2);
    EXPECT_EQ(out["metrics"]["nodeCount"], 2);
    EXPECT_TRUE(store_.dirty());
}

TEST_F(RenderCommandsTest, PreviewLeavesTheOpenDocumentAsItWas) {
    const std::string file = writeDiagram("plan.quillory.json", Json::array({addNode("a", "A")}));
    ASSERT_TRUE(result({{"type", "openDocument"}, {"path", file}, {"focus", false}}).is_object());
    store_.setStatus("Before the preview");
    const std::string fileBefore = readFile(file);
    const Json given = Json::parse(fileBefore);

    const std::string output = path("preview.png");
    const Json out = result({{"type", "previewOperations"},
                             {"document", given},
                             {"operations", Json::array({addNode("b", "B")})},
                             {"outputPath", output},
                             {"theme", "dark"},
                             {"background", {{"type", "theme"}}}});
    EXPECT_EQ(memberNames(out), imageMembersWith({"documentId", "originalRevision", "previewRevision", "changedNodeIds",
                                                  "changedEdgeIds", "changedGroupIds", "persisted"}));
    EXPECT_EQ(out["originalRevision"], given["revision"]);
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
    EXPECT_LT(image.pixelColor(0, 0).lightness(), 80);

    EXPECT_EQ(readFile(file), fileBefore);
    EXPECT_EQ(store_.document().revision, given["revision"]);
    EXPECT_EQ(store_.document().nodes.size(), 1u);
    EXPECT_EQ(store_.status(), "Before the preview");
    EXPECT_FALSE(store_.dirty());
    EXPECT_FALSE(view_.pinned());
    EXPECT_EQ(view_.nodeItem("b"), nullptr);
    EXPECT_EQ(window_.actions, 0);
}

// A status written while the preview is on the canvas is newer than the one
// the preview noted, so it stays.
TEST_F(RenderCommandsTest, AStatusWrittenDuringThePreviewIsKept) {
    const std::string file = writeDiagram("plan.quillory.json", Json::array({addNode("a", "A")}));
    store_.setStatus("Before the preview");
    std::vector<std::string> seen;
    const auto connection = QObject::connect(&view_, &CanvasView::renderStampChanged, [this, &seen] {
        if (!view_.pinned()) return;
        seen.push_back(store_.status());
        store_.setStatus("Saved meanwhile");
    });
    result({{"type", "previewOperations"},
            {"document", Json::parse(readFile(file))},
            {"operations", Json::array({addNode("b", "B")})},
            {"outputPath", path("preview.svg")},
            {"format", "svg"}});
    QObject::disconnect(connection);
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
    EXPECT_FALSE(std::filesystem::exists(path("never.png")));
    EXPECT_EQ(store_.status(), "Before the preview");
    EXPECT_EQ(store_.document().revision, given["revision"]);
}

TEST_F(RenderCommandsTest, ExportFailuresReachTheAgentAndRestoreTheStatus) {
    const std::string file = writeDiagram("plan.quillory.json", Json::array({addNode("a", "A")}));
    const Json given = Json::parse(readFile(file));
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
        EXPECT_FALSE(view_.pinned());
    }
    EXPECT_EQ(store_.status(), "Before");
}

TEST_F(RenderCommandsTest, ScalesOutsideTheRangeAreRefusedByValidation) {
    const std::string file = writeDiagram("plan.quillory.json", Json::array({addNode("a", "A")}));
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
    EXPECT_EQ(out["width"], 324 * 8);
}

}  // namespace
}  // namespace quillory
