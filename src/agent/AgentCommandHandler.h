#pragma once

// The agent command handler: validates a request's command against the
// command table and runs it against the one open document of the Document
// store, answering with the command's result record. A command that names a
// file opens it in the window (replacing the open document); changes are
// written to disk at once through the store's queue.
//
// A person's unsaved work is never replaced: while the open document is
// dirty, a command that would open another file fails with
// "UNSAVED_CHANGES" before anything is read and the status line tells the
// person an agent is waiting; getDocument and renderDocument of another
// file read it directly and answer as if it had been opened.
//
// The handler keeps nothing between commands. Several commands may be in
// progress at once; they interleave only where they wait for the store.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <QFuture>
#include <QObject>

#include "agent/AgentCommandRunner.h"
#include "agent/CanvasRenderer.h"
#include "agent/ReviewReport.h"
#include "document/Document.h"
#include "export/RendererIdentifier.h"
#include "host_seams/WindowControl.h"
#include "store/DocumentStore.h"

namespace quillory {

// Message of "previewOperations" and "renderDocument" when the handler has
// no canvas to render with; raised as a plain failure (code "Error").
inline constexpr std::string_view kRenderingUnavailableMessage = "Rendering is not available in this build";

// The status line while a preview is on the canvas.
inline constexpr std::string_view kAgentPreviewStatus = "Agent preview (not saved)";

class AgentCommandHandler : public QObject, public AgentCommandRunner {
    Q_OBJECT

public:
    // `store` and `window` must outlive the handler.
    AgentCommandHandler(DocumentStore& store, WindowControl& window, QObject* parent = nullptr);

    // Validates `command` (any JSON value) and runs it.
    void execute(const Json& command, CommandCallback done) override;

    // The canvas that "renderDocument" and "previewOperations" draw on; must
    // outlive the handler. Without one both are refused.
    void setRenderer(CanvasRenderer* renderer) { renderer_ = renderer; }

    // How documents are measured for the review after a batch and for
    // trying the findings' repairs. Without a measure, `review` is refused
    // and findings carry no repair.
    void setGeometryMeasurer(GeometryMeasurer measurer) { measurer_ = std::move(measurer); }

    // Runs a command that validateAgentCommand has already normalised.
    void run(const Json& command, CommandCallback done);

    // The document the store holds for `path`: when the store's file path
    // and `path` differ (compared in lower case, nothing else normalised) or
    // the store has none, the file is opened first, which fails with
    // UnsavedChangesError while the open document is dirty; otherwise the
    // document in memory is used as it is.
    void openIfNeeded(const std::string& path, std::function<void()> next, CommandCallback fail);

    // For commands that only read: `path`'s document and whether it is
    // persisted. While the open document is dirty another file is read
    // directly and the store left alone; otherwise as openIfNeeded.
    void readWithoutReplacing(const std::string& path, std::function<void(const Document&, bool persisted)> next,
                              CommandCallback fail);

    // Fails `done` with UnsavedChangesError and tells the person an agent
    // waits for `path`.
    void refuseForUnsavedChanges(const std::string& path, const CommandCallback& done);

    // Show, restore when minimised, and with `focus` give keyboard focus.
    void bringWindowForward(bool focus);

    // The document summary of the store's document.
    Json documentSummary() const;
    static Json documentSummary(const Document& document);

private:
    void getStatus(CommandCallback done);
    void openDocument(const Json& command, CommandCallback done);
    void createDocument(const Json& command, CommandCallback done);
    void getDocument(const Json& command, CommandCallback done);
    void applyOperations(const Json& command, CommandCallback done);
    void autoLayout(const Json& command, CommandCallback done);
    void saveDocument(const Json& command, CommandCallback done);
    void focusDocument(const Json& command, CommandCallback done);
    void renderDocument(const Json& command, CommandCallback done);
    void previewOperations(const Json& command, CommandCallback done);
    // The preview of the command's batch on `open`, or on its `document`.
    void previewOn(const Json& command, std::optional<Document> open, CommandCallback finish);
    void getHistory(const Json& command, CommandCallback done);
    void getChanges(const Json& command, CommandCallback done);

    // The answer of a batch command: `out` as it is, or with the review of
    // the result and its difference from the document at the batch's
    // previous revision when the command asks for `review`.
    void finishBatch(const Json& command, std::int64_t previousRevision, const Document& after, Json out,
                     CommandCallback done);
    // A batch command's callback that adds to a "REVISION_CONFLICT" the
    // changes made since the expected revision and who made them.
    CommandCallback withConflictDetails(const Json& command, CommandCallback done);
    // The report of `document` measured as the canvas draws it, reused when
    // the same revision was reported last.
    QFuture<std::shared_ptr<const ReviewReport>> reviewInBackground(const Document& document);

    // `path`, the document summary and `persisted`, in that order.
    Json summaryResult(const std::string& path, bool persisted) const;
    static Json summaryResult(const std::string& path, const Document& document, bool persisted);
    bool isOpenFile(const std::string& path) const;
    bool persisted() const { return !store_.dirty(); }

    DocumentStore& store_;
    WindowControl& window_;
    CanvasRenderer* renderer_ = nullptr;
    GeometryMeasurer measurer_;
    struct ReportCache;
    std::shared_ptr<ReportCache> reports_;
};

}  // namespace quillory
