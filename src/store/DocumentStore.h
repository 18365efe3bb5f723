#pragma once

// The Document store: the editor's one container of open-document state
// (the document, its file, the dirty flag, undo and redo history, the status
// line and the conflict flag) and the one path through which anything
// changes the document.
//
// Batches, opens and saves run in a change queue, one at a time in the order
// they were asked for; a failed task never blocks the next and each caller
// gets its own completion (a QFuture that carries the result or the
// exception). The slow parts of a task (the operation engine with its
// auto-layout, serialising, writing and reading files) run on the store's
// worker thread; the state itself changes only on the store's own (GUI)
// thread, in queue order.
//
// Undo, redo, load, createNew, replaceDocument and the setters act at once,
// also while a queued task is under way. The rule that keeps them from being
// lost: a batch whose document was changed by one of them while the engine
// ran is run again on the current document (the interrupting change counts
// as having come first); a write that finishes after the document moved on
// records the file but leaves the document dirty, and a failed agent write
// rolls back only if nothing moved the document meanwhile. After load,
// createNew or an open the results of earlier writes no longer touch the
// state at all.
//
// A person's typing is one step of the history, not one per keystroke: the
// typed batches (commitTyping) asked for while an edit session is open (a
// text field has focus) after the first replace the document without adding
// history entries, as long as nothing else (an agent's batch, another edit,
// undo, redo, a load) changed the document in between. Every batch still
// lands and is drawn at once, and a batch still queued when the session
// ends joins it all the same.

#include <QFuture>
#include <QObject>
#include <QThreadPool>

#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/Document.h"
#include "operations/Operation.h"
#include "operations/OperationBatch.h"
#include "store/DocumentChange.h"
#include "store/DocumentFiles.h"
#include "store/DocumentHistory.h"
#include "store/EditLog.h"

template <typename T>
class QPromise;

namespace quillory {

enum class ChangeSource { User, Agent };

// Whether the status line reports something done or something that failed;
// the window shows the two apart.
enum class StatusKind { Info, Failure };

// Options of commitWithOptions.
struct CommitOptions {
    // Passed to the engine: the batch fails with "REVISION_CONFLICT" when the
    // document is at another revision.
    std::optional<std::int64_t> expectedRevision;
    // Only Agent changes the status wording.
    std::optional<ChangeSource> source;
    // Write the new document to its file at once, rolling back when that fails.
    bool persist = false;
    // Asked with the open file's path when the batch is about to run (again
    // after any load that came in meanwhile); a message refuses the batch,
    // which then fails with that message and changes nothing. Callers that
    // looked at the open file before queueing use it to make sure the batch
    // lands on that file.
    std::function<std::optional<std::string>(const std::optional<std::string>& filePath)> precondition;
    // The edit session the batch was asked for in (0: none); commitTyping
    // fills it in. A batch joins the step of the session's previous batch.
    std::uint64_t editSession = 0;
    // The agent's name, recorded as the step's source and named in the
    // status line once its change is saved; absent for an unnamed agent.
    std::optional<std::string> agentName = std::nullopt;
    // What the batch is for, in the agent's or editor's words; recorded with the step.
    std::optional<std::string> intent = std::nullopt;
};

class DocumentStore : public QObject {
    Q_OBJECT

public:
    // `files` must outlive the store. It is called on the store's worker
    // thread.
    explicit DocumentStore(DocumentFiles& files, QObject* parent = nullptr);
    // Waits for work under way on the worker thread; completions of tasks
    // that have not finished are cancelled.
    ~DocumentStore() override;

    // --- State --------------------------------------------------------------

    const Document& document() const { return document_; }
    // Absent for a document that was never saved.
    const std::optional<std::string>& filePath() const { return filePath_; }
    bool dirty() const { return dirty_; }
    // Undo (past, oldest first) and redo (future, next first) entries.
    const DocumentHistory& history() const { return history_; }
    // Who made each revision since the document was opened, loaded or created.
    const EditLog& editLog() const { return editLog_; }
    // The document as it was at `revision`: the current one, or an entry of
    // the undo or redo history; nothing when no entry has that revision.
    std::optional<Document> documentAtRevision(std::int64_t revision) const;
    const std::string& status() const { return status_; }
    StatusKind statusKind() const { return statusKind_; }
    bool conflict() const { return conflict_; }
    const std::optional<std::int64_t>& lastSavedModifiedMs() const { return lastSavedModifiedMs_; }
    // True while a queued task runs or waits. The file watch uses it to tell
    // the store's own writes from outside changes.
    bool busy() const { return taskActive_ || !queue_.empty(); }

    // --- Immediate operations -----------------------------------------------

    // Validates `value` and makes it the open document under `path` (status
    // "Opened {path}", or "New diagram" without a path), history and flags
    // reset. Touches no file. Throws DiagramValidationError and changes
    // nothing when the value is not a valid document.
    void load(const Json& value, std::optional<std::string> path = std::nullopt);
    void load(const Document& document, std::optional<std::string> path = std::nullopt);
    // A new "Untitled diagram" without a path, status "New diagram".
    void createNew();
    // One step back or forward through the history; the revision still moves
    // forward. Nothing happens, not even to the status, when there is no step.
    void undo();
    void redo();
    // Every status the store sets itself is Info, except a failed agent
    // save and an undo or redo refused at the revision limit.
    void setStatus(std::string status, StatusKind kind = StatusKind::Info);
    void setConflict(bool conflict);
    void setLastSavedModifiedMs(std::optional<std::int64_t> modifiedMs);
    // Shows `document` as it is, without history, dirty flag, status or
    // revision checks (image export puts a preview up and the open document
    // back).
    void replaceDocument(Document document);
    // Makes `document`, recovered after a crash, the open document under
    // `path` with unsaved changes (status "Restored unsaved changes"),
    // history reset. Throws DiagramValidationError and changes nothing when
    // it is not a valid document.
    void restoreUnsaved(const Document& document, std::optional<std::string> path);

    // Opens and ends an edit session (see the header comment); a new one
    // replaces an open one. Ending one that is not open does nothing.
    void beginEditSession();
    void endEditSession();
    bool editSessionOpen() const { return editSession_ != 0; }

    // --- Queued operations --------------------------------------------------

    // Applies a batch (raw JSON operations as agents send them, or operations
    // built by editor code). Completes with the BatchResult, or fails with the
    // OperationError, layout failure, StoreError or HostError; a failure
    // leaves the store as it was (a failed write sets the status).
    QFuture<BatchResult> commitWithOptions(Json operations, CommitOptions options = {});
    QFuture<BatchResult> commitWithOptions(std::vector<Operation> operations, CommitOptions options = {});
    // A person's edit: source User, no persist.
    QFuture<void> commit(std::vector<Operation> operations);
    QFuture<void> commit(Json operations);
    // A person's typing: as commit, in the open edit session (if any).
    QFuture<void> commitTyping(std::vector<Operation> operations);
    QFuture<void> commitTyping(Json operations);
    // Reads, parses and validates `path` and makes it the open document.
    // With `refuseWhenDirty` the open fails with UnsavedChangesError, before
    // anything is read and again before the document is replaced, while the
    // open document has unsaved changes.
    QFuture<Document> openDocument(std::string path, bool refuseWhenDirty = false);
    // `load` in queue order, refused with UnsavedChangesError (changing
    // nothing) when the open document has unsaved changes at its turn.
    QFuture<void> loadWhenClean(Document document, std::string path);
    // Reads the open file again and shows it as one step of the history:
    // undo brings back what was shown before. The document is clean after.
    QFuture<Document> reloadDocument();
    // Reads, parses and validates `path` on the worker thread without
    // touching the store's state or queue.
    QFuture<Document> readDocument(std::string path);
    // Writes the document to `path`, or to filePath when no path is given;
    // completes with the path written, which becomes filePath.
    QFuture<std::string> saveDocument(std::optional<std::string> path = std::nullopt);

Q_SIGNALS:
    // Any field changed; `fields` names which.
    void stateChanged(quillory::StoreFields fields);
    // The document changed; emitted before the matching stateChanged.
    void documentChanged(const quillory::DocumentChange& change);
    // A queued task has handed its slow part (engine, read or write) to the
    // worker thread; its result is applied later, from the event loop.
    void taskStarted();

private:
    using BatchFunction = std::function<BatchResult(const Document&)>;
    using Task = std::function<void()>;

    QFuture<BatchResult> queueCommit(BatchFunction batch, CommitOptions options);
    void runCommit(const std::shared_ptr<QPromise<BatchResult>>& promise, const BatchFunction& batch,
                   const CommitOptions& options);
    void persistCommit(const std::shared_ptr<QPromise<BatchResult>>& promise, const BatchResult& result,
                       const Document& previous, bool previousDirty, const DocumentHistory& previousHistory,
                       const std::optional<std::string>& agentName);

    // The change queue. A started task calls finishTask() exactly once.
    void enqueue(Task task);
    void scheduleNext();
    void startNext();
    void finishTask();

    // Runs `work` on the worker thread and hands its value or exception to
    // `then` on the store's thread.
    template <typename Work, typename Then>
    void runInBackground(Work work, Then then);

    void rollBack(Document document, bool dirty, DocumentHistory history);
    QFuture<Document> queueOpen(std::optional<std::string> path, bool refuseWhenDirty, bool keepHistory);
    // Records an undo or redo from `before` to the current document.
    void recordPersonStep(const char* kind, const Document& before);
    void notify(StoreFields fields, const DocumentChange& change = DocumentChange::all());
    // Sets the status text and kind without notifying.
    void showStatus(std::string status, StatusKind kind = StatusKind::Info);

    DocumentFiles& files_;
    Document document_;
    std::optional<std::string> filePath_;
    bool dirty_ = false;
    DocumentHistory history_;
    EditLog editLog_;
    std::string status_ = "Ready";
    StatusKind statusKind_ = StatusKind::Info;
    bool conflict_ = false;
    std::optional<std::int64_t> lastSavedModifiedMs_;

    // Raised by every change of the store's own document (not by
    // replaceDocument): a queued task compares it to tell whether the
    // document moved on while it waited for its worker.
    std::uint64_t version_ = 0;
    // Raised by load, createNew and open: a different document altogether.
    std::uint64_t session_ = 0;

    // The open edit session (0: none), the last one given out, and the
    // session and version the last batch of a session left.
    std::uint64_t editSession_ = 0;
    std::uint64_t lastEditSession_ = 0;
    std::uint64_t landedEditSession_ = 0;
    std::uint64_t landedEditVersion_ = 0;

    std::deque<Task> queue_;
    bool taskActive_ = false;
    QThreadPool worker_;
};

}  // namespace quillory
