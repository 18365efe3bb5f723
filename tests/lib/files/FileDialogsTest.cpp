#include "files/FileDialogs.h"

#include <gtest/gtest.h>

#include <QFileDialog>

#include "files/DesktopHostServices.h"

namespace quillory {
namespace {

TEST(FileDialogsTest, OpenFiltersInOrder) {
    const std::vector<DialogFilter> expected{{"Quillory", {"quillory.json"}}, {"JSON", {"json"}}};
    EXPECT_EQ(openDialogFilters(), expected);
}

TEST(FileDialogsTest, SaveFilterIsPickedByExactExtension) {
    const struct {
        const char* extension;
        const char* filter;
    } cases[] = {
        {"svg", "SVG image (*.svg)"},
        {"png", "PNG image (*.png)"},
        {"quillory.json", "Quillory (*.quillory.json)"},
        {"SVG", "Quillory (*.quillory.json)"},
        {"", "Quillory (*.quillory.json)"},
        {".png", "Quillory (*.quillory.json)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extension);
        EXPECT_EQ(nameFilterText(saveDialogFilter(c.extension)).toStdString(), c.filter);
    }
}

TEST(FileDialogsTest, SeveralExtensionsAreJoinedBySemicolon) {
    EXPECT_EQ(nameFilterText(DialogFilter{"Images", {"png", "svg"}}).toStdString(), "Images (*.png;*.svg)");
}

// The dialogs are configured for real; only showing them is replaced by a
// runner that inspects the dialog and answers as the person would.
TEST(FileDialogsTest, OpenDialogOffersBothFiltersAndAnswersThePath) {
    QStringList seenFilters;
    QFileDialog::AcceptMode seenMode = QFileDialog::AcceptSave;
    DesktopHostServices host({}, nullptr, [&](QFileDialog& dialog) {
        seenFilters = dialog.nameFilters();
        seenMode = dialog.acceptMode();
        dialog.selectFile(QStringLiteral("/tmp/chosen.quillory.json"));
        return true;
    });
    EXPECT_EQ(host.chooseOpenFile(), "/tmp/chosen.quillory.json");
    EXPECT_EQ(seenFilters,
              (QStringList{QStringLiteral("Quillory (*.quillory.json)"), QStringLiteral("JSON (*.json)")}));
    EXPECT_EQ(seenMode, QFileDialog::AcceptOpen);
}

TEST(FileDialogsTest, SaveDialogStartsWithTheSuggestedNameAndDefaultSuffix) {
    QStringList seenFilters;
    QString seenSuffix;
    QStringList seenSelection;
    DesktopHostServices host({}, nullptr, [&](QFileDialog& dialog) {
        seenFilters = dialog.nameFilters();
        seenSuffix = dialog.defaultSuffix();
        seenSelection = dialog.selectedFiles();
        dialog.selectFile(QStringLiteral("/tmp/out.png"));
        return true;
    });
    EXPECT_EQ(host.chooseSaveFile("chart.png", "png"), "/tmp/out.png");
    EXPECT_EQ(seenFilters, QStringList{QStringLiteral("PNG image (*.png)")});
    EXPECT_EQ(seenSuffix, QStringLiteral("png"));
    ASSERT_EQ(seenSelection.size(), 1);
    EXPECT_TRUE(seenSelection.front().endsWith(QStringLiteral("/chart.png")));
}

TEST(FileDialogsTest, CancelledDialogsAnswerNothing) {
    int shown = 0;
    DesktopHostServices host({}, nullptr, [&](QFileDialog&) {
        ++shown;
        return false;
    });
    EXPECT_EQ(host.chooseOpenFile(), std::nullopt);
    EXPECT_EQ(host.chooseSaveFile("Untitled.quillory.json", "quillory.json"), std::nullopt);
    EXPECT_EQ(shown, 2);
}

}  // namespace
}  // namespace quillory
