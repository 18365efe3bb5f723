// The shell's look where a rule can be checked: the soft shadows, the
// framing of the inspector's controls and their focus ring in both themes,
// and the toolbar's icons that are drawn rather than typeset.

#include "shell/look/ControlStyle.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSettings>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "files/DesktopHostServices.h"
#include "shell/look/ShellPalette.h"
#include "shell/look/ShellWidgets.h"
#include "shell/look/SystemColorScheme.h"
#include "shell/window/EditorShell.h"
#include "store/DocumentStore.h"
#include "support/DocumentBuilder.h"

namespace quillory {
namespace {

using testing::makeDocument;
using testing::makeNode;

// Pins the falloff by bounds rather than formulas. The numbers fit a Gaussian edge whose deviation
// is half the blur, centred where the offset box ends. For the top bar (offset 1, blur 6) the
// deviation is 3, so distance 0 lies a third of a deviation inside and gives about 0.63, and
// distance 7 lies two deviations outside and gives about 0.02.
TEST(ShadowStrengthTest, FadesFromTheCastingEdgeToNothing) {
    const BoxShadow topBar = topBarShadow();
    // Blur 0 gives a hard edge at the offset of 4: distance 3 must yield exactly 1 and distance 5
    // exactly 0, which is why those cases use equal low and high bounds.
    const BoxShadow sharp{0, 4, 0, QColor(0, 0, 0, 40)};
    // With blur 30 the deviation is 15, so distance 70 is (70 - 10) / 15 = 4 deviations past the
    // offset edge.
    const BoxShadow wide{0, 10, 30, QColor(0, 0, 0, 0x47)};
    struct Case {
        const char* name;
        BoxShadow shadow;
        double distance;
        double low;
        double high;
    };
    const Case cases[] = {
        // Half the colour where the offset box ends, more above it.
        {"top bar at its offset", topBar, 1.0, 0.499, 0.501},  {"top bar at the edge", topBar, 0.0, 0.6, 0.7},
        {"top bar at its reach", topBar, 7.0, 0.0, 0.03},      {"wide at its offset", wide, 10.0, 0.499, 0.501},
        {"wide four deviations below", wide, 70.0, 0.0, 1e-4}, {"no blur inside the offset", sharp, 3.0, 1.0, 1.0},
        {"no blur beyond the offset", sharp, 5.0, 0.0, 0.0},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        const double strength = shadowStrength(item.shadow, item.distance);
        EXPECT_GE(strength, item.low);
        EXPECT_LE(strength, item.high);
    }
    // It only ever fades going down.
    for (double distance = 0; distance < shadowReach(topBar); distance += 0.5) {
        // Strictly greater at half-pixel steps, the last pair being 6.5 and 7. A falloff that went
        // flat or was cut to zero before the reach would fail here, even if it met the bounds
        // above.
        EXPECT_GT(shadowStrength(topBar, distance), shadowStrength(topBar, distance + 0.5)) << distance;
    }
}

TEST(ShadowTableTest, TopBarCastsAFaintNarrowShadow) {
    const BoxShadow shadow = topBarShadow();
    // The last component is alpha: 0x0a is 10 of 255, about 4 percent at full strength.
    EXPECT_EQ(shadow.color, QColor(0x0f, 0x17, 0x2a, 0x0a));
    EXPECT_EQ(shadow.offsetX, 0);
    EXPECT_EQ(shadow.offsetY, 1);
    EXPECT_EQ(shadow.blur, 6);
    // The reach is the vertical offset plus the blur, 1 + 6. The shadow widget's height is checked
    // against the same function further down.
    EXPECT_EQ(shadowReach(shadow), 7);
}

// Works on the computed outline alone, without a widget or painting, so a failure here points at
// the choice of colours or the geometry and not at the drawing.
TEST(ControlOutlineTest, FramesWithThePaletteAndRingsOnlyTheFocusedControl) {
    struct Case {
        const char* name;
        ControlFrame frame;
        ResolvedTheme theme;
        bool focused;
        QColor frameColor;
        // Empty means that no ring may be returned at all. The comparison below tells an absent
        // ring from one in a wrong colour.
        std::optional<QColor> ring;
    };
    const ShellColors& light = shellColors(ResolvedTheme::Light);
    const ShellColors& dark = shellColors(ResolvedTheme::Dark);
    const Case cases[] = {
        {"inspector light", inspectorControlFrame(), ResolvedTheme::Light, false, light.border, std::nullopt},
        {"inspector light focused", inspectorControlFrame(), ResolvedTheme::Light, true, light.accent,
         light.accentSoft},
        {"inspector dark", inspectorControlFrame(), ResolvedTheme::Dark, false, dark.border, std::nullopt},
        {"inspector dark focused", inspectorControlFrame(), ResolvedTheme::Dark, true, dark.accent, dark.accentSoft},
        // The top bar's drop-downs have no room for a ring.
        {"appearance focused", appearanceControlFrame(), ResolvedTheme::Dark, true, dark.accent, std::nullopt},
    };
    const QRect rect(0, 0, 120, 34);
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        // The colours go in as a palette and are compared with the ShellColors of the same theme,
        // so this also checks that shellPalette carries border, accent, accentSoft and surface2
        // through to the outline.
        const ControlOutline outline = controlOutline(item.frame, rect, shellPalette(item.theme), item.focused);
        EXPECT_EQ(outline.frame, item.frameColor);
        EXPECT_EQ(outline.ring, item.ring);
        EXPECT_EQ(outline.fill, shellColors(item.theme).surface2);
        EXPECT_EQ(outline.radius, item.frame.radius);
        // The box leaves the ring its room on every side.
        const qreal edge = item.frame.ringWidth + 0.5;
        // For a ring of 2 the edge is 2.5, so the 120 by 34 rectangle leaves a box of 115 by 29 at
        // (2.5, 2.5). The extra half pixel puts the line on pixel centres, where a one-pixel
        // stroke covers whole pixels instead of smearing over two. The box is the same focused or
        // not, so a control does not shift when it gains focus.
        EXPECT_EQ(outline.box, QRectF(edge, edge, rect.width() - 2 * edge, rect.height() - 2 * edge));
    }
    EXPECT_EQ(inspectorControlFrame().radius, 7);
    EXPECT_EQ(inspectorControlFrame().ringWidth, 2);
    EXPECT_EQ(appearanceControlFrame().radius, 6);
}

// The whole shell, with one node selected so the inspector shows its fields.
class ShellLookTest : public ::testing::TestWithParam<ResolvedTheme> {
protected:
    // The order matters: the theme is stored before the shell is built, and the window is active
    // before any test asks for focus. A failed ASSERT here makes gtest skip the test body, so the
    // tests may dereference shell_ without checking it.
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        settings_.setValue(QStringLiteral("quillory-app-theme"),
                           GetParam() == ResolvedTheme::Dark ? QStringLiteral("dark") : QStringLiteral("light"));
        store_.load(makeDocument({makeNode("api", 0, 0, 180, 90)}, {}));
        shell_.emplace(store_, session_, host_, settings_, system_);
        shell_->resize(1440, 900);
        shell_->show();
        shell_->activateWindow();
        // Qt gives a widget keyboard focus only in the active window, so without this wait the
        // focus checks could time out.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&*shell_));
        // The id matches the node loaded above. Processing events afterwards lets queued updates
        // and layout settle before a test measures anything.
        shell_->selection().set({"api"}, {});
        QCoreApplication::processEvents();
    }
    const ShellColors& colors() const { return shellColors(GetParam()); }

    // Declaration order is relied on here: settings_ takes its path from folder_, and store_ takes
    // host_. Destruction runs in reverse, so the shell goes before the objects it was given, and
    // the settings are written out before their folder is removed.
    QTemporaryDir folder_;
    QSettings settings_{folder_.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat};
    // Light in both runs, so the dark run can get its theme only from the stored preference.
    FixedColorScheme system_{ResolvedTheme::Light};
    DesktopHostServices host_;
    DocumentStore store_{host_};
    EditorSession session_;
    // Optional so that construction waits for SetUp, after the preference and the document are in
    // place.
    std::optional<EditorShell> shell_;
};

// The colour `image` shows at (x, y), without alpha.
QColor pixel(const QImage& image, int x, int y) { return QColor(image.pixel(x, y)).toRgb(); }

// Samples the painted result at half height on the left edge, where the rounded corners do not
// reach. The sampled columns are widget coordinates, which equal image pixels at a device pixel
// ratio of 1.
TEST_P(ShellLookTest, InspectorControlsShowTheFocusRingOnlyWhileFocused) {
    const char* const controls[] = {"Label", "Description", "Type"};
    const int ring = inspectorControlFrame().ringWidth;
    for (const char* name : controls) {
        SCOPED_TRACE(name);
        // The node panel's control; the other panels have fields of the
        // same name.
        QWidget* control = nullptr;
        for (QWidget* candidate : shell_->findChildren<QWidget*>(QString::fromUtf8(name))) {
            if (candidate->isVisible()) control = candidate;
        }
        ASSERT_NE(control, nullptr);
        const int middle = control->height() / 2;

        control->setFocus();
        // Focus may arrive through the event loop, so this spins it for up to two seconds instead
        // of testing at once.
        ASSERT_TRUE(QTest::qWaitFor([&] { return control->hasFocus(); }, 2000));
        QImage image = control->grab().toImage();
        // Left edge: the ring's band, then the accent frame, then the fill.
        EXPECT_EQ(pixel(image, 0, middle), colors().accentSoft);
        // With a ring of 2 the samples are column 0 for the band, 2 for the frame and 4 for the
        // fill. Column 3 is skipped, which keeps the fill sample clear of the frame's inner edge.
        EXPECT_EQ(pixel(image, ring, middle), colors().accent);
        EXPECT_EQ(pixel(image, ring + 2, middle), colors().surface2);

        control->clearFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !control->hasFocus(); }, 2000));
        image = control->grab().toImage();
        // The frame is looked for in the same column as before: losing focus changes its colour,
        // but the ring's room stays reserved.
        EXPECT_EQ(pixel(image, ring, middle), colors().border);
        EXPECT_NE(pixel(image, 0, middle), colors().accentSoft);
        // Rounded: the box's corner pixel is not the frame's colour.
        EXPECT_NE(pixel(image, ring, ring), colors().border);
    }
}

TEST_P(ShellLookTest, InspectorControlBoxesLineUpWithThePanelPadding) {
    // The box a control shows, not its widget with the ring's room, sits
    // 14 from the panel's sides; captions start where the boxes do.
    auto* panel = shell_->findChild<QWidget*>(QStringLiteral("nodePanel"));
    ASSERT_NE(panel, nullptr);
    const int ring = inspectorControlFrame().ringWidth;
    const int padding = 14;
    struct Case {
        const char* name;
        // The two flags say which side of the panel a control must touch. Width and Height share a
        // row, so each is checked on its outer side only and their inner sides are compared after
        // the loop.
        bool startsAtLeft;
        bool endsAtRight;
    };
    const Case cases[] = {
        {"Label", true, true},   {"Description", true, true}, {"Type", true, true},      {"Width", true, false},
        {"Height", false, true}, {"Text", false, true},       {"Font size", true, true},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        auto* control = panel->findChild<QWidget*>(QString::fromUtf8(item.name));
        ASSERT_NE(control, nullptr);
        // Moves the control's rectangle into panel coordinates and trims the ring's room. With a
        // ring of 2, a box at 14 means that the widget itself starts at 12.
        const QRect box =
            QRect(control->mapTo(panel, QPoint(0, 0)), control->size()).adjusted(ring, ring, -ring, -ring);
        if (item.startsAtLeft) {
            EXPECT_EQ(box.left(), padding);
        }
        if (item.endsAtRight) {
            // QRect::right() is the last column inside the rectangle, hence the extra 1: in a
            // panel 300 wide the box must end at column 285, leaving columns 286 to 299 as the
            // padding of 14.
            EXPECT_EQ(box.right(), panel->width() - 1 - padding);
        }
    }
    // Width and Height: two equal columns 8 apart.
    const auto box = [&](const char* name) {
        auto* control = panel->findChild<QWidget*>(QString::fromUtf8(name));
        return QRect(control->mapTo(panel, QPoint(0, 0)), control->size()).adjusted(ring, ring, -ring, -ring);
    };
    // Both edges are inclusive, so the columns strictly between them number the difference less
    // one: an end at 140 and a start at 149 are 8 apart.
    EXPECT_EQ(box("Height").left() - box("Width").right() - 1, 8);
    // One pixel of slack covers an odd width: 263 pixels shared by two columns come out as 131 and
    // 132.
    EXPECT_NEAR(box("Height").width(), box("Width").width(), 1);
}

TEST_P(ShellLookTest, DocumentPanelKeepsItsVerticalRhythm) {
    // An empty selection brings up the document panel in place of the node panel that SetUp
    // opened.
    shell_->selection().set({}, {});
    QCoreApplication::processEvents();
    auto* panel = shell_->findChild<QWidget*>(QStringLiteral("documentPanel"));
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->isVisible());
    const int ring = inspectorControlFrame().ringWidth;
    // Where each piece shows in the panel: a control by its box, without
    // the ring's room.
    const auto shown = [&](QWidget* widget, bool control) {
        // Every piece is mapped into the panel, because the pieces may sit in nested rows whose
        // own coordinates cannot be compared.
        const QRect area(widget->mapTo(panel, QPoint(0, 0)), widget->size());
        return control ? area.adjusted(ring, ring, -ring, -ring) : area;
    };
    const auto caption = [&](const char* text) -> QWidget* {
        // Captions are found by their exact text. No match gives a null pointer, which the ASSERT
        // below reports before any geometry is read.
        for (QLabel* label : panel->findChildren<QLabel*>()) {
            if (label->text() == QString::fromUtf8(text)) return label;
        }
        return nullptr;
    };
    QWidget* title = panel->findChild<QWidget*>(QStringLiteral("Title"));
    QWidget* description = panel->findChild<QWidget*>(QStringLiteral("Description"));
    QWidget* counter = panel->findChild<QWidget*>(QStringLiteral("nodeCounter"));
    QWidget* hint = panel->findChild<QWidget*>(QStringLiteral("hint"));
    // The heading's row, with the title at its left.
    QWidget* heading = panel->findChild<QWidget*>(QStringLiteral("heading"))->parentWidget();
    // The cases below dereference these pointers while the table is being built, so the check has
    // to come first.
    ASSERT_TRUE(title && description && counter && hint && caption("Title") && caption("Description"));
    struct Case {
        const char* name;
        QRect upper;
        QRect lower;
        int gap;
    };
    // The heading and the counters are measured by their whole rows, the parent widgets, as a
    // label may be shorter than the row that sets the spacing.
    const Case cases[] = {
        {"heading to the first field", shown(heading, false), shown(caption("Title"), false), 9},
        {"caption to its control", shown(caption("Title"), false), shown(title, true), 5},
        {"field to the next caption", shown(title, true), shown(caption("Description"), false), 12},
        {"fields to the counters", shown(description, true), shown(counter->parentWidget(), false), 20},
        {"counters to the hint", shown(counter->parentWidget(), false), shown(hint, false), 18},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        // The pixels strictly between two pieces: an upper one ending at row 99 and a lower one
        // starting at row 109 are 9 apart.
        EXPECT_EQ(item.lower.top() - item.upper.bottom() - 1, item.gap);
    }
    // The hint's lines are 18 apart, 1.5 times its 12 px text.
    EXPECT_GE(hint->height(), 18);
    // The hint may wrap to any number of lines, so 36 or 54 pass as well. The lower bound above is
    // needed because a height of 0 would also leave no remainder.
    EXPECT_EQ(hint->height() % 18, 0) << hint->height();
}

TEST_P(ShellLookTest, FieldsNotBeingEditedShowTheStartOfTheirValue) {
    // A colour text wider than its field must not hide its leading "#".
    auto* stroke =
        shell_->findChild<QWidget*>(QStringLiteral("nodePanel"))->findChild<QLineEdit*>(QStringLiteral("Stroke"));
    ASSERT_NE(stroke, nullptr);
    // An empty field has its cursor at 0 anyway and would prove nothing.
    ASSERT_FALSE(stroke->text().isEmpty());
    EXPECT_FALSE(stroke->hasFocus());
    // QLineEdit scrolls to keep its cursor in view, so a cursor at the end would push the start of
    // a long text out of sight. Position 0 keeps the beginning showing.
    EXPECT_EQ(stroke->cursorPosition(), 0);
}

TEST_P(ShellLookTest, ConnectionToolStandsApartFromTheShapesBelowIt) {
    auto* connection = shell_->findChild<QAbstractButton*>(QStringLiteral("Connection"));
    auto* firstShape = shell_->findChild<QAbstractButton*>(QStringLiteral("Rectangle"));
    ASSERT_NE(connection, nullptr);
    ASSERT_NE(firstShape, nullptr);
    // geometry() is relative to the parent widget, so the difference is a true gap as long as both
    // buttons share a parent.
    EXPECT_EQ(firstShape->geometry().top() - connection->geometry().bottom() - 1, 7);

    struct Case {
        const char* name;
        bool pressed;
    };
    const Case cases[] = {{"idle", false}, {"pressed", true}};
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        connection->setChecked(item.pressed);
        const QImage image = connection->grab().toImage();
        const int middle = image.width() / 2;
        // Its lower edge stays in the border colour, pressed or not; only
        // the pressed tool is framed in the accent above.
        EXPECT_EQ(pixel(image, middle, image.height() - 1), colors().border);
        // Compares two truth values, which checks both directions: the pressed tool must show the
        // accent in its top row and the idle tool must not.
        EXPECT_EQ(pixel(image, middle, 0) == colors().accent, item.pressed);
        // Holds in both states: the idle tool has no border line along its top either, only along
        // its lower edge.
        EXPECT_NE(pixel(image, middle, 0), colors().border);
    }
    connection->setChecked(false);
}

TEST_P(ShellLookTest, TopBarCastsItsShadowOverTheWorkspaceAndLetsTheMouseThrough) {
    auto* shadow = shell_->findChild<QWidget*>(QStringLiteral("topBarShadow"));
    auto* topBar = shell_->findChild<QWidget*>(QStringLiteral("topBar"));
    ASSERT_NE(shadow, nullptr);
    ASSERT_NE(topBar, nullptr);
    // The strip starts right under the top bar, spans the full window width and is as tall as the
    // shadow reaches, 7 pixels.
    EXPECT_EQ(shadow->geometry(), QRect(0, topBar->height(), shell_->width(), shadowReach(topBarShadow())));
    // The strip lies over the workspace, so without this attribute it would take the clicks meant
    // for whatever is beneath it.
    EXPECT_TRUE(shadow->testAttribute(Qt::WA_TransparentForMouseEvents));

    // Over the palette's surface, just below the top bar and well below it.
    const QImage image = shell_->grab().toImage();
    // The first row below the bar. Its centre is half a pixel from the casting edge, which is why
    // the strength below is taken at 0.5.
    const QColor near = pixel(image, 5, topBar->height());
    // Twenty rows down is well past the reach of 7, so this is the bare surface and serves as the
    // base for the expected mix.
    const QColor far = pixel(image, 5, topBar->height() + 20);
    const BoxShadow cast = topBarShadow();
    // Opacity at that row: the colour's own alpha, 10/255, times the falloff there. The earlier
    // bounds put the falloff between about 0.5 and 0.7, so the result is only two to three
    // percent.
    const double strength = cast.color.alphaF() * shadowStrength(cast, 0.5);
    const auto expected = [&](int channel, int shadowChannel) {
        // Ordinary blending of one channel towards the shadow's colour. A surface value of 255
        // with a shadow value of 15 at 0.022 gives 255 - 5.28, rounded to 250.
        return static_cast<int>(std::lround(channel + (shadowChannel - channel) * strength));
    };
    EXPECT_EQ(far, colors().surface);
    // One level of tolerance absorbs the rounding of the painted 8-bit channels.
    EXPECT_NEAR(near.red(), expected(far.red(), cast.color.red()), 1);
    EXPECT_NEAR(near.green(), expected(far.green(), cast.color.green()), 1);
    EXPECT_NEAR(near.blue(), expected(far.blue(), cast.color.blue()), 1);
}

// Runs every ShellLookTest once per theme. The lambda supplies the readable suffix, Dark or Light,
// in place of a running number.
INSTANTIATE_TEST_SUITE_P(Themes, ShellLookTest, ::testing::Values(ResolvedTheme::Light, ResolvedTheme::Dark),
                         [](const auto& info) { return info.param == ResolvedTheme::Dark ? "Dark" : "Light"; });

class CheckBoxLookTest : public ::testing::TestWithParam<ResolvedTheme> {};

TEST_P(CheckBoxLookTest, ShowsARoundedBoxEightBeforeItsTextFilledWithTheAccentWhenChecked) {
    const ShellColors& colors = shellColors(GetParam());
    QWidget panel;
    // The palette is set on the parent and the check box inherits it, as controls in a real panel
    // do.
    panel.setPalette(shellPalette(GetParam()));
    auto* box = new QCheckBox(QStringLiteral("Dashed line"), &panel);
    ControlStyle style(inspectorControlFrame());
    applyControlStyle(&panel, &style);
    // Applying the style to the panel must reach its children. Otherwise the rectangles below
    // would come from this style while the picture came from another.
    ASSERT_EQ(box->style(), &style);
    // There is no layout to size the box, so it takes its size hint here. Both the rectangles and
    // the grabbed image depend on that size.
    box->adjustSize();

    QStyleOptionButton option;
    // Copies the widget's rectangle, palette and state into the option. The style places the
    // indicator and the text within that rectangle.
    option.initFrom(box);
    const QRect indicator = style.subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    const QRect contents = style.subElementRect(QStyle::SE_CheckBoxContents, &option, box);
    EXPECT_EQ(contents.left() - indicator.right() - 1, 8);

    struct Case {
        const char* name;
        bool checked;
        QColor fill;
    };
    const Case cases[] = {{"unchecked", false, colors.surface2}, {"checked", true, colors.accent}};
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        box->setChecked(item.checked);
        const QImage image = box->grab().toImage();
        // Away from the tick.
        const QPoint inside = indicator.topLeft() + QPoint(3, 2);
        // The sample lies 3 right and 2 down from the indicator's corner, inside the frame yet
        // clear of the tick, so one point serves both states.
        EXPECT_EQ(pixel(image, inside.x(), inside.y()), item.fill);
        if (!item.checked) {
            // The middle of the top side is free of rounding. The frame colour is pinned for the
            // unchecked box only.
            EXPECT_EQ(pixel(image, indicator.center().x(), indicator.top()), colors.border);
        }
    }
    // The box is rounded: its corner pixel shows neither frame nor fill.
    EXPECT_NE(pixel(box->grab().toImage(), indicator.left(), indicator.top()), colors.accent);
}

INSTANTIATE_TEST_SUITE_P(Themes, CheckBoxLookTest, ::testing::Values(ResolvedTheme::Light, ResolvedTheme::Dark),
                         [](const auto& info) { return info.param == ResolvedTheme::Dark ? "Dark" : "Light"; });

TEST(ToolbarGlyphTest, DrawsTheNewIconAsAnEvenCross) {
    // The plus must come out as a centred, symmetric cross whatever the
    // installed fonts hold: ink at the centre and along both arms, none in
    // the corners of its square (a missing-glyph box has the opposite).
    QImage image(40, 22, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        // The inner scope ends the painter before the pixels are read, so all drawing has reached
        // the image.
        QPainter painter(&image);
        drawInterfaceIcon(painter, InterfaceIcon::New, image.rect(), Qt::black);
    }
    // Darker than mid grey counts as ink, which leaves out the faint fringe that antialiasing puts
    // around the strokes.
    const auto inked = [&](int x, int y) { return qGray(image.pixel(x, y)) < 128; };
    // The bounds start inverted, so any inked pixel replaces them. If nothing is drawn, right
    // stays at -1, below left, and the ASSERT after the loops stops the test.
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!inked(x, y)) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    ASSERT_GE(right, left) << "nothing drawn";
    EXPECT_EQ(right - left, bottom - top) << "arms of different length";
    // The difference of inclusive bounds is one less than the pixel count, so 12 asks for arms at
    // least 13 pixels long.
    EXPECT_GE(right - left, 12);
    // Ink from column 13 to 26 has its middle at 19.5 against the image's 20. The tolerance of 1
    // allows for such half-pixel placement.
    EXPECT_NEAR((left + right) / 2.0, image.width() / 2.0, 1.0);
    EXPECT_NEAR((top + bottom) / 2.0, image.height() / 2.0, 1.0);
    const int cx = image.width() / 2;
    const int cy = image.height() / 2;
    EXPECT_TRUE(inked(cx, cy));
    // One pixel in from each extreme, on the centre lines: the outermost ink must belong to the
    // arms and not to a stray mark elsewhere.
    EXPECT_TRUE(inked(left + 1, cy));
    EXPECT_TRUE(inked(right - 1, cy));
    EXPECT_TRUE(inked(cx, top + 1));
    EXPECT_TRUE(inked(cx, bottom - 1));
    // The corners of the ink's own bounding square, not of the image.
    for (const auto& [x, y] : {std::pair{left, top}, {right, top}, {left, bottom}, {right, bottom}}) {
        EXPECT_FALSE(inked(x, y)) << x << "," << y;
    }
}

}  // namespace
}  // namespace quillory
