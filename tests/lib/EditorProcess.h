#pragma once

// The real quillory program on Qt's offscreen platform, with a temporary
// LOCALAPPDATA and working folder, reached over its real ipc.json and
// loopback sockets.

#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <csignal>

#include "desktop_ipc/DesktopDescriptor.h"
#include "desktop_ipc/DesktopIpcClient.h"

namespace quillory {

inline constexpr std::chrono::milliseconds kRequestTimeout{20000};
inline constexpr int kStartMs = 30000;

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Polls `condition` every 20 ms until it holds or `ms` have passed.
template <typename Condition>
bool waitFor(Condition condition, int ms) {
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QThread::msleep(20);
    }
    return true;
}

class EditorProcess : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(appData_.isValid());
        ASSERT_TRUE(work_.isValid());
    }

    void TearDown() override {
        for (QProcess* process : processes_) stop(*process);
        qDeleteAll(processes_);
    }

    std::string descriptorPath() const { return appData_.filePath(QStringLiteral("Quillory/ipc.json")).toStdString(); }
    std::string workPath(const char* name) const { return work_.filePath(QString::fromUtf8(name)).toStdString(); }

    QProcess& launch(const QStringList& arguments = {}) {
        return launchProgram(QStringLiteral(QUILLORY_EXECUTABLE), arguments);
    }

    // Any program of the editor's (the editor itself, or a test program that
    // runs it), in this test's folders; `extra` adds to its environment.
    QProcess& launchProgram(const QString& program, const QStringList& arguments,
                            const QProcessEnvironment& extra = {}) {
        auto* process = new QProcess;
        processes_.push_back(process);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("LOCALAPPDATA"), appData_.path());
        // The per-user app theme preference stays in the test's folder.
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), appData_.path());
        environment.insert(extra);
        process->setProcessEnvironment(environment);
        process->setWorkingDirectory(work_.path());
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // An editor never outlives its test, even one that aborts: a stray
        // one would hold the test's output open and stall the test run.
        process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        process->start(program, arguments);
        return *process;
    }

    // Starts the editor and waits until its own descriptor is on disk and
    // it answers getStatus.
    void startEditor(const QStringList& arguments = {}) { waitUntilServing(launch(arguments)); }

    // Waits until `process` has put its own descriptor on disk and answers
    // getStatus.
    void waitUntilServing(QProcess& process) {
        ASSERT_TRUE(process.waitForStarted(kStartMs));
        const auto pid = static_cast<std::uint32_t>(process.processId());
        ASSERT_TRUE(waitFor(
            [&] {
                descriptor_ = readDesktopDescriptor(descriptorPath());
                return descriptor_ && descriptor_->pid == pid;
            },
            kStartMs))
            << "no descriptor";
        ASSERT_TRUE(waitFor([&] { return send({{"type", "getStatus"}}).value("ok", false); }, kStartMs));
    }

    Json send(const Json& command, const std::string& id = "test") {
        return sendDesktopCommand(*descriptor_, id, command, kRequestTimeout);
    }

    Json result(const Json& command) {
        const Json response = send(command);
        EXPECT_TRUE(response.value("ok", false)) << response.dump();
        return response.value("result", Json());
    }

    Json error(const Json& command) {
        const Json response = send(command);
        EXPECT_FALSE(response.value("ok", true)) << response.dump();
        return response.value("error", Json());
    }

    // Raw bytes to the editor's port; everything it sends back until it
    // closes the connection.
    std::string exchange(const std::string& bytes, bool endSending = true) {
        return exchangeBytes(descriptor_->host, descriptor_->port, bytes, kRequestTimeout, endSending);
    }

    // The request line of `command` for this run's token.
    std::string line(const Json& command, const std::string& id = "test") const {
        return requestLine(id, descriptor_->token, command);
    }

    static void stop(QProcess& process) {
        if (process.state() == QProcess::NotRunning) return;
        process.terminate();
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    QTemporaryDir appData_;
    QTemporaryDir work_;
    std::vector<QProcess*> processes_;
    std::optional<DesktopDescriptor> descriptor_;
};

}  // namespace quillory
