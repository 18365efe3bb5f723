/*
 * Drives a real, shown canvas view with wheel, mouse and button events, then checks the zoom,
 * centre and chrome geometry that come out. The fixture tests work on a view shown in SetUp at
 * 1440 by 900, and set zoom and centre after loading where the starting place matters. The
 * first-fit test builds its own store, session and view for each case, because its result depends
 * on what the view has been through since it appeared. The mini map's repainting is tested on bare
 * widgets, with no store. Several tables run their rows on one view, so a row starts from what the
 * row before it left.
 */
#include "canvas/view/CanvasView.h"

#include <gtest/gtest.h>

#include "canvas/view/CanvasViewFixtures.h"

// The viewport: zoom, pan, fit, the first fit, the chrome around it.

namespace quillory {
namespace {

using namespace canvastest;

TEST_F(CanvasViewTest, ControlWheelZoomsAroundThePointerWithinLimits) {
    load(makeDocument({makeNode("a", 0, 0)}));
    // The first document opened into a shown view gets fitted, so zoom and centre are set after
    // the load, not before it, to give the table a known start.
    view_.setZoom(1);
    view_.centreOn({0, 0});
    struct Case {
        const char* name;
        int angle;  // eighths of a degree; 120 is one notch
        Qt::KeyboardModifiers modifiers;
        double zoom;
    };
    // The order matters, as the zoom carries over: 1 becomes 1.2, then 1.0 again. Forty notches in
    // one event stop at kMaxZoom, eighty the other way stop at kMinZoom, and the plain wheel must
    // leave that zoom alone.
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
        // Read before the event is sent, since the same pixel maps to another canvas point once
        // zoom or scrolling changes.
        const QPointF underPointer = view_.mapToScene(pointer.toPoint());
        const QPointF centre = view_.viewCentre();
        // The pixel delta stays null, so the angle delta alone carries the turn, as with a notched
        // wheel.
        QWheelEvent wheel(pointer, view_.mapToGlobal(pointer), {}, QPoint(0, c.angle), Qt::NoButton, c.modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(view_.viewport(), &wheel);
        EXPECT_NEAR(view_.zoom(), c.zoom, 1e-9);
        // The tolerance is two viewport pixels expressed in canvas units: about 1.67 at zoom 1.2,
        // and more the further the view is zoomed out.
        if (c.modifiers == Qt::ControlModifier) {
            // The canvas point under the pointer stays there (within the
            // view's whole-pixel scrolling).
            EXPECT_NEAR(QLineF(view_.mapToScene(pointer.toPoint()), underPointer).length(), 0, 2 / view_.zoom());
        } else {
            // A positive angle scrolls towards the top, so the centre's y gets smaller.
            EXPECT_LT(view_.viewCentre().y(), centre.y());
        }
    }
}

TEST_F(CanvasViewTest, ZoomButtonsFitAndMiniMapMoveTheView) {
    load(makeDocument({makeNode("a", 0, 0), makeNode("b", 3000, 1600)}));
    view_.setZoom(1);
    view_.centreOn({0, 0});
    QTest::mouseClick(view_.rooms().chrome().zoomControls().zoomInButton(), Qt::LeftButton);
    EXPECT_NEAR(view_.zoom(), 1.2, 1e-9);
    QTest::mouseClick(view_.rooms().chrome().zoomControls().zoomOutButton(), Qt::LeftButton);
    QTest::mouseClick(view_.rooms().chrome().zoomControls().zoomOutButton(), Qt::LeftButton);
    // One step in and two out from zoom 1: 1.2, then 1, then 1 / 1.2, about 0.833.
    EXPECT_NEAR(view_.zoom(), 1 / 1.2, 1e-9);

    QTest::mouseClick(view_.rooms().chrome().zoomControls().fitViewButton(), Qt::LeftButton);
    // The fit moves there over a quarter second.
    EXPECT_TRUE(view_.animating());
    // The checks below measure the resting place, so a fit that never ends stops the test here
    // instead of being measured halfway.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view_.animating(); }, 5000));
    const QRectF content = view_.rooms().sceneSync().contentBounds();
    EXPECT_TRUE(view_.visibleCanvasRect().contains(content));
    // The fitted diagram stays clear of the mini-map and its button.
    const QRectF drawn = view_.mapFromScene(content).boundingRect();
    EXPECT_FALSE(drawn.intersects(QRectF(view_.rooms().chrome().miniMap().geometry())))
        << drawn.right() << " " << drawn.bottom();
    EXPECT_FALSE(drawn.intersects(QRectF(view_.rooms().chrome().miniMapToggle().geometry())));

    CanvasMiniMap* map = &view_.rooms().chrome().miniMap();
    const QPointF target(3090, 1645);  // the middle of node b
    const QPoint onMap = map->widgetPoint(target).toPoint();
    // The click lands on a whole pixel, so the expected centre is that pixel mapped back to the
    // canvas, not the exact target.
    const QPointF expected = map->canvasPoint(onMap);
    QTest::mouseClick(map, Qt::LeftButton, {}, onMap);
    EXPECT_NEAR(view_.viewCentre().x(), expected.x(), 1e-6);
    EXPECT_NEAR(view_.viewCentre().y(), expected.y(), 1e-6);
    // Guards against a mapping that is wrong in both directions alike, which the two checks above
    // would not notice. The slack is wide because one map pixel can stand for many canvas units.
    EXPECT_LT(QLineF(view_.viewCentre(), target).length(), 40);
}

TEST_F(CanvasViewTest, DraggingTheMiniMapFrameMovesTheViewWithoutAJump) {
    load(makeDocument({makeNode("a", 0, 0), makeNode("b", 3000, 1600)}));
    view_.setZoom(1);
    view_.centreOn({600, 400});
    CanvasMiniMap* map = &view_.rooms().chrome().miniMap();
    // Taken off-centre inside the frame: the press alone moves nothing.
    const QRectF visible = view_.visibleCanvasRect();
    const QPoint grip = map->widgetPoint(visible.topLeft() + QPointF(60, 60)).toPoint();
    // Mapped back from the rounded pixel, so the rounding does not show up as movement in the sums
    // below.
    const QPointF grippedAt = map->canvasPoint(grip);
    QTest::mousePress(map, Qt::LeftButton, {}, grip);
    EXPECT_LT(QLineF(view_.viewCentre(), QPointF(600, 400)).length(), 1e-6);
    // Mouse moves go through the event queue with the button held.
    const QPoint to = grip + QPoint(30, 12);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), map->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(map, &move);
    // The view must move by the canvas distance between the two map pixels. One end was read
    // before the drag and the other after it, so the sum also relies on the map keeping its scale
    // and offset while the view moves.
    const QPointF moved = map->canvasPoint(to) - grippedAt;
    EXPECT_NEAR(view_.viewCentre().x(), 600 + moved.x(), 1e-6);
    EXPECT_NEAR(view_.viewCentre().y(), 400 + moved.y(), 1e-6);
    QTest::mouseRelease(map, Qt::LeftButton, {}, to);
    // Letting go after a drag must not centre the view on the pointer, as a press and release on
    // one spot does in the test above.
    EXPECT_NEAR(view_.viewCentre().x(), 600 + moved.x(), 1e-6);
}

TEST_F(CanvasViewTest, TheMiniMapCanBeHiddenAndFitThenUsesItsCorner) {
    load(makeDocument({makeNode("a", 0, 0), makeNode("b", 3000, 1600)}));
    QToolButton& toggle = view_.rooms().chrome().miniMapToggle();
    EXPECT_TRUE(view_.rooms().chrome().miniMap().isVisible());
    QTest::mouseClick(&toggle, Qt::LeftButton);
    EXPECT_FALSE(view_.rooms().chrome().miniMap().isVisible());
    // The name tells what the next click will do, so it reads "Show" while the map is hidden.
    EXPECT_EQ(toggle.accessibleName(), QStringLiteral("Show mini map"));
    // The button moves into the corner the map left.
    const QRect area = view_.viewport()->geometry();
    EXPECT_GT(toggle.geometry().bottom(), area.bottom() - 40);
    // Called directly, the fit is measured at once, without the wait that the button's animated
    // fit needs.
    view_.fitView();
    const QRectF drawn = view_.mapFromScene(view_.rooms().sceneSync().contentBounds()).boundingRect();
    EXPECT_FALSE(drawn.intersects(QRectF(toggle.geometry())));
    // Without the map the diagram gets more of the view.
    const double hiddenZoom = view_.zoom();
    QTest::mouseClick(&toggle, Qt::LeftButton);
    EXPECT_TRUE(view_.rooms().chrome().miniMap().isVisible());
    view_.fitView();
    EXPECT_LT(view_.zoom(), hiddenZoom);
}

// The strongest ink of an icon drawn at 16 px.
QColor iconInk(const QIcon& icon) {
    // Device pixel ratio 1 keeps the image at 16 px on any screen, and the unpremultiplied format
    // gives the ink's own colour even where a pixel is partly transparent.
    const QImage image = icon.pixmap(QSize(16, 16), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
    // Starts fully transparent, so an icon without any ink comes out as black. Among equally
    // opaque pixels the first one found wins.
    QRgb strongest = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > qAlpha(strongest)) strongest = image.pixel(x, y);
        }
    }
    return QColor(qRed(strongest), qGreen(strongest), qBlue(strongest));
}

// Within the rounding of antialiased, premultiplied pixels.
bool sameInk(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
           std::abs(a.blue() - b.blue()) <= 2;
}

TEST_F(CanvasViewTest, TheChromeFollowsAThemeSwitchAtOnce) {
    // Dark comes twice so that the switch is tested in both directions, whichever theme the
    // session starts with.
    for (ResolvedTheme theme : {ResolvedTheme::Dark, ResolvedTheme::Light, ResolvedTheme::Dark}) {
        SCOPED_TRACE(std::string(toString(theme)));
        session_.setAppTheme(theme);
        const QColor text = appChromeColors(theme).text;
        // No events are processed after the switch, so the icons must already have the new ink
        // when setAppTheme returns.
        for (QToolButton* button : {view_.rooms().chrome().zoomControls().zoomInButton(),
                                    view_.rooms().chrome().zoomControls().zoomOutButton(),
                                    view_.rooms().chrome().zoomControls().fitViewButton()}) {
            EXPECT_TRUE(sameInk(iconInk(button->icon()), text)) << button->objectName().toStdString();
        }
        EXPECT_TRUE(sameInk(iconInk(view_.rooms().chrome().miniMapToggle().icon()), text));
    }
}

// The empty canvas's message is set in the interface font and laid out at
// least as large as its text needs, so nothing of it is cut.
TEST_F(CanvasViewTest, TheEmptyStateMessageIsWholeInTheInterfaceFont) {
    load(makeDocument({}));
    EmptyCanvasMessage& message = view_.rooms().chrome().emptyMessage();
    ASSERT_TRUE(view_.rooms().chrome().emptyMessage().isVisibleTo(&view_));
    for (ResolvedTheme theme : {ResolvedTheme::Light, ResolvedTheme::Dark}) {
        SCOPED_TRACE(std::string(toString(theme)));
        session_.setAppTheme(theme);
        QCoreApplication::processEvents();
        for (QLabel* label : {message.heading(), message.text()}) {
            // Only the font families are compared, so the size passed here does not matter.
            EXPECT_EQ(label->font().families(), interfaceFont(13).families());
            EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
            // A label without a positive height for its width is measured against its size hint
            // instead.
            EXPECT_GE(label->height(), label->heightForWidth(label->width()) > 0 ? label->heightForWidth(label->width())
                                                                                 : label->sizeHint().height());
        }
        EXPECT_EQ(message.heading()->palette().color(QPalette::WindowText), appChromeColors(theme).text);
        EXPECT_TRUE(view_.viewport()->geometry().contains(message.geometry()));
    }
}

TEST_F(CanvasViewTest, DraggingEmptyCanvasPansAndDoubleClickZoomsIn) {
    load(makeDocument({makeNode("a", 0, 0)}));
    view_.setZoom(1);
    view_.centreOn({1000, 1000});  // nothing under the pointer
    QTest::mousePress(view_.viewport(), Qt::LeftButton, {}, QPoint(400, 400));
    QTest::mouseMove(view_.viewport(), QPoint(450, 380));
    QTest::mouseRelease(view_.viewport(), Qt::LeftButton, {}, QPoint(450, 380));
    // At zoom 1 the canvas follows the pointer one to one: moving it by (50, -20) shifts the
    // centre the opposite way, from (1000, 1000) to (950, 1020).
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
        // The source is the only difference from the commits by hand, which send the same
        // operations with the default options.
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
        // Everything is new for each case, since a view that has already had a document could no
        // longer show what happens to its first one.
        DesktopHostServices host;
        DocumentStore store{host};
        EditorSession session;
        CanvasView view{store, session};
        view.resize(1200, 800);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        // Lets work still queued from showing the window finish, so that zoomBefore is a settled
        // value.
        QCoreApplication::processEvents();
        const double zoomBefore = view.zoom();
        c.act(store);
        QCoreApplication::processEvents();
        // Makes sure the node did arrive, or an unfitted view would pass merely because nothing
        // happened.
        ASSERT_EQ(store.document().nodes.size(), 1U);
        const QRectF visible = view.mapToScene(view.viewport()->rect()).boundingRect();
        // The point lies (90, 45) inside the node at (5000, 4000), the same offset as the middle
        // of node b in the mini map test.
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
    // The steps build on one another: the third deletes the connector that the second added. A
    // null operation checks the state straight after the empty load.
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
        EXPECT_EQ(view_.rooms().chrome().emptyMessage().isVisibleTo(&view_), step.visible);
    }
}

// The mini map keeps its boxes painted between frames and repaints only
// the places of boxes that changed: it must show what a new map shows.
TEST(CanvasMiniMapTest, ChangedBoxesShowAsOnANewMap) {
    using Boxes = std::vector<CanvasMiniMap::Box>;
    Boxes grid;
    for (int i = 0; i < 60; ++i) {
        // Ten columns by six rows with gaps of 20 and 30: box 23 sits in column 3, row 2, at (360,
        // 180).
        grid.push_back({QRectF((i % 10) * 120, (i / 10) * 90, 100, 60), QColor(i % 2 ? "#3b82f6" : "#f59e0b")});
    }
    // The last column ends at 9 * 120 + 100 = 1180 and the last row at 5 * 90 + 60 = 510.
    const QRectF gridBounds(0, 0, 1180, 510);
    struct Case {
        const char* name;
        std::function<void(Boxes&)> change;
        QRectF bounds;
    };
    // Box 0 moved by (110, 80) overlaps box 11 at (120, 90), so the order of painting shows. Box
    // 59 moved by 400 ends at 1580, hence the wider bounds, which change the mapping for the whole
    // map.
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
        // This map is painted once with the old boxes before they change. Without that grab it
        // would have no earlier picture to update, and the comparison would prove nothing.
        kept.setBoxes(grid, gridBounds);
        kept.setVisibleRect(QRectF(200, 100, 500, 300));
        (void)kept.grab();
        Boxes changed = grid;
        c.change(changed);
        // The visible rectangle is not set again here, so the map must keep it across a change of
        // boxes.
        kept.setBoxes(changed, c.bounds);
        CanvasMiniMap fresh;
        fresh.setBoxes(changed, c.bounds);
        fresh.setVisibleRect(QRectF(200, 100, 500, 300));
        // Compared pixel for pixel with no tolerance, so even a faint edge left behind by an old
        // box fails.
        EXPECT_TRUE(kept.grab().toImage() == fresh.grab().toImage());
    }
}

}  // namespace
}  // namespace quillory
