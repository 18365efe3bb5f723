// The canvas view on a real Document store in an offscreen window: what it
// draws, the stamp it publishes, the view gestures and its chrome.

#include "canvas/view/CanvasView.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <random>

#include "CanvasTestSupport.h"
#include "canvas/view/CanvasMiniMap.h"
#include "canvas/view/CanvasZoomControls.h"
#include "canvas/view/CanvasItems.h"
#include "canvas/view/ConnectModeChip.h"
#include "canvas/gestures/ConnectorEditControls.h"
#include "canvas/model/ConnectorPath.h"
#include "canvas/paint/DisplayList.h"
#include "canvas/model/HandleSide.h"
#include "canvas/model/NodeShapeGeometry.h"
#include "document/testing/SampleDocument.h"
#include "export/RenderReadiness.h"
#include "lib/files/DesktopHostServices.h"
#include "store/DocumentStore.h"
#include "store/StoreTestSupport.h"
#include "support/DocumentBuilder.h"
#include "support/GoldenImage.h"

namespace quillory {

// Boxes read as boxes in failure messages.
void PrintTo(const NodeBox& box, std::ostream* out) {
    *out << "(" << box.position.x << ", " << box.position.y << ") " << box.size.width << " x " << box.size.height;
}

namespace {

using testing::makeDocument;
using testing::makeEdge;
using testing::makeFreeEdge;
using testing::makeGroup;
using testing::makeNode;

template <typename T>
void finish(const QFuture<T>& future) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 20000));
}

class CanvasViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        view_.resize(1440, 900);
        view_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view_));
    }

    void load(const Document& document) { store_.load(document); }

    DesktopHostServices host_;
    DocumentStore store_{host_};
    CanvasView view_{store_};
};

Json ops(const char* text) { return Json::parse(text); }

// The pure route of a drawn connector, worked out from the scene entry.
std::optional<std::string> pureRoute(const CanvasScene& scene, const ConnectorEntry& entry) {
    const auto end = [&](const std::string& id,
                         const std::optional<std::string>& handle) -> std::optional<ConnectorEnd> {
        for (const auto& node : scene.nodes) {
            if (node.id != id) continue;
            if (node.type == kFreeEndpointEntryType)
                return ConnectorEnd{{node.position.x + 0.5, node.position.y + 0.5}};
            const auto side = handle ? parseHandleSide(*handle) : std::optional<HandleSide>(HandleSide::Top);
            if (!side) return std::nullopt;
            return ConnectorEnd{attachmentPoint(node.position, {node.width, node.height}, *side), *side};
        }
        return std::nullopt;
    };
    const auto source = end(entry.source, entry.sourceHandle);
    const auto target = end(entry.target, entry.targetHandle);
    if (!source || !target) return std::nullopt;
    return pathText(connectorRoute(*source, *target, entry.data.lineType, entry.data.controlPoints).path);
}

TEST_F(CanvasViewTest, DrawsTheScenesEntriesInOrderAndEveryRoute) {
    DiagramNode child = makeNode("child", 40, 40, 100, 60);
    child.parentId = "parent";
    DiagramEdge center = makeEdge("center", "a", "b");
    center.sourceHandle = "center";
    DiagramEdge bent = makeEdge("bent", "a", "b");
    bent.controlPoints = std::vector<Point>{{250, -100}, {300, 200}};
    bent.lineType = LineType::Bezier;
    DiagramEdge curve = makeEdge("curve", "b", "a");
    curve.lineType = LineType::Bezier;
    DiagramEdge straight = makeFreeEdge("straight", {-100, 400}, {300, 420});
    straight.lineType = LineType::Straight;
    struct Case {
        const char* name;
        Document document;
        std::vector<std::string> drawnNodes;
        std::vector<std::string> drawnConnectors;
    };
    const std::vector<Case> cases = {
        {"FramesAnchorsThenNodes",
         makeDocument({makeNode("a", 0, 0), makeNode("b", 400, 100)}, {makeEdge("ab", "a", "b"), bent, curve, straight},
                      {makeGroup("g", {"a", "b"}), makeGroup("empty", {})}),
         {"__group_g", "__edge_endpoint_straight_source", "__edge_endpoint_straight_target", "a", "b"},
         {"ab", "bent", "curve", "straight"}},
        {"AChildAboveItsParentWhateverTheOrder",
         makeDocument({child, makeNode("parent", 0, 0), makeNode("other", 600, 0)}),
         {"parent", "other", "child"},
         {}},
        {"ASideThatNamesNoHandleIsNotDrawn",
         makeDocument({makeNode("a", 0, 0), makeNode("b", 400, 100)}, {center, makeEdge("ab", "a", "b")}),
         {"a", "b"},
         {"ab"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(c.document);
        EXPECT_EQ(view_.drawnNodeIds(), c.drawnNodes);
        std::vector<std::string> connectors;
        for (const auto& [id, path] : view_.drawnConnectorPaths()) {
            connectors.push_back(id);
            const auto entry = std::find_if(view_.shownScene().connectors.begin(), view_.shownScene().connectors.end(),
                                            [&](const ConnectorEntry& e) { return e.id == id; });
            ASSERT_NE(entry, view_.shownScene().connectors.end());
            EXPECT_EQ(path, pureRoute(view_.shownScene(), *entry)) << id;
        }
        EXPECT_EQ(connectors, c.drawnConnectors);
    }
}

TEST_F(CanvasViewTest, AConnectorToNoHandleIsReportedMissing) {
    DiagramEdge center = makeEdge("center", "a", "b");
    center.targetHandle = "center";
    const Document document = makeDocument({makeNode("a", 0, 0), makeNode("b", 400, 100)}, {center});
    load(document);
    const ReadinessResult result = checkReadiness(store_.document(), {}, view_.renderSnapshot());
    EXPECT_EQ(result.problems, std::vector<std::string>{"missing edges: center"});
}

TEST_F(CanvasViewTest, StampFollowsCommitsUndoAndThemes) {
    Document document = makeDocument({makeNode("a", 0, 0)});
    document.appearance.theme = Theme::App;
    document.appearance.background = {BackgroundType::Custom, "not a colour"};
    load(document);
    struct Step {
        const char* name;
        std::function<void()> act;
        std::string revision;
        std::string theme;
        std::string background;
    };
    const std::vector<Step> steps = {
        {"Loaded", [] {}, "0", "light", "not a colour"},
        {"Committed",
         [&] { finish(store_.commit(ops(R"([{"type":"moveNode","nodeId":"a","position":{"x":50,"y":0}}])"))); }, "1",
         "light", "not a colour"},
        {"AppThemeDark", [&] { view_.setAppTheme(ResolvedTheme::Dark); }, "1", "dark", "not a colour"},
        {"ThemeBackground",
         [&] {
             finish(store_.commit(ops(
                 R"([{"type":"setDocumentMetadata","patch":{"appearance":{"theme":"app","background":{"type":"theme"}}}}])")));
         },
         "2", "dark", "#0f172a"},
        {"Undone", [&] { store_.undo(); }, "3", "dark", "not a colour"},
        {"AppThemeLight", [&] { view_.setAppTheme(ResolvedTheme::Light); }, "3", "light", "not a colour"},
        {"Redone", [&] { store_.redo(); }, "4", "light", "#ffffff"},
    };
    std::uint64_t generation = view_.renderStamp().displayGeneration;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        const RenderStampText stamp = toText(view_.renderStamp().stamp);
        EXPECT_EQ(stamp.documentId, "diagram_test");
        EXPECT_EQ(stamp.documentRevision, step.revision);
        EXPECT_EQ(stamp.diagramTheme, step.theme);
        EXPECT_EQ(stamp.diagramBackground, step.background);
        EXPECT_GE(view_.renderStamp().displayGeneration, generation);
        generation = view_.renderStamp().displayGeneration;
        ReadinessExpectation expectation{*parseResolvedTheme(step.theme), step.background};
        EXPECT_TRUE(checkReadiness(store_.document(), expectation, view_.renderSnapshot()).ready);
    }
}

TEST_F(CanvasViewTest, APinnedDocumentIsShownWithoutTouchingTheStore) {
    load(makeDocument({makeNode("a", 0, 0)}));
    const std::uint64_t before = view_.renderStamp().displayGeneration;
    // The same id and revision, other content and overrides.
    Document preview = makeDocument({makeNode("p", 0, 0), makeNode("q", 300, 0)});
    view_.pinDocument(preview, Theme::Dark, Background{BackgroundType::Transparent, {}});
    EXPECT_TRUE(view_.pinned());
    EXPECT_GT(view_.renderStamp().displayGeneration, before);
    EXPECT_TRUE(view_.renderStamp().pinned);
    EXPECT_EQ(view_.drawnNodeIds(), (std::vector<std::string>{"p", "q"}));
    EXPECT_EQ(toText(view_.renderStamp().stamp).diagramTheme, "dark");
    EXPECT_EQ(toText(view_.renderStamp().stamp).diagramBackground, "transparent");
    EXPECT_EQ(store_.document().nodes.size(), 1u);

    // Changes to the store wait behind the pin; gestures are refused.
    finish(store_.commit(ops(R"([{"type":"moveNode","nodeId":"a","position":{"x":50,"y":0}}])")));
    EXPECT_EQ(view_.drawnNodeIds(), (std::vector<std::string>{"p", "q"}));
    const double zoom = view_.zoom();
    QWheelEvent wheel(QPointF(100, 100), view_.mapToGlobal(QPointF(100, 100)), {}, QPoint(0, 240), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view_.viewport(), &wheel);
    EXPECT_EQ(view_.zoom(), zoom);

    view_.unpin();
    EXPECT_FALSE(view_.pinned());
    EXPECT_EQ(view_.drawnNodeIds(), std::vector<std::string>{"a"});
    EXPECT_EQ(toText(view_.renderStamp().stamp).documentRevision, "1");
    EXPECT_EQ(view_.nodeItem("a")->pos(), QPointF(50, 0));
}

TEST_F(CanvasViewTest, ControlWheelZoomsAroundThePointerWithinLimits) {
    load(makeDocument({makeNode("a", 0, 0)}));
    view_.setZoom(1);
    view_.centreOn({0, 0});
    struct Case {
        const char* name;
        int angle;  // eighths of a degree; 120 is one notch
        Qt::KeyboardModifiers modifiers;
        double zoom;
    };
    const std::vector<Case> cases = {
        {"OneNotchIn", 120, Qt::ControlModifier, 1.2},
        {"OneNotchOut", -120, Qt::ControlModifier, 1.0},
        {"ClampedAtTheTop", 120 * 40, Qt::ControlModifier, kMaxZoom},
        {"ClampedAtTheBottom", -120 * 80, Qt::ControlModifier, kMinZoom},
        {"PlainWheelPans", 120, Qt::NoModifier, kMinZoom},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QPointF pointer(300, 200);
        const QPointF underPointer = view_.mapToScene(pointer.toPoint());
        const QPointF centre = view_.viewCentre();
        QWheelEvent wheel(pointer, view_.mapToGlobal(pointer), {}, QPoint(0, c.angle), Qt::NoButton, c.modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(view_.viewport(), &wheel);
        EXPECT_NEAR(view_.zoom(), c.zoom, 1e-9);
        if (c.modifiers == Qt::ControlModifier) {
            // The canvas point under the pointer stays there (within the
            // view's whole-pixel scrolling).
            EXPECT_NEAR(QLineF(view_.mapToScene(pointer.toPoint()), underPointer).length(), 0, 2 / view_.zoom());
        } else {
            EXPECT_LT(view_.viewCentre().y(), centre.y());
        }
    }
}

TEST_F(CanvasViewTest, ZoomButtonsFitAndMiniMapMoveTheView) {
    load(makeDocument({makeNode("a", 0, 0), makeNode("b", 3000, 1600)}));
    view_.setZoom(1);
    view_.centreOn({0, 0});
    QTest::mouseClick(view_.zoomControls()->zoomInButton(), Qt::LeftButton);
    EXPECT_NEAR(view_.zoom(), 1.2, 1e-9);
    QTest::mouseClick(view_.zoomControls()->zoomOutButton(), Qt::LeftButton);
    QTest::mouseClick(view_.zoomControls()->zoomOutButton(), Qt::LeftButton);
    EXPECT_NEAR(view_.zoom(), 1 / 1.2, 1e-9);

    QTest::mouseClick(view_.zoomControls()->fitViewButton(), Qt::LeftButton);
    // The fit moves there over a quarter second.
    EXPECT_TRUE(view_.animating());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view_.animating(); }, 5000));
    const QRectF content = view_.contentBounds();
    EXPECT_TRUE(view_.visibleCanvasRect().contains(content));
    EXPECT_NEAR(view_.viewCentre().x(), content.center().x(), 1e-6);
    // The padding: the content fills the view up to 1 / 1.18 along its tighter axis.
    const QRectF visible = view_.visibleCanvasRect();
    EXPECT_NEAR(std::max(content.width() / visible.width(), content.height() / visible.height()), 1 / 1.18, 1e-3);

    CanvasMiniMap* map = view_.miniMap();
    const QPointF target(3090, 1645);  // the middle of node b
    const QPoint onMap = map->widgetPoint(target).toPoint();
    const QPointF expected = map->canvasPoint(onMap);
    QTest::mouseClick(map, Qt::LeftButton, {}, onMap);
    EXPECT_NEAR(view_.viewCentre().x(), expected.x(), 1e-6);
    EXPECT_NEAR(view_.viewCentre().y(), expected.y(), 1e-6);
    EXPECT_LT(QLineF(view_.viewCentre(), target).length(), 40);
}

TEST_F(CanvasViewTest, DraggingEmptyCanvasPansAndDoubleClickZoomsIn) {
    load(makeDocument({makeNode("a", 0, 0)}));
    view_.setZoom(1);
    view_.centreOn({1000, 1000});  // nothing under the pointer
    QTest::mousePress(view_.viewport(), Qt::LeftButton, {}, QPoint(400, 400));
    QTest::mouseMove(view_.viewport(), QPoint(450, 380));
    QTest::mouseRelease(view_.viewport(), Qt::LeftButton, {}, QPoint(450, 380));
    EXPECT_NEAR(view_.viewCentre().x(), 950, 1e-9);
    EXPECT_NEAR(view_.viewCentre().y(), 1020, 1e-9);
    QTest::mouseDClick(view_.viewport(), Qt::LeftButton, {}, QPoint(400, 400));
    EXPECT_GT(view_.zoom(), 1);
}

// The editor shows its window first and opens the file a moment later: the
// first document opened into a canvas shown empty is fitted into view, while
// shapes a person draws into the empty canvas leave the view alone.
TEST(CanvasFirstFitTest, FitsTheFirstOpenedDocumentButNotHandDrawnShapes) {
    const char* addFar = R"([{"type":"addNode","node":{"id":"far","label":"Far","position":{"x":5000,"y":4000}}}])";
    const auto byAgent = [addFar](DocumentStore& store) {
        CommitOptions options;
        options.source = ChangeSource::Agent;
        finish(store.commitWithOptions(ops(addFar), options));
    };
    struct Case {
        const char* name;
        std::function<void(DocumentStore&)> act;
        bool fitted;
    };
    const Case cases[] = {
        {"opened after the window appeared",
         [](DocumentStore& store) { store.load(makeDocument({makeNode("far", 5000, 4000)})); }, true},
        {"drawn by hand into the empty canvas", [addFar](DocumentStore& store) { finish(store.commit(ops(addFar))); },
         false},
        {"created by an agent: opened empty, then filled by its batch",
         [byAgent](DocumentStore& store) {
             store.load(makeDocument({}));
             byAgent(store);
         },
         true},
        {"an empty document opened, then drawn into by hand",
         [addFar](DocumentStore& store) {
             store.load(makeDocument({}));
             finish(store.commit(ops(addFar)));
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DesktopHostServices host;
        DocumentStore store{host};
        CanvasView view{store};
        view.resize(1200, 800);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        QCoreApplication::processEvents();
        const double zoomBefore = view.zoom();
        c.act(store);
        QCoreApplication::processEvents();
        ASSERT_EQ(store.document().nodes.size(), 1U);
        const QRectF visible = view.mapToScene(view.viewport()->rect()).boundingRect();
        EXPECT_EQ(visible.contains(QPointF(5090, 4045)), c.fitted) << visible.x() << "," << visible.y();
        if (!c.fitted) {
            EXPECT_EQ(view.zoom(), zoomBefore);
        }
    }
}

TEST_F(CanvasViewTest, EmptyStateShowsOnlyWithoutNodesAndConnectors) {
    struct Step {
        const char* name;
        const char* operations;
        bool visible;
    };
    const std::vector<Step> steps = {
        {"Empty", nullptr, true},
        {"ConnectorWithTwoFreeEnds",
         R"([{"type":"addEdge","edge":{"id":"e","sourcePoint":{"x":0,"y":0},"targetPoint":{"x":90,"y":0}}}])", false},
        {"ConnectorDeleted", R"([{"type":"deleteEdge","edgeId":"e"}])", true},
        {"NodeAdded", R"([{"type":"addNode","node":{"id":"n","label":"N"}}])", false},
    };
    load(makeDocument({}));
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.operations) finish(store_.commit(ops(step.operations)));
        EXPECT_EQ(view_.emptyMessageVisible(), step.visible);
    }
}

// Everything the view draws, in drawing order.
std::vector<std::string> drawing(const CanvasView& view) {
    std::vector<std::string> items;
    for (const CanvasItem* item : view.itemsInDrawingOrder()) items.push_back(testing::describe(*item));
    return items;
}

// Share of pixels that differ clearly between two pictures of one size.
double differingShare(const QImage& a, const QImage& b) {
    const QImage left = a.convertToFormat(QImage::Format_ARGB32);
    const QImage right = b.convertToFormat(QImage::Format_ARGB32);
    if (left.size() != right.size()) return 1;
    long differing = 0;
    for (int y = 0; y < left.height(); ++y) {
        const auto* l = reinterpret_cast<const QRgb*>(left.constScanLine(y));
        const auto* r = reinterpret_cast<const QRgb*>(right.constScanLine(y));
        for (int x = 0; x < left.width(); ++x) {
            const int most = std::max({std::abs(qRed(l[x]) - qRed(r[x])), std::abs(qGreen(l[x]) - qGreen(r[x])),
                                       std::abs(qBlue(l[x]) - qBlue(r[x]))});
            if (most > 48) ++differing;
        }
    }
    return static_cast<double>(differing) / (left.width() * left.height());
}

// What the window shows: the viewport painted as on screen.
QImage shownPixels(CanvasView& view) { return view.viewport()->grab().toImage(); }

TEST_F(CanvasViewTest, IncrementalUpdatesDrawWhatAFreshViewDraws) {
    testing::SampleDocumentOptions options;
    options.nodeCount = 40;
    options.edgeCount = 120;
    options.groupCount = 4;
    load(testing::makeSampleDocument(options));
    // The zoom stays put from here on, so the pictures are only ever
    // repainted where something changed or a pan uncovered.
    view_.setZoom(0.35);
    view_.centreOn(QPointF(500, 500));
    std::mt19937 random(7);
    const auto pick = [&random](std::size_t size) {
        return std::uniform_int_distribution<std::size_t>(0, size - 1)(random);
    };
    const auto nodeId = [&] { return store_.document().nodes[pick(store_.document().nodes.size())]->id; };
    const auto edgeId = [&] { return store_.document().edges[pick(store_.document().edges.size())]->id; };
    const auto coordinate = [&] { return static_cast<double>(pick(2000)) - 500; };
    const std::vector<std::string> colours = {"#ef4444", "rgba(0, 128, 0, 0.5)", "nonsense", "#12345"};
    const std::vector<std::string> sides = {"top", "right", "left-source", "bottom", "center"};
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        Json batch = Json::array();
        const std::size_t kind = pick(9);
        if (kind == 0) {
            batch.push_back(
                {{"type", "moveNode"}, {"nodeId", nodeId()}, {"position", {{"x", coordinate()}, {"y", coordinate()}}}});
        } else if (kind == 1) {
            batch.push_back({{"type", "resizeNode"},
                             {"nodeId", nodeId()},
                             {"size", {{"width", 80 + pick(300)}, {"height", 48 + pick(200)}}}});
        } else if (kind == 2) {
            batch.push_back({{"type", "updateNode"},
                             {"nodeId", nodeId()},
                             {"patch",
                              {{"label", "Label " + std::to_string(round)},
                               {"style", {{"fill", colours[pick(colours.size())]}}}}}});
        } else if (kind == 3 && store_.document().nodes.size() > 5) {
            batch.push_back({{"type", "deleteNode"}, {"nodeId", nodeId()}});
        } else if (kind == 4 && !store_.document().edges.empty()) {
            batch.push_back({{"type", "deleteEdge"}, {"edgeId", edgeId()}});
        } else if (kind == 5) {
            batch.push_back({{"type", "addEdge"}, {"edge", {{"sourceNodeId", nodeId()}, {"targetNodeId", nodeId()}}}});
        } else if (kind == 6 && !store_.document().edges.empty()) {
            batch.push_back({{"type", "updateEdge"},
                             {"edgeId", edgeId()},
                             {"patch",
                              {{"sourceHandle", sides[pick(sides.size())]},
                               {"controlPoints", Json::array({{{"x", coordinate()}, {"y", coordinate()}}})}}}});
        } else if (kind == 7) {
            store_.undo();
        } else if (kind == 8 && round % 2 == 0) {
            // A pan by the wheel keeps what is painted and paints the strip
            // it uncovers.
            QWheelEvent wheel(QPointF(700, 400), view_.mapToGlobal(QPointF(700, 400)), QPoint(), QPoint(-120, 120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(view_.viewport(), &wheel);
        } else {
            batch.push_back({{"type", "addNode"},
                             {"node", {{"label", "New"}, {"position", {{"x", coordinate()}, {"y", coordinate()}}}}}});
        }
        if (!batch.empty()) {
            const auto future = store_.commit(batch);
            finish(future);
        }
        CanvasView fresh(store_);
        ASSERT_EQ(drawing(view_), drawing(fresh));
        ASSERT_EQ(view_.renderSnapshot().edgePaths.size(), fresh.renderSnapshot().edgePaths.size());
        if (round % 2 == 0) continue;
        // The pixels too: nothing left behind where an item was, nothing
        // missing where one came. Items changed lately may cross other
        // connectors in another order, which a few pixels show.
        fresh.resize(view_.size());
        fresh.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&fresh));
        QApplication::processEvents();
        fresh.setZoom(view_.zoom());
        fresh.centreOn(view_.viewCentre());
        EXPECT_LT(differingShare(shownPixels(view_), shownPixels(fresh)), 0.001);
    }
}

TEST_F(CanvasViewTest, BadDocumentsAreDrawnWithoutCrashing) {
    DiagramNode far = makeNode("far", 1e15, -1e15);
    DiagramNode flat = makeNode("flat", 0, 0, 0, 0, NodeType::Diamond);
    flat.label = "Zero";
    DiagramNode colours = makeNode("colours", 200, 0, 180, 90, NodeType::Note);
    colours.style.fill = "rgb(1, 2)";
    colours.style.stroke = "#ggg";
    colours.style.textColor = "";
    DiagramNode longLabel = makeNode("long", 400, 0, 80, 48, NodeType::Cloud);
    longLabel.label = std::string(1000, 'W');
    DiagramNode selfParent = makeNode("loop1", 600, 0);
    selfParent.parentId = "loop2";
    DiagramNode otherParent = makeNode("loop2", 800, 0);
    otherParent.parentId = "loop1";
    DiagramEdge toFar = makeEdge("toFar", "flat", "far");
    toFar.label = std::string(1000, 'x');
    toFar.style.stroke = "bogus";
    toFar.style.strokeWidth = 0;
    Document document = makeDocument({far, flat, colours, longLabel, selfParent, otherParent}, {toFar},
                                     {makeGroup("g", {"far", "flat"})});
    document.appearance.background = {BackgroundType::Custom, "hsl(0 0% 0%"};
    // Pinned: a preview reaches the canvas without the store's validation.
    view_.pinDocument(document);
    const ReadinessResult result =
        checkReadiness(document, {ResolvedTheme::Light, "hsl(0 0% 0%"}, view_.renderSnapshot());
    EXPECT_TRUE(result.ready) << (result.problems.empty() ? "" : result.problems.front());
    // The unreadable colours fall back to the roles' defaults.
    const auto& primitives = view_.nodeItem("colours")->displayList().primitives;
    const auto* body = std::get_if<PathPrimitive>(&primitives[1].content);
    ASSERT_NE(body, nullptr);
    ASSERT_TRUE(body->fill.has_value());
    EXPECT_EQ(body->fill->name(), QStringLiteral("#fff7c2"));
    view_.setZoom(0.35);
    view_.centreOn(QPointF(500, 500));
    EXPECT_GE(view_.zoom(), kMinZoom);
    QImage image(view_.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    view_.viewport()->render(&image);
    testing::paintCanvas(view_, QRectF(-100, -100, 1200, 400));
}

// --- Selection and node drags, with real mouse events ------------------------

// Sends one mouse event to the view's viewport, as the window would.
void sendMouse(CanvasView& view, QEvent::Type type, QPointF scenePoint, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QPointF point = view.mapFromScene(scenePoint);
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, point, view.viewport()->mapToGlobal(point), button, buttons, modifiers);
    QApplication::sendEvent(view.viewport(), &event);
}

void click(CanvasView& view, QPointF scenePoint, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    sendMouse(view, QEvent::MouseButtonPress, scenePoint, Qt::LeftButton, modifiers);
    sendMouse(view, QEvent::MouseButtonRelease, scenePoint, Qt::NoButton, modifiers);
}

// A drag with the left button held, in a few steps.
void drag(CanvasView& view, QPointF from, QPointF to, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    sendMouse(view, QEvent::MouseButtonPress, from, Qt::LeftButton, modifiers);
    constexpr int kSteps = 4;
    for (int step = 1; step <= kSteps; ++step) {
        sendMouse(view, QEvent::MouseMove, from + (to - from) * step / kSteps, Qt::LeftButton, modifiers);
    }
    sendMouse(view, QEvent::MouseButtonRelease, to, Qt::NoButton, modifiers);
}

class CanvasEditingTest : public CanvasViewTest {
protected:
    void SetUp() override {
        CanvasViewTest::SetUp();
        // a and b side by side, c below; a → b and b → c.
        load(makeDocument({makeNode("a", 0, 0), makeNode("b", 300, 0), makeNode("c", 300, 300)},
                          {makeEdge("ab", "a", "b"), makeEdge("bc", "b", "c")}));
        view_.setZoom(1);
        view_.centreOn(QPointF(300, 200));
        QObject::connect(&view_, &CanvasView::selectionChanged, [this] { ++selectionSignals_; });
    }

    std::pair<std::vector<std::string>, std::vector<std::string>> selection() const {
        return {view_.selectedNodeIds(), view_.selectedEdgeIds()};
    }

    // Waits until the store has no batch left to run.
    void settle() {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !store_.busy(); }, 20000));
        QApplication::processEvents();
    }

    Point position(const std::string& id) const {
        for (const auto& node : store_.document().nodes) {
            if (node->id == id) return node->position;
        }
        return {NAN, NAN};
    }

    int selectionSignals_ = 0;
};

using Ids = std::vector<std::string>;

TEST_F(CanvasEditingTest, ClicksSelectToggleAndClear) {
    struct Step {
        const char* name;
        QPointF point;
        Qt::KeyboardModifiers modifiers;
        Ids nodes;
        Ids edges;
    };
    const QPointF onA(90, 45), onB(390, 45), onAb(240, 45), empty(700, 700);
    const Step steps[] = {
        {"a click selects the node", onA, Qt::NoModifier, {"a"}, {}},
        {"Control adds", onB, Qt::ControlModifier, {"a", "b"}, {}},
        {"Meta takes one out again", onA, Qt::MetaModifier, {"b"}, {}},
        {"a click on a connector selects it alone", onAb, Qt::NoModifier, {}, {"ab"}},
        {"Control adds a node to it", onA, Qt::ControlModifier, {"a"}, {"ab"}},
        {"a click on empty canvas clears", empty, Qt::NoModifier, {}, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const int signalsBefore = selectionSignals_;
        click(view_, step.point, step.modifiers);
        EXPECT_EQ(selection(), std::make_pair(step.nodes, step.edges));
        EXPECT_EQ(selectionSignals_, signalsBefore + 1);
    }
    // Selecting never commits anything.
    EXPECT_FALSE(store_.history().canUndo());
    EXPECT_FALSE(store_.dirty());
}

TEST_F(CanvasEditingTest, ShiftDragSelectsNodesWhollyInsideAndTheirConnectors) {
    // Around a and b, but only half of c.
    drag(view_, QPointF(-20, -20), QPointF(500, 340), Qt::ShiftModifier);
    EXPECT_EQ(selection(), std::make_pair(Ids{"a", "b"}, Ids{"ab", "bc"}));
    EXPECT_FALSE(view_.rubberBand().has_value());
    // The selected ones draw their controls; images leave them out.
    const auto decorations = [](const CanvasItem* item) {
        return std::count_if(item->displayList().primitives.begin(), item->displayList().primitives.end(),
                             [](const DisplayPrimitive& primitive) { return primitive.editingDecoration; });
    };
    // The resizer's four sides and four handles, four radius buttons and
    // the four connection handles.
    EXPECT_EQ(decorations(view_.nodeItem("a")), 16);
    EXPECT_EQ(decorations(view_.nodeItem("c")), 0);
    EXPECT_EQ(decorations(view_.connectorItem("bc")), 1);
    // A drag of empty canvas without Shift pans and keeps the selection.
    const QPointF centre = view_.viewCentre();
    drag(view_, QPointF(700, 700), QPointF(650, 700));
    EXPECT_NE(view_.viewCentre(), centre);
    EXPECT_EQ(selection(), std::make_pair(Ids{"a", "b"}, Ids{"ab", "bc"}));
}

TEST_F(CanvasEditingTest, NodeDragsCommitOneBatchAtGridPoints) {
    struct Case {
        const char* name;
        Ids preselected;
        QPointF by;
        std::vector<std::pair<std::string, Point>> expected;  // stored positions after the drag
        std::int64_t revisions;                               // batches committed
    };
    const Case cases[] = {
        {"a 3-unit drag commits nothing", {}, {3, 2}, {{"a", {0, 0}}}, 0},
        {"a drag commits one move to the nearest grid point", {}, {47, 23}, {{"a", {50, 20}}, {"b", {300, 0}}}, 1},
        {"all selected nodes move in one batch", {"a", "c"}, {-100, 60}, {{"a", {-100, 60}}, {"c", {200, 360}}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(makeDocument({makeNode("a", 0, 0), makeNode("b", 300, 0), makeNode("c", 300, 300)},
                          {makeEdge("ab", "a", "b"), makeEdge("bc", "b", "c")}));
        view_.setSelection(c.preselected, {});
        const std::int64_t before = store_.document().revision;
        drag(view_, QPointF(90, 45), QPointF(90, 45) + c.by);
        settle();
        EXPECT_EQ(store_.document().revision - before, c.revisions);
        for (const auto& [id, expected] : c.expected) EXPECT_EQ(position(id), expected) << id;
        // What is drawn is what is stored.
        EXPECT_EQ(view_.nodeItem("a")->displayList().origin, QPointF(position("a").x, position("a").y));
        if (c.revisions == 1) {
            // One undo takes the whole drag back.
            store_.undo();
            EXPECT_EQ(position("a"), (Point{0, 0}));
            EXPECT_EQ(position("c"), (Point{300, 300}));
        }
    }
}

// The stored box of a node, or nothing.
std::optional<NodeBox> storedBox(const DocumentStore& store, const std::string& id) {
    for (const auto& node : store.document().nodes) {
        if (node->id == id) return NodeBox{node->position, node->size};
    }
    return std::nullopt;
}

TEST_F(CanvasEditingTest, ResizingASelectedNodeShowsTheBoxLiveAndCommitsOneBatch) {
    // a is 180 × 90 at the origin.
    struct Case {
        const char* name;
        QPointF grab;  // a point on one of a's resize controls
        QPointF by;
        NodeBox expected;
        std::int64_t revisions;
    };
    // The sides are grabbed away from their middles, where the connection
    // handles lie above them.
    const Case cases[] = {
        {"a 3-unit drag of a corner commits nothing", {180, 90}, {3, 2}, {{0, 0}, {180, 90}}, 0},
        {"the bottom-right corner grows in grid steps", {181, 89}, {47, 23}, {{0, 0}, {230, 110}}, 1},
        {"the top-left corner resizes and moves in one batch", {-2, 3}, {-20, -30}, {{-20, -30}, {200, 120}}, 1},
        {"the left side widens and moves left", {4, 25}, {-30, 0}, {{-30, 0}, {210, 90}}, 1},
        {"the bottom side changes only the height", {50, 95}, {40, 20}, {{0, 0}, {180, 110}}, 1},
        {"the right side stops at the minimum width", {180, 25}, {-170, 0}, {{0, 0}, {80, 90}}, 1},
        {"the top side stops at the minimum height, keeping the bottom", {60, 0}, {0, 80}, {{0, 42}, {180, 48}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(makeDocument({makeNode("a", 0, 0), makeNode("b", 300, 0)}, {makeEdge("ab", "a", "b")}));
        view_.setSelection({"a"}, {});
        const std::int64_t before = store_.document().revision;
        sendMouse(view_, QEvent::MouseButtonPress, c.grab, Qt::LeftButton);
        sendMouse(view_, QEvent::MouseMove, c.grab + c.by / 2, Qt::LeftButton);
        sendMouse(view_, QEvent::MouseMove, c.grab + c.by, Qt::LeftButton);
        // Drawn live, nothing committed yet.
        const auto& drawn = view_.shownScene().nodes;
        const auto entry = std::find_if(drawn.begin(), drawn.end(), [](const auto& e) { return e.id == "a"; });
        ASSERT_NE(entry, drawn.end());
        EXPECT_EQ((NodeBox{entry->position, {entry->width, entry->height}}), c.expected);
        EXPECT_EQ(store_.document().revision, before);
        sendMouse(view_, QEvent::MouseButtonRelease, c.grab + c.by, Qt::NoButton);
        settle();
        EXPECT_EQ(store_.document().revision - before, c.revisions);
        EXPECT_EQ(storedBox(store_, "a"), c.expected);
        // A resize is no move of the node, and it stays the only selection.
        EXPECT_EQ(selection(), std::make_pair(Ids{"a"}, Ids{}));
        EXPECT_EQ(view_.nodeItem("a")->displayList().origin, QPointF(c.expected.position.x, c.expected.position.y));
        if (c.revisions == 1) {
            store_.undo();
            EXPECT_EQ(storedBox(store_, "a"), (NodeBox{{0, 0}, {180, 90}}));
        }
    }
}

TEST_F(CanvasEditingTest, ThePointerOverAControlShowsWhatDraggingItDoes) {
    view_.setSelection({"a"}, {});
    struct Case {
        const char* name;
        QPointF point;
        Qt::CursorShape cursor;
    };
    const Case cases[] = {
        {"top-left corner", {1, -1}, Qt::SizeFDiagCursor},
        {"bottom-left corner", {-2, 91}, Qt::SizeBDiagCursor},
        {"left side", {3, 25}, Qt::SizeHorCursor},
        {"bottom side", {50, 94}, Qt::SizeVerCursor},
        {"the connection handle in the bottom side's middle", {90, 94}, Qt::CrossCursor},
        {"a radius control", {12, 12}, Qt::PointingHandCursor},
        {"the body", {90, 45}, Qt::ArrowCursor},
        {"an unselected node's corner", {300, 0}, Qt::ArrowCursor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sendMouse(view_, QEvent::MouseMove, c.point, Qt::NoButton);
        EXPECT_EQ(view_.viewport()->cursor().shape(), c.cursor);
    }
}

TEST_F(CanvasEditingTest, AnUnselectedNodeHasNoResizeControls) {
    // Grabbing a's corner without selecting it drags the node instead.
    drag(view_, QPointF(178, 88), QPointF(218, 88));
    settle();
    EXPECT_EQ(storedBox(store_, "a"), (NodeBox{{40, 0}, {180, 90}}));
}

TEST_F(CanvasEditingTest, CornerRadiusControlsCommitOneClampedRadius) {
    struct Case {
        const char* name;
        NodeType type;
        Size size;
        double zoom;
        QPointF grab;  // on one control, at o = max(12, radius) in
        QPointF by;    // canvas units
        std::optional<double> radius;
        NodeType storedType;
        std::int64_t revisions;
    };
    const NodeType rect = NodeType::Rectangle;
    const Case cases[] = {
        {"the top-left control by +20/+20 gives 20", rect, {180, 90}, 1, {12, 12}, {20, 20}, 20, rect, 1},
        {"the radius stops at half the shorter side", rect, {180, 90}, 1, {12, 12}, {100, 100}, 45, rect, 1},
        {"the bottom-right control rounds when dragged inwards",
         rect,
         {180, 90},
         1,
         {168, 78},
         {-20, -20},
         20,
         rect,
         1},
        {"at zoom 2 the same canvas movement gives the same radius",
         rect,
         {180, 90},
         2,
         {12, 12},
         {20, 20},
         20,
         rect,
         1},
        {"a press and release commits nothing", rect, {180, 90}, 1, {12, 12}, {0, 0}, std::nullopt, rect, 0},
        {"a diamond stops at a quarter of the shorter side",
         NodeType::Diamond,
         {80, 48},
         1,
         {40, 12},
         {0, 40},
         12,
         NodeType::Diamond,
         1},
        {"a legacy rounded rectangle starts at 16 and becomes a rectangle",
         NodeType::RoundedRectangle,
         {180, 90},
         1,
         {16, 16},
         {10, 10},
         26,
         rect,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiagramNode a = makeNode("a", 0, 0, c.size.width, c.size.height);
        a.type = c.type;
        load(makeDocument({a, makeNode("b", 300, 0)}, {}));
        view_.setZoom(c.zoom);
        view_.centreOn(QPointF(100, 50));
        view_.setSelection({"a"}, {});
        const std::int64_t before = store_.document().revision;
        sendMouse(view_, QEvent::MouseButtonPress, c.grab, Qt::LeftButton);
        sendMouse(view_, QEvent::MouseMove, c.grab + c.by, Qt::LeftButton);
        // The new radius is drawn while the button is held.
        const auto* drawn = std::get_if<DiagramNodeEntryData>(&view_.shownScene().nodes.front().data);
        ASSERT_NE(drawn, nullptr);
        EXPECT_EQ(drawn->cornerRadius, c.radius.value_or(0));
        EXPECT_EQ(store_.document().revision, before);
        sendMouse(view_, QEvent::MouseButtonRelease, c.grab + c.by, Qt::NoButton);
        settle();
        const DiagramNode& stored = *store_.document().nodes.front();
        EXPECT_EQ(store_.document().revision - before, c.revisions);
        EXPECT_EQ(stored.data.cornerRadius, c.radius);
        EXPECT_EQ(stored.type, c.storedType);
        // Neither moved nor resized.
        EXPECT_EQ((NodeBox{stored.position, stored.size}), (NodeBox{{0, 0}, c.size}));
    }
}

// Opens a's label editor with a real double-click.
void doubleClick(CanvasView& view, QPointF scenePoint) {
    click(view, scenePoint);
    sendMouse(view, QEvent::MouseButtonDblClick, scenePoint, Qt::LeftButton);
    sendMouse(view, QEvent::MouseButtonRelease, scenePoint, Qt::NoButton);
}

std::string storedLabel(const DocumentStore& store, const std::string& id) {
    for (const auto& node : store.document().nodes) {
        if (node->id == id) return node->label;
    }
    return "<missing>";
}

TEST_F(CanvasEditingTest, TheLabelEditorCommitsOneChangedLabelOnly) {
    enum class End { Enter, Escape, ClickAway };
    struct Case {
        const char* name;
        std::string label;
        std::vector<std::string> typed;  // pieces typed, Shift+Enter between them
        End end;
        std::string expected;
        std::int64_t revisions;
    };
    const Case cases[] = {
        {"an empty label is typed into and committed", "", {"Cache"}, End::Enter, "Cache", 1},
        {"the whole label is selected, so typing replaces it", "API", {"Gateway"}, End::Enter, "Gateway", 1},
        {"Escape throws the typing away", "API", {"Gateway"}, End::Escape, "API", 0},
        {"Enter with the text unchanged commits nothing", "API", {}, End::Enter, "API", 0},
        {"a multi-line label survives opening and leaving", "two\nlines", {}, End::ClickAway, "two\nlines", 0},
        {"Shift+Enter breaks the line", "x", {"top", "bottom"}, End::Enter, "top\nbottom", 1},
        {"leaving the field commits the text", "x", {"left"}, End::ClickAway, "left", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiagramNode a = makeNode("a", 0, 0);
        a.label = c.label;
        load(makeDocument({a, makeNode("b", 300, 0)}, {}));
        const std::int64_t before = store_.document().revision;
        doubleClick(view_, QPointF(90, 45));
        QPlainTextEdit* editor = view_.labelEditor();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(view_.labelEditorNodeId(), "a");
        EXPECT_EQ(editor->accessibleName(), QStringLiteral("Node label"));
        EXPECT_EQ(editor->toPlainText().toStdString(), c.label);
        for (std::size_t i = 0; i < c.typed.size(); ++i) {
            if (i > 0) QTest::keyClick(editor, Qt::Key_Return, Qt::ShiftModifier);
            QTest::keyClicks(editor, QString::fromStdString(c.typed[i]));
        }
        switch (c.end) {
            case End::Enter: QTest::keyClick(editor, Qt::Key_Return); break;
            case End::Escape: QTest::keyClick(editor, Qt::Key_Escape); break;
            case End::ClickAway: click(view_, QPointF(700, 700)); break;
        }
        EXPECT_EQ(view_.labelEditor(), nullptr);
        settle();
        EXPECT_EQ(storedLabel(store_, "a"), c.expected);
        EXPECT_EQ(store_.document().revision - before, c.revisions);
        // Editing a label moves nothing.
        EXPECT_EQ(position("a"), (Point{0, 0}));
    }
}

TEST_F(CanvasEditingTest, TheLabelEditorStaysOverItsNodeAtEveryZoom) {
    doubleClick(view_, QPointF(90, 45));
    QPlainTextEdit* editor = view_.labelEditor();
    ASSERT_NE(editor, nullptr);
    for (const double zoom : {1.0, 2.0, 0.5}) {
        SCOPED_TRACE(zoom);
        view_.setZoom(zoom);
        // 82 % of the 180-unit node, centred on it, in the node's text size.
        EXPECT_NEAR(editor->width(), 0.82 * 180 * zoom, 1);
        EXPECT_NEAR(editor->geometry().center().x(), view_.mapFromScene(QPointF(90, 45)).x(), 1);
        EXPECT_NEAR(editor->geometry().center().y(), view_.mapFromScene(QPointF(90, 45)).y(), 1);
        EXPECT_NEAR(editor->font().pixelSize(), kNodeDefaultFontSize * zoom, 1);
    }
}

TEST_F(CanvasEditingTest, TheLabelEditorKeepsThePersonsTypingThroughOtherChanges) {
    const std::int64_t start = store_.document().revision;
    doubleClick(view_, QPointF(90, 45));
    QPlainTextEdit* editor = view_.labelEditor();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("Hello"));
    // An agent moves another node, then relabels this one: the open
    // editor and what the person typed stay.
    finish(store_.commit(ops(R"([{"type":"moveNode","nodeId":"b","position":{"x":320,"y":0}}])")));
    finish(store_.commit(ops(R"([{"type":"updateNode","nodeId":"a","patch":{"label":"Agent"}}])")));
    QApplication::processEvents();
    ASSERT_EQ(view_.labelEditor(), editor);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("Hello"));
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    EXPECT_EQ(storedLabel(store_, "a"), "Hello");
    EXPECT_EQ(position("b"), (Point{320, 0}));
    EXPECT_EQ(store_.document().revision - start, 3);

    // Untouched, the editor follows a label changed from outside.
    doubleClick(view_, QPointF(390, 45));
    editor = view_.labelEditor();
    ASSERT_NE(editor, nullptr);
    finish(store_.commit(ops(R"([{"type":"updateNode","nodeId":"b","patch":{"label":"Renamed"}}])")));
    QApplication::processEvents();
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("Renamed"));
    // Enter on the followed text changes nothing of the person's: no commit.
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    EXPECT_EQ(store_.document().revision - start, 4);

    // Its node deleted meanwhile, the editor closes and commits nothing.
    doubleClick(view_, QPointF(390, 45));
    ASSERT_NE(view_.labelEditor(), nullptr);
    QTest::keyClicks(view_.labelEditor(), QStringLiteral("gone"));
    finish(store_.commit(ops(R"([{"type":"deleteNode","nodeId":"b"}])")));
    QApplication::processEvents();
    EXPECT_EQ(view_.labelEditor(), nullptr);
    settle();
    EXPECT_EQ(store_.document().revision - start, 5);
}

// --- Editing a selected connector, with real mouse events --------------------

using Points = std::vector<Point>;

// Free ends (0, 0) and (200, 80) with bends (100, 0) and (100, 80).
const Points kBends{{100, 0}, {100, 80}};

DiagramEdge freeEdge(LineType lineType, const Points& bends) {
    DiagramEdge edge = makeFreeEdge("e", {0, 0}, {200, 80});
    edge.lineType = lineType;
    if (!bends.empty()) edge.controlPoints = bends;
    return edge;
}

// The route drawn through `bends` between the free ends above.
std::string bentRoute(const Points& bends) {
    return pathText(roundedPolyline(connectorPolyline({0, 0}, bends, {200, 80})));
}

class ConnectorEditingTest : public CanvasViewTest {
protected:
    // Shows `document` at zoom 1 with connector "e" selected.
    void show(const Document& document) {
        load(document);
        view_.setZoom(1);
        view_.centreOn(QPointF(150, 60));
        view_.setSelection({}, {"e"});
        start_ = store_.document().revision;
    }

    void settle() {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !store_.busy(); }, 20000));
        QApplication::processEvents();
    }

    const DiagramEdge* stored() const {
        for (const auto& edge : store_.document().edges) {
            if (edge->id == "e") return edge.get();
        }
        return nullptr;
    }

    std::int64_t revisions() const { return store_.document().revision - start_; }

    std::string drawnRoute() const {
        const ConnectorItem* item = view_.connectorItem("e");
        return item ? item->pathText() : "<missing>";
    }

    // The route the scene's entry gives: what is stored, drawn.
    std::optional<std::string> storedRoute() const {
        const auto& connectors = view_.shownScene().connectors;
        const auto entry =
            std::find_if(connectors.begin(), connectors.end(), [](const auto& c) { return c.id == "e"; });
        if (entry == connectors.end()) return std::nullopt;
        return pureRoute(view_.shownScene(), *entry);
    }

    // Where a control of the selected connector is drawn.
    QPointF controlPosition(ConnectorControlKind kind, std::size_t index) const {
        const ConnectorControlsItem* item = view_.connectorControlsItem("e");
        if (!item) return {NAN, NAN};
        for (const auto& control : item->controls()) {
            if (control.kind == kind && control.index == index) return {control.position.x, control.position.y};
        }
        return {NAN, NAN};
    }

    std::int64_t start_ = 0;
};

TEST_F(ConnectorEditingTest, BendsAreAddedMovedAndRemovedInOneBatchEach) {
    struct Case {
        const char* name;
        LineType lineType;
        Points bends;
        QPointF grab;
        QPointF by;  // zero: a click
        bool doubleClick;
        Points expected;
        std::int64_t revisions;
    };
    const LineType straight = LineType::Straight;
    const Case cases[] = {
        {"a click on an add-bend dot adds a bend there",
         straight,
         kBends,
         {50, 0},
         {},
         false,
         {{50, 0}, {100, 0}, {100, 80}},
         1},
        {"an add-bend dot dragged puts the new bend at the pointer",
         straight,
         kBends,
         {150, 80},
         {0, 40},
         false,
         {{100, 0}, {100, 80}, {150, 120}},
         1},
        {"a straight connector's first bend starts at its middle",
         straight,
         {},
         {100, 40},
         {0, -40},
         false,
         {{100, 0}},
         1},
        {"a bend follows the pointer", straight, kBends, {100, 0}, {20, -30}, false, {{120, -30}, {100, 80}}, 1},
        {"a bend clicked in place commits nothing", straight, kBends, {100, 0}, {}, false, kBends, 0},
        {"a double-click removes the bend", straight, kBends, {100, 80}, {}, true, {{100, 0}}, 1},
        {"removing the last bend brings back the line type", LineType::Bezier, {{100, 0}}, {100, 0}, {}, true, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show(makeDocument({}, {freeEdge(c.lineType, c.bends)}));
        if (c.doubleClick) {
            doubleClick(view_, c.grab);
        } else {
            sendMouse(view_, QEvent::MouseButtonPress, c.grab, Qt::LeftButton);
            if (!c.by.isNull()) {
                sendMouse(view_, QEvent::MouseMove, c.grab + c.by / 2, Qt::LeftButton);
                sendMouse(view_, QEvent::MouseMove, c.grab + c.by, Qt::LeftButton);
            }
            // Drawn live through the working bends, nothing committed yet.
            EXPECT_EQ(drawnRoute(), bentRoute(c.expected));
            EXPECT_EQ(revisions(), 0);
            sendMouse(view_, QEvent::MouseButtonRelease, c.grab + c.by, Qt::NoButton);
        }
        settle();
        EXPECT_EQ(revisions(), c.revisions);
        ASSERT_NE(stored(), nullptr);
        EXPECT_EQ(stored()->controlPoints.value_or(Points{}), c.expected);
        // What is drawn is what is stored; the connector stays selected.
        EXPECT_EQ(drawnRoute(), storedRoute());
        EXPECT_EQ(view_.selectedEdgeIds(), Ids{"e"});
        if (c.revisions == 1) {
            store_.undo();
            EXPECT_EQ(stored()->controlPoints.value_or(Points{}), c.bends);
        }
    }
}

TEST_F(ConnectorEditingTest, ASegmentDragShiftsTheSegmentAndCommitsOnce) {
    struct Case {
        const char* name;
        bool stepRoute;  // an automatic route between two nodes instead of the bent one
        QPointF grab;
        QPointF by;
        std::optional<Points> expected;
        std::int64_t revisions;
    };
    const Case cases[] = {
        {"the vertical segment between the bends moves sideways only",
         false,
         {100, 60},
         {30, 5},
         Points{{130, 0}, {130, 80}},
         1},
        {"the first segment jogs out from the source end",
         false,
         {25, 0},
         {3, 20},
         Points{{0, 20}, {100, 20}, {100, 0}, {100, 80}},
         1},
        {"the last segment jogs out before the target end",
         false,
         {175, 80},
         {0, -10},
         Points{{100, 0}, {100, 80}, {100, 70}, {200, 70}},
         1},
        {"a click on a band commits nothing", false, {25, 0}, {}, kBends, 0},
        // a's right side to b's left side: out, down at x 240, in.
        {"a step route's segment dragged becomes bends", true, {240, 100}, {30, 0}, Points{{270, 45}, {270, 245}}, 1},
        {"a click on a step route keeps it automatic", true, {240, 100}, {}, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stepRoute) {
            show(makeDocument({makeNode("a", 0, 0), makeNode("b", 300, 200)}, {makeEdge("e", "a", "b")}));
        } else {
            show(makeDocument({}, {freeEdge(LineType::Straight, kBends)}));
        }
        const std::string before = drawnRoute();
        sendMouse(view_, QEvent::MouseButtonPress, c.grab, Qt::LeftButton);
        if (!c.by.isNull()) {
            sendMouse(view_, QEvent::MouseMove, c.grab + c.by / 2, Qt::LeftButton);
            sendMouse(view_, QEvent::MouseMove, c.grab + c.by, Qt::LeftButton);
            EXPECT_NE(drawnRoute(), before);
        }
        EXPECT_EQ(revisions(), 0);
        sendMouse(view_, QEvent::MouseButtonRelease, c.grab + c.by, Qt::NoButton);
        settle();
        EXPECT_EQ(revisions(), c.revisions);
        ASSERT_NE(stored(), nullptr);
        EXPECT_EQ(stored()->controlPoints, c.expected);
        EXPECT_EQ(drawnRoute(), storedRoute());
        if (c.revisions == 0) {
            EXPECT_EQ(drawnRoute(), before);
        }
    }
}

TEST_F(ConnectorEditingTest, ADroppedEndAttachesToTheNodeUnderItOrBecomesFree) {
    // b and c overlap, c later in the document; d stands alone.
    const Document document =
        makeDocument({makeNode("a", 0, 0), makeNode("b", 300, 0), makeNode("c", 340, 40), makeNode("d", 600, 200)},
                     {makeEdge("e", "a", "b")});
    struct Case {
        const char* name;
        std::size_t end;              // 0 source, 1 target
        std::optional<QPointF> drop;  // none: a click on the end dot
        std::optional<DropHighlight> highlight;
        std::optional<std::string> node;
        std::optional<std::string> handle;
        std::int64_t revisions;
    };
    const Case cases[] = {
        {"on two overlapping nodes the later one wins", 1, QPointF(400, 60), DropHighlight{"c", HandleSide::Top}, "c",
         "top", 1},
        {"a top-left corner goes to the top", 1, QPointF(600, 200), DropHighlight{"d", HandleSide::Top}, "d", "top", 1},
        {"a bottom-right corner goes to the right", 1, QPointF(780, 290), DropHighlight{"d", HandleSide::Right}, "d",
         "right", 1},
        {"the source end onto the nearest side of b", 0, QPointF(310, 45), DropHighlight{"b", HandleSide::Left}, "b",
         "left", 1},
        {"on empty canvas the end becomes free", 1, QPointF(250, 300), std::nullopt, std::nullopt, std::nullopt, 1},
        // The end dot lies just off b's side: dropped there, the end would
        // come loose.
        {"a click on an end dot commits nothing", 1, std::nullopt, std::nullopt, "b", std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show(document);
        const QPointF grab = controlPosition(ConnectorControlKind::EndDot, c.end);
        const QPointF drop = c.drop.value_or(grab);
        sendMouse(view_, QEvent::MouseButtonPress, grab, Qt::LeftButton);
        EXPECT_EQ(view_.viewport()->cursor().shape(), Qt::ClosedHandCursor);
        sendMouse(view_, QEvent::MouseMove, (grab + drop) / 2, Qt::LeftButton);
        sendMouse(view_, QEvent::MouseMove, drop, Qt::LeftButton);
        // The dragged end follows the pointer; the target under it is known
        // and lit on its node.
        EXPECT_EQ(view_.endDropTarget(), c.highlight);
        EXPECT_EQ(view_.dropTargetHighlight(), c.highlight);
        const QPainterPath& route = view_.connectorItem("e")->route();
        const QPointF drawnEnd = route.elementAt(c.end == 0 ? 0 : route.elementCount() - 1);
        EXPECT_EQ(drawnEnd, drop);
        EXPECT_EQ(revisions(), 0);
        sendMouse(view_, QEvent::MouseButtonRelease, drop, Qt::NoButton);
        EXPECT_EQ(view_.endDropTarget(), std::nullopt);
        EXPECT_EQ(view_.dropTargetHighlight(), std::nullopt);
        settle();
        EXPECT_EQ(revisions(), c.revisions);
        const DiagramEdge* edge = stored();
        ASSERT_NE(edge, nullptr);
        const auto& node = c.end == 0 ? edge->sourceNodeId : edge->targetNodeId;
        const auto& handle = c.end == 0 ? edge->sourceHandle : edge->targetHandle;
        const auto& point = c.end == 0 ? edge->sourcePoint : edge->targetPoint;
        EXPECT_EQ(node, c.node);
        EXPECT_EQ(handle, c.handle);
        EXPECT_EQ(point, c.revisions == 1 ? std::optional<Point>(Point{drop.x(), drop.y()}) : std::nullopt);
        // The other end stays where it was.
        EXPECT_EQ(c.end == 0 ? edge->targetNodeId : edge->sourceNodeId, c.end == 0 ? "b" : "a");
        EXPECT_EQ(drawnRoute(), storedRoute());
    }
}

TEST_F(ConnectorEditingTest, ControlsShowTheirHoverStateTooltipAndPointer) {
    show(makeDocument({makeNode("n", 400, 300)}, {freeEdge(LineType::Straight, kBends)}));
    const ConnectorControlsItem* controls = view_.connectorControlsItem("e");
    ASSERT_NE(controls, nullptr);
    // Editing decorations only, above every node and out of images.
    for (const auto& primitive : controls->displayList().primitives) EXPECT_TRUE(primitive.editingDecoration);
    EXPECT_GT(controls->zValue(), view_.nodeItem("n")->zValue());
    const auto drawn = view_.itemsInDrawingOrder();
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), controls), 0);

    // How often a colour is drawn by the controls.
    const auto uses = [&](const char* color) {
        const QColor wanted = *readCanvasColor(color);
        long count = 0;
        for (const auto& primitive : view_.connectorControlsItem("e")->displayList().primitives) {
            const auto* path = std::get_if<PathPrimitive>(&primitive.content);
            if (path && ((path->fill && *path->fill == wanted) || (path->stroke && path->stroke->color == wanted))) {
                ++count;
            }
        }
        return count;
    };
    struct Case {
        const char* name;
        QPointF point;
        std::optional<ControlTooltip> tooltip;
        Qt::CursorShape cursor;
        long hoveredBands;  // strokes in "#22c55e61", green at 38 %
        long hoveredEnds;   // fills in "#4ade80"
    };
    const Case cases[] = {
        {"a horizontal band", {25, 0}, ControlTooltip{"Drag segment", {50, 0}}, Qt::SizeVerCursor, 1, 0},
        {"a vertical band", {100, 60}, ControlTooltip{"Drag segment", {100, 40}}, Qt::SizeHorCursor, 1, 0},
        {"an add-bend dot", {50, 0}, ControlTooltip{"Add bend", {50, 0}}, Qt::CrossCursor, 0, 0},
        {"a bend dot", {100, 80}, ControlTooltip{"Double-click to remove bend", {100, 80}}, Qt::SizeAllCursor, 0, 0},
        {"an end dot", {2, 1}, std::nullopt, Qt::OpenHandCursor, 0, 1},
        {"the node beneath", {490, 345}, std::nullopt, Qt::ArrowCursor, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sendMouse(view_, QEvent::MouseMove, c.point, Qt::NoButton);
        EXPECT_EQ(view_.connectorTooltip(), c.tooltip);
        EXPECT_EQ(view_.viewport()->cursor().shape(), c.cursor);
        EXPECT_EQ(uses("#22c55e61"), c.hoveredBands);
        EXPECT_EQ(uses("#4ade80"), c.hoveredEnds);
        if (c.tooltip) {
            // The chip fades in and then carries the text, centred over the
            // control and ending 12 units above it.
            const auto chip = [&]() -> std::optional<TextRun> {
                for (const auto& primitive : view_.connectorControlsItem("e")->displayList().primitives) {
                    const auto* text = std::get_if<TextRun>(&primitive.content);
                    if (text && text->color.alpha() == 255 && !text->lines.empty()) return *text;
                }
                return std::nullopt;
            };
            ASSERT_TRUE(QTest::qWaitFor([&] { return chip().has_value(); }, 5000));
            const TextRun text = *chip();
            EXPECT_EQ(text.lines[0].text, QString::fromStdString(c.tooltip->text));
            EXPECT_NEAR(text.box.center().x(), c.tooltip->point.x, 1e-9);
            EXPECT_LT(text.box.bottom(), c.tooltip->point.y - 12);
            EXPECT_GT(text.box.bottom(), c.tooltip->point.y - 12 - 10);
        }
    }
    // A press on a control hides its tooltip, and it stays hidden until the
    // pointer comes to another control.
    sendMouse(view_, QEvent::MouseMove, QPointF(100, 80), Qt::NoButton);
    ASSERT_TRUE(view_.connectorTooltip().has_value());
    click(view_, QPointF(100, 80));
    sendMouse(view_, QEvent::MouseMove, QPointF(100, 81), Qt::NoButton);
    EXPECT_EQ(view_.connectorTooltip(), std::nullopt);
    sendMouse(view_, QEvent::MouseMove, QPointF(50, 0), Qt::NoButton);
    EXPECT_TRUE(view_.connectorTooltip().has_value());
    // Deselected, the connector shows no controls and no tooltip.
    view_.setSelection({}, {});
    EXPECT_EQ(view_.connectorControlsItem("e"), nullptr);
    EXPECT_EQ(view_.connectorTooltip(), std::nullopt);
    EXPECT_EQ(revisions(), 0);
}

TEST_F(ConnectorEditingTest, ControlsShowWhileAtMostFiftyConnectorsAreSelected) {
    std::vector<DiagramEdge> edges;
    Ids all;
    for (int i = 0; i < 51; ++i) {
        edges.push_back(makeFreeEdge("e" + std::to_string(i), {0, 20.0 * i}, {200, 20.0 * i + 10}));
        all.push_back(edges.back().id);
    }
    load(makeDocument({}, edges));
    const Ids fifty(all.begin(), all.end() - 1);
    struct Step {
        const char* name;
        Ids selection;
        long withControls;
    };
    const Step steps[] = {
        {"fifty connectors each show their controls", fifty, 50},
        {"fifty-one show none", all, 0},
        {"taking one out shows the others' again", fifty, 50},
        {"one alone", {"e7"}, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        view_.setSelection({}, step.selection);
        EXPECT_EQ(std::count_if(all.begin(), all.end(),
                                [&](const std::string& id) { return view_.connectorControlsItem(id) != nullptr; }),
                  step.withControls);
        if (step.withControls > 0) {
            for (const std::string& id : step.selection) EXPECT_NE(view_.connectorControlsItem(id), nullptr) << id;
        }
    }
}

// A connector at the most bends a document allows: one more is refused.
TEST_F(ConnectorEditingTest, ARefusedEditReportsAndDrawsTheStoredConnector) {
    Points bends;
    for (int i = 1; i <= 100; ++i) bends.push_back({30.0 * i, 0});
    DiagramEdge edge = makeFreeEdge("e", {0, 0}, {3030, 0});
    edge.lineType = LineType::Straight;
    edge.controlPoints = bends;
    show(makeDocument({}, {edge}));
    QStringList failures;
    QObject::connect(&view_, &CanvasView::editFailed, [&](const QString& message) { failures << message; });
    const std::string before = drawnRoute();
    click(view_, QPointF(45, 0));
    settle();
    EXPECT_EQ(failures.size(), 1);
    EXPECT_EQ(revisions(), 0);
    EXPECT_EQ(stored()->controlPoints, bends);
    EXPECT_EQ(drawnRoute(), before);
    const auto& controls = view_.connectorControlsItem("e")->controls();
    EXPECT_EQ(std::count_if(controls.begin(), controls.end(),
                            [](const auto& c) { return c.kind == ConnectorControlKind::BendDot; }),
              100);
}

// A canvas on a store whose worker the test can hold: a save waits in its
// file write, and every batch committed meanwhile queues behind it.
class HeldStoreCanvasTest : public ::testing::Test {
protected:
    void SetUp() override {
        view_.resize(1440, 900);
        view_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view_));
        store_.load(makeDocument({makeNode("a", 0, 0)}, {}));
        view_.setZoom(1);
        view_.centreOn(QPointF(300, 200));
        ASSERT_TRUE(folder_.isValid());
        start_ = store_.document().revision;
    }

    void holdWorker() {
        host_.holdWrites();
        saved_ = store_.saveDocument(folder_.filePath(QStringLiteral("plan.json")).toStdString());
        ASSERT_TRUE(host_.waitForWrites(1));
    }

    void releaseWorker() {
        host_.releaseWrites();
        finish(saved_);
        settle();
    }

    void settle() {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !store_.busy(); }, 20000));
        QApplication::processEvents();
    }

    testing::GatedHost host_;
    DocumentStore store_{host_};
    CanvasView view_{store_};
    QTemporaryDir folder_;
    QFuture<std::string> saved_;
    std::int64_t start_ = 0;
};

// The person relabels a node, and at once opens the editor again and types
// fast while the store's worker is still busy with a save: the reopened
// editor goes on from the committed label, and the echo of that commit,
// landing mid-typing, overwrites nothing.
TEST_F(HeldStoreCanvasTest, TypingWhileTheOwnLabelCommitLandsKeepsEveryCharacter) {
    holdWorker();
    doubleClick(view_, QPointF(90, 45));
    ASSERT_NE(view_.labelEditor(), nullptr);
    QTest::keyClicks(view_.labelEditor(), QStringLiteral("First"));
    QTest::keyClick(view_.labelEditor(), Qt::Key_Return);
    EXPECT_EQ(store_.document().revision, start_);  // still queued

    doubleClick(view_, QPointF(90, 45));
    QPlainTextEdit* editor = view_.labelEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("First"));
    const QString typed = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123");
    QTest::keyClicks(editor, typed.left(15));
    releaseWorker();
    EXPECT_EQ(storedLabel(store_, "a"), "First");
    QTest::keyClicks(editor, typed.mid(15));
    ASSERT_EQ(view_.labelEditor(), editor);
    EXPECT_EQ(editor->toPlainText(), typed);

    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    EXPECT_EQ(storedLabel(store_, "a"), typed.toStdString());
    EXPECT_EQ(store_.document().revision - start_, 2);
}

// An agent's deletion queued ahead of the person's gesture: the gesture's
// batch is refused, the refusal is reported once, and nothing the gesture
// drew is left behind.
TEST_F(HeldStoreCanvasTest, AGestureRefusedBehindAnAgentsDeletionReportsAndLeavesNothingDrawn) {
    struct Case {
        const char* name;
        std::function<void()> gesture;
    };
    const Case cases[] = {
        {"a resize", [this] { drag(view_, QPointF(180, 90), QPointF(240, 130)); }},
        {"a move", [this] { drag(view_, QPointF(90, 45), QPointF(150, 45)); }},
        {"a corner radius", [this] { drag(view_, QPointF(12, 12), QPointF(32, 32)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store_.load(makeDocument({makeNode("a", 0, 0)}, {}));
        const std::int64_t before = store_.document().revision;
        // Nothing an earlier refused gesture drew is carried over.
        ASSERT_EQ(view_.shownScene().nodes.size(), 1U);
        const CanvasNodeEntry& drawn = view_.shownScene().nodes.front();
        EXPECT_EQ((NodeBox{drawn.position, {drawn.width, drawn.height}}), (NodeBox{{0, 0}, {180, 90}}));
        view_.setSelection({"a"}, {});
        QStringList failures;
        const auto connection =
            QObject::connect(&view_, &CanvasView::editFailed, [&](const QString& message) { failures << message; });
        holdWorker();
        const auto deleted = store_.commit(ops(R"([{"type":"deleteNode","nodeId":"a"}])"));
        c.gesture();
        releaseWorker();
        QObject::disconnect(connection);
        EXPECT_TRUE(deleted.isFinished());
        EXPECT_EQ(failures.size(), 1);
        EXPECT_EQ(store_.document().revision - before, 1);
        EXPECT_TRUE(store_.document().nodes.empty());
        EXPECT_TRUE(view_.shownScene().nodes.empty());
        EXPECT_EQ(view_.nodeItem("a"), nullptr);
    }
}

// --- Connection handles, handle drags and connect mode ----------------------

// Connectors the store holds that the fixture did not make.
std::vector<DiagramEdge> madeEdges(const DocumentStore& store) {
    std::vector<DiagramEdge> edges;
    for (const auto& edge : store.document().edges) {
        if (edge->id != "ab" && edge->id != "bc") edges.push_back(*edge);
    }
    return edges;
}

long editingDecorations(const CanvasItem* item) {
    if (!item) return -1;
    const auto& primitives = item->displayList().primitives;
    return std::count_if(primitives.begin(), primitives.end(),
                         [](const DisplayPrimitive& primitive) { return primitive.editingDecoration; });
}

std::optional<std::string> dropMark(const CanvasView& view, const std::string& id) {
    for (const auto& entry : view.shownScene().nodes) {
        const auto* data = std::get_if<DiagramNodeEntryData>(&entry.data);
        if (entry.id == id && data) return data->endpointDropHandle;
    }
    return "<missing>";
}

// One connector end as expected: a node and side, or a free point.
struct ExpectedEnd {
    std::optional<std::string> node;
    std::optional<std::string> handle;
    std::optional<Point> point;
};

ExpectedEnd on(const char* node, const char* side) { return {node, side, std::nullopt}; }
ExpectedEnd freeAt(Point point) { return {std::nullopt, std::nullopt, point}; }

void expectEnds(const DiagramEdge& edge, const ExpectedEnd& source, const ExpectedEnd& target) {
    EXPECT_EQ(edge.sourceNodeId, source.node);
    EXPECT_EQ(edge.sourceHandle, source.handle);
    EXPECT_EQ(edge.sourcePoint, source.point);
    EXPECT_EQ(edge.targetNodeId, target.node);
    EXPECT_EQ(edge.targetHandle, target.handle);
    EXPECT_EQ(edge.targetPoint, target.point);
    EXPECT_EQ(edge.direction, EdgeDirection::Forward);
    EXPECT_EQ(edge.lineType, LineType::SmoothStep);
}

TEST_F(CanvasEditingTest, AHandleDragConnectsToTheNearestHandleWithin20Units) {
    // a is 180 × 90 at the origin, b beside it at x 300, c below b at y 300.
    struct Case {
        const char* name;
        QPointF press;  // on one of a's handles
        QPointF release;
        std::optional<std::pair<ExpectedEnd, ExpectedEnd>> made;
        // Just before the release: the handle lit, and how b shows its handles.
        std::optional<DropHighlight> lit;
        HandleDisplay b;
    };
    const HandleDisplay hidden;
    const HandleDisplay receivingLeft{true, std::nullopt, HandleSide::Left};
    const Case cases[] = {
        {"A.right dropped on B.left",
         {178, 45},
         {300, 45},
         {{on("a", "right"), on("b", "left")}},
         {{"b", HandleSide::Left}},
         receivingLeft},
        {"let go 15 units from B.left",
         {178, 45},
         {288, 36},
         {{on("a", "right"), on("b", "left")}},
         {{"b", HandleSide::Left}},
         receivingLeft},
        {"let go 40 units from every handle", {178, 45}, {260, 45}, std::nullopt, std::nullopt, hidden},
        {"let go on B's middle, away from its handles, which show",
         {178, 45},
         {390, 45},
         std::nullopt,
         std::nullopt,
         {true, std::nullopt, std::nullopt}},
        {"A.bottom to C.top",
         {90, 88},
         {392, 310},
         {{on("a", "bottom"), on("c", "top")}},
         {{"c", HandleSide::Top}},
         hidden},
        {"A.top to A.left, a connector to itself",
         {90, 2},
         {2, 45},
         {{on("a", "top"), on("a", "left")}},
         {{"a", HandleSide::Left}},
         hidden},
        {"let go where it began", {178, 45}, {181, 44}, std::nullopt, std::nullopt, hidden},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(makeDocument({makeNode("a", 0, 0), makeNode("b", 300, 0), makeNode("c", 300, 300)},
                          {makeEdge("ab", "a", "b"), makeEdge("bc", "b", "c")}));
        const std::int64_t before = store_.document().revision;
        sendMouse(view_, QEvent::MouseMove, c.press, Qt::NoButton);
        sendMouse(view_, QEvent::MouseButtonPress, c.press, Qt::LeftButton);
        sendMouse(view_, QEvent::MouseMove, (c.press + c.release) / 2, Qt::LeftButton);
        sendMouse(view_, QEvent::MouseMove, c.release, Qt::LeftButton);
        // Drawn live: the start handle lit, the receiving one highlighted,
        // nothing committed and nothing moved.
        ASSERT_TRUE(view_.handleDragStart().has_value());
        EXPECT_EQ(view_.handleDragStart()->nodeId, "a");
        EXPECT_EQ(view_.dropTargetHighlight(), c.lit);
        EXPECT_EQ(view_.handleDisplayOf("b"), c.b);
        EXPECT_EQ(view_.nodeItem("a")->displayList().origin, QPointF(0, 0));
        EXPECT_EQ(store_.document().revision, before);
        sendMouse(view_, QEvent::MouseButtonRelease, c.release, Qt::NoButton);
        settle();
        EXPECT_FALSE(view_.handleDragStart().has_value());
        EXPECT_FALSE(view_.dropTargetHighlight().has_value());
        // The handle that was lit is not any longer (b may be hovered now).
        EXPECT_FALSE(view_.handleDisplayOf("b").receiving.has_value());
        EXPECT_EQ(store_.document().revision - before, c.made ? 1 : 0);
        const auto made = madeEdges(store_);
        ASSERT_EQ(made.size(), c.made ? 1U : 0U);
        if (c.made) expectEnds(made.front(), c.made->first, c.made->second);
        // A handle drag neither moves nor selects its node.
        EXPECT_EQ(position("a"), (Point{0, 0}));
        EXPECT_EQ(selection(), std::make_pair(Ids{}, Ids{}));
        if (c.made) {
            store_.undo();
            EXPECT_TRUE(madeEdges(store_).empty());
        }
    }
}

TEST_F(CanvasEditingTest, HandlesShowOnHoveredSelectedAndDropTargetNodes) {
    struct Step {
        const char* name;
        std::function<void()> act;
        HandleDisplay a;
        HandleDisplay b;
        long aDecorations;
        long bDecorations;
        std::optional<std::string> bMark;
    };
    const HandleDisplay hidden;
    const HandleDisplay shown{true, std::nullopt, std::nullopt};
    const auto move = [this](QPointF point) {
        return [this, point] { sendMouse(view_, QEvent::MouseMove, point, Qt::NoButton); };
    };
    // A selected node's resizer and radius buttons: 12 decorations. Each
    // handle is one circle; a hovered or receiving one adds its glow and ring.
    const Step steps[] = {
        {"the pointer over a's body", move({90, 45}), shown, hidden, 4, 0, std::nullopt},
        {"onto the outer half of a's right handle",
         move({184, 45}),
         {true, HandleSide::Right, std::nullopt},
         hidden,
         6,
         0,
         std::nullopt},
        {"out over empty canvas", move({240, 200}), hidden, hidden, 0, 0, std::nullopt},
        {"onto the outer half of b's handle from outside: it takes no pointer yet", move({296, 45}), hidden, hidden, 0,
         0, std::nullopt},
        {"b selected", [this] { view_.setSelection({"b"}, {}); }, hidden, shown, 0, 16, std::nullopt},
        {"b the drop target of a dragged end",
         [this] {
             view_.setDropTargetHighlight(DropHighlight{"b", HandleSide::Top});
         },
         hidden,
         {true, std::nullopt, HandleSide::Top},
         0,
         18,
         "top"},
        {"the highlight cleared", [this] { view_.setDropTargetHighlight(std::nullopt); }, hidden, shown, 0, 16,
         std::nullopt},
        {"connect mode hides every handle", [this] { view_.setConnectMode(true); }, hidden, hidden, 0, 12,
         std::nullopt},
        {"and the pointer over a shows none", move({90, 45}), hidden, hidden, 0, 12, std::nullopt},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(view_.handleDisplayOf("a"), step.a);
        EXPECT_EQ(view_.handleDisplayOf("b"), step.b);
        EXPECT_EQ(editingDecorations(view_.nodeItem("a")), step.aDecorations);
        EXPECT_EQ(editingDecorations(view_.nodeItem("b")), step.bDecorations);
        EXPECT_EQ(dropMark(view_, "b"), step.bMark);
    }
    // Handles never change the document.
    EXPECT_FALSE(store_.history().canUndo());
}

TEST_F(CanvasEditingTest, ConnectModeClicksMakeOneConnector) {
    struct Case {
        const char* name;
        std::vector<QPointF> clicks;
        bool secondIsDoubleClick;  // the clicks after the first come as a double-click
        ExpectedEnd source;
        ExpectedEnd target;
    };
    const Case cases[] = {
        {"empty canvas twice: two free ends at grid points",
         {{613, 247}, {804, 436}},
         false,
         freeAt({610, 250}),
         freeAt({800, 440})},
        {"a node, then empty canvas: the nearest side to a free end",
         {{173, 41}, {702, 398}},
         false,
         on("a", "right"),
         freeAt({700, 400})},
        {"empty canvas, then a node", {{613, 247}, {350, 4}}, false, freeAt({610, 250}), on("b", "top")},
        {"one node twice: a connector to itself", {{20, 45}, {90, 85}}, false, on("a", "left"), on("a", "bottom")},
        {"a quick double-click on a node", {{20, 45}, {20, 45}}, true, on("a", "left"), on("a", "left")},
        {"a click on a connector chooses nothing",
         {{240, 45}, {613, 247}, {804, 436}},
         false,
         freeAt({610, 250}),
         freeAt({800, 440})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(makeDocument({makeNode("a", 0, 0), makeNode("b", 300, 0), makeNode("c", 300, 300)},
                          {makeEdge("ab", "a", "b"), makeEdge("bc", "b", "c")}));
        const std::int64_t before = store_.document().revision;
        QStringList statuses;
        int completions = 0;
        const auto reported =
            QObject::connect(&view_, &CanvasView::statusReported, [&](const QString& message) { statuses << message; });
        const auto completed = QObject::connect(&view_, &CanvasView::connectionToolCompleted, [&] { ++completions; });
        view_.setConnectMode(true);
        const ConnectModeChip* chip = view_.connectModeChip();
        ASSERT_TRUE(chip->isVisible());
        EXPECT_EQ(chip->text(), QStringLiteral("Click the source"));
        // Centred 14 below the canvas's top.
        const QRect area = view_.viewport()->geometry();
        EXPECT_EQ(chip->chipRect().top(), area.top() + 14);
        EXPECT_LE(std::abs(chip->chipRect().center().x() - area.center().x()), 1);
        EXPECT_EQ(view_.viewport()->cursor().shape(), Qt::CrossCursor);

        for (std::size_t i = 0; i + 1 < c.clicks.size(); ++i) click(view_, c.clicks[i]);
        EXPECT_EQ(chip->text(), QStringLiteral("Click the target"));
        EXPECT_TRUE(view_.connectSource().has_value());
        EXPECT_EQ(statuses, QStringList{QStringLiteral("Choose the connection target")});
        if (c.secondIsDoubleClick) {
            sendMouse(view_, QEvent::MouseButtonDblClick, c.clicks.back(), Qt::LeftButton);
            sendMouse(view_, QEvent::MouseButtonRelease, c.clicks.back(), Qt::NoButton);
        } else {
            click(view_, c.clicks.back());
        }
        settle();
        QObject::disconnect(reported);
        QObject::disconnect(completed);

        EXPECT_EQ(completions, 1);
        EXPECT_EQ(store_.document().revision - before, 1);
        const auto made = madeEdges(store_);
        ASSERT_EQ(made.size(), 1U);
        expectEnds(made.front(), c.source, c.target);
        // The source is dropped; nothing was moved, selected or edited.
        EXPECT_FALSE(view_.connectSource().has_value());
        EXPECT_EQ(chip->text(), QStringLiteral("Click the source"));
        EXPECT_EQ(position("a"), (Point{0, 0}));
        EXPECT_EQ(selection(), std::make_pair(Ids{}, Ids{}));
        EXPECT_EQ(view_.labelEditor(), nullptr);
        view_.setConnectMode(false);
        EXPECT_FALSE(chip->isVisible());
        EXPECT_EQ(view_.viewport()->cursor().shape(), Qt::ArrowCursor);
    }
}

TEST_F(CanvasEditingTest, InConnectModeOnlyTheWheelMovesTheView) {
    struct Case {
        const char* name;
        std::function<void()> gesture;
        bool viewMoves;
    };
    const Case cases[] = {
        {"dragging a node", [this] { drag(view_, QPointF(90, 45), QPointF(190, 145)); }, false},
        {"dragging empty canvas", [this] { drag(view_, QPointF(700, 600), QPointF(600, 500)); }, false},
        {"Shift-dragging empty canvas",
         [this] { drag(view_, QPointF(-40, -40), QPointF(700, 600), Qt::ShiftModifier); }, false},
        {"pressing a handle", [this] { drag(view_, QPointF(178, 45), QPointF(300, 45)); }, false},
        {"double-clicking empty canvas",
         [this] {
             sendMouse(view_, QEvent::MouseButtonDblClick, QPointF(700, 600), Qt::LeftButton);
             sendMouse(view_, QEvent::MouseButtonRelease, QPointF(700, 600), Qt::NoButton);
         },
         false},
        {"the wheel",
         [this] {
             const QPointF pointer(300, 200);
             QWheelEvent wheel(pointer, view_.mapToGlobal(pointer), {}, QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                               Qt::NoScrollPhase, false);
             QApplication::sendEvent(view_.viewport(), &wheel);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view_.setConnectMode(true);
        const QPointF centre = view_.viewCentre();
        const double zoom = view_.zoom();
        c.gesture();
        settle();
        EXPECT_EQ(view_.viewCentre() != centre || view_.zoom() != zoom, c.viewMoves);
        EXPECT_FALSE(view_.handleDragStart().has_value());
        EXPECT_FALSE(view_.rubberBand().has_value());
        EXPECT_EQ(selection(), std::make_pair(Ids{}, Ids{}));
        EXPECT_EQ(position("a"), (Point{0, 0}));
        EXPECT_EQ(view_.viewport()->cursor().shape(), Qt::CrossCursor);
        // Switching the mode off drops a source the gesture chose.
        view_.setConnectMode(false);
        EXPECT_FALSE(view_.connectSource().has_value());
        view_.centreOn(QPointF(300, 200));
    }
    EXPECT_FALSE(store_.history().canUndo());
}

TEST_F(CanvasEditingTest, ADoubleClickOpensTheLabelEditorOffTheControlsOnly) {
    struct Case {
        const char* name;
        QPointF point;
        bool opens;
    };
    const Case cases[] = {
        {"the body", {90, 45}, true},
        {"a connection handle", {178, 45}, false},
        {"a resize corner", {180, 90}, false},
        {"a corner radius control", {12, 12}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view_.setSelection({"a"}, {});
        doubleClick(view_, c.point);
        EXPECT_EQ(view_.labelEditor() != nullptr, c.opens);
        if (view_.labelEditor()) QTest::keyClick(view_.labelEditor(), Qt::Key_Escape);
        settle();
        // Nothing was committed on the way.
        EXPECT_FALSE(store_.history().canUndo());
    }
}

TEST_F(CanvasEditingTest, AFailedConnectCommitStillEndsTheMode) {
    QStringList failures;
    int completions = 0;
    QObject::connect(&view_, &CanvasView::editFailed, [&](const QString& message) { failures << message; });
    QObject::connect(&view_, &CanvasView::connectionToolCompleted, [&] { ++completions; });
    view_.setConnectMode(true);
    click(view_, QPointF(173, 41));
    ASSERT_EQ(view_.connectSource()->nodeId, "a");
    // The store deletes the source node meanwhile.
    finish(store_.commit(ops(R"([{"type":"deleteNode","nodeId":"a"}])")));
    const std::int64_t before = store_.document().revision;
    click(view_, QPointF(702, 398));
    settle();
    EXPECT_EQ(failures.size(), 1);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(store_.document().revision, before);
    EXPECT_TRUE(madeEdges(store_).empty());
    EXPECT_FALSE(view_.connectSource().has_value());
    EXPECT_EQ(view_.connectModeChip()->text(), QStringLiteral("Click the source"));
}

// An agent's change queued ahead of the person's connector edit makes the
// edit's batch fail: the refusal is reported once and the connector is
// drawn as stored, without the gesture's working state.
TEST_F(HeldStoreCanvasTest, AConnectorEditRefusedBehindAnAgentsChangeDrawsTheStoredConnector) {
    struct Case {
        const char* name;
        const char* agent;
        QPointF grab;
        QPointF drop;
    };
    // a → b with one bend at (240, 100); c below b.
    const Case cases[] = {
        {"a bend moved on a connector deleted meanwhile",
         R"([{"type":"deleteEdge","edgeId":"e"}])",
         {240, 100},
         {260, 140}},
        {"an end dropped on a node deleted meanwhile",
         R"([{"type":"deleteNode","nodeId":"c"}])",
         {300, 45},
         {390, 250}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiagramEdge edge = testing::makeEdge("e", "a", "b");
        edge.sourceHandle = "right";
        edge.targetHandle = "left";
        edge.controlPoints = std::vector<Point>{{240, 100}};
        store_.load(makeDocument({makeNode("a", 0, 0), makeNode("b", 300, 0), makeNode("c", 300, 200)}, {edge}));
        const std::int64_t before = store_.document().revision;
        view_.setSelection({}, {"e"});
        QStringList failures;
        const auto connection =
            QObject::connect(&view_, &CanvasView::editFailed, [&](const QString& message) { failures << message; });
        holdWorker();
        const auto changed = store_.commit(ops(c.agent));
        drag(view_, c.grab, c.drop);
        releaseWorker();
        QObject::disconnect(connection);
        EXPECT_TRUE(changed.isFinished());
        EXPECT_EQ(failures.size(), 1);
        EXPECT_EQ(store_.document().revision - before, 1);
        const auto& connectors = view_.shownScene().connectors;
        const auto entry = std::find_if(connectors.begin(), connectors.end(),
                                        [](const auto& connector) { return connector.id == "e"; });
        if (entry == connectors.end()) {
            EXPECT_EQ(view_.connectorItem("e"), nullptr);
            EXPECT_EQ(view_.connectorControlsItem("e"), nullptr);
        } else {
            ASSERT_NE(view_.connectorItem("e"), nullptr);
            EXPECT_EQ(view_.connectorItem("e")->pathText(), pureRoute(view_.shownScene(), *entry));
            EXPECT_EQ(entry->targetHandle, "left");
        }
    }
}

// The person adds a bend and at once clicks or double-clicks it while the
// store's worker is still busy: the second gesture is measured against the
// bend drawn, not against the document still stored.
TEST_F(HeldStoreCanvasTest, ASecondBendEditBeforeTheFirstLandsBuildsOnIt) {
    struct Case {
        const char* name;
        bool doubleClickAfter;  // otherwise a click
        std::vector<Point> expected;
        std::int64_t revisions;
    };
    const Case cases[] = {
        {"a click on the new bend adds no second batch", false, {{50, 0}, {100, 0}}, 1},
        {"a double-click on the new bend removes it again", true, {{100, 0}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiagramEdge edge = testing::makeFreeEdge("e", {0, 0}, {200, 80});
        edge.lineType = LineType::Straight;
        edge.controlPoints = std::vector<Point>{{100, 0}};
        store_.load(makeDocument({}, {edge}));
        const std::int64_t before = store_.document().revision;
        view_.setSelection({}, {"e"});
        holdWorker();
        // The add-bend dot in the middle of the first segment.
        click(view_, QPointF(50, 0));
        if (c.doubleClickAfter) {
            doubleClick(view_, QPointF(50, 0));
        } else {
            click(view_, QPointF(50, 0));
        }
        releaseWorker();
        EXPECT_EQ(store_.document().revision - before, c.revisions);
        EXPECT_EQ(store_.document().edges.front()->controlPoints, c.expected);
    }
}

// --- What the window shows during live gestures ------------------------------

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
    int paints = 0;
};

// A live connector repaints only the strips its route covers, not its whole
// box. After every pointer move the window must show exactly what painting
// the whole view afresh shows: a strip too narrow would leave the old route
// behind or cut the new one short.
TEST_F(CanvasViewTest, LiveGesturesLeaveTheWindowAsAFullRepaintDrawsIt) {
    struct Case {
        const char* name;
        std::vector<std::string> selectedEdges;
        QPointF grab;
        QPointF step;
    };
    // Hub h with connectors fanning out far and wide; "bent" runs down from
    // (100, 0) to (100, 80) between its bends.
    const std::vector<Case> cases = {
        {"a node with long connectors", {}, QPointF(90, 345), QPointF(9, -5)},
        {"a bend", {"bent"}, QPointF(100, 0), QPointF(-6, 7)},
        {"a segment", {"bent"}, QPointF(100, 20), QPointF(11, 0)},
        {"a dragged end", {"bent"}, QPointF(200, 80), QPointF(13, 17)},
    };
    DiagramEdge bent = makeFreeEdge("bent", {0, 0}, {200, 80});
    bent.controlPoints = std::vector<Point>{{100, 0}, {100, 80}};
    const Document document =
        makeDocument({makeNode("h", 0, 300), makeNode("n1", 700, -200), makeNode("n2", -600, 500),
                      makeNode("n3", 500, 700), makeNode("n4", -400, -300), makeNode("n5", 900, 350)},
                     {makeEdge("e1", "h", "n1"), makeEdge("e2", "h", "n2"), makeEdge("e3", "n3", "h"),
                      makeEdge("e4", "h", "n4"), makeEdge("e5", "n5", "h"), makeEdge("e6", "n1", "n3"), bent});
    PaintCounter counter;
    view_.viewport()->installEventFilter(&counter);
    const auto shown = [this] { return view_.screen()->grabWindow(view_.winId()).toImage(); };
    const auto repainted = [this] { return view_.grab().toImage().convertToFormat(QImage::Format_RGB32); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(document);
        view_.setZoom(1);
        view_.centreOn(QPointF(150, 200));
        view_.setSelection({}, c.selectedEdges);
        QApplication::processEvents();
        sendMouse(view_, QEvent::MouseButtonPress, c.grab, Qt::LeftButton);
        for (int move = 1; move <= 6; ++move) {
            SCOPED_TRACE(move);
            const int before = counter.paints;
            sendMouse(view_, QEvent::MouseMove, c.grab + c.step * move, Qt::LeftButton);
            ASSERT_TRUE(QTest::qWaitFor([&] { return counter.paints > before; }, 5000));
            const QImage screen = shown().convertToFormat(QImage::Format_RGB32);
            ASSERT_EQ(screen.size(), view_.size());
            EXPECT_TRUE(screen == repainted());
        }
        sendMouse(view_, QEvent::MouseButtonRelease, c.grab + c.step * 6, Qt::NoButton);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !store_.busy(); }, 20000));
        store_.undo();
    }
}

// The mini map keeps its boxes painted between frames and repaints only
// the places of boxes that changed: it must show what a new map shows.
TEST(CanvasMiniMapTest, ChangedBoxesShowAsOnANewMap) {
    using Boxes = std::vector<CanvasMiniMap::Box>;
    Boxes grid;
    for (int i = 0; i < 60; ++i) {
        grid.push_back({QRectF((i % 10) * 120, (i / 10) * 90, 100, 60), QColor(i % 2 ? "#3b82f6" : "#f59e0b")});
    }
    const QRectF gridBounds(0, 0, 1180, 510);
    struct Case {
        const char* name;
        std::function<void(Boxes&)> change;
        QRectF bounds;
    };
    const std::vector<Case> cases = {
        {"one box moved a little", [](Boxes& b) { b[23].rect.translate(7, 3); }, gridBounds},
        {"one box recoloured", [](Boxes& b) { b[5].color = QColor("#ef4444"); }, gridBounds},
        {"overlapping boxes moved onto others", [](Boxes& b) { b[0].rect.translate(110, 80); }, gridBounds},
        {"many boxes moved",
         [](Boxes& b) {
             for (auto& box : b) box.rect.translate(3, 0);
         },
         gridBounds},
        {"a box gone", [](Boxes& b) { b.pop_back(); }, gridBounds},
        {"the bounds grown", [](Boxes& b) { b[59].rect.translate(400, 0); }, QRectF(0, 0, 1580, 510)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CanvasMiniMap kept;
        kept.setBoxes(grid, gridBounds);
        kept.setVisibleRect(QRectF(200, 100, 500, 300));
        (void)kept.grab();
        Boxes changed = grid;
        c.change(changed);
        kept.setBoxes(changed, c.bounds);
        CanvasMiniMap fresh;
        fresh.setBoxes(changed, c.bounds);
        fresh.setVisibleRect(QRectF(200, 100, 500, 300));
        EXPECT_TRUE(kept.grab().toImage() == fresh.grab().toImage());
    }
}

// Long strokes are cut to what can be painted before Qt strokes them.
TEST(ClipPolylineTest, KeepsThePartsInsideInOrder) {
    const QRectF area(0, 0, 100, 100);
    struct Case {
        const char* name;
        QPolygonF line;
        std::vector<QPolygonF> pieces;
    };
    const Case cases[] = {
        {"wholly inside stays one piece",
         QPolygonF({{10, 10}, {90, 10}, {90, 90}}),
         {QPolygonF({{10, 10}, {90, 10}, {90, 90}})}},
        {"a long line across is cut at both edges",
         QPolygonF({{-1000, 50}, {1000, 50}}),
         {QPolygonF({{0, 50}, {100, 50}})}},
        {"out, in and out again gives two pieces",
         QPolygonF({{50, -50}, {50, 50}, {150, 50}, {150, 80}, {50, 80}}),
         {QPolygonF({{50, 0}, {50, 50}, {100, 50}}), QPolygonF({{100, 80}, {50, 80}})}},
        {"wholly outside gives nothing", QPolygonF({{-10, -10}, {-10, 500}}), {}},
        {"a single point gives nothing", QPolygonF({{50, 50}}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(clipPolyline(c.line, area), c.pieces);
    }
}

// An outline far larger than what is painted is cut to it, band by band;
// its corners, the one where the outline closes included, must look as Qt's
// own stroke of the whole outline draws them.
TEST(StrokeCutTest, ACutOutlineKeepsEveryCornerJoined) {
    QPainterPath outline;
    outline.moveTo(50, 40);  // where it closes: visible, with a sharp corner
    outline.lineTo(3000, 100);
    outline.lineTo(2900, 2600);
    outline.lineTo(30, 260);
    outline.closeSubpath();
    const StrokeStyle stroke{QColor(Qt::darkGreen), 6, {}, Qt::FlatCap, Qt::MiterJoin};
    DisplayList list;
    list.add(PathPrimitive{outline, std::nullopt, stroke});

    QImage expected(400, 300, QImage::Format_RGB32);
    expected.fill(Qt::white);
    {
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.strokePath(outline, QPen(stroke.color, stroke.width, Qt::SolidLine, stroke.cap, stroke.join));
    }
    QImage banded(expected.size(), QImage::Format_RGB32);
    banded.fill(Qt::white);
    constexpr int kBand = 50;
    for (int top = 0; top < banded.height(); top += kBand) {
        QImage view(banded.bits() + top * banded.bytesPerLine(), banded.width(), kBand, banded.bytesPerLine(),
                    banded.format());
        QPainter painter(&view);
        painter.setClipRect(view.rect());
        painter.translate(0, -top);
        paintDisplayList(painter, list, false);
    }
    const testing::ChannelDifference difference = testing::largestChannelDifference(banded, expected);
    EXPECT_LE(difference.largest, 8) << "at " << difference.at.x() << ", " << difference.at.y();
    // The stroke was drawn: the middle of its left side is green.
    EXPECT_EQ(banded.pixelColor(40, 150), stroke.color);
}

// A shape's stroke filled from its kept outline looks as Qt's own stroke of
// it, for every join and for see-through colours, whose overlaps must not
// darken; and the outline is made once for all the tiles that paint it.
TEST(StrokeOutlineCacheTest, FillsWhatQtStrokesAlongAnOutline) {
    QPainterPath box;
    box.addRoundedRect(30, 40, 140, 110, 14, 14);
    QPainterPath arrowhead;
    arrowhead.moveTo(40, 40);
    arrowhead.lineTo(180, 110);
    arrowhead.lineTo(40, 180);
    arrowhead.closeSubpath();
    QPainterPath ellipse;
    ellipse.addEllipse(QPointF(110, 110), 80, 50);
    struct Case {
        const char* name;
        QPainterPath path;
        StrokeStyle stroke;
    };
    const Case cases[] = {
        {"a rounded box, see-through", box, {QColor(60, 60, 60, 200), 5, {}, Qt::FlatCap, Qt::MiterJoin}},
        {"an arrowhead with round joins", arrowhead, {QColor(200, 30, 30), 6, {}, Qt::FlatCap, Qt::RoundJoin}},
        {"a sharp triangle, mitred", arrowhead, {QColor(20, 90, 200, 230), 9, {}, Qt::FlatCap, Qt::MiterJoin}},
        {"an ellipse", ellipse, {QColor(10, 120, 40), 4, {}, Qt::FlatCap, Qt::MiterJoin}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DisplayList list;
        list.add(PathPrimitive{c.path, std::nullopt, c.stroke});
        for (const double scale : {1.0, 1.7}) {
            SCOPED_TRACE(scale);
            const QSize size(static_cast<int>(220 * scale), static_cast<int>(220 * scale));
            QImage expected(size, QImage::Format_RGB32);
            expected.fill(Qt::white);
            {
                QPainter painter(&expected);
                painter.setRenderHint(QPainter::Antialiasing);
                painter.scale(scale, scale);
                painter.strokePath(c.path,
                                   QPen(c.stroke.color, c.stroke.width, Qt::SolidLine, c.stroke.cap, c.stroke.join));
            }
            QImage kept(size, QImage::Format_RGB32);
            kept.fill(Qt::white);
            StrokeOutlineCache outlines;
            {
                const UseStrokeOutlineCache use(outlines);
                QPainter painter(&kept);
                painter.scale(scale, scale);
                paintDisplayList(painter, list, false);
            }
            EXPECT_LE(testing::largestChannelDifference(kept, expected).largest, 24);
            QImage blank(size, QImage::Format_RGB32);
            blank.fill(Qt::white);
            EXPECT_NE(kept, blank) << "nothing was drawn";
            const auto& primitive = std::get<PathPrimitive>(list.primitives.front().content);
            EXPECT_EQ(outlines.outline(primitive, scale), outlines.outline(primitive, scale));
        }
    }
}

// A shadow looks the same at every scale: its blur is made at the nearest
// power of two and brought to the device's resolution, and where it lands
// and how dark it is must not depend on which scale that was.
TEST(ShadowPaintTest, KeepsItsPlaceAndDepthAtEveryScale) {
    QPainterPath outline;
    outline.addRoundedRect(0, 0, 100, 60, 8, 8);
    DisplayList list;
    list.add(ShadowPrimitive{outline, QStringLiteral("test-shadow"), QPointF(0, 4), 6, QColor(0, 0, 0, 160)});
    for (const double scale : {1.0, 1.5, 1.6916, 2.0, 3.0}) {
        SCOPED_TRACE(scale);
        const int side = static_cast<int>(std::ceil(200 * scale));
        QImage image(side, side, QImage::Format_RGB32);
        image.fill(Qt::white);
        // Painted twice, as an export's tiles and a canvas's frames paint it:
        // the kept mask must land where the first one did.
        for (int pass = 0; pass < 2; ++pass) {
            if (pass == 1) image.fill(Qt::white);
            QPainter painter(&image);
            painter.scale(scale, scale);
            painter.translate(50, 50);
            paintDisplayList(painter, list, false);
        }
        // The darkest pixel lies inside the outline, moved down by the offset.
        int darkest = 255;
        QRect shaded;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const int level = qRed(image.pixel(x, y));
                darkest = std::min(darkest, level);
                if (level < 250) shaded |= QRect(x, y, 1, 1);
            }
        }
        EXPECT_NEAR(darkest, 255 - 160, 3);
        const QRectF expected((50 - 12) * scale, (50 + 4 - 12) * scale, (100 + 24) * scale, (60 + 24) * scale);
        EXPECT_NEAR(shaded.center().x(), expected.center().x(), 1.5);
        EXPECT_NEAR(shaded.center().y(), expected.center().y(), 1.5);
        EXPECT_LE(shaded.width(), expected.width() + 2);
        EXPECT_GE(shaded.width(), 100 * scale);
    }
}

// Dashes keep their places along the line whatever the area cuts away, so
// pictures painted in tiles join up.
TEST(DashPolylineTest, LaysTheDashesFromTheStartAndCutsThemToTheArea) {
    const QRectF area(0, 0, 100, 100);
    struct Case {
        const char* name;
        QPolygonF line;
        std::vector<double> dashes;
        std::vector<QPolygonF> pieces;
    };
    const Case cases[] = {
        {"dash and gap along one segment",
         QPolygonF({{0, 10}, {50, 10}}),
         {10, 5},
         {QPolygonF({{0, 10}, {10, 10}}), QPolygonF({{15, 10}, {25, 10}}), QPolygonF({{30, 10}, {40, 10}}),
          QPolygonF({{45, 10}, {50, 10}})}},
        {"a dash turning a corner stays one piece",
         QPolygonF({{0, 10}, {8, 10}, {8, 30}}),
         {10, 20},
         {QPolygonF({{0, 10}, {8, 10}, {8, 12}})}},
        {"the pattern goes on outside the area",
         QPolygonF({{-47, 50}, {30, 50}}),
         {10, 5},
         // From -47 the dashes begin at -47, -32, ..., 13 and 28.
         {QPolygonF({{0, 50}, {8, 50}}), QPolygonF({{13, 50}, {23, 50}}), QPolygonF({{28, 50}, {30, 50}})}},
        {"a segment wholly outside only moves the pattern on",
         QPolygonF({{50, -30}, {50, -5}, {50, 20}}),
         {10, 5},
         // Dashes at -30, -15 and 0 from the start: 0 to 10 and 15 to 20 are inside.
         {QPolygonF({{50, 0}, {50, 10}}), QPolygonF({{50, 15}, {50, 20}})}},
        {"an odd pattern is laid twice",
         QPolygonF({{0, 10}, {20, 10}}),
         {4},
         {QPolygonF({{0, 10}, {4, 10}}), QPolygonF({{8, 10}, {12, 10}}), QPolygonF({{16, 10}, {20, 10}})}},
        {"an empty pattern is a solid line", QPolygonF({{-10, 10}, {20, 10}}), {}, {QPolygonF({{0, 10}, {20, 10}})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dashPolyline(c.line, c.dashes, area), c.pieces);
    }
}

}  // namespace
}  // namespace quillory
