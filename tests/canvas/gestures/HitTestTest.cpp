/*
 * Checks which control of the selected nodes lies under a point, for resizing and for rounding
 * corners, and how the changes of a running gesture are laid over a document. The hit tests take
 * the drawn scene with a map from node id to place in it, plus the selected ids in order, and
 * search those ids from the last to the first. The overlay returns a changed document and leaves
 * the stored one as it was.
 */
#include "canvas/gestures/HitTest.h"

#include <gtest/gtest.h>

#include "canvas/gestures/GestureOverlay.h"
#include "support/DocumentBuilder.h"

namespace quillory {
namespace {

using testing::makeDocument;
using testing::makeNode;

// Node a at (100, 100) sized 180 × 90 and node b overlapping its right
// half; both selected, b last; c selected in the list but not in the scene.
struct Fixture {
    CanvasScene scene;
    std::unordered_map<std::string, std::size_t> index;

    // Node a covers 100..280 and b 200..380, both 100..190 in height. The index is filled once the
    // scene is complete because it stores places in scene.nodes; adding or reordering entries
    // afterwards would make ids lead to the wrong node.
    Fixture() {
        auto b = makeNode("b", 200, 100);
        b.type = NodeType::Ellipse;
        scene = buildCanvasScene(makeDocument({makeNode("a", 100, 100), b}));
        for (std::size_t i = 0; i < scene.nodes.size(); ++i) {
            scene.nodes[i].selected = true;
            index.emplace(scene.nodes[i].id, i);
        }
    }
    IndexedScene indexed() const { return {scene, index}; }
};

TEST(HitTest, ResizeControlsOfSelectedNodesTheLastSelectedOnTop) {
    struct Case {
        const char* name;
        std::vector<std::string> selected;
        Point point;
        std::optional<std::pair<std::string, ResizeControl>> expected;
    };
    // From a's left side at x = 100, a point at 94 is 6 away and hits, while 92 is 8 away and
    // misses. (280, 100) is both a's top-right corner and a point on b's top side, so there the
    // order of selection alone decides.
    const Case cases[] = {
        {"left side", {"a"}, {100, 140}, std::pair{std::string("a"), ResizeControl::Left}},
        {"within the band outside", {"a"}, {94, 140}, std::pair{std::string("a"), ResizeControl::Left}},
        {"beyond the band", {"a"}, {92, 140}, std::nullopt},
        {"top-left corner", {"a"}, {103, 96}, std::pair{std::string("a"), ResizeControl::TopLeft}},
        {"bottom side", {"a"}, {150, 190}, std::pair{std::string("a"), ResizeControl::Bottom}},
        {"body takes none", {"a"}, {150, 140}, std::nullopt},
        {"unselected takes none", {}, {100, 140}, std::nullopt},
        {"missing ids are passed over", {"a", "c"}, {100, 140}, std::pair{std::string("a"), ResizeControl::Left}},
        // a's right side lies inside b; b, selected last, wins at its left side.
        {"last selected wins", {"a", "b"}, {200, 150}, std::pair{std::string("b"), ResizeControl::Left}},
        // a's body there takes no control, so the search goes on to b.
        {"a body passes the point on", {"b", "a"}, {200, 150}, std::pair{std::string("b"), ResizeControl::Left}},
        // Where the bands of both meet, the last selected wins.
        {"both bands, b last", {"a", "b"}, {280, 100}, std::pair{std::string("b"), ResizeControl::Top}},
        {"both bands, a last", {"b", "a"}, {280, 100}, std::pair{std::string("a"), ResizeControl::TopRight}},
    };
    const Fixture fixture;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(resizeControlAt(fixture.indexed(), c.selected, c.point), c.expected);
    }
}

TEST(HitTest, RadiusButtonsOfRoundableSelectedNodes) {
    Fixture fixture;
    const auto* a = std::get_if<DiagramNodeEntryData>(&fixture.scene.nodes[0].data);
    ASSERT_TRUE(a);
    const Point anchor = cornerRadiusAnchor(a->nodeType, {180, 90}, RadiusCorner::BottomRight, a->cornerRadius);
    // The anchor is relative to the node, so a's position (100, 100) is added to get a point on
    // the canvas.
    const Point button{100 + anchor.x, 100 + anchor.y};
    EXPECT_EQ(radiusControlAt(fixture.indexed(), {"a"}, button),
              (std::pair{std::string("a"), RadiusCorner::BottomRight}));
    // (4, 5) off the centre, about 6.4 away, still hits; (6, 6), about 8.5 away, does not.
    EXPECT_EQ(radiusControlAt(fixture.indexed(), {"a"}, {button.x + 4, button.y + 5}),
              (std::pair{std::string("a"), RadiusCorner::BottomRight}));
    EXPECT_FALSE(radiusControlAt(fixture.indexed(), {"a"}, {button.x + 6, button.y + 6}));
    EXPECT_FALSE(radiusControlAt(fixture.indexed(), {}, button));
    // An ellipse has no corner to round.
    EXPECT_FALSE(hasCornerRadiusControls(NodeType::Ellipse));
    // The id is still in the list passed in, but its scene entry is no longer marked selected, and
    // that alone takes the button away.
    fixture.scene.nodes[0].selected = false;
    EXPECT_FALSE(radiusControlAt(fixture.indexed(), {"a"}, button));
}

TEST(GestureOverlay, AppliedToACopySharingWhatIsDrawnAsStored) {
    auto c = makeNode("c", 600, 0);
    c.data.cornerRadius = 12;
    const Document stored = makeDocument({makeNode("a", 0, 0), makeNode("b", 300, 0), c});
    GestureOverlay overlay;
    EXPECT_TRUE(overlay.empty());
    overlay.positions["a"] = {40, 20};
    overlay.sizes["b"] = {200, 100};
    overlay.radii["c"] = 12;  // as stored: nothing to draw
    overlay.bends["e"] = {{1, 2}};
    EXPECT_TRUE(overlay.changesNodes());

    const Document drawn = overlay.applied(stored);
    EXPECT_EQ(drawn.nodes[0]->position, (Point{40, 20}));
    EXPECT_EQ(drawn.nodes[1]->size, (Size{200, 100}));
    // Nodes are held by pointer, so this compares addresses: c is shared with the stored document,
    // not copied.
    EXPECT_EQ(drawn.nodes[2], stored.nodes[2]);
    EXPECT_EQ(stored.nodes[0]->position, (Point{0, 0}));
    EXPECT_EQ(stored.nodes[1]->size, makeNode("b", 0, 0).size);

    // Drops the positions, sizes and radii but keeps the bend of "e". The overlay is therefore not
    // empty, yet the nodes it yields are the stored ones again, pointer for pointer.
    overlay.clearNodes();
    EXPECT_FALSE(overlay.changesNodes());
    EXPECT_FALSE(overlay.empty());
    EXPECT_EQ(overlay.applied(stored).nodes, stored.nodes);
}

}  // namespace
}  // namespace quillory
