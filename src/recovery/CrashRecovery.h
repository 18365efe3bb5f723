#pragma once

// Keeps a copy of unsaved changes on disk so a crash, a kill or a power cut
// loses at most the last seconds of work, and offers what an earlier run
// left behind.
//
// While the open document is dirty its copy is rewritten when
// RecoveryTiming says so, on a writer thread of its own (the store's queue
// is never waited on). The copy goes once the document is clean again
// (saved, or another document opened or created) and at the end of a run
// whose changes were saved or let go; a run that ends any other way leaves
// it for the next start, which offers it unless its file changed later.
// The offered copy is first moved aside (beside the copy, with
// "-offered" in its name), so this run keeps its own work from the start
// while the earlier run's stays until the person restores or discards it.

#include <cstdint>
#include <filesystem>
#include <optional>

#include <QElapsedTimer>
#include <QObject>
#include <QThreadPool>
#include <QTimer>

#include "recovery/RecoveryFile.h"
#include "recovery/RecoveryTiming.h"
#include "store/DocumentStore.h"

namespace quillory {

class CrashRecovery : public QObject {
    Q_OBJECT

public:
    // Takes the copy an earlier run left at `file` (or an offer no run has
    // answered yet) for the offer, dropping one whose file changed after
    // it. `store` must outlive this object.
    CrashRecovery(DocumentStore& store, std::filesystem::path file, QObject* parent = nullptr);
    // Writes changes still pending, or removes the copy when there is
    // nothing to keep, and waits for the writer.
    ~CrashRecovery() override;
    CrashRecovery(const CrashRecovery&) = delete;
    CrashRecovery& operator=(const CrashRecovery&) = delete;

    // The earlier run's copy, while it waits for an answer.
    const std::optional<RecoveryCopy>& offer() const { return offer_; }
    // Makes the offered copy the dirty open document. Throws, keeping the
    // offer, when the store refuses it.
    void restore();
    // Drops the offered copy and its file.
    void discardOffer();
    // The person let the open document's changes go (closing without
    // saving): the copy goes at the end of the run.
    void changesDiscarded() { changesDiscarded_ = true; }

    const std::filesystem::path& file() const { return file_; }

Q_SIGNALS:
    // A copy was written, with the time it records (milliseconds since 1970).
    void copyWritten(qint64 savedAtMs);
    void offerClosed();

private:
    void documentChanged();
    void stateChanged(StoreFields fields);
    void schedule();
    void writeNow();
    void removeCopy();

    DocumentStore& store_;
    std::filesystem::path file_;
    std::filesystem::path offeredFile_;
    std::optional<RecoveryCopy> offer_;
    bool changesDiscarded_ = false;
    std::optional<PendingRecovery> pending_;
    QElapsedTimer clock_;
    QTimer timer_;
    QThreadPool writer_;
};

}  // namespace quillory
