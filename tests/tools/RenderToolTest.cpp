// quillory-render as a real process: its images against the ones the real
// editor's renderDocument writes for the same file, and its thumbnail mode
// on hostile input.

#include <fstream>
#include <string>
#include <vector>

#include <QDir>
#include <QElapsedTimer>
#include <QImage>

#include <sys/stat.h>

#include "../lib/EditorProcess.h"

namespace quillory {
namespace {

// The defaults describe a tool that never started, so a caller has to look at finished before it
// reads exitCode or errors.
struct ToolRun {
    int exitCode = -1;
    std::string errors;
    bool finished = false;
};

// Runs the tool to its end and collects its exit code and error text. The wait for the start and
// the wait for the end each get kStartMs, so a hanging tool costs a test a bounded time instead of
// blocking it.
ToolRun runRender(const QStringList& arguments) {
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The tool picks its own platform; a display it was given is not used.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    tool.setProcessEnvironment(environment);
    tool.start(QStringLiteral(QUILLORY_RENDER_EXECUTABLE), arguments);
    ToolRun run;
    // Returning here leaves finished false, which the callers' ASSERT_TRUE(run.finished) turns
    // into a test failure.
    if (!tool.waitForStarted(kStartMs)) return run;
    run.finished = tool.waitForFinished(kStartMs);
    // On a timeout the process is killed and waited for, so that it is gone before the QProcess is
    // destroyed. finished stays false even though the process has ended by then.
    if (!run.finished) {
        tool.kill();
        tool.waitForFinished();
    }
    run.exitCode = tool.exitCode();
    // QProcess gathers the error stream while it waits, so a long message cannot fill the pipe and
    // stall the tool before this read.
    run.errors = tool.readAllStandardError().toStdString();
    return run;
}

// Takes UTF-8 text, which fromStdString decodes, so an argument such as "1000×102" reaches the
// tool with its multiplication sign intact.
QStringList args(std::initializer_list<std::string> texts) {
    QStringList list;
    for (const std::string& text : texts) list.append(QString::fromStdString(text));
    return list;
}

// Shapes, labels, edge kinds, a group and a free end: enough of what the
// export draws to catch a difference in fonts, colours or paths.
Json everyShape() {
    Json nodes = Json::array();
    const std::vector<std::string> types = {"rectangle", "roundedRectangle", "ellipse", "diamond", "database",
                                            "client",    "server",           "cloud",   "note"};
    for (std::size_t i = 0; i < types.size(); ++i) {
        // The type name doubles as the node ID, which is how the edges below name their ends. The
        // nodes fill a grid of three columns: i = 5 gives column 2 and row 1, so x = 440 and y =
        // 160. Both i % 3 and i / 3 are whole-number operations done before the cast.
        nodes.push_back(
            {{"id", types[i]},
             {"type", types[i]},
             {"label", "Node " + std::to_string(i) + "\nsecond line"},
             {"position", {{"x", 220.0 * static_cast<double>(i % 3)}, {"y", 160.0 * static_cast<double>(i / 3)}}}});
    }
    // Only the first node, the rectangle, carries a style of its own; the other nodes leave theirs
    // to the defaults, so both paths get drawn.
    nodes[0]["style"] = {{"fill", "#ffe8a3"}, {"stroke", "#9a6b00"}, {"fontSize", 18}};
    // The edges name different line types and directions, and the first names neither. Only the
    // last one sets a stroke and a width.
    Json edges = Json::array({
        {{"sourceNodeId", "rectangle"}, {"targetNodeId", "roundedRectangle"}, {"label", "straight"}},
        {{"sourceNodeId", "ellipse"}, {"targetNodeId", "diamond"}, {"lineType", "bezier"}, {"direction", "both"}},
        {{"sourceNodeId", "database"}, {"targetNodeId", "cloud"}, {"lineType", "smoothStep"}, {"direction", "none"}},
        {{"sourceNodeId", "server"}, {"targetNodeId", "note"}, {"style", {{"stroke", "#d03030"}, {"strokeWidth", 3}}}},
    });
    return {{"title", "Shapes"}, {"nodes", nodes}, {"edges", edges}};
}

// Builds count nodes, n0 onwards, each joined to the one before it, so chain(4, "DOWN") has n0 to
// n3 and three edges. The nodes have no positions, since autoLayout is set to place them.
Json chain(int count, const std::string& direction) {
    Json nodes = Json::array();
    Json edges = Json::array();
    for (int i = 0; i < count; ++i) {
        nodes.push_back({{"id", "n" + std::to_string(i)}, {"label", "Step " + std::to_string(i)}});
        if (i > 0) {
            edges.push_back({{"sourceNodeId", "n" + std::to_string(i - 1)}, {"targetNodeId", "n" + std::to_string(i)}});
        }
    }
    return {
        {"title", "Chain"}, {"nodes", nodes}, {"edges", edges}, {"autoLayout", true}, {"layoutDirection", direction}};
}

// The rows in renderCases fill these members by position, so a new member belongs at the end with
// a default; putting it elsewhere shifts the values of the existing rows.
struct RenderCase {
    const char* name;
    Json create;                       // the createDocument command's members, without type and path
    Json groups = Json::array();       // addGroup operations applied after
    std::optional<std::string> theme;  // the render's override
    std::optional<double> scale;
    // Made by importDiagram from this Mermaid text instead.
    const char* mermaid = nullptr;
};

// The rows cross the document's own theme with the render's override in both directions, so that
// an override ignored by one side shows up as a difference between the images.
std::vector<RenderCase> renderCases() {
    Json darkShapes = everyShape();
    darkShapes["theme"] = "dark";
    darkShapes["background"] = {{"type", "theme"}};
    // The group in this row names n1 and n2, so the chain has to keep at least three nodes.
    Json custom = chain(4, "DOWN");
    custom["background"] = {{"type", "custom"}, {"color", "#f4f0e8"}};
    return {
        {"empty document", {{"title", "Nothing"}}, Json::array(), std::nullopt, std::nullopt},
        {"every shape", everyShape(), Json::array(), std::nullopt, std::nullopt},
        {"every shape, dark document", darkShapes, Json::array(), std::nullopt, std::nullopt},
        {"every shape drawn dark", everyShape(), Json::array(), "dark", std::nullopt},
        {"dark document drawn light", darkShapes, Json::array(), "light", std::nullopt},
        {"laid-out chain at scale 1.5", chain(6, "RIGHT"), Json::array(), std::nullopt, 1.5},
        {"custom background, a group", custom,
         Json::array({{{"type", "addGroup"},
                       {"group",
                        {{"id", "g"},
                         {
                             "label",
                             "Middle",
                         },
                         {"nodeIds", {"n1", "n2"}}}}}}),
         std::nullopt, std::nullopt},
        {"imported from Mermaid", Json::object(), Json::array(), std::nullopt, std::nullopt,
         "flowchart LR\n  subgraph api [Public API]\n    gw[Gateway] -->|calls| svc(Service)\n  end\n"
         "  svc ==> db[(Orders)]\n  svc -.-> q>Queue]\n  db <--> r((Replica))\n"
         "  style gw fill:#ffe8a3,stroke:#9a6b00"},
    };
}

// Gives the tests that need a running editor a suite name of their own and adds nothing to the
// fixture.
class RenderTool : public EditorProcess {};

// For each row the editor writes a document, then renders it as PNG and SVG, and the tool renders
// the same file. The editor's command and the tool's arguments are built side by side from the
// row, so an option added to one has to be added to the other or the images stop being comparable.
TEST_F(RenderTool, DrawsWhatTheEditorsRenderDocumentDraws) {
    startEditor();
    int index = 0;
    for (const RenderCase& row : renderCases()) {
        SCOPED_TRACE(row.name);
        // The row names hold spaces and commas, so files are numbered instead. A stem per row also
        // keeps one row from reading images left by another.
        const std::string stem = "case" + std::to_string(index++);
        const std::string path = workPath((stem + ".quillory.json").c_str());
        Json create = row.create;
        create["type"] = "createDocument";
        // An import replaces the whole command, including whatever the row's create member held.
        // The path is therefore set after this line; set earlier, it would be lost.
        if (row.mermaid) create = {{"type", "importDiagram"}, {"format", "mermaid"}, {"text", row.mermaid}};
        create["path"] = path;
        result(create);
        // Groups go in as a second command because addGroup refers to nodes by ID, and those exist
        // only once the document has been created.
        if (!row.groups.empty()) {
            result({{"type", "applyOperations"}, {"path", path}, {"operations", row.groups}});
        }
        for (const char* format : {"png", "svg"}) {
            SCOPED_TRACE(format);
            const std::string editorImage = workPath((stem + ".editor." + format).c_str());
            const std::string toolImage = workPath((stem + ".tool." + format).c_str());
            Json render = {{"type", "renderDocument"}, {"path", path}, {"format", format}, {"outputPath", editorImage}};
            QStringList arguments = args({path, toolImage});
            // Without an override neither side is given a theme, so the row also compares the
            // defaults the two sides choose. The scale below works the same way.
            if (row.theme) {
                render["theme"] = *row.theme;
                arguments << QStringLiteral("--theme") << QString::fromStdString(*row.theme);
            }
            if (row.scale) {
                render["scale"] = *row.scale;
                // QString::number keeps six significant digits, so 1.5 is passed as "1.5". A scale
                // with more digits would reach the tool rounded while the editor got the full
                // value.
                arguments << QStringLiteral("--scale") << QString::number(*row.scale);
            }
            result(render);
            const ToolRun run = runRender(arguments);
            ASSERT_TRUE(run.finished);
            ASSERT_EQ(run.exitCode, 0) << run.errors;
            // SVG is text and has to match byte for byte. PNG files are compared by their decoded
            // pixels, since the same picture can be encoded in different bytes.
            if (std::string(format) == "svg") {
                EXPECT_EQ(readFile(toolImage), readFile(editorImage));
            } else {
                const QImage expected(QString::fromStdString(editorImage));
                const QImage drawn(QString::fromStdString(toolImage));
                // Two images that failed to load are both null and would compare as equal, so the
                // expected one has to be proved real first. The size check then rules out a null
                // image from the tool.
                ASSERT_FALSE(expected.isNull());
                ASSERT_EQ(drawn.size(), expected.size());
                // Both images are brought to one pixel format, so only the colours count and not
                // how each file happened to store them.
                EXPECT_TRUE(drawn.convertToFormat(QImage::Format_ARGB32) ==
                            expected.convertToFormat(QImage::Format_ARGB32));
            }
        }
    }
}

// Fixture for tests that need no editor: they write their input files by hand into a temporary
// folder, which is removed together with the fixture.
class RenderToolFiles : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(work_.isValid()); }
    std::string path(const char* name) const { return work_.filePath(QString::fromUtf8(name)).toStdString(); }
    // The stream is a temporary that is flushed and closed at the end of the statement, so the
    // content is on disk before a tool starts. An existing file is replaced, which lets the rows
    // of a test share one name.
    void write(const std::string& file, const std::string& content) const {
        std::ofstream(file, std::ios::binary) << content;
    }
    // The document of one node, as the file format writes it.
    static Json oneNode(const std::string& label) {
        // The node's size of 160 × 60 is what the pixel sizes in ScaleAndLargestSizeSetThePixels
        // are worked out from, so changing it here changes the numbers there.
        return {{"schemaVersion", 1},
                {"id", "d"},
                {"title", "One"},
                {"createdAt", "2026-01-01T00:00:00Z"},
                {"updatedAt", "2026-01-01T00:00:00Z"},
                {"revision", 1},
                {"nodes", Json::array({{{"id", "a"},
                                        {"type", "rectangle"},
                                        {"label", label},
                                        {"position", {{"x", 0}, {"y", 0}}},
                                        {"size", {{"width", 160}, {"height", 60}}},
                                        {"style", Json::object()},
                                        {"data", Json::object()}}})},
                {"edges", Json::array()},
                {"groups", Json::array()},
                {"metadata", Json::object()}};
    }
    QStringList entries() const {
        // QDir::System adds pipes, sockets and the like, which QDir::Files alone leaves out.
        return QDir(work_.path()).entryList(QDir::Files | QDir::NoDotAndDotDot | QDir::System);
    }
    QTemporaryDir work_;
};

TEST_F(RenderToolFiles, ABadFileExitsWithItsValidationMessage) {
    struct Case {
        const char* name;
        std::string content;
        std::string message;
    };
    // Each broken document starts from a complete one and has a single thing wrong, so the message
    // can only be about that.
    Json noTitle = oneNode("A");
    noTitle.erase("title");
    Json danglingEdge = oneNode("A");
    // The only node is "a", so the target "ghost" matches nothing. The edge is the first in its
    // array, hence the index 0 in the expected edges.0.targetNodeId.
    danglingEdge["edges"] = Json::array({{{"id", "e"},
                                          {"sourceNodeId", "a"},
                                          {"targetNodeId", "ghost"},
                                          {"direction", "forward"},
                                          {"lineType", "straight"},
                                          {"style", Json::object()},
                                          {"data", Json::object()}}});
    const std::vector<Case> cases = {
        {"not JSON", "{\"nodes\": [", "JsonParseError: "},
        {"a member missing", noTitle.dump(), "DiagramValidationError: title: "},
        {"an edge to a missing node", danglingEdge.dump(), "DiagramValidationError: edges.0.targetNodeId: "},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const std::string input = path("bad.quillory.json");
        write(input, row.content);
        const ToolRun run = runRender(args({input, path("bad.png")}));
        ASSERT_TRUE(run.finished);
        // A bad input file ends with 1, while a bad command line ends with 2, as the next test
        // expects. Scripts can tell the two apart by the code alone.
        EXPECT_EQ(run.exitCode, 1);
        // Only the start of the message is matched, so the details after the colon are free to
        // change.
        EXPECT_NE(run.errors.find("quillory-render: " + row.message), std::string::npos) << run.errors;
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path("bad.png"))));
    }
}

TEST_F(RenderToolFiles, ABadCommandLineExitsWithUsage) {
    const std::string input = path("one.quillory.json");
    // The input is a complete document, so a failure in any row comes from the command line and
    // not from the file.
    write(input, oneNode("A").dump());
    const std::vector<std::pair<const char*, QStringList>> cases = {
        {"no output", args({input})},
        {"unknown format", args({input, path("one.gif")})},
        {"scale zero", args({input, path("one.png"), "--scale", "0"})},
        {"unknown theme", args({input, path("one.png"), "--theme", "sepia"})},
        {"max size not W×H", args({input, path("one.png"), "--max-size", "100"})},
        {"thumbnail too big", args({"-s", "100000", input, path("one.png")})},
        {"thumbnail with a scale", args({"-s", "128", "--scale", "2", input, path("one.png")})},
    };
    for (const auto& [name, arguments] : cases) {
        SCOPED_TRACE(name);
        const ToolRun run = runRender(arguments);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 2) << run.errors;
        // The folder has to hold the input and nothing else, which also catches an output file
        // written under an unexpected name. The rows share the folder, so a stray file would fail
        // the later rows too.
        EXPECT_EQ(entries(), QStringList{QStringLiteral("one.quillory.json")});
    }
}

// The size limit keeps the proportions and only shrinks. For 152x400 the width decides: 152 / 304
// = 0.5, giving 152 × 102. For 1000×102 the height decides, 102 / 204 = 0.5, with the same result.
// A limit of 4000x4000 leaves scale 1 alone. The thumbnail fits its longer side to 128, and 204 ×
// 128 / 304 = 85.9 is rounded to 86.
TEST_F(RenderToolFiles, ScaleAndLargestSizeSetThePixels) {
    const std::string input = path("one.quillory.json");
    write(input, oneNode("A").dump());
    // 160 × 60 plus 72 on every side: 304 × 204 canvas units.
    const std::vector<std::tuple<const char*, QStringList, QSize>> cases = {
        {"default scale 2", args({input, path("out.png")}), QSize(608, 408)},
        {"scale 1", args({input, path("out.png"), "--scale", "1"}), QSize(304, 204)},
        {"max size narrower", args({input, path("out.png"), "--max-size", "152x400"}), QSize(152, 102)},
        {"max size lower, with ×", args({input, path("out.png"), "--max-size", "1000\u00d7102"}), QSize(152, 102)},
        {"max size above the scale", args({input, path("out.png"), "--scale", "1", "--max-size", "4000x4000"}),
         QSize(304, 204)},
        {"thumbnail", args({"-s", "128", input, path("out.png")}), QSize(128, 86)},
    };
    for (const auto& [name, arguments, size] : cases) {
        SCOPED_TRACE(name);
        const ToolRun run = runRender(arguments);
        ASSERT_TRUE(run.finished);
        ASSERT_EQ(run.exitCode, 0) << run.errors;
        // The size is read from the written file itself, so a missing or unreadable image fails
        // too: a null QImage is 0 × 0.
        EXPECT_EQ(QImage(QString::fromStdString(path("out.png"))).size(), size);
    }
}

TEST_F(RenderToolFiles, DrawsMermaidAndDotFilesLaidOut) {
    // The last member is the expected error, and an empty one marks a row that has to succeed.
    // Positions count from 1: in "  A[open" the bracket is the fourth character, and in "  a -> ;"
    // the semicolon is the eighth.
    const std::vector<std::tuple<const char*, std::string, std::string>> cases = {
        {"flow.mmd", "flowchart LR\n  A[Start] --> B{Ok?} -->|yes| C[(Store)]\n", ""},
        {"flow.dot", "digraph { rankdir=LR; a -> b -> c; }", ""},
        {"broken.mmd", "flowchart LR\n  A[open --> B\n", "quillory-render: line 2, column 4: Unclosed '['"},
        {"broken.gv", "digraph {\n  a -> ;\n}", "quillory-render: line 2, column 8: DOT syntax error near ';'"},
    };
    for (const auto& [name, text, message] : cases) {
        SCOPED_TRACE(name);
        // The row's name is also the file name, so the tool sees the extension that goes with the
        // text.
        const std::string input = path(name);
        write(input, text);
        const std::string output = path("diagram.png");
        // The rows share one output name. Without this removal, the image from a successful row
        // would still be there when a failing row checks that none was written.
        QFile::remove(QString::fromStdString(output));
        const ToolRun run = runRender(args({input, output}));
        ASSERT_TRUE(run.finished);
        if (message.empty()) {
            EXPECT_EQ(run.exitCode, 0) << run.errors;
            const QImage image(QString::fromStdString(output));
            ASSERT_FALSE(image.isNull());
            // Laid out left to right: wider than tall.
            EXPECT_GT(image.width(), image.height());
        } else {
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_NE(run.errors.find(message), std::string::npos) << run.errors;
            EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(output)));
        }
    }
}

// What a file manager may hand the thumbnailer. Each must end in failure,
// well within the test's wait, and leave nothing in the folder but itself.
TEST_F(RenderToolFiles, HostileThumbnailInputFailsAndWritesNothing) {
    // Each row makes its input through a function and not from a string, because one of them is a
    // pipe and others are streamed to disk.
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
    };
    const std::vector<Case> cases = {
        {"deep nesting",
         [&](const std::string& file) { write(file, std::string(100000, '[') + std::string(100000, ']')); }},
        {"10 MB label", [&](const std::string& file) { write(file, oneNode(std::string(10 << 20, 'x')).dump()); }},
        {"named pipe", [](const std::string& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
        {"a million nodes",
         [&](const std::string& file) {
             // Written as text straight to the file, since building a million nodes as Json first
             // would cost the test far more memory. At roughly 125 bytes a node the file passes
             // 100 MB.
             std::ofstream out(file, std::ios::binary);
             out << R"({"schemaVersion":1,"id":"d","title":"Big","createdAt":"2026-01-01T00:00:00Z",)"
                 << R"("updatedAt":"2026-01-01T00:00:00Z","revision":1,"edges":[],"groups":[],"metadata":{},"nodes":[)";
             for (int i = 0; i < 1000000; ++i) {
                 out << (i ? "," : "") << R"({"id":"n)" << i
                     << R"(","type":"rectangle","label":"N","position":{"x":0,"y":0},"size":{"width":10,"height":10},)"
                     << R"("style":{},"data":{}})";
             }
             out << "]}";
         }},
        {"under the size cap, too many elements",
         [&](const std::string& file) {
             std::ofstream out(file, std::ios::binary);
             out << R"({"schemaVersion":1,"id":"d","title":"Big","createdAt":"2026-01-01T00:00:00Z",)"
                 << R"("updatedAt":"2026-01-01T00:00:00Z","revision":1,"edges":[],"groups":[],"metadata":{},"nodes":[)";
             // These nodes come to between 3 and 4 MB, far less than the label row, so here it is
             // the count that matters. They stand 40 apart in rows of 400 and are 30 wide, so none
             // overlap: i = 401 lands at x = 40, y = 40.
             for (int i = 0; i < 25000; ++i) {
                 out << (i ? "," : "") << R"({"id":"n)" << i << R"(","type":"rectangle","label":"N)" << i
                     << R"(","position":{"x":)" << (i % 400) * 40 << R"(,"y":)" << (i / 400) * 40
                     << R"(},"size":{"width":30,"height":30},"style":{},"data":{}})";
             }
             out << "]}";
         }},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // A new folder for each row keeps the listing at the end exact, whatever an earlier row
        // left behind.
        QTemporaryDir folder;
        const std::string input = folder.filePath(QStringLiteral("in.quillory.json")).toStdString();
        row.make(input);
        const ToolRun run =
            runRender(args({"-s", "256", input, folder.filePath(QStringLiteral("thumb.png")).toStdString()}));
        ASSERT_TRUE(run.finished);
        EXPECT_NE(run.exitCode, 0);
        // The tool's own prefix shows that it ended by reporting a problem; a process that simply
        // died would not have printed it.
        EXPECT_NE(run.errors.find("quillory-render: "), std::string::npos) << run.errors;
        // QDir::System is needed for the named pipe row, whose input would otherwise be missing
        // from the list. AllEntries also catches a leftover folder.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                  QStringList{QStringLiteral("in.quillory.json")});
    }
}

}  // namespace
}  // namespace quillory
