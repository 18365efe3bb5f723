// The window at the small sizes people use it at: the whole top bar shows
// without the toolbar scrolling, the inspector is never cut off, and the
// export commands stay within reach, from the grouped "Export" menu when
// the window is too narrow for both buttons.

#include <QAbstractItemView>
#include <QComboBox>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include "ShellTestFixture.h"
#include "shell/inspector/Inspector.h"
#include "shell/look/ShellPalette.h"
#include "shell/look/ShellWidgets.h"
#include "support/DocumentBuilder.h"

namespace quillory {
namespace {

using testing::makeDocument;
using testing::makeNode;
using namespace shell_testing;

// Fully inside `outer`, both in the window's coordinates.
bool within(const QWidget* widget, const QWidget* outer) {
    const QRect box(widget->mapTo(outer->window(), QPoint(0, 0)), widget->size());
    const QRect frame(outer->mapTo(outer->window(), QPoint(0, 0)), outer->size());
    return frame.contains(box);
}

TEST_F(EditorShellTest, SmallWindowsShowTheWholeTopBarAndInspector) {
    // What must give way is known only at the two ends: the start size
    // keeps everything, the minimum size needs every step. Between them
    // the measured widths decide; the bar fits whatever they are.
    struct Case {
        const char* name;
        QSize size;
        ResolvedTheme theme;
        std::optional<TopBarFit> fit;
    };
    const Case cases[] = {
        {"start size", {1440, 900}, ResolvedTheme::Light, TopBarFit{true, false}},
        {"1280 x 720", {1280, 720}, ResolvedTheme::Light, std::nullopt},
        {"1280 x 720, dark", {1280, 720}, ResolvedTheme::Dark, std::nullopt},
        {"narrow 1100", {1100, 800}, ResolvedTheme::Light, std::nullopt},
        {"1024 x 700", {1024, 700}, ResolvedTheme::Light, std::nullopt},
        {"1024 x 700, dark", {1024, 700}, ResolvedTheme::Dark, std::nullopt},
        {"the minimum 1000 x 650", {1000, 650}, ResolvedTheme::Light, TopBarFit{false, true}},
    };
    store_.load(makeDocument({makeNode("a", 0, 0)}), path("a-rather-long-file-name.quillory.json"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shell_.setAppThemePreference(c.theme == ResolvedTheme::Dark ? AppThemePreference::Dark
                                                                    : AppThemePreference::Light);
        shell_.resize(c.size);
        QCoreApplication::processEvents();
        ASSERT_EQ(shell_.size(), c.size);
        auto* toolbar = shell_.findChild<QScrollArea*>(QStringLiteral("toolbar"));
        ASSERT_NE(toolbar, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !toolbar->horizontalScrollBar()->isVisible(); }, 2000));
        EXPECT_GE(toolbar->viewport()->width(), toolbar->widget()->minimumSizeHint().width());
        // Every button shows whole inside the top bar; each keeps its label
        // as tooltip when the caption goes.
        const TopBarFit fit = shell_.topBarFit();
        if (c.fit) EXPECT_EQ(fit, *c.fit);
        for (const ToolbarButton& entry : toolbarButtons()) {
            auto* button = static_cast<ShellToolButton*>(shell_.toolbarButton(entry.action));
            const bool exportButton =
                entry.action == ToolbarAction::ExportSvg || entry.action == ToolbarAction::ExportPng;
            EXPECT_EQ(button->isVisible(), !(exportButton && fit.exportsGrouped)) << entry.label;
            if (!button->isVisible()) continue;
            EXPECT_TRUE(within(button, toolbar->viewport())) << entry.label;
            EXPECT_EQ(button->captionShown(), fit.captionsShown) << entry.label;
            // The tooltip names the button, then its keys.
            EXPECT_TRUE(button->toolTip().startsWith(shellText(entry.label))) << entry.label;
        }
        EXPECT_EQ(shell_.exportMenuButton()->isVisible(), fit.exportsGrouped);
        if (fit.exportsGrouped) EXPECT_TRUE(within(shell_.exportMenuButton(), toolbar->viewport()));
        auto* appearance = shell_.findChild<QWidget*>(QStringLiteral("appearanceSettings"));
        EXPECT_TRUE(within(appearance, &shell_));
        EXPECT_TRUE(within(shell_.inspector(), &shell_));
        EXPECT_GE(shell_.canvas()->width(), 380);
    }
}

// Grouped, the exports are one menu: a real click opens it and the keys
// choose an entry, which runs that export.
TEST_F(EditorShellTest, TheExportMenuRunsTheChosenExport) {
    std::vector<ExportFormat> exported;
    shell_.fileCommands().setImageExport([&](ExportFormat format, const std::string&) {
        exported.push_back(format);
        return QtFuture::makeReadyFuture();
    });
    host_.nextSave = path("plan.png");
    // A long file name takes the brand's whole width: at the smallest window
    // the exports must group.
    store_.load(makeDocument({makeNode("a", 0, 0)}), path("a-rather-long-file-name.quillory.json"));
    shell_.resize(1000, 650);
    QCoreApplication::processEvents();
    QAbstractButton* menuButton = shell_.exportMenuButton();
    ASSERT_TRUE(QTest::qWaitFor([&] { return menuButton->isVisible(); }, 2000));
    std::vector<QString> entries;
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }, 5000));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        for (QAction* action : menu->actions()) entries.push_back(action->text());
        // The second entry: "Export PNG".
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QTest::mouseClick(menuButton, Qt::LeftButton);
    settle();
    EXPECT_EQ(entries, (std::vector<QString>{QStringLiteral("Export SVG"), QStringLiteral("Export PNG")}));
    EXPECT_EQ(exported, std::vector<ExportFormat>{ExportFormat::Png});
}

// Drop-down lists and menus open in windows of their own; they take the
// shell's theme, in the dark as in the light.
TEST_F(EditorShellTest, DropDownListsAndMenusFollowTheTheme) {
    store_.load(makeDocument({makeNode("a", 0, 0)}), path("a-rather-long-file-name.quillory.json"));
    shell_.resize(1000, 650);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shell_.exportMenuButton()->isVisible(); }, 2000));
    for (AppThemePreference preference : {AppThemePreference::Dark, AppThemePreference::Light}) {
        SCOPED_TRACE(std::string(toString(preference)));
        shell_.setAppThemePreference(preference);
        auto* combo = shell_.findChild<QComboBox*>(QStringLiteral("diagramTheme"));
        ASSERT_NE(combo, nullptr);
        QTest::mouseClick(combo, Qt::LeftButton);
        QWidget* popup = combo->view()->window();
        ASSERT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }, 2000));
        const QPalette expected = shellPalette(shell_.effectiveAppTheme());
        EXPECT_EQ(combo->view()->palette().color(QPalette::Base), expected.color(QPalette::Base));
        EXPECT_EQ(combo->view()->palette().color(QPalette::Text), expected.color(QPalette::Text));
        QTest::keyClick(combo->view(), Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !popup->isVisible(); }, 2000));

        QColor menuBackground;
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }, 5000));
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            menuBackground = menu->palette().color(QPalette::Window);
            QTest::keyClick(menu, Qt::Key_Escape);
        });
        QTest::mouseClick(shell_.exportMenuButton(), Qt::LeftButton);
        EXPECT_EQ(menuBackground, expected.color(QPalette::Window));
    }
}

// With two nodes selected the arrange bar floats over the canvas. At every
// small size it lies wholly inside the canvas; the groups with no room are in
// its "More" menu, so every command stays reachable, and a real click there
// runs one.
TEST_F(EditorShellTest, TheArrangeBarFitsTheCanvasAtSmallSizes) {
    store_.load(makeDocument({makeNode("a", 0, 0), makeNode("b", 200, 100)}), path("arranged.quillory.json"));
    shell_.selection().set({"a", "b"}, {});
    auto* bar = shell_.findChild<QWidget*>(QStringLiteral("arrangeBar"));
    ASSERT_NE(bar, nullptr);
    auto* more = bar->findChild<QToolButton*>(QStringLiteral("arrangeMoreButton"));
    ASSERT_NE(more, nullptr);
    const QList<QToolButton*> buttons = bar->findChildren<QToolButton*>();
    struct Case {
        const char* name;
        QSize size;
        // Known only at the start size; below it the measured widths decide.
        std::optional<bool> overflows;
    };
    const Case cases[] = {
        {"start size", {1440, 900}, false},
        {"1280 x 720", {1280, 720}, std::nullopt},
        {"narrow 1100", {1100, 800}, std::nullopt},
        {"1024 x 700", {1024, 700}, std::nullopt},
        {"the minimum 1000 x 650", {1000, 650}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shell_.resize(c.size);
        QCoreApplication::processEvents();
        ASSERT_EQ(shell_.size(), c.size);
        ASSERT_TRUE(bar->isVisible());
        QWidget* viewport = shell_.canvas()->viewport();
        EXPECT_TRUE(within(bar, viewport));
        if (c.overflows) EXPECT_EQ(more->isVisible(), *c.overflows);
        // Every command is on the bar, wholly, or in the menu, never both.
        int onBar = 0;
        for (QToolButton* button : buttons) {
            if (button == more) continue;
            QAction* action = button->defaultAction();
            ASSERT_NE(action, nullptr);
            const bool inMenu = more->menu()->actions().contains(action);
            EXPECT_NE(button->isVisible(), inMenu) << action->text().toStdString();
            if (button->isVisible()) {
                ++onBar;
                EXPECT_TRUE(within(button, bar)) << action->text().toStdString();
            }
        }
        EXPECT_EQ(more->isVisible(), onBar < buttons.size() - 1);
        if (more->isVisible()) EXPECT_TRUE(within(more, bar));
    }

    // At the minimum size, group the two nodes from the menu.
    ASSERT_TRUE(more->isVisible());
    QAction* group = shell_.findChild<QAction*>(QStringLiteral("actionGroup"));
    ASSERT_NE(group, nullptr);
    ASSERT_TRUE(more->menu()->actions().contains(group));
    // The button's menu runs its own loop: the entry is clicked from inside it.
    bool opened = false;
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(QTest::qWaitFor([&] { return more->menu()->isVisible(); }, 5000));
        opened = true;
        QTest::mouseClick(more->menu(), Qt::LeftButton, {}, more->menu()->actionGeometry(group).center());
    });
    QTest::mouseClick(more, Qt::LeftButton);
    settle();
    ASSERT_TRUE(opened);
    ASSERT_EQ(store_.document().groups.size(), 1U);
    EXPECT_EQ(store_.document().groups.front()->nodeIds, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(store_.history().pastSize(), 1U);
}

}  // namespace
}  // namespace quillory
