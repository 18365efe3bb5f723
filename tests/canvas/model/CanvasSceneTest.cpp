/*
 * Turns documents into the flat entries a canvas shows and checks the result. buildCanvasScene
 * puts group frames, anchors for free connector ends and nodes into one list and connectors into
 * another; the other scene tests call the builders of those parts directly. The parts meet through
 * ids: a connector with a free end names the anchor entry that anchorId describes, and
 * isInternalId tells such generated entries from document nodes. chooseSides picks the handles,
 * putting stored sides before computed ones and using an index to spread connectors between the
 * same two ends. The final test covers the handle geometry and names.
 */
#include "canvas/model/CanvasScene.h"

#include <gtest/gtest.h>

#include "canvas/model/HandleSide.h"
#include "support/DocumentBuilder.h"

namespace quillory {
namespace {

using testing::makeDocument;
using testing::makeEdge;
using testing::makeFreeEdge;
using testing::makeGroup;
using testing::makeNode;

// std::get throws when the entry holds another kind of data, so a wrong kind fails the test. The
// reference points into the entry, which has to outlive it.
const DiagramNodeEntryData& nodeData(const CanvasNodeEntry& entry) {
    return std::get<DiagramNodeEntryData>(entry.data);
}

TEST(CanvasScene, AnchorIdsAndInternalIds) {
    EXPECT_EQ(anchorId("edge_1", "source"), "__edge_endpoint_edge_1_source");
    EXPECT_EQ(anchorId("e", "target"), "__edge_endpoint_e_target");
    struct Case {
        const char* id;
        bool internal;
    };
    // The prefix counts with its closing underscore and at the very start of the id, so "__group"
    // and "x__group_g" are ordinary ids.
    const Case cases[] = {{"__group_g1", true}, {"__edge_endpoint_e_source", true},
                          {"node_1", false},    {"_group_g", false},
                          {"__group", false},   {"", false},
                          {"x__group_g", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(isInternalId(c.id), c.internal);
    }
}

// A frame is the bounding box of the members that exist, with 28 added left, right and below and
// 48 above. Members spanning 0, 0 to 480, 360 give a corner at -28, -48 and a size of 536 × 436.
// The order of the member ids plays no part.
TEST(CanvasScene, GroupFramesSpanMembersAndSkipEmptyGroups) {
    const Document document =
        makeDocument({makeNode("a", 0, 0, 100, 50), makeNode("b", 400, 300, 80, 60)}, {},
                     {makeGroup("empty", {}), makeGroup("far", {"b", "a"}), makeGroup("gone", {"deleted"})});
    const auto frames = buildGroupFrames(document, ResolvedTheme::Dark);
    // Neither a group without members nor one whose sole member is absent from the document gets a
    // frame; there would be no box to span.
    ASSERT_EQ(frames.size(), 1u);
    const auto& frame = frames[0];
    EXPECT_EQ(frame.id, "__group_far");
    EXPECT_EQ(frame.type, kDiagramGroupEntryType);
    EXPECT_EQ(frame.position, (Point{-28, -48}));
    EXPECT_EQ(frame.width, 480 + 56);
    EXPECT_EQ(frame.height, 360 + 28 + 48);
    EXPECT_EQ(frame.style.width, frame.width);
    EXPECT_EQ(frame.style.height, frame.height);
    // The frame covers its members' whole area, so it must let the pointer through and lie behind
    // them.
    EXPECT_TRUE(frame.style.pointerEventsNone);
    EXPECT_EQ(frame.style.zIndex, -1);
    EXPECT_EQ(frame.zIndex, -1);
    EXPECT_EQ(frame.draggable, false);
    EXPECT_EQ(frame.selectable, false);
    EXPECT_EQ(frame.connectable, false);
    EXPECT_EQ(frame.deletable, false);
    const auto& data = std::get<GroupFrameEntryData>(frame.data);
    EXPECT_EQ(data.label, "Group far");
    EXPECT_EQ(data.fill, "rgba(30, 41, 59, 0.55)");
    EXPECT_EQ(data.stroke, "#64748b");
}

// Colours fall back one by one: the group's own fill is used while the stroke it leaves unset
// still comes from the palette.
TEST(CanvasScene, GroupStyleOverridesPalette) {
    auto group = makeGroup("g", {"a"});
    group.style.fill = "#abcdef";
    const auto frames = buildGroupFrames(makeDocument({makeNode("a", 0, 0)}, {}, {group}));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(std::get<GroupFrameEntryData>(frames[0].data).fill, "#abcdef");
    EXPECT_EQ(std::get<GroupFrameEntryData>(frames[0].data).stroke, "#94a3b8");
}

// An anchor is a 1 × 1 entry whose position is its top-left corner, so it sits half a unit before
// the point on both axes: 10, 20 becomes 9.5, 19.5.
TEST(CanvasScene, FreeEndAnchorsAreCentredOnTheirPoints) {
    auto mixed = makeEdge("m", "a", std::nullopt);
    mixed.targetPoint = Point{300, 40};
    auto attachedWithPoint = makeEdge("k", "a", "a");
    attachedWithPoint.sourcePoint = Point{1, 1};  // a node reference decides the end
    const Document document =
        makeDocument({makeNode("a", 0, 0)}, {makeFreeEdge("f", {10, 20}, {-5, 7.5}), mixed, attachedWithPoint});
    const auto anchors = buildFreeEndpointAnchors(document);
    // "f" brings two anchors, "m" one for its free target and "k" none. The assertion has to stop
    // the test here, because the loop indexes want by the number of anchors.
    ASSERT_EQ(anchors.size(), 3u);
    const struct {
        const char* id;
        Point position;
        const char* end;
    } want[] = {{"__edge_endpoint_f_source", {9.5, 19.5}, "source"},
                {"__edge_endpoint_f_target", {-5.5, 7}, "target"},
                {"__edge_endpoint_m_target", {299.5, 39.5}, "target"}};
    for (std::size_t i = 0; i < anchors.size(); ++i) {
        SCOPED_TRACE(want[i].id);
        EXPECT_EQ(anchors[i].id, want[i].id);
        EXPECT_EQ(anchors[i].type, kFreeEndpointEntryType);
        EXPECT_EQ(anchors[i].position, want[i].position);
        EXPECT_EQ(anchors[i].width, 1);
        EXPECT_EQ(anchors[i].height, 1);
        EXPECT_EQ(std::get<FreeEndpointEntryData>(anchors[i].data).endpoint, want[i].end);
        EXPECT_TRUE(anchors[i].style.pointerEventsNone);
        EXPECT_EQ(anchors[i].selectable, false);
    }
}

// An absent radius and a radius of 0 are different inputs: a rounded rectangle without one gets
// 16, but an explicit 0 stays 0. The stack count is held within 1 to 5 and is 1 when absent.
TEST(CanvasScene, NodeEntryDataDefaults) {
    struct Case {
        const char* name;
        NodeType type;
        std::optional<double> cornerRadius;
        std::optional<std::int64_t> stackCount;
        double wantRadius;
        int wantStack;
    };
    const Case cases[] = {
        {"legacy rounded rectangle without radius", NodeType::RoundedRectangle, {}, {}, 16, 1},
        {"legacy rounded rectangle with radius 0", NodeType::RoundedRectangle, 0.0, {}, 0, 1},
        {"rectangle without radius", NodeType::Rectangle, {}, {}, 0, 1},
        {"diamond keeps its radius", NodeType::Diamond, 12.5, {}, 12.5, 1},
        {"database stack count", NodeType::Database, {}, 4, 0, 4},
        {"stack count clamped up", NodeType::Database, {}, 0, 0, 1},
        {"stack count clamped down", NodeType::Database, {}, 9, 0, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto node = makeNode("n", 0, 0, 180, 90, c.type);
        node.data.cornerRadius = c.cornerRadius;
        node.data.stackCount = c.stackCount;
        const auto entries = buildNodeEntries(makeDocument({node}));
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(nodeData(entries[0]).cornerRadius, c.wantRadius);
        EXPECT_EQ(nodeData(entries[0]).databaseStackCount, c.wantStack);
        // The type passes through unchanged, also where it decided the default radius.
        EXPECT_EQ(nodeData(entries[0]).nodeType, c.type);
    }
}

// The palette depends on both theme and node type: a note has a fill of its own in each theme. The
// label colour follows the fill actually used, so it can differ between two nodes in the same
// theme.
TEST(CanvasScene, NodeColoursFallBackToThePalette) {
    auto note = makeNode("note", 0, 0, 180, 90, NodeType::Note);
    auto filledNote = makeNode("filled", 0, 0, 180, 90, NodeType::Note);
    filledNote.style.fill = "#123456";
    filledNote.style.strokeWidth = 4;
    auto plain = makeNode("plain", 10, 20, 100, 40);
    plain.parentId = "note";
    plain.description = "tip";
    plain.label = "Plain";
    const Document document = makeDocument({note, filledNote, plain});
    struct Case {
        ResolvedTheme theme;
        std::size_t index;
        const char* fill;
        const char* stroke;
        const char* text;
    };
    const Case cases[] = {
        {ResolvedTheme::Light, 0, "#fff7c2", "#334155", "#0f172a"},
        {ResolvedTheme::Dark, 0, "#453c16", "#94a3b8", "#f8fafc"},
        // A dark fill of its own gets the light label that reads on it.
        {ResolvedTheme::Light, 1, "#123456", "#334155", "#f8fafc"},
        {ResolvedTheme::Dark, 2, "#1e293b", "#94a3b8", "#f8fafc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(toString(c.theme)) + " " + document.nodes[c.index]->id);
        const auto entries = buildNodeEntries(document, c.theme);
        const auto& style = nodeData(entries[c.index]).style;
        EXPECT_EQ(style.fill, c.fill);
        EXPECT_EQ(style.stroke, c.stroke);
        EXPECT_EQ(style.textColor, c.text);
    }
    const auto entries = buildNodeEntries(document);
    EXPECT_EQ(nodeData(entries[1]).style.strokeWidth, 4);
    // Unlike the colours, an unset stroke width or font size stays unset in the entry.
    EXPECT_FALSE(nodeData(entries[0]).style.strokeWidth);
    EXPECT_FALSE(nodeData(entries[0]).style.fontSize);
    const auto& plainEntry = entries[2];
    EXPECT_EQ(plainEntry.type, kDiagramNodeEntryType);
    EXPECT_EQ(plainEntry.position, (Point{10, 20}));
    EXPECT_EQ(plainEntry.width, 100);
    EXPECT_EQ(plainEntry.style.height, 40);
    EXPECT_EQ(plainEntry.parentId, "note");
    EXPECT_FALSE(plainEntry.draggable);
    EXPECT_FALSE(plainEntry.style.pointerEventsNone);
    EXPECT_EQ(nodeData(plainEntry).description, "tip");
    EXPECT_EQ(nodeData(plainEntry).label, "Plain");
}

// A lies straight left of B.
Document pairDocument(const std::vector<DiagramEdge>& edges) {
    // Both nodes have the same size and height on the canvas, so the line between their centres is
    // horizontal and a first connector from A to B runs right to left side.
    return makeDocument({makeNode("A", 0, 0), makeNode("B", 400, 0)}, edges);
}

// Connectors between the same two nodes share one count, whichever way they point, and take sides
// by it: 0 faces the other node, odd numbers use the bottom and later even numbers the top.
TEST(CanvasScene, ParallelConnectorsSpreadOverSides) {
    auto stored = makeEdge("stored", "A", "B");
    stored.sourceHandle = "right";
    const Document document =
        pairDocument({makeEdge("e0", "A", "B"), makeEdge("e1", "A", "B"), stored, makeEdge("e2", "A", "B"),
                      makeEdge("back", "B", "A"), makeEdge("e4", "A", "B")});
    const auto entries = buildConnectorEntries(document);
    struct Want {
        const char* id;
        const char* source;
        const char* target;
    };
    // The counts are e0 0, e1 1, e2 2, back 3 and e4 4. "stored" takes no number, otherwise e2
    // would be 3 and land on the bottom; its open target end gets the facing side, left.
    const Want want[] = {{"e0", "right", "left"}, {"e1", "bottom", "bottom"},   {"stored", "right", "left"},
                         {"e2", "top", "top"},    {"back", "bottom", "bottom"}, {"e4", "top", "top"}};
    // Guards the loop, which reads want at every index of entries.
    ASSERT_EQ(entries.size(), std::size(want));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(want[i].id);
        EXPECT_EQ(entries[i].id, want[i].id);
        EXPECT_EQ(entries[i].sourceHandle, want[i].source);
        EXPECT_EQ(entries[i].targetHandle, want[i].target);
    }
}

// The larger distance between the centres picks the axis, and a tie goes to the vertical one. A
// vertical distance of zero counts as below, so equal centres still get bottom to top. From index
// 1 on, both ends use the same side across that axis: right or bottom for odd, left or top for
// even.
TEST(CanvasScene, SideChoiceFollowsRelativePosition) {
    struct Case {
        const char* name;
        Point source;
        Point target;
        int index;
        const char* wantSource;
        const char* wantTarget;
    };
    const Case cases[] = {
        {"target right", {0, 0}, {400, 10}, 0, "right", "left"},
        {"target left", {400, 10}, {0, 0}, 0, "left", "right"},
        {"target below", {0, 0}, {10, 400}, 0, "bottom", "top"},
        {"target above", {0, 400}, {10, 0}, 0, "top", "bottom"},
        {"exact diagonal is vertical", {0, 0}, {300, 300}, 0, "bottom", "top"},
        {"same centre", {0, 0}, {0, 0}, 0, "bottom", "top"},
        {"vertical odd index", {0, 0}, {0, 400}, 3, "right", "right"},
        {"vertical even index", {0, 0}, {0, 400}, 2, "left", "left"},
        {"horizontal odd index", {0, 0}, {400, 0}, 1, "bottom", "bottom"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The two nodes are equally large, so their corner distances are their centre distances
        // too, and 300, 300 is an exact tie.
        const Document document =
            makeDocument({makeNode("s", c.source.x, c.source.y), makeNode("t", c.target.x, c.target.y)});
        const auto edge = makeEdge("e", "s", "t");
        EXPECT_EQ(chooseSides(document, edge, c.index), (SideChoice{c.wantSource, c.wantTarget}));
    }
}

TEST(CanvasScene, StoredSidesWinAndLoseTheirSuffix) {
    const Document document = pairDocument({});
    auto onlySource = makeEdge("e", "A", "B");
    onlySource.sourceHandle = "left-source";
    // The stored left side wins although B lies to the right; the target has nothing stored and
    // gets the computed side facing A.
    EXPECT_EQ(chooseSides(document, onlySource), (SideChoice{"left", "left"}));

    auto both = makeEdge("e", "A", "B");
    // The suffix is cut off whichever end it names, so a "-target" handle works on the source end.
    both.sourceHandle = "bottom-target";
    // A side that names no handle gives way to the default.
    both.targetHandle = "sideways";
    // Index 2 on a horizontal pair computes top, which fills in for the unusable target side while
    // the stored source side stands.
    EXPECT_EQ(chooseSides(document, both, 2), (SideChoice{"bottom", "top"}));

    // A self-loop computes no default: both ends attach at the first handle.
    EXPECT_EQ(chooseSides(document, makeEdge("loop", "A", "A")), (SideChoice{}));
    auto loop = makeEdge("loop", "A", "A");
    loop.targetHandle = "right-target";
    // A stored side still counts on a self-loop; the other end stays empty since nothing is
    // computed for it.
    EXPECT_EQ(chooseSides(document, loop), (SideChoice{std::nullopt, "right"}));

    // A missing reference point likewise.
    EXPECT_EQ(chooseSides(document, makeEdge("dangling", "A", "missing")), (SideChoice{}));
}

// A free end takes part in the side choice with its point in place of a node's centre. The target
// lies much further down than across from A's centre, so A is left through its bottom.
TEST(CanvasScene, FreeEndsUseTheirPointsAndFreeHandles) {
    auto toFree = makeEdge("f", "A", std::nullopt);
    toFree.targetPoint = Point{95, 600};  // straight below A's centre
    const Document document = makeDocument(
        {makeNode("A", 0, 0)}, {toFree, makeFreeEdge("ff", {0, 0}, {10, 0}), makeFreeEdge("ff2", {0, 0}, {10, 0})});
    const auto entries = buildConnectorEntries(document);
    EXPECT_EQ(entries[0].source, "A");
    // Has to equal the id of the anchor entry built for this end, or the connector would point at
    // nothing in the scene.
    EXPECT_EQ(entries[0].target, "__edge_endpoint_f_target");
    EXPECT_EQ(entries[0].sourceHandle, "bottom");
    // "free" is the name of the anchor's handle, not one of the four sides; parseHandleSide
    // rejects it.
    EXPECT_EQ(entries[0].targetHandle, "free");
    // Free connectors are keyed by their own ids: both get index 0.
    EXPECT_EQ(entries[1].source, "__edge_endpoint_ff_source");
    EXPECT_EQ(entries[1].sourceHandle, "free");
    EXPECT_EQ(pairKey(*document.edges[1]), "ff");
    EXPECT_EQ(pairKey(*document.edges[2]), "ff2");
    // The ids are sorted before they are joined, so both directions give one key. The length of 3
    // is needed because a string built from the bare literal would end at the null character
    // between the ids.
    EXPECT_EQ(pairKey(makeEdge("x", "b", "a")), std::string("a\0b", 3));
    EXPECT_EQ(pairKey(makeEdge("y", "a", "b")), std::string("a\0b", 3));
}

// The direction alone decides which ends carry a marker, and a marker takes the connector's own
// stroke colour so that it matches the line.
TEST(CanvasScene, ConnectorMarkersAndStyles) {
    struct Case {
        EdgeDirection direction;
        bool start;
        bool end;
    };
    const Case cases[] = {{EdgeDirection::Forward, false, true},
                          {EdgeDirection::Backward, true, false},
                          {EdgeDirection::Both, true, true},
                          {EdgeDirection::None, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(toString(c.direction)));
        auto edge = makeEdge("e", "A", "B");
        edge.direction = c.direction;
        edge.style.stroke = "#ff0000";
        const auto entries = buildConnectorEntries(pairDocument({edge}));
        EXPECT_EQ(entries[0].markerStart.has_value(), c.start);
        EXPECT_EQ(entries[0].markerEnd.has_value(), c.end);
        // A marker that is absent must not be dereferenced, so the colour is looked at just where
        // one is expected.
        if (c.start) {
            EXPECT_EQ(entries[0].markerStart->color, "#ff0000");
        }
        if (c.end) {
            EXPECT_EQ(entries[0].markerEnd->color, "#ff0000");
        }
    }

    auto dashed = makeEdge("d", "A", "B");
    dashed.style.dashed = true;
    dashed.style.strokeWidth = 3.5;
    dashed.label = "calls";
    dashed.lineType = LineType::Bezier;
    dashed.controlPoints = std::vector<Point>{{5, 6}};
    auto solid = makeEdge("s", "A", "B");
    // Set to false explicitly, which has to give no dash pattern at all.
    solid.style.dashed = false;
    ConnectorEntryOptions options;
    options.theme = ResolvedTheme::Dark;
    options.editable = true;
    const auto entries = buildConnectorEntries(pairDocument({dashed, solid}), options);
    const auto& d = entries[0];
    EXPECT_EQ(d.type, kDiagramEdgeEntryType);
    EXPECT_EQ(d.style.strokeDasharray, "8 6");
    EXPECT_EQ(d.style.strokeWidth, 3.5);
    EXPECT_EQ(d.style.stroke, "#a5b4c7");
    // Without a stroke of its own the connector uses the dark palette's colour, and the marker
    // follows it there too.
    EXPECT_EQ(d.markerEnd->color, "#a5b4c7");
    EXPECT_EQ(d.label, "calls");
    EXPECT_EQ(d.data.lineType, LineType::Bezier);
    EXPECT_EQ(d.data.controlPoints, (std::vector<Point>{{5, 6}}));
    EXPECT_TRUE(d.data.editable);
    // Making the connector editable does not make it reconnectable.
    EXPECT_FALSE(d.reconnectable);
    EXPECT_EQ(d.labelStyle.fill, "#e2e8f0");
    EXPECT_EQ(d.labelStyle.fontSize, 12);
    EXPECT_EQ(d.labelBgStyle.fill, "#1e293b");
    EXPECT_EQ(d.labelBgStyle.fillOpacity, 0.92);
    EXPECT_EQ(d.labelBgPadding, (Point{7, 4}));
    EXPECT_EQ(d.labelBgBorderRadius, 5);
    const auto& s = entries[1];
    EXPECT_FALSE(s.style.strokeDasharray);
    // The builder fills in a width of 2 when none is stored, whereas a node's missing width stays
    // unset.
    EXPECT_EQ(s.style.strokeWidth, 2);
    EXPECT_TRUE(s.data.controlPoints.empty());
    EXPECT_FALSE(s.label);
}

// The node list holds frames first, then anchors, then document nodes. Connectors stay in document
// order, whether their ends are attached or free.
TEST(CanvasScene, AssemblyOrder) {
    const Document document =
        makeDocument({makeNode("a", 0, 0), makeNode("b", 300, 0)},
                     {makeEdge("ab", "a", "b"), makeFreeEdge("free", {0, 0}, {1, 1})}, {makeGroup("g", {"b"})});
    const CanvasScene scene = buildCanvasScene(document);
    // Collecting the ids first lets one comparison check count and order together, and a failure
    // prints the whole list.
    std::vector<std::string> ids;
    for (const auto& entry : scene.nodes) ids.push_back(entry.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"__group_g", "__edge_endpoint_free_source", "__edge_endpoint_free_target",
                                             "a", "b"}));
    ASSERT_EQ(scene.connectors.size(), 2u);
    EXPECT_EQ(scene.connectors[0].id, "ab");
    EXPECT_EQ(scene.connectors[1].id, "free");
}

// Each point lies 5 units outside the middle of its side. For a node at 10, 20 of 100 × 50 the
// right side is at 110, which gives 115, 45. Directions are unit steps away from the node, with y
// growing downwards.
TEST(HandleSide, AttachmentPointsLieOnTheHandlesOuterEdge) {
    const Point position{10, 20};
    const Size size{100, 50};
    struct Case {
        HandleSide side;
        Point point;
        Point direction;
    };
    const Case cases[] = {{HandleSide::Top, {60, 15}, {0, -1}},
                          {HandleSide::Right, {115, 45}, {1, 0}},
                          {HandleSide::Bottom, {60, 75}, {0, 1}},
                          {HandleSide::Left, {5, 45}, {-1, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(toString(c.side)));
        EXPECT_EQ(attachmentPoint(position, size, c.side), c.point);
        EXPECT_EQ(outwardDirection(c.side), c.direction);
        // Names and sides must convert both ways without loss.
        EXPECT_EQ(parseHandleSide(toString(c.side)), c.side);
    }
    EXPECT_EQ(kFreeEndSide, HandleSide::Top);
    EXPECT_FALSE(parseHandleSide("free"));
    // Names are matched with their case, so a capital letter makes the side unknown.
    EXPECT_FALSE(parseHandleSide("Top"));
    EXPECT_EQ(stripHandleSuffix("top-source"), "top");
    EXPECT_EQ(stripHandleSuffix("left-target"), "left");
    EXPECT_EQ(stripHandleSuffix("right"), "right");
    EXPECT_EQ(stripHandleSuffix("-source"), "");
    // One suffix is removed, not a run of them; a handle that is nothing but a suffix becomes
    // empty.
    EXPECT_EQ(stripHandleSuffix("top-source-source"), "top-source");
}

}  // namespace
}  // namespace quillory
