// Graphviz's own example graphs through the DOT import: the plain directed
// ones come in whole and come back the same; records, colour schemes, fonts
// and arrow shapes are ignored; HTML-like labels are refused.

#include "interchange/DotReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "interchange/DiagramTestSupport.h"

namespace quillory {
namespace {

std::string galleryGraph(const std::string& file) {
    const std::filesystem::path path =
        std::filesystem::path(QUILLORY_SOURCE_DIR) / "tests/interchange/dot_gallery" / file;
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct GalleryCase {
    const char* file;
    // As Graphviz's gc and gvpr count them.
    std::size_t nodes;
    std::size_t edges;
    std::size_t groups;
    FlowDirection direction;
    // Lines the imported document's description holds (among others).
    std::vector<std::string> lines;
};

void PrintTo(const GalleryCase& c, std::ostream* out) { *out << c.file; }

void expectImported(const GalleryCase& c, const Document& document) {
    EXPECT_EQ(document.nodes.size(), c.nodes);
    EXPECT_EQ(document.edges.size(), c.edges);
    EXPECT_EQ(document.groups.size(), c.groups);
    const std::vector<std::string> described = describe(document);
    for (const std::string& line : c.lines) {
        EXPECT_TRUE(std::find(described.begin(), described.end(), line) != described.end())
            << "missing: " << line << "\n"
            << ::testing::PrintToString(described);
    }
}

// The plain directed graphs: sizes, ranks and minimum lengths are the
// layout's business and ignored, everything else maps.
const std::vector<GalleryCase> kPlainGraphs = {
    {"clust.gv",
     8,
     9,
     2,
     FlowDirection::Down,
     {R"(group 0 "hello world" a,b,c stroke=hotpink)", R"(group 1 "MSDOT" x,y,z,q stroke=purple)",
      "edge e9 y->b forward"}},
    {"clust1.gv", 9, 10, 2, FlowDirection::Down, {R"(group c0 "" a0,a1,a2,a3)", "edge e7 x->a0 forward"}},
    {"clust4.gv",
     10,
     13,
     2,
     FlowDirection::Down,
     {R"(node a0 ellipse "a0" fill=white stroke=white)", R"(node start diamond "start")", R"(node end rectangle "end")",
      R"(group 0 "process #1" a0,a1,a2,a3 fill=lightgrey stroke=lightgrey)",
      R"(group 1 "process #2" b0,b1,b2,b3 stroke=blue)"}},
    {"clust5.gv", 12, 13, 3, FlowDirection::Down, {R"(group cluster2 "" x2,y2,z2)", "edge e13 c->z1 forward"}},
    {"try.gv", 7, 8, 2, FlowDirection::Down, {R"(group small "small" a,b)", R"(group big "big" p,q,r,s,t)"}},
    // Clusters inside clusters: the inner one's nodes are in both groups.
    {"KW91.gv",
     10,
     12,
     2,
     FlowDirection::Down,
     {R"(group outer "" Act_1,Act_21,Act_23,Act_25,Act_3,Act_22,Act_24)",
      R"(group inner "                          Act_2" Act_21,Act_23,Act_25,Act_22,Act_24)"}},
    {"fsm.gv",
     9,
     14,
     0,
     FlowDirection::Right,
     {R"(node LR_0 ellipse "LR_0")", "edge e1 LR_0->LR_2 forward \"SS(B)\"", "edge e8 LR_5->LR_5 forward \"S(a)\""}},
    {"unix.gv",
     41,
     49,
     0,
     FlowDirection::Down,
     {R"(node 5th Edition ellipse "5th Edition")", "edge e49 System V.2->System V.3 forward"}},
    {"world.gv", 48, 69, 0, FlowDirection::Down, {R"(node S8 ellipse "S8")", "edge e1 S8->9 forward"}},
    {"abstract.gv", 47, 68, 0, FlowDirection::Down, {"edge e1 S24->27 forward"}},
    {"viewfile.gv",
     27,
     34,
     0,
     FlowDirection::Down,
     {R"(node atoi ellipse "atoi" fill=green stroke=green)", R"(node fgets ellipse "fgets" fill=red stroke=red)"}},
    {"nhg.gv",
     4,
     6,
     0,
     FlowDirection::Down,
     {R"(node 0 ellipse "0" fill=lightgrey stroke=lightgrey)", R"(node Machine: a rectangle "Machine: a")",
      R"(edge e2 0->1 forward "other ")"}},
    {"longflat.gv", 3, 2, 0, FlowDirection::Right, {R"(edge e2 c->b forward "long long long")"}},
    {"japanese.gv", 7, 8, 0, FlowDirection::Down, {R"(node getas ellipse "下駄配列")"}},
    {"russian.gv", 11, 7, 0, FlowDirection::Down, {"edge e1 Контрагенты->БанковскиеСчета forward"}},
    {"mike.gv", 33, 39, 0, FlowDirection::Down, {}},
    {"states.gv",
     4,
     5,
     0,
     FlowDirection::Right,
     {R"(node empty ellipse "Empty")", R"(edge e1 empty->full forward "return")"}},
    {"dfa.gv", 10, 20, 0, FlowDirection::Down, {R"(node start ellipse "MWGC-")"}},
};

class DotGalleryTest : public ::testing::TestWithParam<GalleryCase> {};

TEST_P(DotGalleryTest, ImportsWholeAndComesBackTheSame) {
    const GalleryCase& c = GetParam();
    const std::string source = galleryGraph(c.file);
    EXPECT_EQ(readDot(source).direction, c.direction);
    const Document imported = importForTest(DiagramFormat::Dot, source);
    expectImported(c, imported);
    const std::string text = exportDiagram(DiagramFormat::Dot, imported).text;
    const Document again = importForTest(DiagramFormat::Dot, text);
    EXPECT_EQ(describe(again), describe(imported)) << text;
    EXPECT_TRUE(sameContent(again, imported)) << text;
}

INSTANTIATE_TEST_SUITE_P(Plain, DotGalleryTest, ::testing::ValuesIn(kPlainGraphs),
                         [](const ::testing::TestParamInfo<GalleryCase>& info) {
                             std::string name = info.param.file;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

// Graphs drawn with what a diagram has no room for: the parts that map come
// in, the rest is ignored, and they come back as they came in.
const std::vector<GalleryCase> kGraphsWithIgnoredAttributes = {
    // Records: the fields one a line, the ports left out, edges to ports
    // between the nodes.
    {"alf.gv",
     19,
     20,
     0,
     FlowDirection::Down,
     {R"(node Decl rectangle "Decl\nname\naccess\ndecl_flags\nextern_c_linkage")",
      R"(node Nontype_decl rectangle "Nontype_decl\ntype")", R"(node Aggregate rectangle "Aggregate")"}},
    {"structs.gv",
     3,
     2,
     0,
     FlowDirection::Down,
     {R"(node struct1 rectangle "left\nmiddle\nright")",
      R"(node struct3 rectangle "hello\nworld\nb\nc\nd\ne\nf\ng\nh")", "edge e1 struct1->struct2 forward",
      "edge e2 struct1->struct3 forward"}},
    // Colour-scheme indices give no colour; an arrowhead of "none" no
    // arrow, other arrow shapes the plain arrow; unknown shapes a rectangle.
    {"biological.gv",
     16,
     18,
     1,
     FlowDirection::Right,
     {R"(node Hef1a rectangle "Hef1a")", R"(node combination ellipse "rtTA3 + Doxycycline")",
      R"(node repression ellipse "LacI repression" text=black)", "edge e1 Hef1a->Gal4VP16 none",
      "edge e12 repression->Hef1aLacOid forward",
      R"(group 0 "" Hef1a,TRE,UAS,Hef1aLacOid,Gal4VP16,LacI,rtTA3,DeltamCherry)"}},
    // Font names and sizes are the theme's.
    {"ctext.gv",
     8,
     6,
     0,
     FlowDirection::Down,
     {R"(node xyz ellipse "hello\nworld" fill=slateblue stroke=slateblue text=hotpink)",
      R"(node blue ellipse "blue" fill=blue stroke=blue text=black)"}},
};

class DotGalleryIgnoredTest : public ::testing::TestWithParam<GalleryCase> {};

TEST_P(DotGalleryIgnoredTest, ImportsWhatMapsAndComesBackTheSame) {
    const GalleryCase& c = GetParam();
    const Document imported = importForTest(DiagramFormat::Dot, galleryGraph(c.file));
    expectImported(c, imported);
    const Document again = importForTest(DiagramFormat::Dot, exportDiagram(DiagramFormat::Dot, imported).text);
    EXPECT_EQ(describe(again), describe(imported));
}

INSTANTIATE_TEST_SUITE_P(Ignored, DotGalleryIgnoredTest, ::testing::ValuesIn(kGraphsWithIgnoredAttributes),
                         [](const ::testing::TestParamInfo<GalleryCase>& info) {
                             std::string name = info.param.file;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

// Tables in HTML-like labels cannot be one node's label: the graph is
// refused at the first node that has one, rather than shown as markup.
TEST(DotGallery, RefusesHtmlLikeLabels) {
    try {
        (void)readDot(galleryGraph("table.gv"));
        ADD_FAILURE() << "accepted";
    } catch (const DiagramSyntaxError& error) {
        EXPECT_EQ(error.reason(), "The HTML-like label of node 'struct1' cannot be imported");
        EXPECT_EQ(error.where(), (SourceLocation{4, 5}));
    }
}

}  // namespace
}  // namespace quillory
