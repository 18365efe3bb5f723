// Mermaid flowcharts in: one row per construct, with the document each
// must give, and one per error with its place; every accepted source also
// goes out as Mermaid and as DOT and must come back as the same document.

#include "interchange/MermaidReader.h"

#include <gtest/gtest.h>

#include <map>

#include "interchange/DiagramTestSupport.h"

namespace quillory {
namespace {

// Checks the Mermaid flowchart import by table: a row pairs a source with the flow direction and
// the description lines it must give. Every row runs through two tests, one comparing the imported
// document with the row, the other exporting it as Mermaid and as DOT and importing each text
// again. Sources that must be refused have a table of their own with place and message, and its
// bulky inputs are built in the test. The last test looks at positions, which the description
// leaves out.
struct MermaidCase {
    // Also becomes the test's name once other characters are replaced by underscores, so two names
    // must differ in more than punctuation.
    const char* name;
    const char* source;
    // Kept apart from the expected lines because describe does not print a direction.
    FlowDirection direction;
    // The complete description in its order: nodes by first mention, then edges, then groups. An
    // empty list means that the document must be empty, not that the check is skipped.
    std::vector<std::string> expected;
};

// The rows live in a function-local static, built on the first call, so they exist whenever the
// suite is instantiated. A row added here is also sent through both export formats, so its
// document must survive Mermaid and DOT. Several constructs share one result: a stadium gives the
// same rounded rectangle as round brackets, a hexagon the same diamond as a rhombus, and extra
// dashes in a link change nothing. The round trip therefore compares documents, never source
// texts.
const std::vector<MermaidCase>& mermaidCases() {
    // Order matters in several rows. For "a & b --> c & d" the sources form the outer loop, so the
    // edges are a to c, a to d, b to c, b to d. A class may be used before its classDef, and a
    // style statement overrides the default class: B ends up with rgb(1,2,3) and not #eee. Nodes
    // of an inner subgraph are listed in the outer group as well, and the inner "direction LR"
    // leaves the document's direction at Down. A title of several words gives no id, so one such
    // as subgraph1 is made.
    static const std::vector<MermaidCase> cases = {
        {"graph TD with one edge",
         "graph TD\n  A --> B",
         FlowDirection::Down,
         {R"(node A rectangle "A")", R"(node B rectangle "B")", "edge e1 A->B forward"}},
        {"flowchart TB",
         "flowchart TB\nA-->B",
         FlowDirection::Down,
         {R"(node A rectangle "A")", R"(node B rectangle "B")", "edge e1 A->B forward"}},
        {"bottom to top",
         "flowchart BT\nA-->B",
         FlowDirection::Up,
         {R"(node A rectangle "A")", R"(node B rectangle "B")", "edge e1 A->B forward"}},
        {"left to right",
         "flowchart LR\nA-->B",
         FlowDirection::Right,
         {R"(node A rectangle "A")", R"(node B rectangle "B")", "edge e1 A->B forward"}},
        {"right to left",
         "flowchart RL\nA-->B",
         FlowDirection::Left,
         {R"(node A rectangle "A")", R"(node B rectangle "B")", "edge e1 A->B forward"}},
        {"no direction is top down",
         "graph\nA-->B",
         FlowDirection::Down,
         {R"(node A rectangle "A")", R"(node B rectangle "B")", "edge e1 A->B forward"}},
        {"rectangle", "flowchart LR\nid1[Start here]", FlowDirection::Right, {R"(node id1 rectangle "Start here")"}},
        {"rounded", "flowchart LR\nid1(Rounded)", FlowDirection::Right, {R"(node id1 roundedRectangle "Rounded")"}},
        {"stadium", "flowchart LR\nid1([Stadium])", FlowDirection::Right, {R"(node id1 roundedRectangle "Stadium")"}},
        {"cylinder", "flowchart LR\nid1[(Orders)]", FlowDirection::Right, {R"(node id1 database "Orders")"}},
        {"circle", "flowchart LR\nid1((Hub))", FlowDirection::Right, {R"(node id1 ellipse "Hub")"}},
        {"rhombus", "flowchart LR\nid1{Valid?}", FlowDirection::Right, {R"(node id1 diamond "Valid?")"}},
        {"hexagon", "flowchart LR\nid1{{Prepare}}", FlowDirection::Right, {R"(node id1 diamond "Prepare")"}},
        {"asymmetric", "flowchart LR\nid1>Flag]", FlowDirection::Right, {R"(node id1 note "Flag")"}},
        {"subroutine", "flowchart LR\nid1[[Call]]", FlowDirection::Right, {R"(node id1 rectangle "Call")"}},
        {"quoted label with brackets",
         "flowchart LR\nA[\"Say (hi) [now] {ok}\"]",
         FlowDirection::Right,
         {R"(node A rectangle "Say (hi) [now] {ok}")"}},
        {"br line breaks",
         "flowchart LR\nA[First<br/>Second<br>Third<br />Fourth]",
         FlowDirection::Right,
         {R"(node A rectangle "First\nSecond\nThird\nFourth")"}},
        {"entities",
         "flowchart LR\nA[\"A #quot;quote#quot; and #35;1 #9829;\"]",
         FlowDirection::Right,
         {"node A rectangle \"A \"quote\" and #1 \u2665\""}},
        {"unicode ids and labels",
         "flowchart LR\nstart\u00e9[Caf\u00e9 \u2615] --> fin",
         FlowDirection::Right,
         {"node start\u00e9 rectangle \"Caf\u00e9 \u2615\"", R"(node fin rectangle "fin")",
          "edge e1 start\u00e9->fin forward"}},
        {"hyphenated ids",
         "flowchart LR\nweb-api --> db-main",
         FlowDirection::Right,
         {R"(node web-api rectangle "web-api")", R"(node db-main rectangle "db-main")",
          "edge e1 web-api->db-main forward"}},
        {"open link",
         "flowchart LR\nA --- B",
         FlowDirection::Right,
         {R"(node A rectangle "A")", R"(node B rectangle "B")", "edge e1 A->B none"}},
        {"dotted arrow",
         "flowchart LR\nA -.-> B",
         FlowDirection::Right,
         {R"(node A rectangle "A")", R"(node B rectangle "B")", "edge e1 A->B forward dashed"}},
        {"dotted open link",
         "flowchart LR\nA -.- B",
         FlowDirection::Right,
         {R"(node A rectangle "A")", R"(node B rectangle "B")", "edge e1 A->B none dashed"}},
        {"thick arrow",
         "flowchart LR\nA ==> B",
         FlowDirection::Right,
         {R"(node A rectangle "A")", R"(node B rectangle "B")", "edge e1 A->B forward width=4"}},
        {"thick open link",
         "flowchart LR\nA === B",
         FlowDirection::Right,
         {R"(node A rectangle "A")", R"(node B rectangle "B")", "edge e1 A->B none width=4"}},
        {"both ends",
         "flowchart LR\nA <--> B",
         FlowDirection::Right,
         {R"(node A rectangle "A")", R"(node B rectangle "B")", "edge e1 A->B both"}},
        {"both ends dotted and thick",
         "flowchart LR\nA <-.-> B\nB <==> C",
         FlowDirection::Right,
         {R"(node A rectangle "A")", R"(node B rectangle "B")", R"(node C rectangle "C")", "edge e1 A->B both dashed",
          "edge e2 B->C both width=4"}},
        {"longer links",
         "flowchart LR\nA ---> B\nB ----- C\nC -..-> D",
         FlowDirection::Right,
         {R"(node A rectangle "A")", R"(node B rectangle "B")", R"(node C rectangle "C")", R"(node D rectangle "D")",
          "edge e1 A->B forward", "edge e2 B->C none", "edge e3 C->D forward dashed"}},
        {"pipe label",
         "flowchart LR\nA -->|yes| B",
         FlowDirection::Right,
         {R"(node A rectangle "A")", R"(node B rectangle "B")", R"(edge e1 A->B forward "yes")"}},
        {"quoted pipe label",
         "flowchart LR\nA ---|\"a | b\"| B",
         FlowDirection::Right,
         {R"(node A rectangle "A")", R"(node B rectangle "B")", R"(edge e1 A->B none "a | b")"}},
        {"inline label",
         "flowchart LR\nA -- some text --> B",
         FlowDirection::Right,
         {R"(node A rectangle "A")", R"(node B rectangle "B")", R"(edge e1 A->B forward "some text")"}},
        {"inline label open",
         "flowchart LR\nA -- text --- B",
         FlowDirection::Right,
         {R"(node A rectangle "A")", R"(node B rectangle "B")", R"(edge e1 A->B none "text")"}},
        {"inline dotted and thick labels",
         "flowchart LR\nA -. maybe .-> B\nB == sure ==> C",
         FlowDirection::Right,
         {R"(node A rectangle "A")", R"(node B rectangle "B")", R"(node C rectangle "C")",
          R"(edge e1 A->B forward "maybe" dashed)", R"(edge e2 B->C forward "sure" width=4)"}},
        {"label with a line break",
         "flowchart LR\nA -->|one<br/>two| B",
         FlowDirection::Right,
         {R"(node A rectangle "A")", R"(node B rectangle "B")", R"(edge e1 A->B forward "one\ntwo")"}},
        {"chain",
         "flowchart LR\nA --> B --> C",
         FlowDirection::Right,
         {R"(node A rectangle "A")", R"(node B rectangle "B")", R"(node C rectangle "C")", "edge e1 A->B forward",
          "edge e2 B->C forward"}},
        {"chain with shapes and labels",
         "flowchart TD\nA[Start] -->|go| B{Ok?} -- no --> C(Stop)",
         FlowDirection::Down,
         {R"(node A rectangle "Start")", R"(node B diamond "Ok?")", R"(node C roundedRectangle "Stop")",
          R"(edge e1 A->B forward "go")", R"(edge e2 B->C forward "no")"}},
        {"ampersand",
         "flowchart LR\nA & B --> C",
         FlowDirection::Right,
         {R"(node A rectangle "A")", R"(node B rectangle "B")", R"(node C rectangle "C")", "edge e1 A->C forward",
          "edge e2 B->C forward"}},
        {"ampersand on both sides",
         "flowchart LR\na & b --> c & d",
         FlowDirection::Right,
         {R"(node a rectangle "a")", R"(node b rectangle "b")", R"(node c rectangle "c")", R"(node d rectangle "d")",
          "edge e1 a->c forward", "edge e2 a->d forward", "edge e3 b->c forward", "edge e4 b->d forward"}},
        {"semicolons",
         "graph LR; A-->B; B-->C;",
         FlowDirection::Right,
         {R"(node A rectangle "A")", R"(node B rectangle "B")", R"(node C rectangle "C")", "edge e1 A->B forward",
          "edge e2 B->C forward"}},
        {"comments and directives",
         "%%{init: {\"theme\": \"dark\"}}%%\nflowchart LR\n%% a comment\nA --> B %% trailing",
         FlowDirection::Right,
         {R"(node A rectangle "A")", R"(node B rectangle "B")", "edge e1 A->B forward"}},
        {"front matter",
         "---\ntitle: Plan\n---\nflowchart LR\nA --> B",
         FlowDirection::Right,
         {R"(node A rectangle "A")", R"(node B rectangle "B")", "edge e1 A->B forward"}},
        {"later shape wins",
         "flowchart LR\nA --> B\nA[Renamed]",
         FlowDirection::Right,
         {R"(node A rectangle "Renamed")", R"(node B rectangle "B")", "edge e1 A->B forward"}},
        {"subgraph with title",
         "flowchart LR\nsubgraph api [Public API]\n  a --> b\nend\nb --> c",
         FlowDirection::Right,
         {R"(node a rectangle "a")", R"(node b rectangle "b")", R"(node c rectangle "c")", "edge e1 a->b forward",
          "edge e2 b->c forward", R"(group api "Public API" a,b)"}},
        {"subgraph with quoted title and bare id",
         "flowchart LR\nsubgraph s1[\"One two\"]\nx\nend\nsubgraph s2\ny\nend",
         FlowDirection::Right,
         {R"(node x rectangle "x")", R"(node y rectangle "y")", R"(group s1 "One two" x)", R"(group s2 "s2" y)"}},
        {"subgraph title of words",
         "flowchart LR\nsubgraph Back office\nx\nend",
         FlowDirection::Right,
         {R"(node x rectangle "x")", R"(group subgraph1 "Back office" x)"}},
        {"nested subgraphs",
         "flowchart TB\nsubgraph outer\n  a\n  subgraph inner\n    direction LR\n    b --> c\n  end\nend",
         FlowDirection::Down,
         {R"(node a rectangle "a")", R"(node b rectangle "b")", R"(node c rectangle "c")", "edge e1 b->c forward",
          R"(group outer "outer" a,b,c)", R"(group inner "inner" b,c)"}},
        {"classDef and class",
         "flowchart LR\nA --> B\nclassDef hot fill:#f96,stroke:#333,stroke-width:4px,color:#fff\nclass A,B hot",
         FlowDirection::Right,
         {R"(node A rectangle "A" fill=#f96 stroke=#333 width=4 text=#fff)",
          R"(node B rectangle "B" fill=#f96 stroke=#333 width=4 text=#fff)", "edge e1 A->B forward"}},
        {"triple colon class",
         "flowchart LR\nA:::cold --> B\nclassDef cold fill:#9cf",
         FlowDirection::Right,
         {R"(node A rectangle "A" fill=#9cf)", R"(node B rectangle "B")", "edge e1 A->B forward"}},
        {"default class then style",
         "flowchart LR\nA --> B\nclassDef default fill:#eee\nstyle B fill:rgb(1,2,3),stroke:red",
         FlowDirection::Right,
         {R"(node A rectangle "A" fill=#eee)", R"(node B rectangle "B" fill=rgb(1,2,3) stroke=red)",
          "edge e1 A->B forward"}},
        {"subgraph style",
         "flowchart LR\nsubgraph g\nx\nend\nstyle g fill:#fafafa,stroke:#999",
         FlowDirection::Right,
         {R"(node x rectangle "x")", R"(group g "g" x fill=#fafafa stroke=#999)"}},
        {"linkStyle and click are ignored",
         "flowchart LR\nA --> B\nlinkStyle 0 stroke:red\nclick A callback",
         FlowDirection::Right,
         {R"(node A rectangle "A")", R"(node B rectangle "B")", "edge e1 A->B forward"}},
        {"empty flowchart", "flowchart LR\n", FlowDirection::Right, {}},
    };
    return cases;
}

// Adds nothing to the gtest base; it ties the parameter type to the suite, so that each TEST_P
// below runs once for every row.
class MermaidImport : public ::testing::TestWithParam<MermaidCase> {};

TEST_P(MermaidImport, GivesTheExpectedDocument) {
    const MermaidCase& row = GetParam();
    // The source is read a second time here, straight through readMermaid, to get the direction.
    EXPECT_EQ(readMermaid(row.source).direction, row.direction);
    const Document document = importForTest(DiagramFormat::Mermaid, row.source);
    // Compares the full list, so a surplus node, a changed edge number or an unexpected style
    // fails as well as a missing line.
    EXPECT_EQ(describe(document), row.expected);
}

// Starts from the imported document and not from the row's expected lines, so it shows only that
// export and import agree with each other; whether the first import was right is left to
// GivesTheExpectedDocument.
TEST_P(MermaidImport, ComesBackTheSameThroughMermaidAndDot) {
    const Document imported = importForTest(DiagramFormat::Mermaid, GetParam().source);
    // Both texts are made from the same imported document, so a loss in the Mermaid export cannot
    // hide or cause one in the DOT export.
    for (const DiagramFormat format : {DiagramFormat::Mermaid, DiagramFormat::Dot}) {
        SCOPED_TRACE(std::string(toString(format)));
        const ExportedText exported = exportDiagram(format, imported);
        // Links read from Mermaid have a node at both ends, so the export has no reason to leave
        // one out. A free end here would mean that the import lost a node.
        EXPECT_TRUE(exported.omittedEdgeIds.empty());
        // The second import must use the format just written, and with the same fixed fields and
        // time, so that only the content can differ.
        const Document again = importForTest(format, exported.text);
        // Tried before sameContent because its failure shows which lines changed.
        EXPECT_EQ(describe(again), describe(imported)) << exported.text;
        EXPECT_TRUE(sameContent(again, imported)) << exported.text;
    }
}

// gtest allows only letters, digits and underscores in the name of a parameterised test, and the
// names must be unique within the suite. "graph TD with one edge" becomes graph_TD_with_one_edge.
INSTANTIATE_TEST_SUITE_P(Constructs, MermaidImport, ::testing::ValuesIn(mermaidCases()), [](const auto& info) {
    std::string name;
    // The cast is needed because isalnum is undefined for negative values, which a plain char can
    // hold for bytes beyond ASCII.
    for (const char c : std::string(info.param.name)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
});

// One source that must be refused, with the place and the message it must be refused with.
struct MermaidErrorCase {
    const char* name;
    // Null marks a text too bulky to write out, which the test builds and files under the row's
    // name. An empty string is a real input and is passed on as it is.
    const char* source;
    // Line and column both count from 1, and the column counts characters, not bytes.
    SourceLocation where;
    // Only a part of the reason, enough to tell this error from the others.
    const char* message;
};

TEST(MermaidImportErrors, NameTheirLineAndColumn) {
    // Where something is missing, the place is just past the end: "A -->" fills columns 1 to 5 and
    // the error is at 6. For "éé -->" it is 7, though the same text takes eight bytes in UTF-8.
    // Where something is never closed, the place is where it was opened, such as the bracket, the
    // quote or the subgraph line.
    const std::vector<MermaidErrorCase> cases = {
        {"sequence diagram",
         "sequenceDiagram\n  A->>B: hi",
         {1, 1},
         "Only Mermaid flowcharts can be imported, not sequenceDiagram"},
        {"class diagram after a comment", "%% c\nclassDiagram", {2, 1}, "not classDiagram"},
        {"not a diagram", "hello world", {1, 1}, "Expected \"flowchart\" or \"graph\""},
        {"empty text", "", {1, 1}, "holds no Mermaid flowchart"},
        {"unknown direction", "flowchart XY", {1, 11}, "Unknown direction 'XY'"},
        {"unclosed bracket", "flowchart LR\n  A[open --> B", {2, 4}, "Unclosed '['"},
        {"unclosed quote", "flowchart LR\nA[\"open] --> B", {2, 3}, "Unclosed '\"'"},
        {"missing target", "flowchart LR\nA -->", {2, 6}, "Expected a node after the link"},
        {"not a link", "flowchart LR\nA B", {2, 3}, "Expected a link such as -->"},
        {"single dash", "flowchart LR\nA - B", {2, 3}, "Expected a link such as -->"},
        {"inline label never closed", "flowchart LR\nA -- text B", {2, 3}, "has no closing arrow"},
        {"end without subgraph", "flowchart LR\nA\nend", {3, 1}, "\"end\" without a subgraph"},
        {"subgraph without end", "flowchart LR\nsubgraph g\nA", {2, 1}, "subgraph g has no \"end\""},
        {"unknown class", "flowchart LR\nA:::ghost", {2, 5}, "Unknown class 'ghost'"},
        {"style of nothing", "flowchart LR\nA\nstyle Z fill:#fff", {3, 7}, "style names no node or subgraph 'Z'"},
        {"bad stroke width", "flowchart LR\nA\nstyle A stroke-width:thick", {3, 7}, "stroke-width must be a number"},
        {"parallelogram", "flowchart LR\nA[/slanted/]", {2, 3}, "Unsupported node shape '[/'"},
        {"column counts characters", "flowchart LR\n\u00e9\u00e9 -->", {2, 7}, "Expected a node after the link"},
        {"label too long", nullptr, {2, 1}, "label"},
        {"nested too deep", nullptr, {66, 1}, "nested deeper than 64 levels"},
        {"links multiplied past the limit", nullptr, {2, 1201}, "more than 50000 links"},
        {"too many nodes", nullptr, {10002, 1}, "more than 10000 nodes"},
    };
    // The keys must match the row names exactly, since the lookup below throws for a name that is
    // not here.
    std::map<std::string, std::string> generated;
    // The label has 1001 characters. The error is placed at column 1, where the node begins, and
    // not inside the label.
    generated["label too long"] = "flowchart LR\nA[" + std::string(1001, 'x') + "]";
    std::string deep = "flowchart LR\n";
    for (int i = 0; i < 65; ++i) deep += "subgraph g" + std::to_string(i) + "\n";
    generated["nested too deep"] = deep;
    // 240 × 240 links from one statement.
    std::string side;
    // The names run from n100 to n199 and then repeat, which keeps the nodes at 100, far from
    // their own limit, while the repeats still multiply the links to 57600. Each name has four
    // characters, so a side is 240 × 4 + 239 = 1199 long, and after the space the arrow stands at
    // column 1201. Changing the count or the names moves that column.
    for (int i = 0; i < 240; ++i) side += (i ? "&" : "") + std::string("n") + std::to_string(i % 100 + 100);
    generated["links multiplied past the limit"] = "flowchart LR\n" + side + " --> " + side;
    std::string many = "flowchart LR\n";
    for (int i = 0; i <= 10000; ++i) many += "n" + std::to_string(i) + "\n";
    generated["too many nodes"] = many;
    for (const MermaidErrorCase& row : cases) {
        SCOPED_TRACE(row.name);
        // The map is consulted only for rows with a null source, so the other names need no entry.
        const std::string source = row.source ? row.source : generated.at(row.name);
        try {
            (void)importForTest(DiagramFormat::Mermaid, source);
            // Reached only when the import returns normally. It records the failure and lets the
            // loop go on; an exception of another type is not caught here and would end the test
            // with the later rows untried.
            ADD_FAILURE() << "accepted";
        } catch (const DiagramSyntaxError& error) {
            EXPECT_EQ(error.where(), row.where) << error.what();
            // The reason is searched for a part of the text, so a row need not repeat the full
            // wording.
            EXPECT_NE(error.reason().find(row.message), std::string::npos) << error.what();
            EXPECT_EQ(std::string(error.what()).rfind("line " + std::to_string(row.where.line) + ", column ", 0), 0u);
        }
    }
}

TEST(MermaidImportLayout, FollowsTheDirectionAskedFor) {
    const char* source = "flowchart TD\nA --> B --> C";
    // With no direction asked for, the source's own TD decides; a given one overrides it. The
    // second value of each pair is the direction the layout must then have.
    const std::vector<std::pair<std::optional<FlowDirection>, FlowDirection>> cases = {
        {std::nullopt, FlowDirection::Down},
        {FlowDirection::Up, FlowDirection::Up},
        {FlowDirection::Right, FlowDirection::Right},
        {FlowDirection::Left, FlowDirection::Left}};
    for (const auto& [asked, flows] : cases) {
        // Traces the resulting direction because the one asked for may be absent and has no text
        // then.
        SCOPED_TRACE(std::string(toString(flows)));
        // Calls importDiagram directly, since importForTest passes no direction.
        const Document document =
            importDiagram(DiagramFormat::Mermaid, source, testFields(), asked, std::string(kTestTime));
        // The direction must also be recoverable from the finished document, not just visible in
        // its positions.
        EXPECT_EQ(graphOfDocument(document).graph.direction, flows);
        const auto& a = document.nodes[0]->position;
        // Nodes are in order of first mention, so index 2 is C, the far end of the chain from A at
        // index 0.
        const auto& c = document.nodes[2]->position;
        // y grows downwards, so a flow going down puts A at the smaller y and one going up at the
        // larger. Only the axis of the flow is compared; the other coordinate is left to the
        // layout.
        switch (flows) {
            case FlowDirection::Down: EXPECT_LT(a.y, c.y); break;
            case FlowDirection::Up: EXPECT_GT(a.y, c.y); break;
            case FlowDirection::Right: EXPECT_LT(a.x, c.x); break;
            case FlowDirection::Left: EXPECT_GT(a.x, c.x); break;
        }
    }
}

}  // namespace
}  // namespace quillory
