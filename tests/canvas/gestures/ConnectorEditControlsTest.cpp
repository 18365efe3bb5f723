/*
 * Follows the editing of a connector's bends from geometry to document change. Ends, line type,
 * bends and the router's placement give the candidate points; these give the draggable bands and
 * the add-bend dots, which join the bend and end dots in one control list that the pointer is
 * tested against. A drag then turns into a new bend list, and that into an edge update, but only
 * when something changed. The constants below are shared by most tests, so altering one shifts
 * many expected values.
 */
#include "canvas/gestures/ConnectorEditControls.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <string>

#include "OperationPrinting.h"
#include "operations/OperationBatch.h"
#include "support/DocumentBuilder.h"

namespace quillory {
namespace {

using testing::makeDocument;
using testing::makeFreeEdge;

using Points = std::vector<Point>;
constexpr auto kH = SegmentOrientation::Horizontal;
constexpr auto kV = SegmentOrientation::Vertical;

// Leaves right at (200, 0) and enters left at (0, 100), behind its source:
// out 20, down to halfway, across, down, back in 20.
const ConnectorEnd kBackSource{{200, 0}, HandleSide::Right};
const ConnectorEnd kBackTarget{{0, 100}, HandleSide::Left};
// Segments are numbered from 0 by their first point. Their lengths here are 20, 50, 240, 50 and
// 20, and segment 2 is the long run across that the drag tests use.
const Points kBackRoute{{200, 0}, {220, 0}, {220, 50}, {-20, 50}, {-20, 100}, {0, 100}};

// The router's way for the same ends, around a node between them: out at a
// port below the side's middle, over the top and down into the target. A
// point on a straight run (the stub end at (220, 10)) is no corner.
const RouterPlacement kRouted{{{200, 10}, {220, 10}, {240, 10}, {240, -60}, {-30, -60}, {-30, 100}, {0, 100}},
                              Point{100, -60}};
const Points kRoutedCorners{{200, 10}, {240, 10}, {240, -60}, {-30, -60}, {-30, 100}, {0, 100}};

// Free ends (0, 0) and (200, 80) with bends (100, 0) and (100, 80).
const ConnectorEnd kSource{{0, 0}, HandleSide::Top};
// The sides given for these two ends play no part in the expected values, which follow from the
// points and bends alone.
const ConnectorEnd kTarget{{200, 80}, HandleSide::Top};
// Together with the ends this makes a horizontal, a vertical and a horizontal segment of 100, 80
// and 100 units.
const Points kBends{{100, 0}, {100, 80}};

// The sources of points have a fixed rank: stored bends first, then the router's points, then the
// plain step route. Straight and Bezier connectors without bends have no segments to shift, so
// they give nothing.
TEST(ConnectorEditControls, SegmentCandidatesComeFromBendsOrTheStepRoute) {
    struct Case {
        const char* name;
        ConnectorEnd source;
        ConnectorEnd target;
        LineType lineType;
        Points bends;
        Points expected;
        // Comes last so that cases without a router can leave it out; it is then
        // value-initialised, with no points and no label.
        RouterPlacement placed;
    };
    const Case cases[] = {
        {"step route without bends: its ends and corners",
         kBackSource,
         kBackTarget,
         LineType::SmoothStep,
         {},
         kBackRoute},
        {"routed without bends: the drawn route's ends and corners",
         kBackSource,
         kBackTarget,
         LineType::SmoothStep,
         {},
         kRoutedCorners,
         kRouted},
        {"routed with a label place only: the step route",
         kBackSource,
         kBackTarget,
         LineType::SmoothStep,
         {},
         kBackRoute,
         {{}, Point{0, 0}}},
        {"bends win over the route",
         kSource,
         kTarget,
         LineType::SmoothStep,
         kBends,
         {{0, 0}, {100, 0}, {100, 80}, {200, 80}},
         kRouted},
        {"bends: the polyline, whatever the line type",
         kSource,
         kTarget,
         LineType::Bezier,
         kBends,
         {{0, 0}, {100, 0}, {100, 80}, {200, 80}}},
        {"straight without bends: none", kSource, kTarget, LineType::Straight, {}, {}},
        {"bezier without bends: none", kSource, kTarget, LineType::Bezier, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(segmentCandidates(c.source, c.target, c.lineType, c.bends, c.placed), c.expected);
    }
}

// A segment gets a band if it is at least 24 long and its ends differ by less than 0.5 across its
// direction. Bands keep the number of their segment when others are skipped, as in {0, 2} for
// bends 20 apart; a drag relies on that number to find its points.
TEST(ConnectorEditControls, BandsOnlyOnStraightSegmentsLongEnoughToGrab) {
    struct Case {
        const char* name;
        Points candidates;
        std::vector<SegmentBand> expected;
    };
    const Case cases[] = {
        // The two 20-unit stubs are too short; the three runs around get bands.
        {"step route around",
         kBackRoute,
         {{1, kV, {220, 0}, {220, 50}}, {2, kH, {220, 50}, {-20, 50}}, {3, kV, {-20, 50}, {-20, 100}}}},
        {"bends",
         {{0, 0}, {100, 0}, {100, 80}, {200, 80}},
         {{0, kH, {0, 0}, {100, 0}}, {1, kV, {100, 0}, {100, 80}}, {2, kH, {100, 80}, {200, 80}}}},
        {"bends 20 apart: no band between them",
         {{0, 0}, {100, 0}, {100, 20}, {200, 20}},
         {{0, kH, {0, 0}, {100, 0}}, {2, kH, {100, 20}, {200, 20}}}},
        {"exactly 24 long", {{0, 0}, {24, 0}}, {{0, kH, {0, 0}, {24, 0}}}},
        {"within half a unit of level",
         {{0, 0}, {50, 0.4}, {50.4, 100}},
         {{0, kH, {0, 0}, {50, 0.4}}, {1, kV, {50, 0.4}, {50.4, 100}}}},
        {"half a unit off: slanted, skipped", {{0, 0}, {50, 0.5}}, {}},
        {"diagonal", {{0, 0}, {100, 100}}, {}},
        {"a point on itself", {{0, 0}, {0, 0}, {0, 40}}, {{1, kV, {0, 0}, {0, 40}}}},
        {"nothing", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(segmentBands(c.candidates), c.expected);
    }
}

// Unlike bands, dots have no minimum length. A dot's index is the segment it sits on, which is
// also the position where insertBend puts the new bend.
TEST(ConnectorEditControls, AddBendDotsSitOnSegmentMiddlesOrTheLabelPoint) {
    struct Case {
        const char* name;
        ConnectorEnd source;
        ConnectorEnd target;
        LineType lineType;
        Points bends;
        std::vector<AddBendDot> expected;
        RouterPlacement placed;
    };
    // Half way along the router's points: the runs are 40, 70, 270, 160 and 30, together 570. At
    // 285, the first two have used 110, and 175 further left from (240, -60) is (65, -60). The
    // Bezier middle is (100, 50) because the opposite offsets of its two control points cancel
    // out.
    const Case cases[] = {
        {"bends: every segment's midpoint",
         kSource,
         kTarget,
         LineType::Straight,
         kBends,
         {{0, {50, 0}}, {1, {100, 40}}, {2, {150, 80}}}},
        {"close bends still get a dot between them",
         kSource,
         kTarget,
         LineType::SmoothStep,
         {{100, 0}, {100, 20}},
         {{0, {50, 0}}, {1, {100, 10}}, {2, {150, 50}}}},
        {"straight: the middle", kSource, kTarget, LineType::Straight, {}, {{0, {100, 40}}}},
        {"step route: its turn point", kBackSource, kBackTarget, LineType::SmoothStep, {}, {{0, {100, 50}}}},
        {"routed: where the router put its label",
         kBackSource,
         kBackTarget,
         LineType::SmoothStep,
         {},
         {{0, {100, -60}}},
         kRouted},
        {"routed without a label: half way along the route",
         kBackSource,
         kBackTarget,
         LineType::SmoothStep,
         {},
         {{0, {65, -60}}},
         {kRouted.points, std::nullopt}},
        // Half way along the curve: 0.125 S + 0.375 C1 + 0.375 C2 + 0.125 T.
        {"bezier: the curve's middle",
         {{0, 0}, HandleSide::Right},
         {{200, 100}, HandleSide::Left},
         LineType::Bezier,
         {},
         {{0, {100, 50}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(addBendDots(c.source, c.target, c.lineType, c.bends, c.placed), c.expected);
    }
}

// A control as "kind index (x, y)", for readable comparisons.
std::string describe(const ConnectorControl& control) {
    // Indexed by the enum's value, so the names must stay in the order of the control kinds; a new
    // kind needs an entry here.
    static const char* const kinds[] = {"band", "add", "bend", "end"};
    std::ostringstream out;
    out << kinds[static_cast<int>(control.kind)] << ' ' << control.index << " (" << control.position.x << ", "
        << control.position.y << ')';
    return out.str();
}

std::vector<std::string> describe(const std::vector<ConnectorControl>& controls) {
    std::vector<std::string> out;
    for (const auto& control : controls) out.push_back(describe(control));
    return out;
}

// The order is a contract: what comes later is drawn on top, and the hit test prefers it. Tests
// below also pick controls by position: with two bends, 0 to 2 are bands, 3 to 5 add-bend dots, 6
// and 7 bends, 8 and 9 the ends.
TEST(ConnectorEditControls, ControlsAreListedInDrawingOrder) {
    struct Case {
        const char* name;
        LineType lineType;
        Points bends;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"bends: bands, add-bend dots, bend dots, then the ends",
         LineType::Straight,
         kBends,
         {"band 0 (50, 0)", "band 1 (100, 40)", "band 2 (150, 80)", "add 0 (50, 0)", "add 1 (100, 40)",
          "add 2 (150, 80)", "bend 0 (100, 0)", "bend 1 (100, 80)", "end 0 (0, 0)", "end 1 (200, 80)"}},
        {"straight without bends: one add-bend dot and the ends",
         LineType::Straight,
         {},
         {"add 0 (100, 40)", "end 0 (0, 0)", "end 1 (200, 80)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(connectorControls(kSource, kTarget, c.lineType, c.bends)), c.expected);
    }
    // A band carries its segment, so a press on it knows what to shift.
    const auto controls = connectorControls(kSource, kTarget, LineType::Straight, kBends);
    EXPECT_EQ(controls[1].band, (SegmentBand{1, kV, {100, 0}, {100, 80}}));
}

// Where several controls are within reach, the one latest in the list wins, even if another is
// just as close. At (6, 6) both the first band and the source's end dot are hit, and the end dot
// is taken.
TEST(ConnectorEditControls, ThePointerTakesTheTopmostControlWithinReach) {
    const auto controls = connectorControls(kSource, kTarget, LineType::Straight, kBends);
    struct Case {
        const char* name;
        Point pointer;
        std::optional<std::string> expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The reach differs by kind: a band takes points up to 7 from its segment, a bend dot still
    // answers at 8.5 and an end dot at 9.5, but not at 10. At (210, 88) the pointer is beyond the
    // last segment's end, and a band doesn't extend past it.
    const Case cases[] = {
        {"on a horizontal band", {25, 0}, "band 0 (50, 0)"},
        {"at the band's edge, 7 off the segment", {25, 7}, "band 0 (50, 0)"},
        {"just outside the band", {25, 7.5}, std::nullopt},
        {"on a vertical band", {100, 60}, "band 1 (100, 40)"},
        {"past a band's end", {210, 80 + 8}, std::nullopt},
        {"an add-bend dot lies over its band", {50, 0}, "add 0 (50, 0)"},
        {"an add-bend dot's outline", {56, 0}, "add 0 (50, 0)"},
        {"a bend dot over the bands meeting there", {100, 5}, "bend 0 (100, 0)"},
        {"a bend dot's outline", {100, 88.5}, "bend 1 (100, 80)"},
        {"an end dot over the band beside it", {6, 6}, "end 0 (0, 0)"},
        {"an end dot's outline", {209.5, 80}, "end 1 (200, 80)"},
        {"beyond the end dot", {210, 80}, std::nullopt},
        {"far away", {400, 400}, std::nullopt},
        {"no number", {nan, 0}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto found = connectorControlAt(controls, c.pointer);
        // Turned into text so that a failure names the control that was found.
        EXPECT_EQ(found ? std::optional<std::string>(describe(*found)) : std::nullopt, c.expected);
    }
}

// A band's name depends on its orientation, and tooltips appear at the control's own position. The
// two end dots have a name for assistive tools but no tooltip.
TEST(ConnectorEditControls, ControlsNameThemselvesAndTellWhatDraggingDoes) {
    const auto controls = connectorControls(kSource, kTarget, LineType::Straight, kBends);
    struct Case {
        std::size_t control;
        std::string name;
        std::optional<ControlTooltip> tooltip;
    };
    const Case cases[] = {
        {0, "Move horizontal connection segment", ControlTooltip{"Drag segment", {50, 0}}},
        {1, "Move vertical connection segment", ControlTooltip{"Drag segment", {100, 40}}},
        {3, "Add bend", ControlTooltip{"Add bend", {50, 0}}},
        {7, "Move bend; double-click to remove bend", ControlTooltip{"Double-click to remove bend", {100, 80}}},
        {8, "Move connection source", std::nullopt},
        {9, "Move connection target", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(controlAccessibleName(controls[c.control]), c.name);
        EXPECT_EQ(controlTooltip(controls[c.control]), c.tooltip);
    }
}

// Segment i runs up to bend i, so a bend inserted at i lands before it: index 1 with (100, 40)
// goes between the two. An index past the end appends on insert, while move and remove return the
// bends unchanged, so a stale index does no harm.
TEST(ConnectorEditControls, BendEditsChangeTheWorkingBends) {
    struct Case {
        const char* name;
        Points result;
        Points expected;
    };
    const Case cases[] = {
        {"insert on the first segment", insertBend(kBends, 0, {50, 0}), {{50, 0}, {100, 0}, {100, 80}}},
        {"insert between the bends", insertBend(kBends, 1, {100, 40}), {{100, 0}, {100, 40}, {100, 80}}},
        {"insert on the last segment", insertBend(kBends, 2, {150, 80}), {{100, 0}, {100, 80}, {150, 80}}},
        {"insert past the end appends", insertBend(kBends, 9, {150, 80}), {{100, 0}, {100, 80}, {150, 80}}},
        {"insert into none", insertBend({}, 0, {100, 40}), {{100, 40}}},
        {"move the second", moveBend(kBends, 1, {120, 90}), {{100, 0}, {120, 90}}},
        {"move one that is not there", moveBend(kBends, 2, {120, 90}), kBends},
        {"remove the first", removeBend(kBends, 0), {{100, 80}}},
        {"remove the last one left", removeBend({{100, 80}}, 0), {}},
        {"remove one that is not there", removeBend(kBends, 5), kBends},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result, c.expected);
    }
}

// Only the pointer's movement across the segment counts. In the first case it goes from (100, 40)
// to (130, 10): the vertical run moves 30 right and the 30 up are ignored. The result lists bends
// alone, without the connector's two ends.
TEST(ConnectorEditControls, SegmentDragsShiftTheSegmentAndJogAtTheEnds) {
    const Points polyline{{0, 0}, {100, 0}, {100, 80}, {200, 80}};
    struct Case {
        const char* name;
        // Holds the grabbed band, the point where the press began and the points the connector had
        // then, so the shift is measured from the start of the drag.
        SegmentDrag drag;
        Point pointer;
        Points bends;
    };
    // For the first run, 20 down gives (0, 20) and (100, 20), and the old corner (100, 0) stays as
    // a bend leading back to the rest. An inner segment needs no such extra point, because its
    // neighbours simply grow or shrink.
    const Case cases[] = {
        // The vertical run between the bends moves bodily.
        {"middle segment 30 right",
         {{1, kV, {100, 0}, {100, 80}}, {100, 40}, polyline},
         {130, 10},
         {{130, 0}, {130, 80}}},
        // The first run keeps the source where it is attached: out and back.
        {"first segment 20 down",
         {{0, kH, {0, 0}, {100, 0}}, {50, 0}, polyline},
         {75, 20},
         {{0, 20}, {100, 20}, {100, 0}, {100, 80}}},
        {"last segment 10 up",
         {{2, kH, {100, 80}, {200, 80}}, {150, 80}, polyline},
         {150, 70},
         {{100, 0}, {100, 80}, {100, 70}, {200, 70}}},
        {"the only segment",
         {{0, kH, {0, 0}, {100, 0}}, {50, 0}, {{0, 0}, {100, 0}}},
         {50, -30},
         {{0, -30}, {100, -30}}},
        // A step route's long middle run: its corners become the bends.
        {"step route middle 30 down",
         {{2, kH, {220, 50}, {-20, 50}}, {100, 50}, kBackRoute},
         {90, 80},
         {{220, 0}, {220, 80}, {-20, 80}, {-20, 100}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(segmentDragBends(c.drag, c.pointer), c.bends);
    }
}

// One edge with stored bends and one without, so that both a changed list and a first bend can be
// tried.
Document edgesToEdit() {
    DiagramEdge bent = makeFreeEdge("bent", {0, 0}, {200, 80});
    bent.controlPoints = kBends;
    DiagramEdge step = makeFreeEdge("step", {0, 0}, {200, 80});
    return makeDocument({}, {bent, step});
}

// The batch a commit is expected to give: one edge update whose patch sets just the bends. An
// empty list is still set, which is how the removal of the last bend differs from no change.
std::vector<Operation> setBends(std::string edgeId, Points bends) {
    EdgePatch patch;
    patch.controlPoints = std::move(bends);
    return {op::UpdateEdge{std::move(edgeId), patch}};
}

// The new bends are compared with those stored for the edge, and equal lists give an empty batch,
// so a click leaves no change behind. An unknown edge has nothing to compare with, and its update
// is passed on.
TEST(ConnectorEditControls, CommitsBendsOnlyWhenTheyChanged) {
    struct Case {
        const char* name;
        std::string edgeId;
        Points bends;
        std::vector<Operation> expected;
    };
    const Case cases[] = {
        {"a moved bend", "bent", {{100, 0}, {120, 90}}, setBends("bent", {{100, 0}, {120, 90}})},
        {"a bend pressed and released in place", "bent", kBends, {}},
        {"the last bend removed", "bent", {}, setBends("bent", {})},
        {"a route without bends left without", "step", {}, {}},
        {"a first bend added", "step", {{50, 40}}, setBends("step", {{50, 40}})},
        // The store refuses it with its own message.
        {"an edge not in the document", "gone", {{1, 2}}, setBends("gone", {{1, 2}})},
    };
    const Document document = edgesToEdit();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(controlPointsOperations(document, c.edgeId, c.bends), c.expected);
    }
}

// Without a shift across the segment there must be no batch. For the first run, a shift of 0 would
// otherwise give (0, 0), (100, 0), (100, 0), (100, 80), with one corner twice.
TEST(ConnectorEditControls, ASegmentClickThatMovesNothingCommitsNothing) {
    const Document document = edgesToEdit();
    const SegmentDrag stepDrag{{2, kH, {220, 50}, {-20, 50}}, {100, 50}, kBackRoute};
    const SegmentDrag firstRun{{0, kH, {0, 0}, {100, 0}}, {50, 0}, {{0, 0}, {100, 0}, {100, 80}, {200, 80}}};
    struct Case {
        const char* name;
        // A reference, so the drags have to be named variables that outlive the table.
        const SegmentDrag& drag;
        Point pointer;
        std::vector<Operation> expected;
    };
    // Sliding from (100, 50) to (160, 50) follows the horizontal run, so its shift across is 0 and
    // it counts as a click.
    const Case cases[] = {
        // Neither fixes an automatic route into bends nor doubles points.
        {"step route clicked", stepDrag, {100, 50}, {}},
        {"step route slid along its own run", stepDrag, {160, 50}, {}},
        {"first run clicked", firstRun, {50, 0}, {}},
        {"pointer not finite", firstRun, {50, std::numeric_limits<double>::quiet_NaN()}, {}},
        {"step route dragged", stepDrag, {100, 80}, setBends("step", {{220, 0}, {220, 80}, {-20, 80}, {-20, 100}})},
        {"first run dragged", firstRun, {50, 20}, setBends("step", {{0, 20}, {100, 20}, {100, 0}, {100, 80}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The new bends come from the points kept in the drag, not from the edge, which is why
        // firstRun works on "step" although that edge has no bends stored.
        EXPECT_EQ(segmentDragOperations(document, "step", c.drag, c.pointer), c.expected);
    }
}

// Runs the drag's batch through the engine, to show that the update is accepted and reaches the
// edge. The run at x 100 moves by 130 - 100 = 30, and edges[0] is "bent", the first edge in the
// document.
TEST(ConnectorEditControls, SegmentDragResultAppliesAsTheEdgesBends) {
    const Document document = edgesToEdit();
    const SegmentDrag drag{{1, kV, {100, 0}, {100, 80}}, {100, 40}, {{0, 0}, {100, 0}, {100, 80}, {200, 80}}};
    const BatchResult result = applyOperationBatch(document, segmentDragOperations(document, "bent", drag, {130, 40}));
    EXPECT_EQ(result.document.edges[0]->controlPoints, (Points{{130, 0}, {130, 80}}));
}

}  // namespace
}  // namespace quillory
