#pragma once

// The single-instance guard: one running copy of the program per user and
// local data folder. The first copy holds a lock file and listens on a local
// socket; a later launch finds the socket, hands over its command line and
// ends. A lock left behind by a crashed copy is recognised as stale (its
// process is gone) and taken over, and a leftover socket is removed.

#include <chrono>
#include <memory>

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include "lib/ForwardedLaunch.h"

class QLocalSocket;

namespace quillory {

// The status line of a copy that runs without the lock.
inline constexpr char kUnguardedStatus[] = "Running without the instance lock: the data folder cannot be written";

class SingleInstanceGuard : public QObject {
    Q_OBJECT

public:
    enum class Outcome {
        Primary,     // this process is the running copy and receives launches
        HandedOver,  // another copy took this launch; end with status 0
        Failed,      // neither; errorString() says why
        // The lock file could not be made (the folder cannot be written, a
        // full disk): this process runs anyway and listens for later
        // launches if it can. errorString() says why.
        Unguarded,
    };

    // `appIdentifier` keys the guard; `scopeFolder` is the per-user folder
    // that holds the lock file (the discovery file's folder).
    SingleInstanceGuard(QString appIdentifier, QString scopeFolder, QObject* parent = nullptr);
    ~SingleInstanceGuard() override;

    // Becomes the running copy, or hands `launch` over to the one that runs.
    // While another copy holds the lock but does not listen yet (it is
    // starting), retries until `patience` has passed.
    Outcome claim(const ForwardedLaunch& launch, std::chrono::milliseconds patience = std::chrono::seconds(10));

    QString errorString() const { return error_; }
    QString serverName() const { return serverName_; }
    QString lockFilePath() const { return lockPath_; }

Q_SIGNALS:
    // A later launch handed its command line to this copy (GUI thread).
    void launchForwarded(const quillory::ForwardedLaunch& launch);

private:
    bool tryLock();
    bool listen();
    bool handOver(const QByteArray& line);
    void onNewConnection();
    void serve(QLocalSocket* socket);

    QString serverName_;
    QString lockPath_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer server_;
    QString error_;
};

}  // namespace quillory
