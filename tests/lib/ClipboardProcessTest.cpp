// Copy in one editor process and paste into another: two real editors with a
// person at each window, each with its own settings and discovery folders,
// sharing one X display so that the clipboard is the system's and not one
// process's own (Qt's offscreen platform keeps a clipboard per process). The
// display is a private Xvfb server; without one the test is skipped.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <csignal>

#include <cmath>
#include <fstream>
#include <optional>
#include <set>
#include <string>

#include "EditorProcess.h"
#include "desktop_ipc/DesktopDescriptor.h"
#include "desktop_ipc/DesktopIpcClient.h"
#include "document/DocumentFile.h"
#include "document/DocumentJson.h"
#include "export/ExportBounds.h"
#include "support/DocumentBuilder.h"

namespace quillory {
namespace {

using testing::makeDocument;
using testing::makeEdge;
using testing::makeNode;

// A private X server on the first free display number from :77 on.
class PrivateDisplay {
public:
    PrivateDisplay() {
        for (int number = 77; number < 127 && name_.isEmpty(); ++number) {
            if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number))) continue;
            server_.setProcessChannelMode(QProcess::MergedChannels);
            server_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
            server_.start(QStringLiteral("Xvfb"),
                          {QStringLiteral(":%1").arg(number), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                           QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1600x1000x24")});
            if (!server_.waitForStarted(5000)) return;
            const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
            if (waitFor([&] { return QFile::exists(socket) || server_.state() != QProcess::Running; }, 10000) &&
                server_.state() == QProcess::Running) {
                name_ = QStringLiteral(":%1").arg(number);
            } else {
                server_.kill();
                server_.waitForFinished(5000);
            }
        }
    }
    ~PrivateDisplay() {
        if (server_.state() == QProcess::NotRunning) return;
        server_.terminate();
        if (!server_.waitForFinished(5000)) server_.kill();
        server_.waitForFinished(5000);
    }
    // ":N", or empty when no server could be started.
    const QString& name() const { return name_; }

private:
    QProcess server_;
    QString name_;
};

// One editor with a person at its window, in folders of its own.
class PersonProcess {
public:
    PersonProcess(const QString& display, const QStringList& arguments) {
        EXPECT_TRUE(folder_.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"), display);
        environment.insert(QStringLiteral("LOCALAPPDATA"), folder_.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder_.path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder_.path());
        // The keyboard library of X hands strndup a buffer shorter than the
        // length it names, which is allowed (it stops at the length) but the
        // sanitizer's own strndup reports as an overflow.
        const QString sanitizer = environment.value(QStringLiteral("ASAN_OPTIONS"));
        environment.insert(
            QStringLiteral("ASAN_OPTIONS"),
            (sanitizer.isEmpty() ? QString() : sanitizer + QLatin1Char(':')) + QStringLiteral("intercept_strndup=0"));
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        process_.start(QStringLiteral(QUILLORY_PERSON_EXECUTABLE), arguments);
    }
    ~PersonProcess() {
        process_.terminate();
        if (!process_.waitForFinished(10000)) process_.kill();
        process_.waitForFinished(5000);
    }

    // Waits until the editor answers on its own channel.
    bool serving() {
        if (!process_.waitForStarted(kStartMs)) return false;
        const std::string path = folder_.filePath(QStringLiteral("Quillory/ipc.json")).toStdString();
        return waitFor(
            [&] {
                descriptor_ = readDesktopDescriptor(path);
                return descriptor_ && agent({{"type", "getStatus"}}).value("ok", false);
            },
            kStartMs);
    }
    Json agent(const Json& command) { return sendDesktopCommand(*descriptor_, "test", command, kRequestTimeout); }

    Json act(const Json& command) {
        process_.write(QByteArray::fromStdString(command.dump() + "\n"));
        QDeadlineTimer deadline(kStartMs);
        while (!process_.canReadLine()) {
            if (deadline.hasExpired() || !process_.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
                ADD_FAILURE() << "the person did not answer " << command.dump();
                return Json::object();
            }
        }
        return Json::parse(process_.readLine().toStdString());
    }

private:
    QTemporaryDir folder_;
    QProcess process_;
    std::optional<DesktopDescriptor> descriptor_;
};

bool hasFormat(const Json& report, const std::string& format) {
    for (const Json& entry : report.value("formats", Json::array())) {
        if (entry == format) return true;
    }
    return false;
}

TEST(ClipboardProcessTest, CopyInOneEditorPastesTheSameFragmentWithNewIdsInAnother) {
    PrivateDisplay display;
    if (display.name().isEmpty()) GTEST_SKIP() << "no X server could be started (is Xvfb installed?)";

    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    DiagramNode a = makeNode("a", 0, 0);
    a.label = "Web app";
    DiagramNode b = makeNode("b", 300, 0);
    b.label = "Checkout API";
    b.type = NodeType::Server;
    const Document source = makeDocument({a, b}, {makeEdge("ab", "a", "b")});
    const std::string file = work.filePath(QStringLiteral("source.quillory.json")).toStdString();
    std::ofstream(file, std::ios::binary) << writeDocumentFile(source);

    const std::string target = work.filePath(QStringLiteral("target.quillory.json")).toStdString();
    std::ofstream(target, std::ios::binary) << writeDocumentFile(makeDocument({}));

    PersonProcess from(display.name(), {QString::fromStdString(file)});
    PersonProcess to(display.name(), {QString::fromStdString(target)});
    ASSERT_TRUE(from.serving());
    ASSERT_TRUE(to.serving());
    ASSERT_TRUE(waitFor([&] { return from.act({{"do", "state"}})["path"] == file; }, kStartMs));
    ASSERT_TRUE(waitFor([&] { return to.act({{"do", "state"}})["path"] == target; }, kStartMs));

    from.act({{"do", "key"}, {"key", "a"}});
    from.act({{"do", "key"}, {"key", "c"}});
    // The pictures follow the fragment once they are drawn.
    Json copied;
    ASSERT_TRUE(waitFor(
        [&] {
            copied = from.act({{"do", "clipboard"}});
            return hasFormat(copied, "image/png");
        },
        kStartMs))
        << copied.dump();

    to.act({{"do", "pointAt"}, {"x", 400}, {"y", 300}});
    const Json pasted = to.act({{"do", "key"}, {"key", "v"}});
    ASSERT_TRUE(pasted.contains("document")) << pasted.dump();
    const Document result = documentFromJson(pasted["document"]);
    ASSERT_EQ(result.nodes.size(), 2U) << pasted.dump();
    ASSERT_EQ(result.edges.size(), 1U);
    EXPECT_EQ(pasted["pastSize"], 1);
    std::set<std::string> sourceIds = {"a", "b", "ab"};
    for (std::size_t index = 0; index < 2; ++index) {
        SCOPED_TRACE(index);
        const DiagramNode& copy = *result.nodes[index];
        const DiagramNode& original = *source.nodes[index];
        EXPECT_FALSE(sourceIds.contains(copy.id)) << copy.id;
        EXPECT_EQ(copy.label, original.label);
        EXPECT_EQ(copy.type, original.type);
        EXPECT_EQ(copy.size, original.size);
        // Moved as one: the same distance for both.
        EXPECT_EQ(copy.position.x - result.nodes[0]->position.x, original.position.x - source.nodes[0]->position.x);
    }
    EXPECT_EQ(result.edges[0]->sourceNodeId, std::optional<std::string>(result.nodes[0]->id));
    EXPECT_EQ(result.edges[0]->targetNodeId, std::optional<std::string>(result.nodes[1]->id));
    EXPECT_FALSE(sourceIds.contains(result.edges[0]->id));
    // The pair's middle lands on the pointer.
    EXPECT_NEAR((result.nodes[0]->position.x + result.nodes[1]->position.x + 180) / 2, 400, 10);

    // An agent on the second editor's channel sees the pasted elements.
    const Json read = to.agent({{"type", "getDocument"}, {"path", target}, {"includeDocument", true}});
    ASSERT_TRUE(read.value("ok", false)) << read.dump();
    EXPECT_TRUE(sameContent(documentFromJson(read["result"]["document"]), result)) << read.dump();
    EXPECT_EQ(read["result"]["persisted"], false);

    // The second process reads the same picture off the shared clipboard:
    // the selection's export at twice the canvas scale.
    const Json seen = to.act({{"do", "clipboard"}});
    EXPECT_TRUE(hasFormat(seen, "image/svg+xml")) << seen.dump();
    EXPECT_EQ(seen["pngDigest"], copied["pngDigest"]);
    EXPECT_EQ(seen["fragment"], copied["fragment"]);
    const ExportBounds bounds = computeExportBounds(source);
    EXPECT_EQ(seen["pngWidth"], static_cast<int>(std::ceil(bounds.width * 2)));
    EXPECT_EQ(seen["pngHeight"], static_cast<int>(std::ceil(bounds.height * 2)));
}

}  // namespace
}  // namespace quillory
