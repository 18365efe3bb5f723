// The whole window content against golden images, light and dark, at the
// full start size, in a narrow window and in the two small window sizes the
// top bar must fit without scrolling; and the status bar with a failure.
//
// QUILLORY_UPDATE_GOLDENS=1 rewrites the goldens (made under Xvfb:
// `QUILLORY_UPDATE_GOLDENS=1 xvfb-run -a env QT_QPA_PLATFORM=xcb shell_golden_test`).
// A mismatch writes <case>.actual.png and <case>.diff.png in the working
// folder.

#include <QDir>
#include <QImage>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "canvas/view/CanvasView.h"
#include "canvas/view/LayerCache.h"
#include "files/DesktopHostServices.h"
#include "shell/look/SystemColorScheme.h"
#include "shell/window/EditorShell.h"
#include "store/DocumentStore.h"
#include "support/DocumentBuilder.h"
#include "support/GoldenImage.h"

namespace quillory {
namespace {

using testing::makeDocument;
using testing::makeEdge;
using testing::makeNode;

// Takes the node by value and hands it back, so that a label can be given inside the node list of
// `sample()`.
DiagramNode labelled(DiagramNode node, std::string label) {
    node.label = std::move(label);
    return node;
}

// The content of all goldens in this file, so a change here means rewriting every one of them. The
// three nodes in the row are 180 wide and start 260 apart, which leaves 80 between them for the
// connectors. The note starts 70 below the API node and has no connector.
Document sample() {
    return makeDocument({labelled(makeNode("web", 0, 0, 180, 90, NodeType::Client), "Web app"),
                         labelled(makeNode("api", 260, 0, 180, 90, NodeType::Server), "API"),
                         labelled(makeNode("db", 520, 0, 180, 90, NodeType::Database), "Orders"),
                         labelled(makeNode("note", 260, 160, 180, 120, NodeType::Note), "Cached for 5 min")},
                        {makeEdge("e1", "web", "api"), makeEdge("e2", "api", "db")});
}

// Compares `image` with the golden `name`, or rewrites the golden when asked.
void expectMatchesGolden(const QImage& image, const char* name) {
    // `testing` is the project's own namespace here, while gtest is written `::testing`. The case
    // name becomes the file name, so "window-light" is compared with goldens/window-light.png in
    // the source tree.
    testing::expectMatchesGolden(image,
                                 QStringLiteral(QUILLORY_SOURCE_DIR "/tests/shell/window/goldens/") +
                                     QString::fromUtf8(name) + QStringLiteral(".png"),
                                 name);
}

struct GoldenCase {
    const char* name;
    ResolvedTheme theme;
    int width;
    int height;
    // Only the status bar, showing a failed save.
    bool failure = false;
};

// gtest finds this overload by argument type and prints the case's name in its messages instead of
// the bytes of the struct.
void PrintTo(const GoldenCase& golden, std::ostream* out) { *out << golden.name; }

class ShellGoldenTest : public ::testing::TestWithParam<GoldenCase> {};

// Brings the shell into a fixed state before the picture is taken: theme, size, one unsaved
// change, a selection and a fitted view. Each step that finishes later is waited for, since an
// early grab would differ from run to run.
TEST_P(ShellGoldenTest, DrawsAsTheGolden) {
    const GoldenCase& golden = GetParam();
    QTemporaryDir folder;
    // A settings file in a temporary folder keeps the person's own settings out of the picture. It
    // must be filled before the shell is built with it.
    QSettings settings(folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    settings.setValue(QStringLiteral("quillory-app-theme"),
                      golden.theme == ResolvedTheme::Dark ? QStringLiteral("dark") : QStringLiteral("light"));
    // The system scheme is light in the dark cases too, so those pass only if the stored app theme
    // wins over it.
    FixedColorScheme system(ResolvedTheme::Light);
    // The host, store, session, settings and colour scheme are handed to the shell and therefore
    // declared before it. Locals are destroyed in reverse order, so the shell goes first.
    DesktopHostServices host;
    DocumentStore store(host);
    Document document = sample();
    // The diagram follows the app's theme on its own background.
    document.appearance.theme = Theme::App;
    document.appearance.background = {BackgroundType::Theme, {}};
    // A fixed path keeps the file name shown in the window the same on every run, which the
    // temporary folder's random name would not.
    store.load(document, "/home/person/diagrams/checkout-flow.quillory.json");
    EditorSession session;
    EditorShell shell(store, session, host, settings, system);
    shell.resize(golden.width, golden.height);
    shell.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shell));
    // An unsaved change: the mark beside the file name, undo enabled.
    store.commit(Json::array({{{"type", "updateNode"}, {"nodeId", "api"}, {"patch", {{"label", "Checkout API"}}}}}));
    // The commit finishes later. The revision shows that the change has arrived, and `busy()` that
    // the store has nothing left to do that could still alter the window.
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.document().revision == 1 && !store.busy(); }, 10000));
    shell.selection().set({"api"}, {});
    shell.canvas()->fitView();
    // The fit's zoom step first shows the canvas's pictures scaled.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            (void)shell.canvas()->viewport()->grab();
            // The grab before this line makes the canvas paint on each round, so the wait itself
            // drives the redraw. It ends once the sharp layers have replaced the scaled ones.
            return !shell.canvas()->rooms().layers().scaledFrameShown();
        },
        5000));
    QCoreApplication::processEvents();
    if (golden.failure) {
        store.setStatus("Could not save /home/person/diagrams/checkout-flow.quillory.json: read-only file system",
                        StatusKind::Failure);
        QCoreApplication::processEvents();
        // Cuts out the lowest 28 pixels: at a height of 900 that is the strip from 872 to 900,
        // over the full width. The number has to follow the height of the status bar.
        expectMatchesGolden(shell.grab(QRect(0, golden.height - 28, golden.width, 28)).toImage(), golden.name);
        return;
    }

    expectMatchesGolden(shell.grab().toImage(), golden.name);
}

INSTANTIATE_TEST_SUITE_P(Window, ShellGoldenTest,
                         ::testing::Values(GoldenCase{"window-light", ResolvedTheme::Light, 1440, 900},
                                           GoldenCase{"window-dark", ResolvedTheme::Dark, 1440, 900},
                                           GoldenCase{"narrow-light", ResolvedTheme::Light, 1100, 800},
                                           GoldenCase{"narrow-dark", ResolvedTheme::Dark, 1100, 800},
                                           GoldenCase{"small-light", ResolvedTheme::Light, 1280, 720},
                                           GoldenCase{"small-dark", ResolvedTheme::Dark, 1280, 720},
                                           GoldenCase{"smallest-light", ResolvedTheme::Light, 1024, 700},
                                           GoldenCase{"smallest-dark", ResolvedTheme::Dark, 1024, 700},
                                           GoldenCase{"status-failure-light", ResolvedTheme::Light, 1440, 900, true},
                                           GoldenCase{"status-failure-dark", ResolvedTheme::Dark, 1440, 900, true}),
                         [](const auto& info) {
                             // gtest allows only letters, digits and underscores in these names,
                             // so "window-light" runs as window_light. The golden file keeps its
                             // dash.
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// The inspector's three panels, light and dark.
struct InspectorCase {
    const char* name;
    ResolvedTheme theme;
    // The ids to select, which decide the panel shown: a node, a connector, or the document's own
    // panel when both lists are empty.
    std::vector<std::string> nodes;
    std::vector<std::string> edges;
};

void PrintTo(const InspectorCase& golden, std::ostream* out) { *out << golden.name; }

class InspectorGoldenTest : public ::testing::TestWithParam<InspectorCase> {};

TEST_P(InspectorGoldenTest, DrawsAsTheGolden) {
    const InspectorCase& golden = GetParam();
    QTemporaryDir folder;
    QSettings settings(folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    settings.setValue(QStringLiteral("quillory-app-theme"),
                      golden.theme == ResolvedTheme::Dark ? QStringLiteral("dark") : QStringLiteral("light"));
    FixedColorScheme system(ResolvedTheme::Light);
    DesktopHostServices host;
    DocumentStore store(host);
    Document document = sample();
    document.appearance.theme = Theme::App;
    // The title and description give the document panel text to show.
    document.title = "Checkout flow";
    document.description = "Requests from the web app to the order store.";
    // Loaded without a path and without a commit afterwards, so there is no store work to wait
    // for.
    store.load(document);
    EditorSession session;
    EditorShell shell(store, session, host, settings, system);
    shell.resize(1440, 900);
    shell.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shell));
    // Called for the document cases too, with two empty lists.
    shell.selection().set(golden.nodes, golden.edges);
    QCoreApplication::processEvents();
    // Only the inspector is grabbed, so changes elsewhere in the window do not touch these goldens
    // unless they alter its size. It is found by object name: `findChild` gives null for an
    // unknown name, so a rename has to be made here as well.
    expectMatchesGolden(shell.findChild<QWidget*>(QStringLiteral("inspector"))->grab().toImage(), golden.name);
}

INSTANTIATE_TEST_SUITE_P(Panels, InspectorGoldenTest,
                         ::testing::Values(InspectorCase{"inspector-node-light", ResolvedTheme::Light, {"db"}, {}},
                                           InspectorCase{"inspector-node-dark", ResolvedTheme::Dark, {"db"}, {}},
                                           InspectorCase{"inspector-connector-light", ResolvedTheme::Light, {}, {"e1"}},
                                           InspectorCase{"inspector-connector-dark", ResolvedTheme::Dark, {}, {"e1"}},
                                           InspectorCase{"inspector-document-light", ResolvedTheme::Light, {}, {}},
                                           InspectorCase{"inspector-document-dark", ResolvedTheme::Dark, {}, {}}),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
}  // namespace quillory
