/*
 * Keeps the open document with its undo history, edit log and save state, and changes them on the
 * store's own thread, while engine and file work runs on a worker thread. Commits, opens and saves
 * queue up and run one after another; undo, redo and load act at once, even while a queued task
 * waits for its work. Two counters reveal that when the work returns: version_ moves with edits,
 * undo, redo and loads, session_ when a document is loaded, opened, created or restored. Members
 * change first, then notify() tells observers, then the task's future is settled and finishTask()
 * lets the next task start.
 */
#include "store/DocumentStore.h"

#include <stdexcept>

#include <QMetaObject>
#include <QPromise>

#include <type_traits>
#include <utility>

#include "document/DocumentDiff.h"
#include "document/DocumentFactory.h"
#include "document/DocumentFile.h"
#include "document/DocumentJson.h"
#include "document/Validation.h"
#include "operations/OperationError.h"
#include "store/StoreError.h"
#include "store/UnsavedChanges.h"

namespace quillory {

namespace {

constexpr char kUntitledTitle[] = "Untitled diagram";

// The value or the exception of work done on the worker thread.
template <typename R>
struct Outcome {
    // Empty exactly when `error` is set, so a completion tests `error` before it dereferences
    // this.
    std::optional<R> value;
    std::exception_ptr error;
};

// An exception_ptr can't be inspected directly, so it is rethrown and caught again to get at its
// text. Anything not derived from std::exception has no text to give.
std::string failureMessage(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown error";
    }
}

// finish() has to follow setException(): continuations attached to the future run only once it is
// finished.
template <typename T>
void fail(QPromise<T>& promise, const std::exception_ptr& error) {
    promise.setException(error);
    promise.finish();
}

template <typename T, typename V>
void succeed(QPromise<T>& promise, V&& value) {
    promise.addResult(std::forward<V>(value));
    promise.finish();
}

std::string revisionText(std::int64_t revision) { return std::to_string(revision); }

}  // namespace

DocumentStore::DocumentStore(DocumentFiles& files, QObject* parent)
    : QObject(parent), files_(files), document_(newDocument({kUntitledTitle})) {
    // One worker: tasks never overlap anyway, and one thread keeps the
    // engine's work in the order it was handed over.
    worker_.setMaxThreadCount(1);
}

// Completions the worker has already posted to this object are discarded along with it, so their
// `then` parts don't run after this.
DocumentStore::~DocumentStore() { worker_.waitForDone(); }

// --- Immediate operations ---------------------------------------------------

void DocumentStore::load(const Json& value, std::optional<std::string> path) {
    // Throws on an invalid document before any member is touched, so a failed load leaves the open
    // document, its history and its path as they were.
    Document document = validateDocument(value);
    document_ = std::move(document);
    // Has to read `path` before the next statement moves it away.
    showStatus(path ? "Opened " + *path : "New diagram");
    filePath_ = std::move(path);
    dirty_ = false;
    history_.clear();
    editLog_.clear();
    conflict_ = false;
    lastSavedModifiedMs_.reset();
    // Tells a batch or save whose work is still on the worker that the document it started from is
    // no longer the current one.
    ++version_;
    ++session_;
    notify(StoreField::Document | StoreField::FilePath | StoreField::Dirty | StoreField::History | StoreField::Status |
           StoreField::Conflict | StoreField::LastSavedModifiedMs);
}

// Goes through JSON so that a ready-made Document passes the same validation as one read from
// text.
void DocumentStore::load(const Document& document, std::optional<std::string> path) {
    load(toJson(document), std::move(path));
}

void DocumentStore::createNew() {
    document_ = newDocument({kUntitledTitle});
    filePath_.reset();
    dirty_ = false;
    history_.clear();
    editLog_.clear();
    conflict_ = false;
    showStatus("New diagram");
    lastSavedModifiedMs_.reset();
    ++version_;
    ++session_;
    notify(StoreField::Document | StoreField::FilePath | StoreField::Dirty | StoreField::History | StoreField::Status |
           StoreField::Conflict | StoreField::LastSavedModifiedMs);
}

// Undo brings back old content under a new revision number, so the revision never goes backwards:
// at revision 7 with revision 6 on top of the past, the result has the content of 6 and is
// numbered 8. Revision 7 moves to the future for redo().
void DocumentStore::undo() {
    if (!history_.canUndo()) return;
    // Tested before anything is popped, so a refused undo leaves the history intact.
    if (document_.revision >= kMaxRevision) {
        setStatus("Cannot undo: " + revisionLimitMessage(), StatusKind::Failure);
        return;
    }
    Document previous = history_.popPast();
    previous.revision = document_.revision + 1;
    previous.updatedAt = currentTimestamp();
    history_.pushFuture(document_);
    // document_ has to be in the future already, since it is replaced here. The old value is kept
    // for the comparison in recordPersonStep().
    const Document before = std::exchange(document_, std::move(previous));
    recordPersonStep("undo", before);
    // Set even when the step leads back to the content last saved, as the revision and time stamp
    // differ from those in the file.
    dirty_ = true;
    showStatus("Undo");
    ++version_;
    notify(StoreField::Document | StoreField::History | StoreField::Dirty | StoreField::Status);
}

void DocumentStore::redo() {
    if (!history_.canRedo()) return;
    if (document_.revision >= kMaxRevision) {
        setStatus("Cannot redo: " + revisionLimitMessage(), StatusKind::Failure);
        return;
    }
    Document next = history_.popFuture();
    next.revision = document_.revision + 1;
    next.updatedAt = currentTimestamp();
    // Unlike a new change, a redo leaves the rest of the future in place, so several can follow
    // one another.
    history_.pushPast(document_);
    const Document before = std::exchange(document_, std::move(next));
    recordPersonStep("redo", before);
    dirty_ = true;
    showStatus("Redo");
    ++version_;
    notify(StoreField::Document | StoreField::History | StoreField::Dirty | StoreField::Status);
}

void DocumentStore::setStatus(std::string status, StatusKind kind) {
    if (status == status_ && kind == statusKind_) return;
    showStatus(std::move(status), kind);
    notify(StoreField::Status);
}

// Sends no signal. Callers include StoreField::Status in their own notify(), so that one
// notification covers everything that changed together.
void DocumentStore::showStatus(std::string status, StatusKind kind) {
    status_ = std::move(status);
    statusKind_ = kind;
}

void DocumentStore::setConflict(bool conflict) {
    if (conflict == conflict_) return;
    conflict_ = conflict;
    notify(StoreField::Conflict);
}

void DocumentStore::setLastSavedModifiedMs(std::optional<std::int64_t> modifiedMs) {
    if (modifiedMs == lastSavedModifiedMs_) return;
    lastSavedModifiedMs_ = modifiedMs;
    notify(StoreField::LastSavedModifiedMs);
}

void DocumentStore::replaceDocument(Document document) {
    document_ = std::move(document);
    notify(StoreField::Document);
}

void DocumentStore::restoreUnsaved(const Document& document, std::optional<std::string> path) {
    // Validated before any member changes, as in load(), so a bad recovery leaves the store
    // untouched.
    Document restored = validateDocument(toJson(document));
    document_ = std::move(restored);
    filePath_ = std::move(path);
    // Stays dirty even with a path, because the restored content is not what the file holds.
    dirty_ = true;
    history_.clear();
    editLog_.clear();
    conflict_ = false;
    lastSavedModifiedMs_.reset();
    showStatus("Restored unsaved changes");
    ++version_;
    ++session_;
    notify(StoreField::Document | StoreField::FilePath | StoreField::Dirty | StoreField::History | StoreField::Status |
           StoreField::Conflict | StoreField::LastSavedModifiedMs);
}

// Each session gets a new number, counted apart from editSession_, which falls back to 0 for "no
// session". A later session therefore can't be mistaken for an earlier one and join its undo step.
void DocumentStore::beginEditSession() { editSession_ = ++lastEditSession_; }

void DocumentStore::endEditSession() { editSession_ = 0; }

std::optional<Document> DocumentStore::documentAtRevision(std::int64_t revision) const {
    if (document_.revision == revision) return document_;
    // Newest first. The test comes before the decrement, which keeps the unsigned index in range:
    // with three entries it visits 2, 1, 0, and with none the body is skipped. Each look rebuilds
    // a whole document, so a search far back is not cheap.
    for (std::size_t i = history_.pastSize(); i-- > 0;) {
        Document entry = history_.past(i);
        if (entry.revision == revision) return entry;
    }
    for (std::size_t i = 0; i < history_.futureSize(); ++i) {
        Document entry = history_.future(i);
        if (entry.revision == revision) return entry;
    }
    return std::nullopt;
}

// Call it only after document_ has been replaced: the step is logged under the new revision, with
// the ids found by comparing `before` with the document now open.
void DocumentStore::recordPersonStep(const char* kind, const Document& before) {
    const DocumentDiff diff = diffDocuments(before, document_);
    editLog_.record(EditStep{document_.revision, kind, kPersonSource, std::nullopt, currentTimestamp(),
                             diff.nodes.ids(), diff.edges.ids(), diff.groups.ids()});
}

// --- Change queue -----------------------------------------------------------

void DocumentStore::enqueue(Task task) {
    // Read before the queue grows, so that Busy is reported when an idle store takes on work and
    // not again for each further task.
    const bool wasBusy = busy();
    queue_.push_back(std::move(task));
    // Set at scheduling time rather than when the task starts. A second task queued before the
    // event loop turns then finds it set and doesn't schedule a second start.
    if (!taskActive_) {
        taskActive_ = true;
        scheduleNext();
    }
    if (!wasBusy) notify(StoreField::Busy, {});
}

// Tasks start from the event loop, never from inside their caller or from
// the completion of the task before them, so a caller can attach to its
// completion first and observers never see a task start in the middle of
// another's notification.
void DocumentStore::scheduleNext() {
    QMetaObject::invokeMethod(
        this, [this] { startNext(); }, Qt::QueuedConnection);
}

void DocumentStore::startNext() {
    // The one place where the store becomes idle again, one turn of the event loop after the last
    // task has finished.
    if (queue_.empty()) {
        taskActive_ = false;
        notify(StoreField::Busy, {});
        return;
    }
    Task task = std::move(queue_.front());
    queue_.pop_front();
    // May return while the task's work is still on the worker. The next task waits for
    // finishTask(), not for this call.
    task();
}

// Every path through a queued task must end here exactly once. Without the call the queue stands
// still; a second call would start another task beside the running one.
void DocumentStore::finishTask() { scheduleNext(); }

template <typename Work, typename Then>
void DocumentStore::runInBackground(Work work, Then then) {
    using R = std::invoke_result_t<Work&>;
    // `work` runs on the worker thread, so it must use only what it captured and leave the store's
    // members alone; `then` runs on the store's thread and may change them. `work` has to return a
    // value, since Outcome can't hold void.
    worker_.start([this, work = std::move(work), then = std::move(then)]() mutable {
        auto outcome = std::make_shared<Outcome<R>>();
        try {
            outcome->value.emplace(work());
        } catch (...) {
            // An exception can't travel from the pool's thread to the store's by itself, so it is
            // stored and handed over as part of the outcome.
            outcome->error = std::current_exception();
        }
        // The store outlives this call: its destructor waits for the worker.
        QMetaObject::invokeMethod(
            this, [then = std::move(then), outcome]() mutable { then(std::move(*outcome)); }, Qt::QueuedConnection);
    });
}

// Directly connected slots run inside these emits and may read the store, so callers finish
// updating the members first. The document signal comes before the general one.
void DocumentStore::notify(StoreFields fields, const DocumentChange& change) {
    if (fields.testFlag(StoreField::Document)) Q_EMIT documentChanged(change);
    Q_EMIT stateChanged(fields);
}

// Leaves the notification and the edit log to the caller. The version moves on rather than back,
// so a later typing batch can't join the step that was just removed.
void DocumentStore::rollBack(Document document, bool dirty, DocumentHistory history) {
    document_ = std::move(document);
    dirty_ = dirty;
    history_ = std::move(history);
    ++version_;
}

// --- Batches ----------------------------------------------------------------

QFuture<BatchResult> DocumentStore::commitWithOptions(Json operations, CommitOptions options) {
    // Shared because the batch function is copied into the queue and to the worker, and may run
    // more than once; the operations themselves are then not copied each time.
    auto shared = std::make_shared<const Json>(std::move(operations));
    const auto expected = options.expectedRevision;
    return queueCommit(
        [shared, expected](const Document& document) { return applyOperationBatch(document, *shared, expected); },
        options);
}

QFuture<BatchResult> DocumentStore::commitWithOptions(std::vector<Operation> operations, CommitOptions options) {
    auto shared = std::make_shared<const std::vector<Operation>>(std::move(operations));
    const auto expected = options.expectedRevision;
    return queueCommit(
        [shared, expected](const Document& document) { return applyOperationBatch(document, *shared, expected); },
        options);
}

QFuture<void> DocumentStore::commit(std::vector<Operation> operations) {
    // The continuation only drops the result. If the batch fails it is skipped, and the exception
    // passes on to the returned future.
    return commitWithOptions(std::move(operations), CommitOptions{std::nullopt, ChangeSource::User, false, {}})
        .then([](const BatchResult&) {});
}

QFuture<void> DocumentStore::commit(Json operations) {
    return commitWithOptions(std::move(operations), CommitOptions{std::nullopt, ChangeSource::User, false, {}})
        .then([](const BatchResult&) {});
}

// The session is taken now, not when the batch gets its turn, so typing queued just before
// endEditSession() still belongs to its step. Outside a session the number is 0 and this acts like
// commit().
QFuture<void> DocumentStore::commitTyping(std::vector<Operation> operations) {
    return commitWithOptions(std::move(operations),
                             CommitOptions{std::nullopt, ChangeSource::User, false, {}, editSession_})
        .then([](const BatchResult&) {});
}

QFuture<void> DocumentStore::commitTyping(Json operations) {
    return commitWithOptions(std::move(operations),
                             CommitOptions{std::nullopt, ChangeSource::User, false, {}, editSession_})
        .then([](const BatchResult&) {});
}

QFuture<BatchResult> DocumentStore::queueCommit(BatchFunction batch, CommitOptions options) {
    auto promise = std::make_shared<QPromise<BatchResult>>();
    promise->start();
    QFuture<BatchResult> future = promise->future();
    enqueue([this, promise, batch = std::move(batch), options] { runCommit(promise, batch, options); });
    return future;
}

void DocumentStore::runCommit(const std::shared_ptr<QPromise<BatchResult>>& promise, const BatchFunction& batch,
                              const CommitOptions& options) {
    // Asked when the batch's turn has come, so it sees the path left by the tasks before it. It is
    // asked again if the batch has to run afresh.
    if (options.precondition) {
        if (auto refusal = options.precondition(filePath_)) {
            fail(*promise, std::make_exception_ptr(std::runtime_error(*refusal)));
            finishTask();
            return;
        }
    }
    // If this is 5 and an undo makes version_ 6 while the engine runs, the completion drops the
    // outcome for 5, even an error, and starts again from the current document.
    const std::uint64_t startVersion = version_;
    runInBackground([batch, base = document_] { return batch(base); },
                    [this, promise, batch, options, startVersion](Outcome<BatchResult> outcome) {
                        if (version_ != startVersion) {
                            // An undo, redo or load came in while the engine ran: the
                            // batch counts as coming after it and runs on what is there now.
                            runCommit(promise, batch, options);
                            // No finishTask() here: the new run has taken over both the task and
                            // its promise.
                            return;
                        }
                        if (outcome.error) {
                            fail(*promise, outcome.error);
                            finishTask();
                            return;
                        }
                        const BatchResult& result = *outcome.value;
                        const Document previous = document_;
                        const bool previousDirty = dirty_;
                        // Only a persisted change can roll back, so only it keeps the old history.
                        const DocumentHistory previousHistory = options.persist ? history_ : DocumentHistory();

                        // The session's earlier batch is still the newest change:
                        // this one joins its step.
                        const bool joinsStep = options.editSession != 0 && landedEditSession_ == options.editSession &&
                                               landedEditVersion_ == version_;
                        // When the batch joins, the past already holds the document from before
                        // the session's first batch. If two batches take revision 4 to 5 and then
                        // 6, only 4 is pushed, and one undo returns its content as revision 7.
                        if (!joinsStep) history_.pushPast(document_);
                        // The undone steps led on from a different document, so they can't be
                        // redone after a new change.
                        history_.clearFuture();
                        document_ = result.document;
                        editLog_.record(EditStep{result.newRevision, "change",
                                                 options.source == ChangeSource::Agent
                                                     ? options.agentName.value_or(kUnnamedAgentSource)
                                                     : std::string(kPersonSource),
                                                 options.intent, currentTimestamp(), result.changedNodeIds,
                                                 result.changedEdgeIds, result.changedGroupIds});
                        dirty_ = true;
                        showStatus(options.source == ChangeSource::Agent
                                       ? "Agent editing\u2026 revision " + revisionText(result.newRevision)
                                       : "Revision " + revisionText(result.newRevision));
                        ++version_;
                        if (options.editSession != 0) {
                            landedEditSession_ = options.editSession;
                            // Must be taken after the increment above. An undo, a load or a batch
                            // from elsewhere moves version_ past this value, and the session's
                            // next batch then starts a step of its own.
                            landedEditVersion_ = version_;
                        }
                        notify(StoreField::Document | StoreField::History | StoreField::Dirty | StoreField::Status,
                               DocumentChange{false, result.changedNodeIds, result.changedEdgeIds,
                                              result.changedGroupIds, options.source == ChangeSource::Agent});
                        if (!options.persist) {
                            succeed(*promise, result);
                            finishTask();
                            return;
                        }
                        // The change is already visible at this point. The task stays open, and
                        // persistCommit() settles the promise and finishes it.
                        persistCommit(promise, result, previous, previousDirty, previousHistory, options.agentName);
                    });
    // A refused batch returns before this, while one that runs afresh emits it again.
    Q_EMIT taskStarted();
}

void DocumentStore::persistCommit(const std::shared_ptr<QPromise<BatchResult>>& promise, const BatchResult& result,
                                  const Document& previous, bool previousDirty, const DocumentHistory& previousHistory,
                                  const std::optional<std::string>& agentName) {
    // Without a path there is nothing to write to, so the change just shown is taken back and its
    // log entry removed.
    if (!filePath_) {
        rollBack(previous, previousDirty, previousHistory);
        editLog_.forget(result.newRevision);
        showStatus("Agent save failed", StatusKind::Failure);
        notify(StoreField::Document | StoreField::History | StoreField::Dirty | StoreField::Status);
        fail(*promise,
             std::make_exception_ptr(StoreError("Cannot persist agent operations before the document has a path")));
        finishTask();
        return;
    }
    const std::string path = *filePath_;
    const std::uint64_t writtenVersion = version_;
    // Loading, creating and restoring a document are not queued, so they can happen while the file
    // is being written. A changed number means the outcome no longer concerns the open document.
    const std::uint64_t session = session_;
    DocumentFiles* files = &files_;
    runInBackground(
        [files, path, document = result.document] {
            // Writes the batch's own result rather than document_, which an undo may change in the
            // meantime.
            files->saveTextFile(path, writeDocumentFile(document));
            return files->fileInfo(path);
        },
        [this, promise, result, previous, previousDirty, previousHistory, path, writtenVersion, session,
         agentName](Outcome<FileInfo> outcome) {
            if (session_ != session) {
                // Another document was loaded meanwhile; the write concerns a
                // file the store no longer shows.
                if (outcome.error) {
                    fail(*promise, outcome.error);
                } else {
                    succeed(*promise, result);
                }
                finishTask();
                return;
            }
            if (outcome.error) {
                StoreFields fields = StoreField::Status;
                // An undo or redo since the change keeps its place: the change
                // stays in the history (dirty, never marked saved) rather than
                // the person's step being thrown away by the roll-back.
                if (version_ == writtenVersion) {
                    rollBack(previous, previousDirty, previousHistory);
                    editLog_.forget(result.newRevision);
                    fields |= StoreField::Document | StoreField::History | StoreField::Dirty;
                }
                showStatus("Agent save failed: " + failureMessage(outcome.error), StatusKind::Failure);
                notify(fields);
                fail(*promise, outcome.error);
                finishTask();
                return;
            }
            filePath_ = path;
            conflict_ = false;
            lastSavedModifiedMs_ = outcome.value->modifiedMs;
            // The file holds the change; the document is clean only if it is
            // still that change.
            if (version_ == writtenVersion) dirty_ = false;
            showStatus(agentName ? *agentName + " saved revision " + revisionText(result.newRevision)
                                 : "Agent saved revision " + revisionText(result.newRevision));
            notify(StoreField::FilePath | StoreField::Conflict | StoreField::LastSavedModifiedMs | StoreField::Dirty |
                   StoreField::Status);
            succeed(*promise, result);
            finishTask();
        });
    Q_EMIT taskStarted();
}

// --- Open and save ----------------------------------------------------------

QFuture<Document> DocumentStore::openDocument(std::string path, bool refuseWhenDirty) {
    return queueOpen(std::move(path), refuseWhenDirty, false);
}

QFuture<void> DocumentStore::loadWhenClean(Document document, std::string path) {
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> future = promise->future();
    enqueue([this, promise, document = std::move(document), path = std::move(path)] {
        try {
            // Checked when the task's turn comes, so edits queued ahead of it count. Throwing
            // inside the try sends this refusal down the same path as a validation error from
            // load().
            if (dirty_) throw UnsavedChangesError(filePath_);
            load(document, path);
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
        finishTask();
    });
    return future;
}

// Doesn't refuse a dirty document: the current one goes into the past, so undo can bring unsaved
// edits back after the reload.
QFuture<Document> DocumentStore::reloadDocument() { return queueOpen(std::nullopt, false, true); }

// Bypasses the queue and changes no state, hence no finishTask(). It still shares the single
// worker thread, so it waits for work already handed over.
QFuture<Document> DocumentStore::readDocument(std::string path) {
    auto promise = std::make_shared<QPromise<Document>>();
    promise->start();
    QFuture<Document> future = promise->future();
    DocumentFiles* files = &files_;
    runInBackground([files, path = std::move(path)] { return readDocumentText(files->readDiagramFile(path)); },
                    [promise](Outcome<Document> outcome) {
                        if (outcome.error) {
                            fail(*promise, outcome.error);
                        } else {
                            succeed(*promise, std::move(*outcome.value));
                        }
                    });
    return future;
}

// `path` absent: the open file again (a reload).
QFuture<Document> DocumentStore::queueOpen(std::optional<std::string> requested, bool refuseWhenDirty,
                                           bool keepHistory) {
    auto promise = std::make_shared<QPromise<Document>>();
    promise->start();
    QFuture<Document> future = promise->future();
    enqueue([this, promise, requested = std::move(requested), refuseWhenDirty, keepHistory] {
        // Resolved when the task runs, so a reload queued behind a save under a new name reads the
        // new file.
        const std::optional<std::string> target = requested ? requested : filePath_;
        if (!target) {
            fail(*promise, std::make_exception_ptr(StoreError("No file is open")));
            finishTask();
            return;
        }
        // Spares the read when the answer is already known; the completion has to check again.
        if (refuseWhenDirty && dirty_) {
            fail(*promise, std::make_exception_ptr(UnsavedChangesError(filePath_)));
            finishTask();
            return;
        }
        DocumentFiles* files = &files_;
        runInBackground(
            [files, path = *target] {
                Document document = readDocumentText(files->readDiagramFile(path));
                const FileInfo info = files->fileInfo(path);
                return std::make_pair(std::move(document), info);
            },
            [this, promise, path = *target, refuseWhenDirty,
             keepHistory](Outcome<std::pair<Document, FileInfo>> outcome) {
                // Nothing has been changed yet, so after a failed read the open document stays as
                // it is.
                if (outcome.error) {
                    fail(*promise, outcome.error);
                    finishTask();
                    return;
                }
                // An undo or redo while the file was read made the document dirty.
                if (refuseWhenDirty && dirty_) {
                    fail(*promise, std::make_exception_ptr(UnsavedChangesError(filePath_)));
                    finishTask();
                    return;
                }
                if (keepHistory) {
                    history_.pushPast(document_);
                    history_.clearFuture();
                } else {
                    history_.clear();
                    editLog_.clear();
                }
                // Copied, not moved, because the same document is handed to the promise below.
                document_ = outcome.value->first;
                filePath_ = path;
                dirty_ = false;
                conflict_ = false;
                lastSavedModifiedMs_ = outcome.value->second.modifiedMs;
                showStatus("Opened " + path);
                ++version_;
                ++session_;
                notify(StoreField::Document | StoreField::FilePath | StoreField::Dirty | StoreField::History |
                       StoreField::Status | StoreField::Conflict | StoreField::LastSavedModifiedMs);
                succeed(*promise, std::move(outcome.value->first));
                finishTask();
            });
        Q_EMIT taskStarted();
    });
    return future;
}

QFuture<std::string> DocumentStore::saveDocument(std::optional<std::string> path) {
    auto promise = std::make_shared<QPromise<std::string>>();
    promise->start();
    QFuture<std::string> future = promise->future();
    enqueue([this, promise, path = std::move(path)] {
        // A given path becomes filePath_ only after the write succeeds, so a failed save under a
        // new name keeps the old one.
        const std::optional<std::string> target = path ? path : filePath_;
        if (!target) {
            fail(*promise, std::make_exception_ptr(StoreError("No save path is available")));
            finishTask();
            return;
        }
        const std::uint64_t savedVersion = version_;
        const std::uint64_t session = session_;
        DocumentFiles* files = &files_;
        runInBackground(
            [files, target = *target, document = document_] {
                files->saveTextFile(target, writeDocumentFile(document));
                return files->fileInfo(target);
            },
            [this, promise, target = *target, savedVersion, session](Outcome<FileInfo> outcome) {
                // A failure reaches the caller through the future alone; the status, the dirty
                // mark and the conflict mark stay as they were.
                if (outcome.error) {
                    fail(*promise, outcome.error);
                    finishTask();
                    return;
                }
                // If another document has been opened meanwhile, its path and dirty mark must not
                // be overwritten. The save itself still succeeded, so the promise is fulfilled
                // either way.
                if (session_ == session) {
                    filePath_ = target;
                    conflict_ = false;
                    lastSavedModifiedMs_ = outcome.value->modifiedMs;
                    // An undo or redo while the file was written: the file holds
                    // the document from before it, so this one is not saved.
                    if (version_ == savedVersion) dirty_ = false;
                    showStatus("Saved " + target);
                    notify(StoreField::FilePath | StoreField::Conflict | StoreField::LastSavedModifiedMs |
                           StoreField::Dirty | StoreField::Status);
                }
                succeed(*promise, target);
                finishTask();
            });
        Q_EMIT taskStarted();
    });
    return future;
}

}  // namespace quillory
