// The toolbar's export commands: the suggested names, and the status line
// after a cancelled, a finished and a failed export.

#include "export/ToolbarExport.h"

#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

#include "canvas/view/CanvasView.h"
#include "files/DesktopHostServices.h"
#include "support/DocumentBuilder.h"
#include "support/TempFolder.h"

namespace quillory {
namespace {

using testing::makeDocument;
using testing::makeNode;
using testing::TempFolder;

TEST(ToolbarExportTest, SuggestsTheOpenFilesBaseNameWithTheFormat) {
    struct Case {
        std::optional<std::string> path;
        ImageFormat format;
        std::string suggested;
    };
    // Folders are cut off at either kind of slash, and the whole .quillory.json ending goes, in
    // any letter case, before the format's own extension is added. Without a path the name falls
    // back to Untitled.
    const Case cases[] = {
        {"C:\\work\\plan.quillory.json", ImageFormat::Png, "plan.png"},
        {"C:\\work\\plan.quillory.json", ImageFormat::Svg, "plan.svg"},
        {"/home/me/Flow.QUILLORY.JSON", ImageFormat::Png, "Flow.png"},
        {std::nullopt, ImageFormat::Png, "Untitled.png"},
        {std::nullopt, ImageFormat::Svg, "Untitled.svg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.suggested);
        EXPECT_EQ(suggestedExportName(c.path, c.format), c.suggested);
    }
}

// Runs real exports from a shown canvas into a temporary folder, with a lambda in place of the
// file dialog. Each run records what the lambda was asked, and the tests then read the outcome
// from the store's status.
class ToolbarExportRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        view_.resize(800, 600);
        view_.show();
        // The view must really be on screen before a test exports from it; a failed assertion in
        // SetUp keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view_));
        // The path given here is where the suggested names get their base name, "plan".
        store_.load(makeDocument({makeNode("a", 0, 0)}), folder_.file("plan.quillory.json"));
    }

    void runExport(std::optional<std::string> chosen, ImageFormat format) {
        // Cleared first, so that a run that never asks for a file can't pass on the previous run's
        // answer.
        asked_.clear();
        const QFuture<void> future = runToolbarExport(
            exporter_, store_,
            [this, chosen](const std::string& name, const std::string& extension) {
                asked_ = name + " " + extension;
                return chosen;
            },
            format);
        // The wait keeps processing events while the future is pending, so work that depends on
        // this thread's event loop can finish; it gives up after 20 seconds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 20000));
    }

    TempFolder folder_;
    DesktopHostServices host_;
    // Members are built in this order and destroyed in reverse: the store needs the host, and the
    // view needs both store and session, so each must be declared after what it refers to.
    DocumentStore store_{host_};
    EditorSession session_;
    CanvasView view_{store_, session_};
    ImageExporter exporter_{host_, [this] { return &view_; }};
    std::string asked_;
};

TEST_F(ToolbarExportRunTest, ReportsTheOutcomeInTheStatusLine) {
    // A cancelled export must leave the status as it was, whatever that is, so it is compared with
    // the earlier text and not with a fixed one.
    const std::string before = store_.status();
    runExport(std::nullopt, ImageFormat::Png);
    EXPECT_EQ(asked_, "plan.png png");
    EXPECT_EQ(store_.status(), before);

    const std::string path = folder_.file("plan.svg");
    runExport(path, ImageFormat::Svg);
    EXPECT_EQ(asked_, "plan.svg svg");
    EXPECT_EQ(store_.status(), "Exported " + path);
    EXPECT_EQ(store_.statusKind(), StatusKind::Info);
    EXPECT_TRUE(std::filesystem::is_regular_file(path));

    // The parent folder "missing" was never created, so the export has to fail after a file was
    // chosen, and the status must say why.
    runExport(folder_.file("missing/plan.png"), ImageFormat::Png);
    EXPECT_NE(store_.status().find("does not exist"), std::string::npos) << store_.status();
    EXPECT_EQ(store_.statusKind(), StatusKind::Failure);
}

}  // namespace
}  // namespace quillory
