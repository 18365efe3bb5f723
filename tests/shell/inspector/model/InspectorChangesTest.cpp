/*
 * Checks that an edit in an inspector field turns into the right operation, into no operation, or
 * into a refusal with the right message. The table cases read a node, a connector or the document
 * itself from a fresh inspectorDocument(), call one change function on it, and compare the
 * FieldCommit with an expected operation built by the small patch helpers. Non-empty operations
 * are then applied with applyOperationBatch, which shows that the engine takes them or what it
 * says when it does not. The single tests at the end cover what a table cannot: changes that
 * follow one another, and where connector ends are drawn.
 */
#include "shell/inspector/model/InspectorChanges.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "InspectorTestDocument.h"
#include "operations/OperationBatch.h"
#include "operations/OperationError.h"

namespace quillory {
namespace {

using testsupport::edgeOf;
using testsupport::inspectorDocument;
using testsupport::nodeOf;

using Change = std::function<FieldCommit(const Document&)>;

// Sets the label and leaves the other fields of the patch unset. An empty string still counts as
// set, so labelPatch("") expects the label to be emptied and is not equal to a patch without a
// label.
NodePatch labelPatch(std::string label) {
    NodePatch patch;
    patch.label = std::move(label);
    return patch;
}

NodePatch descriptionPatch(std::string description) {
    NodePatch patch;
    patch.description = std::move(description);
    return patch;
}

// The data is optional because a plain type change must not touch it, while a radius change sends
// type and data in one patch.
NodePatch typePatch(NodeType type, std::optional<NodeData> data = std::nullopt) {
    NodePatch patch;
    patch.type = type;
    patch.data = std::move(data);
    return patch;
}

NodePatch dataPatch(NodeData data) {
    NodePatch patch;
    patch.data = std::move(data);
    return patch;
}

// The style goes into the patch as one value, so the caller has to pass the stored colours and
// sizes that should survive along with the changed one.
NodePatch stylePatch(NodeStylePatch style) {
    NodePatch patch;
    patch.style = std::move(style);
    return patch;
}

// The expected data of "db" has to include its extra owner entry: a stack change sends the node's
// data as a whole, and a commit that left the entry out would not compare equal.
NodeData withOwner(std::optional<double> radius, std::optional<std::int64_t> stack) {
    return {radius, stack, Json{{"owner", "ops"}}};
}

Operation updateNode(const char* id, NodePatch patch) { return op::UpdateNode{id, std::move(patch)}; }

Operation updateEdge(const char* id, EdgePatch patch) { return op::UpdateEdge{id, std::move(patch)}; }

// Only the title is set, so the expected operation also proves that a title commit does not send
// the description along. The helper for the description below does the same the other way round.
Operation titleOperation(std::string title) {
    DocumentMetadataPatch patch;
    patch.title = std::move(title);
    return op::SetDocumentMetadata{std::move(patch)};
}

Operation documentDescriptionOperation(std::string description) {
    DocumentMetadataPatch patch;
    patch.description = std::move(description);
    return op::SetDocumentMetadata{std::move(patch)};
}

// Lets a table entry fill in a patch field by field within one expression, which keeps the
// expected value next to the call that should produce it.
EdgePatch edgePatch(std::function<void(EdgePatch&)> fill) {
    EdgePatch patch;
    fill(patch);
    return patch;
}

// The stored style of "rect" ("#ABCDEF", rgba stroke, font size 18).
NodeStylePatch rectStyle() {
    // A style commit on "rect" carries these three values with the edited one replaced or added.
    // The node "far" stores no style, so the patches expected for it hold a single value.
    NodeStylePatch style;
    style.fill = std::string("#ABCDEF");
    style.stroke = std::string("rgba(1, 2, 3, 0.5)");
    style.fontSize = 18.0;
    return style;
}

// The change is kept as a function and not as a finished FieldCommit because the table is built
// when the tests are registered, while the document it reads is made inside the running test.
struct ChangeCase {
    const char* name;
    Change change;
    std::optional<Operation> operation;  // nothing: the field commits nothing
};

// GoogleTest finds this overload through the namespace of the type and prints the case name on
// failure. Without it the parameter would be shown as raw bytes, as a std::function has no printed
// form.
void PrintTo(const ChangeCase& c, std::ostream* out) { *out << c.name; }

class InspectorChangeTest : public ::testing::TestWithParam<ChangeCase> {};

// Each field builds exactly the operation it stands for, and the operation
// engine accepts it on the document the field was read from.
TEST_P(InspectorChangeTest, BuildsTheOneOperationTheEngineAccepts) {
    const ChangeCase& c = GetParam();
    const Document document = inspectorDocument();
    const FieldCommit result = c.change(document);
    // A rejection is checked apart from the operation, because a refused value and an unchanged
    // value could both come without an operation.
    EXPECT_FALSE(result.rejection);
    // Compares the two optionals as a whole: an operation where none is expected fails just as a
    // missing or a different one does.
    ASSERT_EQ(result.operation, c.operation);
    // Cases that commit nothing end here, since there is no operation to dereference or apply.
    if (!result.operation) return;
    EXPECT_NO_THROW(applyOperationBatch(document, std::vector<Operation>{*result.operation}));
}

// Numbers are treated differently by field. A radius of -3 becomes 0 but 60 stays 60, although
// both the radius and the font size have a narrower stepping range; a stack count is held to 1
// through 5, so 9 becomes 5 and 0 becomes 1. Resizing sends both dimensions, with the untouched
// one unrounded: width 120 on "db" gives 120 by 89.5. The function at the end turns the case name
// into the test name, so names must be unique within one table and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    NodeFields, InspectorChangeTest,
    ::testing::Values(
        ChangeCase{"LabelTyped", [](const Document& d) { return nodeLabelChange(nodeOf(d, "rect"), "Rect 2"); },
                   updateNode("rect", labelPatch("Rect 2"))},
        ChangeCase{"LabelUnchanged", [](const Document& d) { return nodeLabelChange(nodeOf(d, "rect"), "Rect"); },
                   std::nullopt},
        ChangeCase{"LabelCleared", [](const Document& d) { return nodeLabelChange(nodeOf(d, "rect"), ""); },
                   updateNode("rect", labelPatch(""))},
        ChangeCase{"DescriptionTyped", [](const Document& d) { return nodeDescriptionChange(nodeOf(d, "rect"), "A"); },
                   updateNode("rect", descriptionPatch("A"))},
        ChangeCase{"DescriptionEmptyOnNodeWithout",
                   [](const Document& d) { return nodeDescriptionChange(nodeOf(d, "rect"), ""); }, std::nullopt},
        ChangeCase{"DescriptionCleared",
                   [](const Document& d) { return nodeDescriptionChange(nodeOf(d, "ellipse"), ""); },
                   updateNode("ellipse", descriptionPatch(""))},
        ChangeCase{"TypeChosen", [](const Document& d) { return nodeTypeChange(nodeOf(d, "rect"), NodeType::Cloud); },
                   updateNode("rect", typePatch(NodeType::Cloud))},
        ChangeCase{"TypeUnchanged",
                   [](const Document& d) { return nodeTypeChange(nodeOf(d, "diamond"), NodeType::Diamond); },
                   std::nullopt},
        ChangeCase{"RectangleOnLegacyRoundedKeepsIt",
                   [](const Document& d) { return nodeTypeChange(nodeOf(d, "round"), NodeType::Rectangle); },
                   std::nullopt},
        ChangeCase{"OtherTypeOnLegacyRounded",
                   [](const Document& d) { return nodeTypeChange(nodeOf(d, "round"), NodeType::Note); },
                   updateNode("round", typePatch(NodeType::Note))},
        ChangeCase{"RadiusTurnsLegacyRoundedIntoRectangle",
                   [](const Document& d) { return cornerRadiusChange(nodeOf(d, "round"), 12); },
                   updateNode("round", typePatch(NodeType::Rectangle, NodeData{12.0, std::nullopt}))},
        ChangeCase{"RadiusSixteenStillConvertsLegacyRounded",
                   [](const Document& d) { return cornerRadiusChange(nodeOf(d, "round"), 16); },
                   updateNode("round", typePatch(NodeType::Rectangle, NodeData{16.0, std::nullopt}))},
        ChangeCase{"NegativeRadiusStoredAsZero",
                   [](const Document& d) { return cornerRadiusChange(nodeOf(d, "diamond"), -3); },
                   updateNode("diamond", typePatch(NodeType::Diamond, NodeData{0.0, std::nullopt}))},
        ChangeCase{"RadiusAboveSteppingRangeCommittedAsTyped",
                   [](const Document& d) { return cornerRadiusChange(nodeOf(d, "diamond"), 60); },
                   updateNode("diamond", typePatch(NodeType::Diamond, NodeData{60.0, std::nullopt}))},
        ChangeCase{"RadiusUnchanged", [](const Document& d) { return cornerRadiusChange(nodeOf(d, "diamond"), 10.4); },
                   std::nullopt},
        ChangeCase{"NoRadiusOnEllipse", [](const Document& d) { return cornerRadiusChange(nodeOf(d, "ellipse"), 5); },
                   std::nullopt},
        ChangeCase{"StackAboveFiveStoredAsFive", [](const Document& d) { return stackCountChange(nodeOf(d, "db"), 9); },
                   updateNode("db", dataPatch(withOwner(std::nullopt, 5)))},
        ChangeCase{"EmptyStackStoredAsOne", [](const Document& d) { return stackCountChange(nodeOf(d, "db"), 0); },
                   updateNode("db", dataPatch(withOwner(std::nullopt, 1)))},
        ChangeCase{"StackUnchanged", [](const Document& d) { return stackCountChange(nodeOf(d, "db"), 3); },
                   std::nullopt},
        ChangeCase{"NoStackOnRectangle", [](const Document& d) { return stackCountChange(nodeOf(d, "rect"), 2); },
                   std::nullopt},
        ChangeCase{"WidthReplacesOnlyWidth", [](const Document& d) { return widthChange(nodeOf(d, "db"), 120); },
                   Operation(op::ResizeNode{"db", {120, 89.5}})},
        ChangeCase{"HeightReplacesOnlyHeight", [](const Document& d) { return heightChange(nodeOf(d, "db"), 12); },
                   Operation(op::ResizeNode{"db", {180.6, 12}})},
        ChangeCase{"WidthUnchanged", [](const Document& d) { return widthChange(nodeOf(d, "rect"), 180); },
                   std::nullopt},
        ChangeCase{"FillKeepsTheRestOfTheStyle",
                   [](const Document& d) { return nodeFillChange(nodeOf(d, "rect"), "#000000"); },
                   updateNode("rect", stylePatch([] {
                                  // Starts from the stored style, so the expected patch still has
                                  // the rgba stroke and the font size 18. A patch with the fill
                                  // alone would not match.
                                  NodeStylePatch s = rectStyle();
                                  s.fill = std::string("#000000");
                                  return s;
                              }()))},
        ChangeCase{"FillUnchanged", [](const Document& d) { return nodeFillChange(nodeOf(d, "rect"), "#ABCDEF"); },
                   std::nullopt},
        ChangeCase{"DefaultFillTypedIsStored",
                   [](const Document& d) { return nodeFillChange(nodeOf(d, "far"), "#ffffff"); },
                   updateNode("far", stylePatch({std::string("#ffffff"), {}, {}, {}, {}}))},
        ChangeCase{"StrokeTakesAnyColourText",
                   [](const Document& d) { return nodeStrokeChange(nodeOf(d, "far"), "rgba(0, 0, 0, 0.4)"); },
                   updateNode("far", stylePatch({{}, std::string("rgba(0, 0, 0, 0.4)"), {}, {}, {}}))},
        ChangeCase{"TextColour", [](const Document& d) { return nodeTextColorChange(nodeOf(d, "rect"), "#445566"); },
                   updateNode("rect", stylePatch([] {
                                  // The stored style has no text colour, so here a fourth value
                                  // joins the three stored ones instead of replacing one of them.
                                  NodeStylePatch s = rectStyle();
                                  s.textColor = std::string("#445566");
                                  return s;
                              }()))},
        ChangeCase{"FontSize", [](const Document& d) { return fontSizeChange(nodeOf(d, "rect"), 20); },
                   updateNode("rect", stylePatch([] {
                                  // The size goes from 18 to 20 while both stored colours are sent
                                  // again unchanged.
                                  NodeStylePatch s = rectStyle();
                                  s.fontSize = 20.0;
                                  return s;
                              }()))},
        ChangeCase{"FontSizeAboveSteppingRangeCommittedAsTyped",
                   [](const Document& d) { return fontSizeChange(nodeOf(d, "far"), 200); },
                   updateNode("far", stylePatch({{}, {}, {}, {}, 200.0}))},
        ChangeCase{"FontSizeUnchanged", [](const Document& d) { return fontSizeChange(nodeOf(d, "rect"), 18); },
                   std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty text is judged against what is stored: it commits nothing on "stored", which has no
// label, but empties the label of "free". The title is the exception, as an empty one is replaced
// by "Untitled diagram". Case names such as LabelTyped may appear in the node table too, because
// the prefix of each table keeps the full test names apart.
INSTANTIATE_TEST_SUITE_P(
    ConnectorAndDocumentFields, InspectorChangeTest,
    ::testing::Values(
        ChangeCase{"LabelTyped", [](const Document& d) { return edgeLabelChange(edgeOf(d, "stored"), "calls"); },
                   updateEdge("stored", edgePatch([](EdgePatch& p) { p.label = std::string("calls"); }))},
        ChangeCase{"EmptyLabelOnConnectorWithout",
                   [](const Document& d) { return edgeLabelChange(edgeOf(d, "stored"), ""); }, std::nullopt},
        ChangeCase{"LabelCleared", [](const Document& d) { return edgeLabelChange(edgeOf(d, "free"), ""); },
                   updateEdge("free", edgePatch([](EdgePatch& p) { p.label = std::string(""); }))},
        ChangeCase{"SourceToOtherNodeDropsTheSide",
                   [](const Document& d) { return edgeEndChange(d, edgeOf(d, "stored"), EdgeEnd::Source, "ellipse"); },
                   updateEdge("stored", edgePatch([](EdgePatch& p) {
                                  // The stored side belonged to the end on the old node, so moving
                                  // the end clears it in the same patch. Setting a field to
                                  // cleared is not the same as leaving it unset: an unset field is
                                  // not part of the change.
                                  p.sourceNodeId = std::string("ellipse");
                                  p.sourceHandle = cleared;
                              }))},
        ChangeCase{"FreeSourceToNodeKeepsItsPoint",
                   [](const Document& d) { return edgeEndChange(d, edgeOf(d, "free"), EdgeEnd::Source, "far"); },
                   updateEdge("free", edgePatch([](EdgePatch& p) {
                                  // The patch has no sourcePoint, so the old point stays stored
                                  // behind the attachment. The test on freeing after attaching
                                  // relies on this.
                                  p.sourceNodeId = std::string("far");
                                  p.sourceHandle = cleared;
                              }))},
        ChangeCase{"SameNodeUnchanged",
                   [](const Document& d) { return edgeEndChange(d, edgeOf(d, "stored"), EdgeEnd::Target, "far"); },
                   std::nullopt},
        ChangeCase{"FreeOnFreeEndUnchanged",
                   [](const Document& d) { return edgeEndChange(d, edgeOf(d, "free"), EdgeEnd::Source, ""); },
                   std::nullopt},
        // A freed end stays where it was drawn: the stored connector shares
        // its sides with two more between the same nodes and has the upper
        // port of three.
        ChangeCase{"FreeSourceAtPortOfStoredRightSide",
                   [](const Document& d) { return edgeEndChange(d, edgeOf(d, "stored"), EdgeEnd::Source, ""); },
                   updateEdge("stored", edgePatch([](EdgePatch& p) {
                                  // Freeing an end needs the point as well as the two cleared
                                  // fields, or the end would have no place to be drawn. Here x is
                                  // 0 + 180, the right side of the node, and y is the first of
                                  // three ports on a height of 90, so 90 × 1/4 = 22.5.
                                  p.sourceNodeId = cleared;
                                  p.sourceHandle = cleared;
                                  p.sourcePoint = Point{180, 22.5};
                              }))},
        ChangeCase{"FreeTargetAtPortOfStoredSideWithKindSuffix",
                   [](const Document& d) { return edgeEndChange(d, edgeOf(d, "stored"), EdgeEnd::Target, ""); },
                   updateEdge("stored", edgePatch([](EdgePatch& p) {
                                  // The left side of "far" lies at x = 400, and its height is 90
                                  // too, so the first of three ports is again at y = 22.5. The
                                  // kind suffix on the stored side name does not change the
                                  // result.
                                  p.targetNodeId = cleared;
                                  p.targetHandle = cleared;
                                  p.targetPoint = Point{400, 22.5};
                              }))},
        ChangeCase{"DirectionChosen",
                   [](const Document& d) { return directionChange(edgeOf(d, "stored"), EdgeDirection::Both); },
                   updateEdge("stored", edgePatch([](EdgePatch& p) { p.direction = EdgeDirection::Both; }))},
        ChangeCase{"DirectionUnchanged",
                   [](const Document& d) { return directionChange(edgeOf(d, "free"), EdgeDirection::None); },
                   std::nullopt},
        ChangeCase{"LineTypeChosen",
                   [](const Document& d) { return lineTypeChange(edgeOf(d, "stored"), LineType::Bezier); },
                   updateEdge("stored", edgePatch([](EdgePatch& p) { p.lineType = LineType::Bezier; }))},
        ChangeCase{"LineTypeUnchanged",
                   [](const Document& d) { return lineTypeChange(edgeOf(d, "auto1"), LineType::Bezier); },
                   std::nullopt},
        ChangeCase{"StrokeKeepsTheRestOfTheStyle",
                   [](const Document& d) { return edgeStrokeChange(edgeOf(d, "auto1"), "#00ff00"); },
                   updateEdge("auto1", edgePatch([](EdgePatch& p) {
                                  // "auto1" stores a colour and a width of 3. The width has to be
                                  // repeated in the patch, as the style is sent as one value.
                                  p.style = EdgeStylePatch{std::string("#00ff00"), 3.0, {}};
                              }))},
        ChangeCase{"StrokeUnchanged", [](const Document& d) { return edgeStrokeChange(edgeOf(d, "auto1"), "#ff0000"); },
                   std::nullopt},
        ChangeCase{"StrokeWidth", [](const Document& d) { return strokeWidthChange(edgeOf(d, "auto1"), 7); },
                   updateEdge("auto1", edgePatch([](EdgePatch& p) {
                                  // The reverse of the colour case: the width changes to 7 and the
                                  // stored #ff0000 is sent along.
                                  p.style = EdgeStylePatch{std::string("#ff0000"), 7.0, {}};
                              }))},
        ChangeCase{"StrokeWidthAboveSteppingRangeCommittedAsTyped",
                   [](const Document& d) { return strokeWidthChange(edgeOf(d, "stored"), 25); },
                   updateEdge("stored", edgePatch([](EdgePatch& p) {
                                  // "stored" has no style values to carry along, so the width
                                  // stands alone, and 25 is passed on without being cut to the
                                  // stepping range.
                                  p.style = EdgeStylePatch{{}, 25.0, {}};
                              }))},
        ChangeCase{"DashedOff", [](const Document& d) { return dashedChange(edgeOf(d, "free"), false); },
                   updateEdge("free", edgePatch([](EdgePatch& p) {
                                  // Switching dashes off stores an explicit false. It does not
                                  // clear the value, so a patch with an empty third field would
                                  // fail here.
                                  p.style = EdgeStylePatch{{}, {}, false};
                              }))},
        ChangeCase{"DashedUnchanged", [](const Document& d) { return dashedChange(edgeOf(d, "free"), true); },
                   std::nullopt},
        ChangeCase{"TitleTyped", [](const Document& d) { return titleChange(d, "Roadmap"); },
                   titleOperation("Roadmap")},
        ChangeCase{"TitleClearedBecomesUntitled", [](const Document& d) { return titleChange(d, ""); },
                   titleOperation("Untitled diagram")},
        ChangeCase{"TitleUnchanged", [](const Document& d) { return titleChange(d, "Plan"); }, std::nullopt},
        ChangeCase{"DescriptionCleared", [](const Document& d) { return documentDescriptionChange(d, ""); },
                   documentDescriptionOperation("")},
        ChangeCase{"DescriptionUnchanged", [](const Document& d) { return documentDescriptionChange(d, "Weekly"); },
                   std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Clearing the title on a document already untitled commits nothing; the
// applied title is what the field shows next.
TEST(InspectorChanges, ClearedTitleIsStoredAsUntitledAndThenStays) {
    const Document document = inspectorDocument();
    // This local variable hides the cleared marker that the connector cases use for removing a
    // field; within this test the name means the commit.
    const FieldCommit cleared = titleChange(document, "");
    ASSERT_TRUE(cleared.operation);
    const Document next = applyOperationBatch(document, std::vector<Operation>{*cleared.operation}).document;
    EXPECT_EQ(next.title, "Untitled diagram");
    // The empty text is turned into "Untitled diagram" before it is compared with the stored
    // title. The two are then equal and no second operation arises.
    EXPECT_TRUE(titleChange(next, "").commitsNothing());
}

TEST(InspectorChanges, RadiusOnLegacyRoundedYieldsRectangleWithThatRadius) {
    const Document document = inspectorDocument();
    // One commit has to change both type and radius, because the legacy rounded type is replaced
    // by a rectangle that holds its radius as data. Both are checked after applying.
    const FieldCommit change = cornerRadiusChange(nodeOf(document, "round"), 9);
    ASSERT_TRUE(change.operation);
    const Document next = applyOperationBatch(document, std::vector<Operation>{*change.operation}).document;
    const DiagramNode& round = nodeOf(next, "round");
    EXPECT_EQ(round.type, NodeType::Rectangle);
    // Compares the optional itself, so a rectangle without a stored radius fails the check instead
    // of being dereferenced.
    EXPECT_EQ(round.data.cornerRadius, 9.0);
}

// The minimum of 80 bounds only the stepping: each prefix is its own revision.
TEST(InspectorChanges, TypingAWidthCommitsEachPrefixInTurn) {
    Document document = inspectorDocument();
    // Taken before the loop, since document is replaced in each round and the first revision would
    // be lost.
    const std::int64_t start = document.revision;
    std::vector<double> widths;
    for (const char* text : {"1", "12", "120"}) {
        // The node is looked up again in each round, so the change is measured against the width
        // that the previous prefix left behind. Reading it once from the first document would test
        // three separate edits instead of a sequence.
        const FieldCommit change = widthChange(nodeOf(document, "far"), readNumber(text).value());
        ASSERT_TRUE(change.operation);
        // The result becomes the input of the next round. Each round applies a batch of one
        // operation, and this is what raises the revision by 3 in total.
        document = applyOperationBatch(document, std::vector<Operation>{*change.operation}).document;
        widths.push_back(nodeOf(document, "far").size.width);
    }
    EXPECT_EQ(widths, (std::vector<double>{1, 12, 120}));
    EXPECT_EQ(document.revision, start + 3);
}

// "Free" keeps an attached end where the canvas draws it.
TEST(InspectorChanges, EndPositionIsWhereTheCanvasDrawsTheEnd) {
    const Document document = inspectorDocument();
    struct Case {
        const char* edgeId;
        EdgeEnd end;
        Point position;
    };
    // Three connectors share a side of height 90, so the ports lie at 1/4, 2/4 and 3/4 of it:
    // 22.5, 45 and 67.5. The loop sits at the centre of a 180 × 90 node, at (90, 45). The target
    // of "free" is the middle of the note's top side, 0 + 180/2 = 90 across and 800 down.
    const Case cases[] = {
        // The three connectors between the same two nodes run side by side
        // between the facing sides, each on a port of its own: the stored
        // one above, the first side-less one in the middle, the second below
        // (it used to detour bottom to bottom).
        {"stored", EdgeEnd::Source, {180, 22.5}},  // stored "right" on (0, 0) 180 × 90
        {"stored", EdgeEnd::Target, {400, 22.5}},  // stored "left-target" on (400, 0)
        {"auto1", EdgeEnd::Source, {180, 45}},     // first of the pair: facing sides
        {"auto1", EdgeEnd::Target, {400, 45}},
        {"auto2", EdgeEnd::Source, {180, 67.5}},
        {"auto2", EdgeEnd::Target, {400, 67.5}},
        {"loop", EdgeEnd::Source, {90, 45}},   // a loop without sides: the centre
        {"free", EdgeEnd::Source, {10, 20}},   // a free end stays at its point
        {"free", EdgeEnd::Target, {90, 800}},  // note at (0, 800) 180 × 120: below the free source
    };
    for (const Case& c : cases) {
        // Most ids appear once for each end, so the trace names the end as well as the connector.
        SCOPED_TRACE(std::string(c.edgeId) + (c.end == EdgeEnd::Source ? " source" : " target"));
        // The points are compared exactly. This works because the expected fractions, 22.5 and
        // 67.5, have an exact binary form.
        EXPECT_EQ(endPosition(document, edgeOf(document, c.edgeId), c.end), c.position);
    }
}

TEST(InspectorChanges, FreeAfterAttachingKeepsTheDrawnSideNotTheStalePoint) {
    const Document document = inspectorDocument();
    // Attach the free source to "far" (its old point stays stored), then free it again.
    const FieldCommit attach = edgeEndChange(document, edgeOf(document, "free"), EdgeEnd::Source, "far");
    ASSERT_TRUE(attach.operation);
    // Applied to a copy of its own, because the next checks need the connector as it is stored
    // after attaching.
    const Document attached = applyOperationBatch(document, std::vector<Operation>{*attach.operation}).document;
    // Confirms first that the old point is still there. Only then does the next check show
    // something: the attached node decides the position, even though a stored point is at hand.
    // The expected x is the middle of far's bottom side, 400 + 180/2 = 490.
    EXPECT_EQ(edgeOf(attached, "free").sourcePoint, (Point{10, 20}));
    // far (400, 0) lies above and right of the note (0, 800): the end is drawn on far's bottom side.
    EXPECT_EQ(endPosition(attached, edgeOf(attached, "free"), EdgeEnd::Source), (Point{490, 90}));
}

// The expected message is compared in full, so a reworded engine message has to be changed here
// too.
struct RefusedCase {
    const char* name;
    Change change;
    std::string message;
};

void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

class InspectorRefusedChangeTest : public ::testing::TestWithParam<RefusedCase> {};

// The inspector checks nothing itself: a value the engine refuses reaches
// the engine, whose message is what the status line shows.
TEST_P(InspectorRefusedChangeTest, TheEngineRefusesWithItsOwnMessage) {
    const RefusedCase& c = GetParam();
    const Document document = inspectorDocument();
    const FieldCommit result = c.change(document);
    // Stays empty if the engine accepts the operation. As no case expects an empty message, the
    // comparison at the end then fails.
    std::string message;
    // A refusal can arrive in two ways: as text already in the commit, or as an OperationError
    // thrown when the operation is applied. Both are brought into the same variable, so a case
    // need not say which way it takes.
    if (result.rejection) {
        message = *result.rejection;
    } else {
        // Neither a rejection nor an operation would mean that the value was silently dropped,
        // which is a failure for a case in this table.
        ASSERT_TRUE(result.operation);
        try {
            applyOperationBatch(document, std::vector<Operation>{*result.operation});
        } catch (const OperationError& error) {
            message = error.message();
        }
    }
    EXPECT_EQ(message, c.message);
}

// These values lie close to accepted ones in the tables above. A stack count of 9 is pulled down
// to 5, but 2.5 is refused; an empty title becomes "Untitled diagram", but three spaces are
// refused; an empty label is stored, but an empty colour is not. The missing node is the one case
// whose message names the id at fault.
INSTANTIATE_TEST_SUITE_P(
    Values, InspectorRefusedChangeTest,
    ::testing::Values(
        RefusedCase{"WidthZero", [](const Document& d) { return widthChange(nodeOf(d, "rect"), 0); },
                    "Operation validation failed"},
        RefusedCase{"FontSizeZero", [](const Document& d) { return fontSizeChange(nodeOf(d, "rect"), 0); },
                    "Operation validation failed"},
        RefusedCase{"EmptyColourText", [](const Document& d) { return nodeFillChange(nodeOf(d, "rect"), ""); },
                    "Operation validation failed"},
        RefusedCase{"StackNotWhole", [](const Document& d) { return stackCountChange(nodeOf(d, "db"), 2.5); },
                    "Operation validation failed"},
        RefusedCase{"BlankTitle", [](const Document& d) { return titleChange(d, "   "); },
                    "Operation validation failed"},
        RefusedCase{"EndOnMissingNode",
                    [](const Document& d) { return edgeEndChange(d, edgeOf(d, "stored"), EdgeEnd::Source, "gone"); },
                    "Source node not found: gone"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillory
