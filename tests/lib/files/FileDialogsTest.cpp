/*
 * Checks how the file dialogs are configured and how their answers come back, without showing a
 * window. Filter texts and the start folder rule are tested as plain functions. The other tests
 * give DesktopHostServices a lambda that receives the configured QFileDialog, records its
 * settings, may select a path, and returns true for accepted or false for cancelled. QFileDialog
 * is a widget, so a QApplication must exist before those tests run.
 */
#include "files/FileDialogs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>

#include "files/DesktopHostServices.h"
#include "files/DialogFolder.h"

namespace quillory {
namespace {

TEST(FileDialogsTest, OpenFiltersInOrder) {
    // Order matters because a QFileDialog starts with its first filter selected.
    const std::vector<DialogFilter> expected{{"Quillory", {"quillory.json"}}, {"JSON", {"json"}}};
    EXPECT_EQ(openDialogFilters(), expected);
}

// The match is case-sensitive and expects no leading dot. An extension that is not recognised,
// such as SVG, .png or an empty one, falls back to the Quillory filter instead of failing.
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
    // Starts as the opposite of the expected mode, so the check fails if the runner is not called.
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
        // Has to be read before selectFile below replaces the suggested name with the answer.
        seenSelection = dialog.selectedFiles();
        dialog.selectFile(QStringLiteral("/tmp/out.png"));
        return true;
    });
    EXPECT_EQ(host.chooseSaveFile("chart.png", "png"), "/tmp/out.png");
    EXPECT_EQ(seenFilters, QStringList{QStringLiteral("PNG image (*.png)")});
    EXPECT_EQ(seenSuffix, QStringLiteral("png"));
    ASSERT_EQ(seenSelection.size(), 1);
    // The selection comes back as an absolute path whose folder depends on the machine, so just
    // the ending is compared.
    EXPECT_TRUE(seenSelection.front().endsWith(QStringLiteral("/chart.png")));
}

// An open document's folder wins even when a last used folder is known. A bare file name and an
// empty last folder name no folder, so those rows end at home.
TEST(FileDialogsTest, TheStartFolderIsTheDocumentsThenTheLastUsedThenHome) {
    struct Case {
        const char* name;
        std::optional<std::string> document;
        std::optional<std::string> lastUsed;
        std::string want;
    };
    const Case cases[] = {
        {"the open document's folder", "/work/plans/a.quillory.json", "/elsewhere", "/work/plans"},
        {"an unsaved document: the last used folder", std::nullopt, "/elsewhere", "/elsewhere"},
        {"nothing yet: home", std::nullopt, std::nullopt, "/home/ann"},
        {"a document path without a folder part", "a.quillory.json", std::nullopt, "/home/ann"},
        {"an empty last folder counts as none", std::nullopt, "", "/home/ann"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dialogStartFolder(c.document, c.lastUsed, "/home/ann"), c.want);
    }
}

// The real dialogs open where the rule says, and remember where a file was
// last chosen for the next one while no document file names a folder.
TEST(FileDialogsTest, DialogsOpenInTheDocumentsFolderOrTheLastOneUsed) {
    QTemporaryDir first;
    QTemporaryDir second;
    std::vector<QString> shownIn;
    std::optional<std::string> documentPath;
    QString answer;
    DesktopHostServices host({}, nullptr, [&](QFileDialog& dialog) {
        shownIn.push_back(dialog.directory().absolutePath());
        dialog.selectFile(answer);
        return true;
    });
    // The lambda refers to the local variable, so the host sees the changes made between the
    // dialogs below.
    host.setDocumentPath([&] { return documentPath; });

    // With no document and nothing remembered, the first dialog opens at home, and the pick makes
    // second the last used folder. The next one opens in first, where the document now lies,
    // although its answer is again in second. Once the document path is reset, the third opens in
    // second.
    answer = second.filePath(QStringLiteral("picked.quillory.json"));
    host.chooseOpenFile();
    documentPath = first.filePath(QStringLiteral("plan.quillory.json")).toStdString();
    answer = second.filePath(QStringLiteral("out.png"));
    host.chooseSaveFile("plan.png", "png");
    documentPath.reset();
    host.chooseSaveFile("Untitled.quillory.json", "quillory.json");
    ASSERT_EQ(shownIn.size(), 3U);
    EXPECT_EQ(shownIn[0], QDir::homePath());
    // Going through QDir gives both sides the same absolute form before they are compared.
    EXPECT_EQ(shownIn[1], QDir(first.path()).absolutePath());
    EXPECT_EQ(shownIn[2], QDir(second.path()).absolutePath());
}

TEST(FileDialogsTest, CancelledDialogsAnswerNothing) {
    int shown = 0;
    DesktopHostServices host({}, nullptr, [&](QFileDialog&) {
        // The count shows that both empty answers come from a dialog that was run and cancelled,
        // not from a call that returned early.
        ++shown;
        return false;
    });
    EXPECT_EQ(host.chooseOpenFile(), std::nullopt);
    EXPECT_EQ(host.chooseSaveFile("Untitled.quillory.json", "quillory.json"), std::nullopt);
    EXPECT_EQ(shown, 2);
}

}  // namespace
}  // namespace quillory
