#include "lib/SingleInstanceGuard.h"

#include <thread>

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace quillory {
namespace {

// A launch line is a command line and a folder; anything longer is not one.
constexpr qsizetype kMaxLaunchLine = 1 << 20;
constexpr int kConnectMs = 1000;
constexpr int kAnswerMs = 5000;
constexpr int kServeMs = 5000;
const QByteArray kAcknowledgement = QByteArrayLiteral("ok\n");

QString userKey() {
#ifdef Q_OS_UNIX
    return QString::number(::getuid());
#else
    return qEnvironmentVariable("USERNAME");
#endif
}

// A short, per-user socket name: Unix socket paths are limited to about a
// hundred bytes, so the folder cannot be part of the name as text.
QString serverNameFor(const QString& appIdentifier, const QString& scopeFolder) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(appIdentifier.toUtf8());
    hash.addData(QByteArrayView("\n"));
    hash.addData(userKey().toUtf8());
    hash.addData(QByteArrayView("\n"));
    hash.addData(QDir(scopeFolder).absolutePath().toUtf8());
    return QStringLiteral("quillory-") + QString::fromLatin1(hash.result().toHex().left(24));
}

}  // namespace

SingleInstanceGuard::SingleInstanceGuard(QString appIdentifier, QString scopeFolder, QObject* parent)
    : QObject(parent), serverName_(serverNameFor(appIdentifier, scopeFolder)) {
    if (QDir().mkpath(scopeFolder)) {
        lockPath_ = QDir(scopeFolder).filePath(QStringLiteral("instance.lock"));
    } else {
        // Without a data folder the guard still works from the temporary folder.
        lockPath_ = QDir(QDir::tempPath()).filePath(serverName_ + QStringLiteral(".lock"));
    }
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstanceGuard::onNewConnection);
}

SingleInstanceGuard::~SingleInstanceGuard() {
    server_.close();
    if (lock_) lock_->unlock();
}

bool SingleInstanceGuard::tryLock() {
    if (!lock_) {
        lock_ = std::make_unique<QLockFile>(lockPath_);
        // The lock lasts as long as the process; only a dead owner makes it stale.
        lock_->setStaleLockTime(0);
    }
    return lock_->tryLock(0);
}

SingleInstanceGuard::Outcome SingleInstanceGuard::claim(const ForwardedLaunch& launch,
                                                        std::chrono::milliseconds patience) {
    const QByteArray line = encodeForwardedLaunch(launch);
    QDeadlineTimer deadline(patience);
    while (true) {
        if (handOver(line)) return Outcome::HandedOver;
        if (tryLock()) {
            if (!listen()) {
                error_ = QStringLiteral("could not listen for later launches: ") + server_.errorString();
                return Outcome::Failed;
            }
            return Outcome::Primary;
        }
        if (lock_->error() != QLockFile::LockFailedError) {
            // No copy answered above, so this one runs: an editor that cannot
            // start because its data folder is full helps nobody.
            error_ = QStringLiteral("could not create the instance lock ") + lockPath_;
            if (!listen()) error_ += QStringLiteral(" nor listen for later launches: ") + server_.errorString();
            return Outcome::Unguarded;
        }
        if (deadline.hasExpired()) {
            error_ = QStringLiteral("another copy of Quillory is starting and did not take this launch in time");
            return Outcome::Failed;
        }
        // The owner of the lock is starting and will listen shortly.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

bool SingleInstanceGuard::listen() {
    // A socket file left by a crashed copy would make listen() fail.
    QLocalServer::removeServer(serverName_);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    return server_.listen(serverName_);
}

bool SingleInstanceGuard::handOver(const QByteArray& line) {
    QLocalSocket socket;
    socket.connectToServer(serverName_);
    if (!socket.waitForConnected(kConnectMs)) return false;
    socket.write(line);
    if (!socket.waitForBytesWritten(kConnectMs)) return false;
    QByteArray answer;
    QDeadlineTimer deadline(kAnswerMs);
    while (!answer.contains('\n') && !deadline.hasExpired()) {
        if (!socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) break;
        answer.append(socket.readAll());
    }
    return answer == kAcknowledgement;
}

void SingleInstanceGuard::onNewConnection() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) serve(socket);
}

void SingleInstanceGuard::serve(QLocalSocket* socket) {
    // Every connection ends within kServeMs, whatever the peer does.
    auto* timer = new QTimer(socket);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, socket, &QLocalSocket::abort);
    timer->start(kServeMs);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        if (socket->property("handled").toBool()) {
            socket->readAll();
            return;
        }
        QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
        const qsizetype end = buffer.indexOf('\n');
        if (end < 0) {
            if (buffer.size() > kMaxLaunchLine)
                socket->abort();
            else
                socket->setProperty("buffer", buffer);
            return;
        }
        socket->setProperty("handled", true);
        const std::optional<ForwardedLaunch> launch = decodeForwardedLaunch(buffer.left(end));
        if (!launch) {
            socket->abort();
            return;
        }
        socket->write(kAcknowledgement);
        socket->flush();
        socket->disconnectFromServer();
        Q_EMIT launchForwarded(*launch);
    });
}

}  // namespace quillory
