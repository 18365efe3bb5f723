// The drawn canvas against golden images: every node shape with its radii,
// stacks and wrapped labels, long labels inside every shape, connector ends
// and arrowheads on every shape's outline, see-through connectors, connectors of every line type, direction,
// dash, bend and label, group frames, custom and transparent backgrounds,
// each in the light and the dark theme; and the editing states the screen
// alone shows: a hovered handle, a handle drag over its drop target, the
// connect-mode chip, and a selected connector's editing controls with a
// tooltip.
//
// QUILLORY_UPDATE_GOLDENS=1 rewrites the goldens (made under Xvfb:
// `QUILLORY_UPDATE_GOLDENS=1 xvfb-run -a env QT_QPA_PLATFORM=xcb canvas_golden_test`).
// A mismatch writes <case>.actual.png and <case>.diff.png next to the test.

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "CanvasTestSupport.h"
#include "canvas/paint/ItemDisplayLists.h"
#include "canvas/view/CanvasChrome.h"
#include "canvas/view/CanvasItems.h"
#include "canvas/view/CanvasMiniMap.h"
#include "canvas/view/CanvasView.h"
#include "canvas/view/ConnectorControls.h"
#include "canvas/view/SceneSync.h"
#include "files/DesktopHostServices.h"
#include "store/DocumentStore.h"
#include "support/DocumentBuilder.h"
#include "support/GoldenImage.h"
#include "support/ShapeShowcase.h"

namespace quillory {
namespace {

using testing::makeDocument;
using testing::makeEdge;
using testing::makeFreeEdge;
using testing::makeGroup;
using testing::makeNode;

// Takes and returns the node by value, so that a node can be built and labelled inside an
// initializer list.
DiagramNode labelled(DiagramNode node, std::string label) {
    node.label = std::move(label);
    return node;
}

Document shapes() {
    const std::vector<std::pair<NodeType, const char*>> types = {
        {NodeType::Rectangle, "Rectangle"}, {NodeType::RoundedRectangle, "Rounded"},
        {NodeType::Ellipse, "Ellipse"},     {NodeType::Diamond, "Diamond"},
        {NodeType::Database, "Database"},   {NodeType::Client, "Client"},
        {NodeType::Server, "Server"},       {NodeType::Cloud, "Cloud"},
        {NodeType::Note, "Note"},
    };
    std::vector<DiagramNode> nodes;
    for (std::size_t i = 0; i < types.size(); ++i) {
        // Three to a row, with i / 3 divided as whole numbers before the cast: index 5 lands in
        // column 2, row 1, at 440, 140. Nodes of 180 × 100 on steps of 220 and 140 leave gaps of
        // 40 both ways.
        nodes.push_back(labelled(makeNode("n" + std::to_string(i), static_cast<double>(i % 3) * 220,
                                          static_cast<double>(i / 3) * 140, 180, 100, types[i].first),
                                 types[i].second));
    }
    return makeDocument(nodes);
}

Document radiiAndStacks() {
    std::vector<DiagramNode> nodes;
    // The value 40 is below half the box's shorter side, 90 / 2 = 45, but above a quarter of the
    // diamond's, 110 / 4 = 27.5, where dragging a radius control stops. The diamond therefore
    // shows how a larger stored radius is drawn.
    const std::vector<double> radii = {0, 12, 40};
    for (std::size_t i = 0; i < radii.size(); ++i) {
        const double x = static_cast<double>(i) * 220;
        DiagramNode box = makeNode("r" + std::to_string(i), x, 0, 180, 90);
        box.data.cornerRadius = radii[i];
        DiagramNode diamond = makeNode("d" + std::to_string(i), x, 130, 180, 110, NodeType::Diamond);
        diamond.data.cornerRadius = radii[i];
        nodes.push_back(labelled(box, "radius " + std::to_string(static_cast<int>(radii[i]))));
        nodes.push_back(labelled(diamond, "radius " + std::to_string(static_cast<int>(radii[i]))));
    }
    const std::vector<int> stacks = {1, 2, 5};
    for (std::size_t i = 0; i < stacks.size(); ++i) {
        // The third row starts at y 280, below the diamonds, which end at 130 + 110 = 240.
        DiagramNode database =
            makeNode("s" + std::to_string(i), static_cast<double>(i) * 220, 280, 140, 150, NodeType::Database);
        database.data.stackCount = stacks[i];
        nodes.push_back(labelled(database, std::to_string(stacks[i]) + " stacks"));
    }
    return makeDocument(nodes);
}

Document longLabels() {
    DiagramNode words = makeNode("words", 0, 0, 200, 120);
    words.label = "A label long enough to wrap over several lines at word boundaries";
    DiagramNode unbroken = makeNode("unbroken", 240, 0, 160, 120, NodeType::Ellipse);
    // One word without any place to break, in an ellipse only 160 wide, so wrapping at word
    // boundaries cannot help.
    unbroken.label = "Supercalifragilisticexpialidocious";
    DiagramNode breaks = makeNode("breaks", 0, 160, 200, 120, NodeType::Note);
    // The two line breaks in a row stand for an empty line, which has to keep its height in the
    // drawing.
    breaks.label = "First line\nSecond line\n\nAfter a blank";
    DiagramNode styled = makeNode("styled", 240, 160, 160, 120, NodeType::Server);
    styled.label = "Big red";
    // Text size, text colour, fill, stroke and stroke width are all set on this node, so its
    // picture shows node styles overriding what the theme supplies.
    styled.style.fontSize = 22;
    styled.style.textColor = "#dc2626";
    styled.style.fill = "#fee2e2";
    styled.style.stroke = "#991b1b";
    styled.style.strokeWidth = 4;
    return makeDocument({words, unbroken, breaks, styled});
}

Document lineTypes() {
    std::vector<DiagramNode> nodes;
    std::vector<DiagramEdge> edges;
    const std::vector<LineType> types = {LineType::Straight, LineType::SmoothStep, LineType::Bezier};
    const std::vector<EdgeDirection> directions = {EdgeDirection::Forward, EdgeDirection::Backward, EdgeDirection::Both,
                                                   EdgeDirection::None};
    for (std::size_t t = 0; t < types.size(); ++t) {
        for (std::size_t d = 0; d < directions.size(); ++d) {
            // Row and column digits make the ids unique within the document. Key "12" is the
            // smooth step row with direction Both, its source at 520, 200 and its target at 670,
            // 300.
            const std::string key = std::to_string(t) + std::to_string(d);
            const double x = static_cast<double>(d) * 260;
            const double y = static_cast<double>(t) * 200;
            nodes.push_back(makeNode("s" + key, x, y, 80, 48));
            // A pair takes up 230 × 148 units, the offset plus the target's size, and so fits its
            // cell of 260 × 200 without touching the next pair.
            nodes.push_back(makeNode("t" + key, x + 150, y + 100, 80, 48));
            DiagramEdge edge = makeEdge("e" + key, "s" + key, "t" + key);
            edge.lineType = types[t];
            edge.direction = directions[d];
            edges.push_back(edge);
        }
    }
    return makeDocument(nodes, edges);
}

Document connectorStyles() {
    DiagramEdge dashed = makeEdge("dashed", "a", "b");
    dashed.style.dashed = true;
    dashed.label = "dashed";
    DiagramEdge bent = makeEdge("bent", "a", "c");
    // Both bends lie at y 260, below a and c, so the connector has to leave the direct way between
    // the nodes to pass through them.
    bent.controlPoints = std::vector<Point>{{100, 260}, {420, 260}};
    bent.direction = EdgeDirection::Both;
    bent.label = "two bends";
    DiagramEdge thick = makeEdge("thick", "b", "c");
    thick.style.strokeWidth = 5;
    thick.style.stroke = "#7c3aed";
    thick.lineType = LineType::Bezier;
    thick.label = "thick";
    // Joined to no node: its ends are the two points themselves, to the left of and below the
    // nodes.
    DiagramEdge free = makeFreeEdge("free", {-40, 340}, {200, 380});
    free.lineType = LineType::Straight;
    free.style.dashed = true;
    DiagramEdge sided = makeEdge("sided", "a", "b");
    // Both ends name a handle on the top side, although b lies straight to the right of a. The
    // stored sides have to win over the shorter way between the facing sides.
    sided.sourceHandle = "top-source";
    sided.targetHandle = "top";
    sided.label = "stored sides";
    // Four connectors join a and b: dashed, sided, par1 and par2, the last from b to a. The
    // picture thus also fixes how connectors between the same two nodes are laid out beside each
    // other.
    return makeDocument({labelled(makeNode("a", 0, 0, 160, 80), "A"), labelled(makeNode("b", 420, 0, 160, 80), "B"),
                         labelled(makeNode("c", 420, 160, 160, 80), "C")},
                        {dashed, bent, thick, free, sided, makeEdge("par1", "a", "b"), makeEdge("par2", "b", "a")});
}

Document groups() {
    DiagramGroup styled = makeGroup("styled", {"c"});
    styled.label = "";
    // With an alpha of 0.12 the canvas background shows through the frame, so this golden depends
    // on the theme's background too.
    styled.style.fill = "rgba(37, 99, 235, 0.12)";
    styled.style.stroke = "#2563eb";
    // The first group keeps its default style and holds two nodes with a connector between them.
    // The second has its own style around a single node, so the two frames can be compared in one
    // picture.
    return makeDocument({labelled(makeNode("a", 0, 0), "A"), labelled(makeNode("b", 220, 60), "B"),
                         labelled(makeNode("c", 560, 0), "C")},
                        {makeEdge("ab", "a", "b")}, {makeGroup("both", {"a", "b"}), styled});
}

// Three tiers in groups, clients, services and stores, as a person lays
// them out: the reports connector from the web app to the orders store
// runs around the services between them, the gateway's connectors leave
// its right side on ports of their own, and the labels sit off the nodes.
Document routedServices() {
    // Gives the nodes one size, 160 × 70, so only position and shape differ between them and the
    // columns line up.
    const auto node = [](const char* id, const char* label, double x, double y, NodeType type = NodeType::Rectangle) {
        return labelled(makeNode(id, x, y, 160, 70, type), label);
    };
    const auto edge = [](const char* id, const char* source, const char* target, const char* label = nullptr) {
        DiagramEdge made = makeEdge(id, source, target);
        // Without a label the pointer is null, and a string must not be made from a null pointer,
        // so the edge keeps the label makeEdge gave it.
        if (label) made.label = label;
        return made;
    };
    // The web app, Orders and Orders DB all lie at y 0, so a straight line from the first to the
    // last would cut through Orders between x 600 and 760. That forces the detour of the reports
    // connector. The gateway at y 80 sits halfway between its two neighbours on either side.
    return makeDocument(
        {node("web", "Web app", 0, 0), node("mobile", "Mobile app", 0, 160), node("gateway", "API gateway", 300, 80),
         node("orders", "Orders", 600, 0), node("payments", "Payments", 600, 160),
         node("ordersDb", "Orders DB", 900, 0, NodeType::Database),
         node("paymentsDb", "Payments DB", 900, 160, NodeType::Database)},
        {edge("webGateway", "web", "gateway", "HTTPS"), edge("mobileGateway", "mobile", "gateway"),
         edge("gatewayOrders", "gateway", "orders"), edge("gatewayPayments", "gateway", "payments"),
         edge("charge", "orders", "payments", "charge"), edge("ordersStore", "orders", "ordersDb"),
         edge("paymentsStore", "payments", "paymentsDb"), edge("reports", "web", "ordersDb", "reports")},
        {makeGroup("clients", {"web", "mobile"}), makeGroup("services", {"gateway", "orders", "payments"}),
         makeGroup("stores", {"ordersDb", "paymentsDb"})});
}

Document withBackground(Background background) {
    Document document = makeDocument({labelled(makeNode("a", 0, 0), "A"), labelled(makeNode("b", 260, 40), "B")},
                                     {makeEdge("ab", "a", "b")});
    // The background survives in the golden test only for cases whose name starts with
    // "background-"; the test replaces it in the others.
    document.appearance.background = std::move(background);
    return document;
}

struct GoldenCase {
    std::string name;
    // A function rather than a finished document, so each test builds its own copy and can set the
    // theme on it without touching another test's.
    std::function<Document()> document;
};

const std::vector<GoldenCase>& goldenCases() {
    // Local to the function, so the table is built on first use. The test suite below asks for its
    // size while the program's globals are still being set up. The names become file names, so
    // renaming a case means renaming its goldens.
    static const std::vector<GoldenCase> cases = {
        {"shapes", shapes},
        {"radii-and-stacks", radiiAndStacks},
        {"long-labels", longLabels},
        {"line-types", lineTypes},
        {"connector-styles", connectorStyles},
        {"groups", groups},
        {"routed-services", routedServices},
        {"background-custom",
         [] {
             return withBackground({BackgroundType::Custom, "#fef3c7"});
         }},
        {"background-transparent",
         [] {
             return withBackground({BackgroundType::Transparent, {}});
         }},
        {"shape-labels", testing::showcaseLabels},
        {"shape-ends", testing::showcaseEnds},
        {"see-through-connectors", testing::showcaseSeeThrough},
    };
    return cases;
}

// The parameters are an index into goldenCases() and a theme. The index keeps the parameter small,
// and the case is looked up when the test runs.
class CanvasGoldenTest : public ::testing::TestWithParam<std::tuple<std::size_t, Theme>> {};

QString goldenPath(const std::string& name) {
    // The path starts at the source directory, so the goldens are found from any working
    // directory, and an update run writes straight into the source tree.
    return QStringLiteral(QUILLORY_SOURCE_DIR "/tests/canvas/view/goldens/") + QString::fromStdString(name) +
           QStringLiteral(".png");
}

TEST_P(CanvasGoldenTest, DrawsAsTheGolden) {
    const auto& [index, theme] = GetParam();
    // The reference stays valid for the whole test, because the table is static and is not changed
    // after it is built.
    const GoldenCase& golden = goldenCases()[index];
    const std::string name = golden.name + (theme == Theme::Dark ? "-dark" : "-light");

    // The view is built on the store and the session, and the store on the host. Declared in this
    // order, they are destroyed the other way round, the view first.
    DesktopHostServices host;
    DocumentStore store(host);
    EditorSession session;
    CanvasView view(store, session);
    Document document = golden.document();
    document.appearance.theme = theme;
    // rfind with position 0 can match only at the start, so this is a prefix test. Cases not named
    // "background-..." get the theme's own background, whatever their builder has set.
    if (golden.name.rfind("background-", 0) != 0) document.appearance.background = {BackgroundType::Theme, {}};
    store.load(document);
    // The bounds come from the loaded document, so this has to follow the load. The margin of 60
    // on each side becomes part of the golden's size.
    const QRectF area = view.rooms().sceneSync().contentBounds().adjusted(-60, -60, 60, 60);
    const QImage actual = testing::paintCanvas(view, area, 1).convertToFormat(QImage::Format_ARGB32);

    testing::expectMatchesGolden(actual, goldenPath(name), name);
}

// Every case runs in both themes: twelve cases give 24 tests and 24 goldens. A case added to the
// table is picked up here by itself.
INSTANTIATE_TEST_SUITE_P(Cases, CanvasGoldenTest,
                         ::testing::Combine(::testing::Range<std::size_t>(0, goldenCases().size()),
                                            ::testing::Values(Theme::Light, Theme::Dark)),
                         [](const auto& info) {
                             std::string name = goldenCases()[std::get<0>(info.param)].name +
                                                (std::get<1>(info.param) == Theme::Dark ? "_dark" : "_light");
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so "radii-and-stacks" in the dark theme becomes
                             // radii_and_stacks_dark. The golden's file name keeps its hyphens.
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// --- Editing states as the screen shows them --------------------------------
//
// The view itself is grabbed, so handles, the line of a handle drag and the
// connect-mode chip, which images leave out, are compared too.

void sendMouse(CanvasView& view, QEvent::Type type, QPointF scenePoint, Qt::MouseButtons buttons) {
    const QPointF point = view.mapFromScene(scenePoint);
    // A move is not caused by a button, so it names none. Buttons held during a drag are passed in
    // buttons instead, which is what tells a drag from a hover.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, point, view.viewport()->mapToGlobal(point), button, buttons, Qt::NoModifier);
    // Sent directly rather than posted, so the view has handled the event by the time this
    // returns.
    QApplication::sendEvent(view.viewport(), &event);
}

struct ScreenCase {
    std::string name;
    // Puts the view into the state to compare.
    std::function<void(CanvasView&)> pose;
    // The part of the view compared, in the view's pixels.
    std::function<QRect(const CanvasView&)> area;
};

QRect canvasArea(const CanvasView& view, const QRectF& canvasRect) {
    // The rectangle's corners are mapped to view pixels and then enclosed, so the area follows the
    // view's current zoom and scroll position.
    return view.mapFromScene(canvasRect).boundingRect();
}

const std::vector<ScreenCase>& screenCases() {
    // A pose runs on a shown view with a at 0, 0 and b at 300, 0, and its area is asked for only
    // afterwards. An area may therefore depend on what the pose did.
    static const std::vector<ScreenCase> cases = {
        {"handle-hover",
         [](CanvasView& view) {
             // Onto the node, then onto its right handle.
             sendMouse(view, QEvent::MouseMove, QPointF(90, 45), Qt::NoButton);
             // Three units past a's right edge at 180, so the pointer is over the part of the
             // handle that lies outside the node.
             sendMouse(view, QEvent::MouseMove, QPointF(183, 45), Qt::NoButton);
         },
         [](const CanvasView& view) { return canvasArea(view, QRectF(-30, -30, 240, 150)); }},
        {"handle-drag-drop-target",
         [](CanvasView& view) {
             sendMouse(view, QEvent::MouseMove, QPointF(178, 45), Qt::NoButton);
             // Pressed just inside a's right edge, on the handle, so the drag draws a connector
             // instead of moving the node.
             sendMouse(view, QEvent::MouseButtonPress, QPointF(178, 45), Qt::LeftButton);
             sendMouse(view, QEvent::MouseMove, QPointF(240, 45), Qt::LeftButton);
             // Eight units left of b's edge and seven above its middle: near enough for b to count
             // as the drop target without the pointer being on it. No release follows, so the
             // picture catches the drag under way.
             sendMouse(view, QEvent::MouseMove, QPointF(292, 38), Qt::LeftButton);
         },
         [](const CanvasView& view) { return canvasArea(view, QRectF(-30, -30, 540, 150)); }},
        {"selected-node-controls", [](CanvasView& view) { view.setSelection({"a"}, {}); },
         [](const CanvasView& view) { return canvasArea(view, QRectF(-30, -30, 240, 150)); }},
        {"mini-map", [](CanvasView& view) { view.fitView(); },
         [](const CanvasView& view) {
             // The map and its toggle button are compared in one picture, with 4 pixels around
             // them so that their borders are not cut off.
             return view.rooms()
                 .chrome()
                 .miniMap()
                 .geometry()
                 .united(view.rooms().chrome().miniMapToggle().geometry())
                 .adjusted(-4, -4, 4, 4);
         }},
        {"connect-mode-chip", [](CanvasView& view) { view.session().setConnectMode(true); },
         [](const CanvasView& view) {
             // The chip has no canvas position, so the area is taken from the viewport: a strip
             // 240 wide around the middle of the top edge and 60 high.
             const QRect viewport = view.viewport()->geometry();
             return QRect(viewport.center().x() - 120, viewport.top(), 240, 60);
         }},
    };
    return cases;
}

// Takes a resolved theme, because these documents follow the app: the parameter goes to the
// session and not into the document.
class CanvasScreenGoldenTest : public ::testing::TestWithParam<std::tuple<std::size_t, ResolvedTheme>> {};

TEST_P(CanvasScreenGoldenTest, ShowsAsTheGolden) {
    const auto& [index, theme] = GetParam();
    const ScreenCase& golden = screenCases()[index];
    const std::string name = golden.name + (theme == ResolvedTheme::Dark ? "-dark" : "-light");

    DesktopHostServices host;
    DocumentStore store(host);
    EditorSession session;
    CanvasView view(store, session);
    // The size is fixed because chrome such as the mini-map and the chip is placed by the view's
    // size, not by canvas coordinates.
    view.resize(800, 400);
    view.session().setAppTheme(theme);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    Document document = makeDocument({labelled(makeNode("a", 0, 0), "A"), labelled(makeNode("b", 300, 0), "B")}, {});
    // Leaves the choice to the session's theme set above. A light or dark theme stored here would
    // fix the look of the document for both parameters.
    document.appearance.theme = Theme::App;
    store.load(document);
    view.setZoom(1);
    // At zoom 1 a view 800 wide reaches about 400 units to either side of x 240, so both nodes,
    // which span 0 to 480, are in sight.
    view.centreOn(QPointF(240, 100));
    // Waited for before posing, so that the pose starts from a finished frame of the newly loaded
    // document and zoom.
    ASSERT_TRUE(testing::waitForSharpFrame(view));
    golden.pose(view);
    // Grabs the widget itself, so child widgets and editing handles are in the picture. The area
    // is worked out after the pose, since fitView, for one, changes the view.
    const QImage actual = view.grab(golden.area(view)).toImage().convertToFormat(QImage::Format_ARGB32);

    testing::expectMatchesGolden(actual, goldenPath(name), name);
}

// Five states in two themes give ten tests, each with a golden in the same folder as those of the
// cases above.
INSTANTIATE_TEST_SUITE_P(Cases, CanvasScreenGoldenTest,
                         ::testing::Combine(::testing::Range<std::size_t>(0, screenCases().size()),
                                            ::testing::Values(ResolvedTheme::Light, ResolvedTheme::Dark)),
                         [](const auto& info) {
                             std::string name = screenCases()[std::get<0>(info.param)].name +
                                                (std::get<1>(info.param) == ResolvedTheme::Dark ? "_dark" : "_light");
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// A selected connector with its editing controls, the pointer over one of
// them: bands, dots, the hovered control and its tooltip, as on the screen.
struct ControlsCase {
    std::string name;
    // In canvas coordinates; the test maps it to the view once zoom and centre are set.
    QPointF pointer;
};

class ConnectorControlsGoldenTest : public ::testing::TestWithParam<std::tuple<std::size_t, Theme>> {};

const std::vector<ControlsCase>& controlsCases() {
    // The connector runs down from 260, 40 to 260, 240. The first pointer is on its upper bend.
    // The second, at y 170, is on the vertical stretch but 30 below its middle at 140, so it meets
    // the band and not what sits at the middle.
    static const std::vector<ControlsCase> cases = {
        {"connector-controls-bend", {260, 40}},
        {"connector-controls-band", {260, 170}},
    };
    return cases;
}

TEST_P(ConnectorControlsGoldenTest, DrawsAsTheGolden) {
    const auto& [index, theme] = GetParam();
    const ControlsCase& golden = controlsCases()[index];
    const std::string name = golden.name + (theme == Theme::Dark ? "-dark" : "-light");

    DesktopHostServices host;
    DocumentStore store(host);
    EditorSession session;
    CanvasView view(store, session);
    view.resize(900, 600);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // The session and, further down, the document get their theme from the same parameter, so
    // controls and canvas cannot end up in different themes.
    view.session().setAppTheme(theme == Theme::Dark ? ResolvedTheme::Dark : ResolvedTheme::Light);
    DiagramEdge edge = makeEdge("e", "a", "b");
    edge.sourceHandle = "right";
    edge.targetHandle = "left";
    // The ends leave a at 160, 40 and reach b at 360, 240, the middles of the sides named above.
    // With these bends the route is level, then vertical, then level again.
    edge.controlPoints = std::vector<Point>{{260, 40}, {260, 240}};
    edge.label = "reshape me";
    Document document = makeDocument(
        {labelled(makeNode("a", 0, 0, 160, 80), "A"), labelled(makeNode("b", 360, 200, 160, 80), "B")}, {edge});
    document.appearance.theme = theme;
    document.appearance.background = {BackgroundType::Theme, {}};
    store.load(document);
    view.setZoom(1);
    view.centreOn(QPointF(260, 140));
    // Selected after the load, since the connector has to exist in the view, and before the
    // pointer moves, since the controls belong to a selected connector.
    view.setSelection({}, {"e"});

    const QPointF pointer = view.mapFromScene(golden.pointer);
    QMouseEvent move(QEvent::MouseMove, pointer, view.viewport()->mapToGlobal(pointer), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &move);
    // Stops here if the pointer missed the control; otherwise the wait below would run its full
    // time for a tooltip that never comes.
    ASSERT_TRUE(view.rooms().connectorControls().tooltip().has_value());
    // Once the tooltip has faded in.
    const auto settled = [&] {
        // Fetches the item again on each poll, because its display list changes while the tooltip
        // fades. Text at full alpha, 255, marks the end of the fade.
        for (const auto& primitive : view.rooms().connectorControls().item("e")->displayList().primitives) {
            const auto* text = std::get_if<TextRun>(&primitive.content);
            if (text && text->color.alpha() == 255) return true;
        }
        return false;
    };
    // Runs the event loop while it waits, up to five seconds, so the fade can advance. A picture
    // taken halfway would differ from run to run.
    ASSERT_TRUE(QTest::qWaitFor(settled, 5000));

    const QRectF area = view.rooms().sceneSync().contentBounds().adjusted(-60, -60, 60, 60);
    // Premultiplied alpha is the form QPainter blends in most directly; the image is converted
    // only for the comparison.
    QImage actual(area.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    actual.fill(Qt::transparent);
    // The background is not one of the items painted below, so it is filled in first. With no
    // background, or a colour that cannot be read, the image stays transparent.
    if (const auto& background = view.rooms().sceneSync().background()) {
        if (auto color = readCanvasColor(*background)) actual.fill(*color);
    }
    {
        // The block ends the painter before the image is converted, since an image should not be
        // read while a painter is still active on it.
        QPainter painter(&actual);
        // Moves the area's top-left corner to pixel 0, 0. An area that starts at -60, -60 shifts
        // everything by 60 to the right and down.
        painter.translate(-area.topLeft());
        std::vector<const CanvasItem*> items = view.itemsInDrawingOrder();
        // Added last, so the controls and the tooltip are painted over the nodes and the
        // connector. The pointers are only borrowed from the view.
        items.push_back(view.rooms().connectorControls().item("e"));
        for (const CanvasItem* item : items) {
            painter.save();
            // A display list is drawn relative to its own origin. The save and restore around it
            // keep one item's offset from adding to the next.
            painter.translate(item->displayList().origin);
            paintDisplayList(painter, item->displayList(), true);
            painter.restore();
        }
    }
    testing::expectMatchesGolden(actual.convertToFormat(QImage::Format_ARGB32), goldenPath(name), name);
}

// The range is written out as 0 to 2 rather than taken from the table, so it has to grow with
// controlsCases().
INSTANTIATE_TEST_SUITE_P(Cases, ConnectorControlsGoldenTest,
                         ::testing::Combine(::testing::Range<std::size_t>(0, 2),
                                            ::testing::Values(Theme::Light, Theme::Dark)),
                         [](const auto& info) {
                             // The name is looked up with the same index the test uses, so the
                             // bend case in the light theme is listed as
                             // connector_controls_bend_light.
                             std::string name = controlsCases()[std::get<0>(info.param)].name +
                                                (std::get<1>(info.param) == Theme::Dark ? "_dark" : "_light");
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
}  // namespace quillory
