#pragma once

// The agent command handler: validates a request's command against the
// command table and runs it against the one open document of the Document
// store, answering with the command's result record. A command that names a
// file opens it in the window (replacing the open document); changes are
// written to disk at once through the store's queue.
//
// The handler keeps nothing between commands. Several commands may be in
// progress at once; they interleave only where they wait for the store.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <QObject>

#include "agent/AgentCommandRunner.h"
#include "agent/CanvasRenderer.h"
#include "document/Document.h"
#include "host_seams/WindowControl.h"
#include "store/DocumentStore.h"

namespace quillory {

// Names the canvas rendering implementation in "getStatus".
inline constexpr std::string_view kRendererIdentifier = "qt-graphics-scene";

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

    // Runs a command that validateAgentCommand has already normalised.
    void run(const Json& command, CommandCallback done);

    // The document the store holds for `path`: when the store's file path
    // and `path` differ (compared in lower case, nothing else normalised) or
    // the store has none, the file is opened first, discarding unsaved
    // changes; otherwise the document in memory is used as it is.
    void openIfNeeded(const std::string& path, std::function<void()> next, CommandCallback fail);

    // Show, restore when minimised, and with `focus` give keyboard focus.
    void bringWindowForward(bool focus);

    // The document summary of the store's document.
    Json documentSummary() const;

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

    // `path`, the document summary and `persisted`, in that order.
    Json summaryResult(const std::string& path, bool persisted) const;
    bool persisted() const { return !store_.dirty(); }

    DocumentStore& store_;
    WindowControl& window_;
    CanvasRenderer* renderer_ = nullptr;
};

}  // namespace quillory
