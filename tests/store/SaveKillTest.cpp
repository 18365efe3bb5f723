#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "SaveChildDocuments.h"
#include "document/DocumentFile.h"
#include "support/TempFolder.h"

namespace quillory {
namespace {

using testing::TempFolder;

// A process killed at any moment while saving leaves the previous file or
// the new one, never a truncated, empty or half-written one.
TEST(SaveKillTest, KilledWhileSavingLeavesACompleteDocument) {
    const std::string large = writeDocumentFile(testing::largeSaveChildDocument());
    const std::string small = writeDocumentFile(testing::smallSaveChildDocument());
    TempFolder temp;
    const std::string target = temp.file("kill/plan.quillory.json");
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> delayMs(0, 250);
    int rounds = 0;
    int killedMidWrite = 0;
    for (; rounds < 12; ++rounds) {
        SCOPED_TRACE("round " + std::to_string(rounds));
        QProcess child;
        child.start(QStringLiteral(QUILLORY_SAVE_CHILD), {QString::fromStdString(target)});
        ASSERT_TRUE(child.waitForStarted(10000));
        // Wait (with a deadline) for the first completed save.
        while (!child.canReadLine()) {
            ASSERT_TRUE(child.waitForReadyRead(60000)) << child.readAllStandardError().toStdString();
        }
        ASSERT_EQ(child.readLine().trimmed().toStdString(), "saved");
        // The delay is the point of the test: it puts the kill at a random
        // place in the save loop.
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
        ASSERT_EQ(child.state(), QProcess::Running) << child.readAllStandardError().toStdString();
        child.kill();  // SIGKILL
        ASSERT_TRUE(child.waitForFinished(10000));
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

        const std::string text = TempFolder::read(target);
        ASSERT_TRUE(text == large || text == small) << "size " << text.size();
        EXPECT_NO_THROW(readDocumentText(text));
        if (std::filesystem::exists(target + ".tmp")) ++killedMidWrite;
    }
    std::cout << killedMidWrite << " of " << rounds << " kills left a temporary file behind\n";
}

}  // namespace
}  // namespace quillory
