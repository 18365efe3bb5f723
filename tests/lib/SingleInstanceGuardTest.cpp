// The single-instance guard when its data folder cannot take the lock file
// (a full disk, a folder nobody may write): the copy still runs.

#include "lib/SingleInstanceGuard.h"

#include <QLocalSocket>

#include <gtest/gtest.h>

namespace quillory {
namespace {

// A folder that exists but where no file can be made, whoever runs the test.
const QString kUnwritableFolder = QStringLiteral("/proc/self");

TEST(SingleInstanceGuardTest, RunsWithoutTheLockWhenTheFolderCannotTakeIt) {
    SingleInstanceGuard guard(QStringLiteral("com.quillory.desktop.dev.guard-test"), kUnwritableFolder);
    const auto outcome = guard.claim({{QStringLiteral("quillory")}, QStringLiteral("/")}, std::chrono::seconds(1));
    EXPECT_EQ(outcome, SingleInstanceGuard::Outcome::Unguarded);
    EXPECT_EQ(guard.errorString(), QStringLiteral("could not create the instance lock /proc/self/instance.lock"));
    // Later launches still find this copy.
    QLocalSocket socket;
    socket.connectToServer(guard.serverName());
    EXPECT_TRUE(socket.waitForConnected(1000)) << socket.errorString().toStdString();
}

}  // namespace
}  // namespace quillory
