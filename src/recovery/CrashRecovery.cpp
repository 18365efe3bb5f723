/*
 * Store signals drive the copy: a change while dirty updates the pending times and restarts a
 * single-shot timer, whose expiry snapshots the document and queues a file write. Turning clean
 * clears the pending times and queues a removal instead. Writes and removals share a one-thread
 * pool, which runs them in queued order. The constructor settles the earlier run's file before any
 * job exists, and the results of writes return to this object's thread as queued calls.
 */
#include "recovery/CrashRecovery.h"

#include <chrono>
#include <exception>
#include <utility>

#include <QMetaObject>

#include <sys/stat.h>

namespace quillory {
namespace {

std::int64_t nowSinceEpochMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Any stat failure gives nothing, not only a missing file. 12 s and 345678901 ns give 12345.
std::optional<std::int64_t> modifiedMs(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
}

}  // namespace

CrashRecovery::CrashRecovery(DocumentStore& store, std::filesystem::path file, QObject* parent)
    : QObject(parent), store_(store), file_(std::move(file)) {
    // With a second thread a removal could overtake an earlier write, and the stale copy would be
    // back on disk.
    writer_.setMaxThreadCount(1);
    clock_.start();
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { writeNow(); });

    offeredFile_ = file_.parent_path() / (file_.stem().string() + "-offered" + file_.extension().string());
    // The last run's copy is newer than any offer it left unanswered.
    if (readRecoveryFile(file_)) {
        // Only a copy that parses gets here, so an unreadable one never replaces an older offer.
        std::error_code ignored;
        std::filesystem::rename(file_, offeredFile_, ignored);
    }
    offer_ = readRecoveryFile(offeredFile_);
    if (!offer_ || !recoveryIsNewerThanItsFile(*offer_, offer_->path ? modifiedMs(*offer_->path) : std::nullopt)) {
        offer_.reset();
        removeRecoveryFile(offeredFile_);
    }
    connect(&store_, &DocumentStore::documentChanged, this, [this] { documentChanged(); });
    connect(&store_, &DocumentStore::stateChanged, this, [this](StoreFields fields) { stateChanged(fields); });
}

CrashRecovery::~CrashRecovery() {
    timer_.stop();
    // A dirty document with nothing pending needs no step here: its latest write has already been
    // queued.
    if (changesDiscarded_ || !store_.dirty()) {
        removeCopy();
    } else if (pending_) {
        writeNow();
    }
    writer_.waitForDone();
}

void CrashRecovery::restore() {
    if (!offer_) return;
    // This goes first because it may throw: the offer and its file must still be there then.
    store_.restoreUnsaved(offer_->document, offer_->path);
    offer_.reset();
    writer_.start([file = offeredFile_] { removeRecoveryFile(file); });
    // The restored document is dirty: its copy is written as usual.
    documentChanged();
    Q_EMIT offerClosed();
}

void CrashRecovery::discardOffer() {
    if (!offer_) return;
    offer_.reset();
    writer_.start([file = offeredFile_] { removeRecoveryFile(file); });
    Q_EMIT offerClosed();
}

void CrashRecovery::documentChanged() {
    if (!store_.dirty()) return;
    pending_ = recoveryChanged(pending_, clock_.elapsed());
    schedule();
}

void CrashRecovery::stateChanged(StoreFields fields) {
    if (!fields.testFlag(StoreField::Dirty)) return;
    if (store_.dirty()) {
        // Dirty again without a new document (an undo back past a save).
        documentChanged();
        return;
    }
    pending_.reset();
    timer_.stop();
    removeCopy();
}

void CrashRecovery::schedule() {
    const auto delay = recoveryWriteDelay(pending_, clock_.elapsed());
    if (!delay) return;
    // Starting a running timer restarts it, so each change replaces the earlier deadline.
    timer_.start(static_cast<int>(*delay));
}

void CrashRecovery::writeNow() {
    if (!store_.dirty()) return;
    pending_.reset();
    // The snapshot is taken before queuing, so the job itself never reads the store.
    RecoveryCopy copy{store_.document(), store_.filePath(), nowSinceEpochMs()};
    // The writer finishes before this object goes (the destructor waits),
    // and a queued call to a deleted object is dropped.
    writer_.start([this, file = file_, copy = std::move(copy)] {
        std::optional<std::string> failure;
        try {
            writeRecoveryFile(file, copy);
        } catch (const std::exception& error) {
            // An exception must not leave the pool's job, so it travels back as text.
            failure = error.what();
        }
        QMetaObject::invokeMethod(
            this,
            [this, failure, savedAt = copy.savedAtMs] {
                if (failure) {
                    store_.setStatus(*failure, StatusKind::Failure);
                } else {
                    Q_EMIT copyWritten(savedAt);
                }
            },
            Qt::QueuedConnection);
    });
}

void CrashRecovery::removeCopy() {
    writer_.start([file = file_] { removeRecoveryFile(file); });
}

}  // namespace quillory
