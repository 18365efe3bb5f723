// The editor killed with SIGKILL at random moments while a person drags
// nodes and types labels (real events, scripted by the person driver):
// every restart offers the unsaved changes, and restoring gives exactly the
// last copy recorded before the kill, never a torn one.

#include <QRandomGenerator>

#include <csignal>
#include <string>

#include "EditorProcess.h"
#include "document/DocumentFactory.h"
#include "document/DocumentFile.h"
#include "document/DocumentJson.h"
#include "operations/OperationBatch.h"
#include "recovery/RecoveryFile.h"

namespace quillory {
namespace {

constexpr int kKills = 20;

class RecoveryKill : public EditorProcess {
protected:
    std::filesystem::path copyFile() const {
        return appData_.filePath(QStringLiteral("Quillory/recovery.json")).toStdString();
    }

    // The person's first line: the offer it saw and what restoring gave.
    Json firstReport(QProcess& process) {
        QDeadlineTimer deadline(kStartMs);
        while (!process.canReadLine()) {
            if (deadline.hasExpired() || !process.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
                ADD_FAILURE() << "the person did not report";
                return Json::object();
            }
        }
        return Json::parse(process.readLine().toStdString());
    }
};

TEST_F(RecoveryKill, EveryRestartRestoresTheLastCopyRecordedBeforeTheKill) {
    Document start = newDocument({.title = "Killed"});
    Json batch = Json::array();
    for (int index = 0; index < 3; ++index) {
        batch.push_back({{"type", "addNode"},
                         {"node",
                          {{"id", "n" + std::to_string(index)},
                           {"label", "Node"},
                           {"position", {{"x", index * 220}, {"y", 100}}},
                           {"size", {{"width", 160}, {"height", 80}}}}}});
    }
    start = applyOperationBatch(start, batch).document;
    const std::string file = workPath("killed.quillory.json");
    std::ofstream(file, std::ios::binary) << writeDocumentFile(start);
    const std::string onDisk = readFile(file);
    QProcessEnvironment loop;
    loop.insert(QStringLiteral("QUILLORY_PERSON_LOOP"), QStringLiteral("1"));

    std::optional<RecoveryCopy> recorded;
    QRandomGenerator random(24);
    for (int run = 0; run <= kKills; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        QProcess& person =
            launchProgram(QStringLiteral(QUILLORY_PERSON_EXECUTABLE), {QString::fromStdString(file)}, loop);
        const Json report = firstReport(person);
        if (recorded) {
            // The offer appeared and restoring gave the copy recorded last.
            ASSERT_TRUE(report["offer"].is_string()) << report.dump();
            EXPECT_EQ(report["offer"].get<std::string>().rfind("Restore unsaved changes from ", 0), 0u);
            EXPECT_EQ(report["restored"], toJson(recorded->document));
        } else {
            EXPECT_TRUE(report["offer"].is_null());
        }
        if (run == kKills) break;

        // Killed at a random moment once this run has recorded a copy.
        const auto ownCopy = [&] {
            const auto copy = readRecoveryFile(copyFile());
            return copy && (!recorded || copy->savedAtMs > recorded->savedAtMs);
        };
        ASSERT_TRUE(waitFor(ownCopy, kStartMs));
        QThread::msleep(static_cast<unsigned long>(random.bounded(50, 2500)));
        ::kill(static_cast<pid_t>(person.processId()), SIGKILL);
        ASSERT_TRUE(person.waitForFinished(kStartMs));
        ASSERT_EQ(person.exitStatus(), QProcess::CrashExit);

        // What is on disk now parses whole; it is what the next run must offer.
        recorded = readRecoveryFile(copyFile());
        ASSERT_TRUE(recorded) << "the copy is missing or torn";
        EXPECT_EQ(recorded->path, file);
        EXPECT_GT(recorded->document.revision, start.revision);
        // The person's file was never written.
        EXPECT_EQ(readFile(file), onDisk);
    }
}

}  // namespace
}  // namespace quillory
