// importDiagram and exportDiagram through the real command handler, on a
// real Document store and real files in a temporary folder.

#include "agent/DiagramCommands.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "HandlerAnswer.h"
#include "agent/AgentCommandHandler.h"
#include "agent/AgentErrorMapping.h"
#include "document/DocumentFile.h"
#include "files/DesktopHostServices.h"
#include "files/FileCommands.h"
#include "host_seams/WindowControl.h"
#include "interchange/DiagramText.h"
#include "store/DocumentStore.h"

namespace quillory {
namespace {

using testing::Answer;
using testing::runOnHandler;

// Sends diagram text in and out through the command handler and compares the documents that
// result. Imports are checked against the file written to disk and against a direct call of the
// import library, exports by importing their text again. The fixture holds a store and a handler
// over a temporary folder, and its helpers turn each command's outcome into a result or a mapped
// error. No renderer is set, as these commands are tested without a canvas. The window stub does
// nothing.
class QuietWindow : public WindowControl {
public:
    void show() override {}
    bool isMinimized() const override { return false; }
    void restore() override {}
    void focus() override {}
    void setTheme(WindowTheme) override {}
};

class DiagramCommandsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder_.isValid()); }
    std::string path(const char* name) const { return folder_.filePath(QString::fromUtf8(name)).toStdString(); }

    Answer run(const Json& command) { return runOnHandler(handler_, command, 10000); }
    // Records an unexpected error and returns null JSON, so the caller's own checks still run.
    Json result(const Json& command) {
        Answer answer = run(command);
        EXPECT_TRUE(answer.result) << (answer.error ? answer.error->code + " " + answer.error->message : "");
        return answer.result.value_or(Json());
    }
    MappedError failure(const Json& command) {
        Answer answer = run(command);
        EXPECT_TRUE(answer.error) << answer.result.value_or(Json()).dump();
        return answer.error.value_or(MappedError{});
    }
    // Reads the saved file back instead of asking the store, so a test sees what was really
    // written.
    Document onDisk(const std::string& file) { return readDocumentText(files::readDiagramFile(file)); }

    // Declared in the order they depend on each other: the store takes the host, the handler takes
    // the store and the window.
    QTemporaryDir folder_;
    DesktopHostServices host_;
    DocumentStore store_{host_};
    QuietWindow window_;
    AgentCommandHandler handler_{store_, window_};
};

// Four nodes (gw, svc, db, q), three edges and one group around gw and svc. The node shapes and
// arrow styles differ on purpose of coverage, so a round trip has more to keep than IDs and
// labels.
constexpr const char* kFlowchart = R"(flowchart LR
  subgraph api [Public API]
    gw[Gateway] -->|calls| svc(Service)
  end
  svc --> db[(Orders)]
  svc -.-> q>Queue]
)";

TEST_F(DiagramCommandsTest, ImportCreatesTheLaidOutDocumentAsCreateDocumentDoes) {
    const std::string file = path("plan.quillory.json");
    const Json out = result({{"type", "importDiagram"}, {"path", file}, {"format", "mermaid"}, {"text", kFlowchart}});
    EXPECT_EQ(out["path"], file);
    // Neither the command nor the text gives a title, so it comes from the file name without
    // ".quillory.json".
    EXPECT_EQ(out["title"], "plan");
    EXPECT_EQ(out["revision"], 1);
    EXPECT_EQ(out["nodeCount"], 4);
    EXPECT_EQ(out["edgeCount"], 3);
    EXPECT_EQ(out["groupCount"], 1);
    EXPECT_EQ(out["persisted"], true);
    ASSERT_EQ(store_.filePath(), file);
    EXPECT_FALSE(store_.dirty());

    // The file holds what the library makes of the text, laid out left to right.
    const Document written = onDisk(file);
    // The same title is given by hand because the library call knows no file name.
    const Document expected = importDiagram(DiagramFormat::Mermaid, kFlowchart, {.title = "plan"});
    // The loops index both documents by the same i, so the node counts have to agree first. The
    // elements are pointers and are dereferenced to compare the contents, not the addresses.
    ASSERT_EQ(written.nodes.size(), expected.nodes.size());
    for (std::size_t i = 0; i < written.nodes.size(); ++i) EXPECT_EQ(*written.nodes[i], *expected.nodes[i]);
    for (std::size_t i = 0; i < written.edges.size(); ++i) EXPECT_EQ(*written.edges[i], *expected.edges[i]);
    EXPECT_EQ(*written.groups[0], *expected.groups[0]);
    // The text says LR, so the first node must lie to the left of the second.
    EXPECT_LT(written.nodes[0]->position.x, written.nodes[1]->position.x);
}

TEST_F(DiagramCommandsTest, ImportTakesATitleAndADirection) {
    const std::string file = path("g.quillory.json");
    const Json out = result({{"type", "importDiagram"},
                             {"path", file},
                             {"format", "dot"},
                             {"text", "digraph { a -> b -> c }"},
                             {"layoutDirection", "UP"},
                             {"title", "Upwards"}});
    EXPECT_EQ(out["title"], "Upwards");
    const Document written = onDisk(file);
    // Canvas y grows downwards: with UP the chain a, b, c climbs, and a has the larger y.
    EXPECT_GT(written.nodes[0]->position.y, written.nodes[2]->position.y);
}

TEST_F(DiagramCommandsTest, ASyntaxErrorNamesItsLineAndColumnAndChangesNothing) {
    // A document is opened first, so that each failed import can be seen to leave the store on it.
    const std::string open = path("open.quillory.json");
    result({{"type", "importDiagram"}, {"path", open}, {"format", "mermaid"}, {"text", "graph TD\nA-->B"}});
    const std::string file = path("bad.quillory.json");
    // Lines and columns count from 1. In "  A[open --> B" two spaces and the A come before the
    // bracket, which makes it column 4; in "  a -> ;" the semicolon is the eighth character.
    const std::vector<std::tuple<const char*, const char*, const char*>> cases = {
        {"mermaid", "flowchart TD\n  A[open --> B", "text: line 2, column 4: Unclosed '['"},
        {"mermaid", "pie\n  \"a\": 1", "text: line 1, column 1: Only Mermaid flowcharts can be imported, not pie"},
        {"dot", "digraph {\n  a -> ;\n}", "text: line 2, column 8: DOT syntax error near ';'"},
    };
    for (const auto& [format, text, message] : cases) {
        SCOPED_TRACE(text);
        const MappedError error =
            failure({{"type", "importDiagram"}, {"path", file}, {"format", format}, {"text", text}});
        EXPECT_EQ(error.code, "DiagramValidationError");
        // rfind with start 0 matches only at the very beginning, so this is a prefix test and the
        // message may go on after the expected part.
        EXPECT_EQ(error.message.rfind(message, 0), 0u) << error.message;
        EXPECT_FALSE(std::filesystem::exists(file));
        EXPECT_EQ(store_.filePath(), open);
    }
    // An unknown format is refused as a faulty command, before any text is parsed as a diagram,
    // hence the other code; a missing format on export gets the same one.
    EXPECT_EQ(failure({{"type", "importDiagram"}, {"path", file}, {"format", "plantuml"}, {"text", ""}}).code,
              "CommandValidationError");
    EXPECT_EQ(failure({{"type", "exportDiagram"}, {"path", open}}).code, "CommandValidationError");
}

TEST_F(DiagramCommandsTest, ExportAnswersTextThatImportsAsTheSameDiagram) {
    const std::string first = path("first.quillory.json");
    result({{"type", "importDiagram"}, {"path", first}, {"format", "mermaid"}, {"text", kFlowchart}});
    // Both formats start from the same first file, so a loss in one can't hide behind the other.
    for (const char* format : {"mermaid", "dot"}) {
        SCOPED_TRACE(format);
        const Json out = result({{"type", "exportDiagram"}, {"path", first}, {"format", format}});
        EXPECT_EQ(out["format"], format);
        EXPECT_EQ(out["revision"], 1);
        // Empty means that the format could express each of the three edges; otherwise the second
        // document could not match.
        EXPECT_EQ(out["omittedEdgeIds"], Json::array());
        const std::string second = path((std::string("second-") + format + ".quillory.json").c_str());
        result({{"type", "importDiagram"},
                {"path", second},
                {"format", format},
                {"text", out["text"]},
                {"title", "plan"}});
        const Document a = onDisk(first);
        const Document b = onDisk(second);
        ASSERT_EQ(a.nodes.size(), b.nodes.size());
        // Compared index by index, so the order of the nodes has to survive the round trip as well
        // as their contents.
        for (std::size_t i = 0; i < a.nodes.size(); ++i) EXPECT_EQ(*a.nodes[i], *b.nodes[i]);
        ASSERT_EQ(a.edges.size(), b.edges.size());
        for (std::size_t i = 0; i < a.edges.size(); ++i) EXPECT_EQ(*a.edges[i], *b.edges[i]);
        EXPECT_EQ(*a.groups[0], *b.groups[0]);
    }
}

}  // namespace
}  // namespace quillory
