// Graphviz DOT in through cgraph: attributes that map, gallery-style
// digraphs, errors with their place, and round trips.

#include "interchange/DotReader.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "interchange/DiagramTestSupport.h"

namespace quillory {
namespace {

// Feeds small DOT sources through the import and compares the result as text, so a wrong shape,
// colour, label or arrow shows up as a differing line. readDot is called where the flow direction,
// a plain label or an error's place matters; importForTest gives a whole Document, which describe
// turns into lines and exportDiagram into text again. Round trips import, export and import once
// more, then compare the two documents. The tests share no state beyond the constant list behind
// galleryGraphs. The export tests at the end also go through Mermaid.
TEST(DotImport, MapsTheAttributesItKnows) {
    const char* source = R"dot(digraph G {
  rankdir=LR;
  a [label="First\nline", shape=box, style="rounded,filled", fillcolor="#ffeeaa", color=red, penwidth=2, fontcolor=blue];
  b [shape=cylinder];
  c [shape=note, label="\N!"];
  d;
  a -> b [label="reads", style=dashed, color="#333333", penwidth=3];
  b -> c [dir=both];
  c -> d [dir=back];
  d -> a [dir=none];
  subgraph cluster_store { label="Storage"; style=filled; fillcolor="#f0f0f0"; color=gray; b; c; }
})dot";
    // The direction is read from the graph because describe does not print it.
    const DiagramGraph graph = readDot(source);
    EXPECT_EQ(graph.direction, FlowDirection::Right);
    // The whole list is compared, so the order and the absence of attributes count too. Node d
    // sets nothing and shows the defaults, an ellipse labelled with its name; "\N!" on c becomes
    // "c!", and cluster_store loses its prefix to give the group id store.
    EXPECT_EQ(describe(importForTest(DiagramFormat::Dot, source)),
              (std::vector<std::string>{
                  R"(node a roundedRectangle "First\nline" fill=#ffeeaa stroke=red width=2 text=blue)",
                  R"(node b database "b")",
                  R"(node c note "c!")",
                  R"(node d ellipse "d")",
                  R"(edge e1 a->b forward "reads" dashed width=3 stroke=#333333)",
                  "edge e2 b->c both",
                  "edge e3 c->d backward",
                  "edge e4 d->a none",
                  R"(group store "Storage" b,c fill=#f0f0f0 stroke=gray)",
              }));
}

TEST(DotImport, RecordsArrowsAndColourSchemes) {
    // Each row lists lines that must be present. In the arrow row dir chooses the ends first, then
    // a shape of none takes its end away: dir=both without a head leaves backward, dir=back
    // without a tail leaves none, and tee still counts as an arrow. In the first record row the
    // empty field after the last bar adds no line to the label.
    const std::vector<std::tuple<const char*, const char*, std::vector<std::string>>> cases = {
        {"record fields one a line, ports dropped",
         R"(digraph { r [shape=record, label="<a> one | {two|<b>three} |"] })",
         {R"(node r rectangle "one\ntwo\nthree")"}},
        {"escaped record characters are text",
         R"(digraph { r [shape=Mrecord, label="a\|b|\{c\}|\<d\>"] })",
         {R"(node r roundedRectangle "a|b\n{c}\n<d>")"}},
        {"a record of empty fields shows its name",
         R"(digraph { r [shape=record, label="|{|}"] })",
         {R"(node r rectangle "r")"}},
        {"a record's \\N and line breaks",
         R"(digraph { r [shape=record, label="\N\nx|y"] })",
         {R"(node r rectangle "r\nx\ny")"}},
        {"colour-scheme indices give no colour",
         R"(digraph { a [style=filled, colorscheme=blues9, color=3, fontcolor="/blues9/7"]; b [color="#123456"] })",
         {R"(node a ellipse "a")", R"(node b ellipse "b" stroke=#123456)"}},
        {"arrows of shape none",
         R"(digraph { a -> b [arrowhead=none]; b -> c [dir=both, arrowhead=none]; c -> a [dir=both, arrowtail=none];
                      a -> c [dir=back, arrowtail=none]; b -> a [arrowhead=tee] })",
         {"edge e1 a->b none", "edge e2 b->c backward", "edge e3 c->a forward", "edge e4 a->c none",
          "edge e5 b->a forward"}},
    };
    for (const auto& [name, source, lines] : cases) {
        SCOPED_TRACE(name);
        const std::vector<std::string> described = describe(importForTest(DiagramFormat::Dot, source));
        for (const std::string& line : lines) {
            // Lines are matched whole, so an unexpected fill or stroke on a listed node fails,
            // while further nodes and edges in the description do not.
            EXPECT_TRUE(std::find(described.begin(), described.end(), line) != described.end())
                << "missing: " << line << "\n"
                << ::testing::PrintToString(described);
        }
    }
}

TEST(DotImport, RefusesHtmlLikeLabelsWhereverTheyAre) {
    // The place is that of the name and not of the label: column 3 is the a that opens the
    // statement, and column 12 is cluster_c after "  subgraph ".
    const std::vector<std::tuple<const char*, const char*, std::string, SourceLocation>> cases = {
        {"a node",
         "digraph {\n  a [label=<<b>A</b>>]\n}",
         "The HTML-like label of node 'a' cannot be imported",
         {2, 3}},
        {"an edge",
         "digraph {\n  a -> b [label=<x>]\n}",
         "The HTML-like label of the edge from 'a' cannot be imported",
         {2, 3}},
        {"a cluster",
         "digraph {\n  subgraph cluster_c { label=<C>; a }\n}",
         "The HTML-like label of cluster 'cluster_c' cannot be imported",
         {2, 12}},
    };
    for (const auto& [name, source, message, where] : cases) {
        SCOPED_TRACE(name);
        try {
            (void)readDot(source);
            // Records the failure without throwing, so the remaining rows still run when one
            // source is accepted.
            ADD_FAILURE() << "accepted";
        } catch (const DiagramSyntaxError& error) {
            EXPECT_EQ(error.reason(), message);
            EXPECT_EQ(error.where(), where);
        }
    }
    // A plain label that looks like markup is only text.
    EXPECT_EQ(readDot(R"(digraph { a [label="<b>A</b>"] })").nodes[0].label, "<b>A</b>");
}

// The missing arrow is only the default of an undirected graph; an explicit dir, as on b -- c,
// still decides.
TEST(DotImport, UndirectedGraphsHaveNoArrows) {
    EXPECT_EQ(describe(importForTest(DiagramFormat::Dot, "graph { a -- b; b -- c [dir=forward] }")),
              (std::vector<std::string>{R"(node a ellipse "a")", R"(node b ellipse "b")", R"(node c ellipse "c")",
                                        "edge e1 a->b none", "edge e2 b->c forward"}));
}

// Directed graphs in the style of the Graphviz gallery's plain examples,
// using only the attributes above.
const std::vector<std::pair<const char*, const char*>>& galleryGraphs() {
    // Built on the first call and handed out by reference. The clusters graph has to stay first,
    // because GalleryGraphsImportAndComeBack looks it up by index 0.
    static const std::vector<std::pair<const char*, const char*>> graphs = {
        {"clusters", R"dot(digraph G {
  subgraph cluster_0 {
    style=filled; color=lightgrey;
    node [style=filled, color=white];
    a0 -> a1 -> a2 -> a3;
    label = "process #1";
  }
  subgraph cluster_1 {
    node [style=filled];
    b0 -> b1 -> b2 -> b3;
    label = "process #2";
    color=blue
  }
  start -> a0; start -> b0; a1 -> b3; b2 -> a3; a3 -> a0; a3 -> end; b3 -> end;
  start [shape=Mdiamond]; end [shape=Msquare];
})dot"},
        {"finite state machine", R"dot(digraph finite_state_machine {
  rankdir=LR;
  node [shape = doublecircle]; LR_0 LR_3 LR_4 LR_8;
  node [shape = circle];
  LR_0 -> LR_2 [ label = "SS(B)" ];
  LR_0 -> LR_1 [ label = "SS(S)" ];
  LR_1 -> LR_3 [ label = "S($end)" ];
  LR_2 -> LR_6 [ label = "SS(b)" ];
  LR_2 -> LR_5 [ label = "SS(a)" ];
  LR_2 -> LR_4 [ label = "S(A)" ];
  LR_5 -> LR_7 [ label = "S(b)" ];
  LR_5 -> LR_5 [ label = "S(a)" ];
  LR_6 -> LR_6 [ label = "S(b)" ];
  LR_6 -> LR_5 [ label = "S(a)" ];
  LR_7 -> LR_8 [ label = "S(b)" ];
  LR_7 -> LR_5 [ label = "S(a)" ];
  LR_8 -> LR_6 [ label = "S(b)" ];
  LR_8 -> LR_5 [ label = "S(a)" ];
})dot"},
        {"process", R"dot(digraph process {
  node [shape=box];
  run -> intr; intr -> runbl; runbl -> run; run -> kernel;
  kernel -> zombie; kernel -> sleep; kernel -> runmem;
  sleep -> swap; swap -> runswap; runswap -> new; runswap -> runmem;
  new -> runmem; sleep -> runmem;
})dot"},
    };
    return graphs;
}

TEST(DotImport, GalleryGraphsImportAndComeBack) {
    for (const auto& [name, source] : galleryGraphs()) {
        SCOPED_TRACE(name);
        const Document imported = importForTest(DiagramFormat::Dot, source);
        // Without this, an import that lost everything would compare equal to its own empty round
        // trip.
        EXPECT_FALSE(imported.nodes.empty());
        const std::string text = exportDiagram(DiagramFormat::Dot, imported).text;
        const Document again = importForTest(DiagramFormat::Dot, text);
        // The descriptions come first because a mismatch there prints the differing lines, while
        // sameContent answers only yes or no; the exported text is added to both messages.
        EXPECT_EQ(describe(again), describe(imported)) << text;
        EXPECT_TRUE(sameContent(again, imported)) << text;
    }
    const Document clusters = importForTest(DiagramFormat::Dot, galleryGraphs()[0].second);
    // An ASSERT, since the lines below index into groups and must not run when it is empty.
    ASSERT_EQ(clusters.groups.size(), 2u);
    EXPECT_EQ(clusters.groups[0]->id, "0");
    EXPECT_EQ(clusters.groups[0]->label, "process #1");
    // Nodes named only outside the clusters, start and end, belong to neither group.
    EXPECT_EQ(clusters.groups[0]->nodeIds, (std::vector<std::string>{"a0", "a1", "a2", "a3"}));
    EXPECT_EQ(clusters.groups[0]->style.fill, "lightgrey");
    // Node a0 sets no colour itself: it takes style=filled and color=white from the node defaults
    // inside its cluster, and with no fillcolor the color also fills.
    EXPECT_EQ(clusters.nodes[0]->style.fill, "white");
    // Three edges from each of the two chains and seven from the statements after the clusters.
    EXPECT_EQ(clusters.edges.size(), 13u);
}

TEST(DotImport, SyntaxErrorsNameTheirLineAndColumn) {
    // The place is the token that cannot follow: in "  c -> ;" the semicolon is at column 8, and
    // in the unclosed attribute list it is the arrow on the next line.
    const std::vector<std::tuple<const char*, const char*, SourceLocation>> cases = {
        {"missing brace", "digraph {\n  a -> b\n  c -> ;\n}", {3, 8}},
        {"garbage", "digraph {\n  a -> b [label=\"x\"\n  -> }", {3, 3}},
        {"not a graph", "hello", {1, 1}},
    };
    for (const auto& [name, source, where] : cases) {
        SCOPED_TRACE(name);
        try {
            (void)readDot(source);
            ADD_FAILURE() << "accepted";
        } catch (const DiagramSyntaxError& error) {
            EXPECT_EQ(error.where(), where) << error.what();
        }
    }
    EXPECT_THROW((void)readDot(""), DiagramSyntaxError);
}

TEST(DiagramExport, LeavesOutEdgesWithAFreeEnd) {
    Document document = importForTest(DiagramFormat::Mermaid, "flowchart LR\nA --> B");
    // Edges are held through pointers to const, so the test changes a copy and adds that as a new
    // edge.
    DiagramEdge loose = *document.edges[0];
    // An id of its own keeps the copy distinguishable from e1 in the list of omitted edges.
    loose.id = "loose";
    loose.targetNodeId.reset();
    loose.targetPoint = Point{400, 0};
    document.edges.push_back(std::make_shared<const DiagramEdge>(loose));
    const ExportedText exported = exportDiagram(DiagramFormat::Mermaid, document);
    // The export names what it left out, so a caller can report it.
    EXPECT_EQ(exported.omittedEdgeIds, std::vector<std::string>{"loose"});
    EXPECT_EQ(importForTest(DiagramFormat::Mermaid, exported.text).edges.size(), 1u);
}

// A space becomes an underscore, and "end" gets one appended because the bare word closes a
// subgraph in Mermaid. Ids are given in node order: "my node" takes my_node first, so the node
// really called my_node becomes my_node_2. The labels keep the old names.
TEST(DiagramExport, MakesIdsMermaidCanRead) {
    Document document = importForTest(DiagramFormat::Dot, R"(digraph { "my node" -> "end"; "my_node" -> "end" })");
    const std::string text = exportDiagram(DiagramFormat::Mermaid, document).text;
    const Document again = importForTest(DiagramFormat::Mermaid, text);
    std::vector<std::string> ids;
    for (const NodePtr& node : again.nodes) ids.push_back(node->id + "=" + node->label);
    EXPECT_EQ(ids, (std::vector<std::string>{"my_node=my node", "end_=end", "my_node_2=my_node"})) << text;
}

}  // namespace
}  // namespace quillory
