/*
 * Carries out agents' commands on the document store and reports each outcome through a callback,
 * with failures carried as exception pointers. A command is validated in execute, dispatched by
 * run, and then usually passes through openIfNeeded or readWithoutReplacing before it commits,
 * reads or draws. Layout metrics, reviews and preview batches run on the thread pool, and their
 * continuations return to the handler's thread through whenFinished. Between the steps of one
 * command other changes can reach the store, so answers are built from the document or batch
 * result a step was given, and commits check again that the right file is open.
 */
#include "agent/AgentCommandHandler.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <utility>

#include <QFuture>
#include <QPromise>
#include <QString>
#include <QThreadPool>

#include "agent/AgentCommandValidation.h"
#include "agent/AgentErrorMapping.h"
#include "agent/DiagramCommands.h"
#include "agent/review/LayoutMetrics.h"
#include "agent/review/LayoutReview.h"
#include "document/DocumentDiff.h"
#include "document/DocumentFactory.h"
#include "document/DocumentJson.h"
#include "document/Validation.h"
#include "operations/OperationError.h"
#include "store/UnsavedChanges.h"

namespace quillory {
namespace {

// A plain failure: agents receive it under the code "Error".
class CommandFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Runs `next` with the future's value on `context`'s thread once the
// future has finished, or reports its failure through `done`. Whatever
// `next` raises is reported the same way.
template <typename T, typename Next>
void whenFinished(QFuture<T> future, QObject* context, CommandCallback done, Next next) {
    // The continuation takes the future itself rather than its value, so that it also runs when
    // the task ended in an exception. A continuation taking the value would be skipped then, and
    // the failure would not reach `done`. `context` decides the thread, which is why `next` may
    // touch the store and the window.
    future.then(context, [done, next = std::move(next)](QFuture<T> finished) mutable {
        try {
            finished.waitForFinished();  // rethrows the task's failure
            // A future can finish with neither a result nor an exception, and constBegin() would
            // then point at nothing.
            if (finished.resultCount() == 0)
                throw CommandFailure("The document store stopped before the command finished");
            // Read in place rather than copied: a render's geometry report
            // lists thousands of connectors on a large diagram.
            next(*finished.constBegin());
        } catch (...) {
            // This also covers what `next` raises, so `next` should call `done` as its last act: a
            // raise after that would report a second outcome for the same command.
            done(CommandOutcome::failure(std::current_exception()));
        }
    });
}

// Runs a step that may raise, reporting a raise through `done`.
template <typename Step>
void guarded(const CommandCallback& done, Step step) {
    // Covers only what `step` does before it returns. Work that `step` merely starts reports its
    // failures through whenFinished.
    try {
        step();
    } catch (...) {
        done(CommandOutcome::failure(std::current_exception()));
    }
}

// Runs `work` on the shared thread pool: the engine, the metrics and the
// review of a large diagram would otherwise stall the window. It goes ahead
// of the bands an export has queued there, so a render's metrics are worked
// out beside its painting rather than after it.
template <typename T, typename Work>
QFuture<T> inBackground(Work work) {
    // A QPromise can be moved but not copied. The shared pointer lets the task's lambda be copied
    // and keeps the promise alive until the pool has run it, long after this call has returned.
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    // QThreadPool starts higher priorities first and its default is 0, so 1 overtakes waiting
    // tasks of default priority. Tasks already running are not interrupted.
    constexpr int kAheadOfExportBands = 1;
    QThreadPool::globalInstance()->start(
        [promise, work = std::move(work)]() mutable {
            // An exception must not leave a pool thread. It is stored in the promise instead, and
            // waitForFinished in whenFinished raises it again on the handler's thread.
            try {
                promise->addResult(work());
            } catch (...) {
                promise->setException(std::current_exception());
            }
            // Needed after a result and after an exception alike, because the continuations wait
            // for the future to finish.
            promise->finish();
        },
        kAheadOfExportBands);
    return future;
}

// What of the picture a render or preview draws: the PNG's bounds in pixels
// and the nodes in focus.
void readImageArea(const Json& command, CanvasRenderRequest& request) {
    // Members the command leaves out keep the defaults of the request. The types were checked by
    // validation, so get does not meet a wrong one here.
    if (command.contains("maxWidth")) request.maxWidth = command["maxWidth"].get<int>();
    if (command.contains("maxHeight")) request.maxHeight = command["maxHeight"].get<int>();
    if (command.contains("focusNodeIds"))
        request.focusNodeIds = command["focusNodeIds"].get<std::vector<std::string>>();
}

// createDocument's batch adds its nodes, then its edges, then its groups.
struct CreatedLists {
    // The counts are enough to turn an operation's index back into a record. With 3 nodes, 2 edges
    // and 1 group, operation 4 is edges.1, operation 5 is groups.0, and operation 6 lies past the
    // records.
    std::size_t nodes = 0;
    std::size_t edges = 0;
    std::size_t groups = 0;
};

// The member of a record that an engine error of the batch is about, when
// the error says: the reference that was not found, the ID that exists,
// or the first field validation named.
std::string failingMember(const OperationError& error) {
    // Goes from the most specific sign to the most general: the wording of the message, then the
    // error code, then the first validation issue. The two prefixes must match the engine's
    // messages letter for letter. An empty result means that the error names no member, and the
    // caller then points at the whole record.
    const std::string& message = error.message();
    if (message.starts_with("Source node not found")) return "sourceNodeId";
    if (message.starts_with("Target node not found")) return "targetNodeId";
    if (error.code() == OperationError::kDuplicateId) return "id";
    if (error.details() && error.details()->is_array() && !error.details()->empty()) {
        // The issue's path starts at the operation: ["edge", "label", ...].
        const Json& issuePath = error.details()->front().value("path", Json::array());
        std::string member;
        // Starts at 1 to leave out the operation's own member, since the caller puts the list and
        // index in front. For example ["edge", "label", 2] becomes "label.2", with dump() turning
        // the number into text. A path of one element gives an empty string.
        for (std::size_t i = 1; i < issuePath.size(); ++i) {
            if (!member.empty()) member += '.';
            member += issuePath[i].is_string() ? issuePath[i].get<std::string>() : issuePath[i].dump();
        }
        return member;
    }
    return {};
}

// A failure of createDocument's batch, located at the record that raised it.
std::exception_ptr locateCreateFailure(std::exception_ptr raised, const CreatedLists& lists) {
    // An exception pointer can be examined only by raising it again. Whatever is not an
    // OperationError, or cannot be tied to a record, is returned as it came, so no failure is lost
    // on the way.
    try {
        std::rethrow_exception(raised);
    } catch (const OperationError& error) {
        // An error without an operation index is about the finished document and not about one
        // step, so its place has to be read from the message.
        if (!error.operationIndex()) {
            // The document's own rules name a path in the new document, whose
            // lists are the command's, record for record.
            constexpr std::string_view kPrefix = "Batch would produce an invalid document: ";
            const std::string& message = error.message();
            // The search begins after the prefix because the prefix itself ends in ": ". A rest of
            // "edges.2.label: too long" yields the path "edges.2.label". For a message shorter
            // than the prefix, find returns npos and the error is passed on unchanged.
            const std::size_t end = message.find(": ", kPrefix.size());
            if (error.code() != OperationError::kBatchFailed || !message.starts_with(kPrefix) ||
                end == std::string::npos) {
                return raised;
            }
            return std::make_exception_ptr(
                LocatedOperationError(error, message.substr(kPrefix.size(), end - kPrefix.size())));
        }
        // From here `index` counts down through the lists. Each subtraction runs only after the
        // index proved to be at least that list's size, so the unsigned value cannot wrap below
        // zero.
        std::size_t index = *error.operationIndex();
        std::string path;
        if (index < lists.nodes) {
            path = "nodes." + std::to_string(index);
        } else if ((index -= lists.nodes) < lists.edges) {
            path = "edges." + std::to_string(index);
        } else if ((index -= lists.edges) < lists.groups) {
            path = "groups." + std::to_string(index);
        } else {
            return raised;  // the layout step
        }
        // With a known member the path reaches into the record, as in "nodes.3.id"; without one it
        // stops at "nodes.3".
        if (const std::string member = failingMember(error); !member.empty()) path += "." + member;
        return std::make_exception_ptr(LocatedOperationError(error, std::move(path)));
    } catch (...) {
        return raised;
    }
}

// The geometry report of a document and what the canvas drew for it.
struct GeometryReport {
    // Held as JSON so that the conversion, too, happens on the pool thread, and the handler's
    // thread only has to put the parts into the answer.
    Json metrics;
    Json review;
    Json findings;
};

// Takes its arguments by value because the task outlives the call, and with it anything the caller
// only holds by reference.
QFuture<GeometryReport> reportInBackground(Document document, std::shared_ptr<const RenderedGeometry> geometry,
                                           GeometryMeasurer measurer) {
    // The task dereferences the geometry, so a renderer that supplied none is given an empty one
    // here.
    if (!geometry) geometry = std::make_shared<const RenderedGeometry>();
    return inBackground<GeometryReport>(
        [document = std::move(document), geometry = std::move(geometry), measurer = std::move(measurer)] {
            const ReviewReport report = reviewDocument(document, *geometry, measurer);
            return GeometryReport{toJson(report.metrics), toJson(report.review), toJson(report.findings)};
        });
}

// The geometry report of a render, started as soon as the export has
// measured what it drew, so the metrics are worked out while the image is
// still being painted.
class EarlyReport {
public:
    // The object is a thin handle on shared state. A copy captured by a continuation sees the
    // report that the hook starts, even after the original has gone out of scope.
    EarlyReport(Document document, GeometryMeasurer measurer) : state_(std::make_shared<State>()) {
        state_->document = std::move(document);
        state_->measurer = std::move(measurer);
    }
    // For the render request; called on the export's worker thread.
    std::function<void(const std::shared_ptr<const RenderedGeometry>&)> hook() const {
        // Captures the state and not `this`, because the request carrying the hook can outlive the
        // EarlyReport it came from.
        return [state = state_](const std::shared_ptr<const RenderedGeometry>& geometry) {
            // The hook writes `report` on the export's thread while report() reads it on the
            // handler's, so both take the lock. It is held only while the task is queued, not
            // while the metrics are worked out.
            const std::lock_guard lock(state->mutex);
            state->report = reportInBackground(state->document, geometry, state->measurer);
        };
    }
    // The report started early, or, when the renderer never measured
    // early, one started now from the result's geometry.
    QFuture<GeometryReport> report(const std::shared_ptr<const RenderedGeometry>& geometry) const {
        // Copies of a QFuture refer to the same result, so handing out the stored one repeats no
        // work, whether or not it has finished.
        const std::lock_guard lock(state_->mutex);
        if (state_->report) return *state_->report;
        return reportInBackground(state_->document, geometry, state_->measurer);
    }

private:
    // The document and the measurer are set before the state is shared and stay unchanged
    // afterwards; `report` is the one member the mutex has to guard.
    struct State {
        std::mutex mutex;
        Document document;
        GeometryMeasurer measurer;
        std::optional<QFuture<GeometryReport>> report;
    };
    std::shared_ptr<State> state_;
};

// A command without a theme gives nullopt, which leaves the request's theme unset.
std::optional<Theme> optionalTheme(const Json& command) {
    const auto member = command.find("theme");
    if (member == command.end()) return std::nullopt;
    return parseTheme(member->get<std::string>());
}

std::optional<Background> optionalBackground(const Json& command) {
    const auto member = command.find("background");
    if (member == command.end()) return std::nullopt;
    return backgroundFromJson(*member);
}

// Compares the text of the paths without regard to case and does not resolve them:
// "C:/Work/Plan.json" equals "c:/work/plan.json", but "./plan.json" does not equal "plan.json".
bool sameFilePath(const std::string& a, const std::string& b) {
    return QString::fromStdString(a).toLower() == QString::fromStdString(b).toLower();
}

// An absent member gives nullopt and not 0, so that leaving out a revision stays distinct from
// expecting revision 0.
std::optional<std::int64_t> optionalInteger(const Json& command, const char* name) {
    const auto member = command.find(name);
    if (member == command.end()) return std::nullopt;
    return member->get<std::int64_t>();
}

// Starting from an explicit array makes an empty list go out as [] and not as null.
Json idList(const std::vector<std::string>& ids) {
    Json list = Json::array();
    for (const std::string& id : ids) list.push_back(id);
    return list;
}

// An agent's change is persisted and, like every step of the command after
// opening its file, meant for that file: should another command open a
// different file before the batch runs, the batch is refused rather than
// applied to and written into the wrong file.
CommitOptions agentCommit(std::optional<std::int64_t> expectedRevision, const std::string& path) {
    // The initialiser is positional and follows the member order of CommitOptions. The `true` asks
    // for the change to be persisted, which is what lets the batch commands answer "persisted":
    // true.
    CommitOptions options{expectedRevision, ChangeSource::Agent, true, {}};
    options.precondition = [path](const std::optional<std::string>& open) -> std::optional<std::string> {
        // nullopt lets the batch run and a text refuses it. A store whose document has no file is
        // refused as well. `path` is captured by value because the check runs later, when the
        // batch's turn comes.
        if (open && sameFilePath(*open, path)) return std::nullopt;
        return "The document at " + path + " is no longer open: another document was opened before this change ran";
    };
    return options;
}

// Adds what only a command can supply. The name and the intent stay at their defaults when the
// agent gave none.
CommitOptions agentCommit(const Json& command, const std::string& path) {
    CommitOptions options = agentCommit(optionalInteger(command, "expectedRevision"), path);
    if (command.contains("agentName")) options.agentName = command["agentName"].get<std::string>();
    if (command.contains("intent")) options.intent = command["intent"].get<std::string>();
    return options;
}

// The short form of a node for summaries, with just enough to identify and place it.
Json nodeSummary(const DiagramNode& node) {
    Json out = Json::object();
    out["id"] = node.id;
    out["type"] = std::string(toString(node.type));
    out["label"] = node.label;
    out["position"] = toJson(node.position);
    return out;
}

// An end of an edge can be a node or a free point, so each of the four members is written only
// when it is set. An absent one is left out and not sent as null.
Json edgeSummary(const DiagramEdge& edge) {
    Json out = Json::object();
    out["id"] = edge.id;
    if (edge.sourceNodeId) out["sourceNodeId"] = *edge.sourceNodeId;
    if (edge.targetNodeId) out["targetNodeId"] = *edge.targetNodeId;
    if (edge.sourcePoint) out["sourcePoint"] = toJson(*edge.sourcePoint);
    if (edge.targetPoint) out["targetPoint"] = toJson(*edge.targetPoint);
    if (edge.label) out["label"] = *edge.label;
    out["direction"] = std::string(toString(edge.direction));
    return out;
}

}  // namespace

// The store and the window are kept by reference and must outlive the handler. The cache is held
// by shared pointer because a review still running on the pool keeps its own hold on it.
AgentCommandHandler::AgentCommandHandler(DocumentStore& store, WindowControl& window, QObject* parent)
    : QObject(parent), store_(store), window_(window), reports_(std::make_shared<ReportCache>()) {}

// The handlers below read members with at() and get() without checking them again, which is sound
// only for a command that came through this validation. A refused command is answered at once,
// before the store is touched.
void AgentCommandHandler::execute(const Json& command, CommandCallback done) {
    Json validated;
    try {
        validated = validateAgentCommand(command);
    } catch (...) {
        done(CommandOutcome::failure(std::current_exception()));
        return;
    }
    run(validated, std::move(done));
}

// Expects a validated command. Each branch moves `done` away and returns, so the callback is not
// used after it has been moved.
void AgentCommandHandler::run(const Json& command, CommandCallback done) {
    const std::string type = command.at("type").get<std::string>();
    if (type == "getStatus") return getStatus(std::move(done));
    if (type == "openDocument") return openDocument(command, std::move(done));
    if (type == "createDocument") return createDocument(command, std::move(done));
    if (type == "getDocument") return getDocument(command, std::move(done));
    if (type == "applyOperations") return applyOperations(command, std::move(done));
    if (type == "autoLayout") return autoLayout(command, std::move(done));
    if (type == "saveDocument") return saveDocument(command, std::move(done));
    if (type == "focusDocument") return focusDocument(command, std::move(done));
    if (type == "getHistory") return getHistory(command, std::move(done));
    if (type == "getChanges") return getChanges(command, std::move(done));
    if (type == "previewOperations" || type == "renderDocument") {
        // Tested once for both commands, so renderDocument and previewOn can use renderer_ without
        // a test of their own.
        if (!renderer_) {
            // Validated in full and refused: there is no canvas to draw on.
            done(CommandOutcome::failure(
                std::make_exception_ptr(CommandFailure(std::string(kRenderingUnavailableMessage)))));
            return;
        }
        if (type == "renderDocument") return renderDocument(command, std::move(done));
        return previewOperations(command, std::move(done));
    }
    if (isDiagramCommand(type)) return runDiagramCommand(*this, store_, command, std::move(done));
    // Reached by a type that validation accepted but no branch above handles. It still has to
    // answer, or the agent would wait for nothing.
    done(CommandOutcome::failure(std::make_exception_ptr(CommandFailure("Unknown command: " + type))));
}

// False when the open document has no file yet, since there is then no path to compare.
bool AgentCommandHandler::isOpenFile(const std::string& path) const {
    const auto& current = store_.filePath();
    return current && sameFilePath(*current, path);
}

// The status line tells the person what is being waited for, and the error tells the agent. The
// error carries the path of the open file, whose changes are unsaved, and not the path the agent
// asked for.
void AgentCommandHandler::refuseForUnsavedChanges(const std::string& path, const CommandCallback& done) {
    store_.setStatus("An agent asked for " + path + " and is waiting for your changes to be saved or discarded");
    done(CommandOutcome::failure(std::make_exception_ptr(UnsavedChangesError(store_.filePath()))));
}

// Runs `next` once the store holds the file at `path`. If that file is already open, `next` runs
// before this call returns and unsaved changes are no obstacle. Otherwise it runs later on the
// handler's thread, so it must own what it captures. If another document has unsaved changes,
// `fail` is called instead.
void AgentCommandHandler::openIfNeeded(const std::string& path, std::function<void()> next, CommandCallback fail) {
    if (isOpenFile(path)) {
        guarded(fail, next);
        return;
    }
    if (store_.dirty()) {
        refuseForUnsavedChanges(path, fail);
        return;
    }
    // The store checks again when the open's turn comes: a change queued
    // before it must not be replaced either.
    whenFinished(store_.openDocument(path, true), this, fail, [next = std::move(next)](const Document&) { next(); });
}

// For commands that only read: unsaved work in another file does not block them, as it would in
// openIfNeeded. The document passed to `next` is a reference meant for the duration of that call,
// so a step that continues later has to copy it.
void AgentCommandHandler::readWithoutReplacing(const std::string& path,
                                               std::function<void(const Document&, bool persisted)> next,
                                               CommandCallback fail) {
    // In both cases the ordinary route works: the file is open already, or it can be opened
    // without replacing unsaved work. For an open file, `next` sees the document in memory,
    // including changes not yet saved.
    if (isOpenFile(path) || !store_.dirty()) {
        openIfNeeded(
            path, [this, next = std::move(next)] { next(store_.document(), persisted()); }, std::move(fail));
        return;
    }
    // An opened file is clean, so the answer says it is persisted.
    whenFinished(store_.readDocument(path), this, fail,
                 [next = std::move(next)](const Document& document) { next(document, true); });
}

void AgentCommandHandler::bringWindowForward(bool focus) { quillory::bringWindowForward(window_, focus); }

Json AgentCommandHandler::documentSummary() const { return documentSummary(store_.document()); }

// Nodes and edges are listed in short form and groups only counted, which keeps the answer small.
// getDocument adds the full records when asked.
Json AgentCommandHandler::documentSummary(const Document& document) {
    Json out = Json::object();
    out["id"] = document.id;
    out["title"] = document.title;
    if (document.description) out["description"] = *document.description;
    out["appearance"] = toJson(document.appearance);
    out["revision"] = document.revision;
    out["nodeCount"] = document.nodes.size();
    out["edgeCount"] = document.edges.size();
    out["groupCount"] = document.groups.size();
    Json nodes = Json::array();
    for (const NodePtr& node : document.nodes) nodes.push_back(nodeSummary(*node));
    out["nodes"] = std::move(nodes);
    Json edges = Json::array();
    for (const EdgePtr& edge : document.edges) edges.push_back(edgeSummary(*edge));
    out["edges"] = std::move(edges);
    return out;
}

Json AgentCommandHandler::summaryResult(const std::string& path, bool persisted) const {
    return summaryResult(path, store_.document(), persisted);
}

Json AgentCommandHandler::summaryResult(const std::string& path, const Document& document, bool persisted) {
    Json out = Json::object();
    out["path"] = path;
    Json summary = documentSummary(document);
    // Moves the members up one level, so that the title, the counts and the lists stand beside
    // "path" and "persisted" in the answer.
    for (auto& [name, value] : summary.items()) out[name] = std::move(value);
    out["persisted"] = persisted;
    return out;
}

// Answers at once from the store's present state and opens nothing. A document without a file
// reports its path as null.
void AgentCommandHandler::getStatus(CommandCallback done) {
    Json out = Json::object();
    out["ready"] = true;
    out["path"] = store_.filePath() ? Json(*store_.filePath()) : Json();
    out["revision"] = store_.document().revision;
    out["dirty"] = store_.dirty();
    out["renderer"] = std::string(kRendererIdentifier);
    done(CommandOutcome::success(std::move(out)));
}

// The window comes forward only after the file is open, so a refused or failed open does not
// disturb the person.
void AgentCommandHandler::openDocument(const Json& command, CommandCallback done) {
    const std::string path = command.at("path").get<std::string>();
    const bool focus = command.value("focus", true);
    openIfNeeded(
        path,
        [this, path, focus, done] {
            // With focus false the window is not touched at all.
            if (focus) bringWindowForward(true);
            done(CommandOutcome::success(summaryResult(path, persisted())));
        },
        done);
}

// Loads an empty document under the new path and then adds everything in one batch, so that the
// records and the layout succeed or fail together. The steps run in sequence through futures: load
// when clean, then commit or save, then finish.
void AgentCommandHandler::createDocument(const Json& command, CommandCallback done) {
    const std::string path = command.at("path").get<std::string>();
    if (store_.dirty()) {
        refuseForUnsavedChanges(path, done);
        return;
    }
    // The step runs before guarded returns, so capturing by reference is sound here. The lambdas
    // inside that run later capture by value for the same reason turned round.
    guarded(done, [&] {
        NewDocumentFields fields;
        fields.title = command.at("title").get<std::string>();
        if (command.contains("description")) fields.description = command["description"].get<std::string>();
        Appearance appearance;
        appearance.theme = parseTheme(command.at("theme").get<std::string>()).value_or(Theme::Light);
        appearance.background = backgroundFromJson(command.at("background"));
        fields.appearance = appearance;
        // Replaces the open document only while it has no unsaved changes
        // (the store checks again in queue order, see below).
        const Document empty = newDocument(fields);

        // Nodes come first because edges refer to them by ID. The order is also what
        // locateCreateFailure counts on when it turns an operation's index into a path, so the two
        // must change together.
        Json batch = Json::array();
        const Json nodes = command.value("nodes", Json::array());
        const Json edges = command.value("edges", Json::array());
        const Json groups = command.value("groups", Json::array());
        for (const Json& node : nodes) batch.push_back(Json{{"type", "addNode"}, {"node", node}});
        for (const Json& edge : edges) batch.push_back(Json{{"type", "addEdge"}, {"edge", edge}});
        for (const Json& group : groups) batch.push_back(Json{{"type", "addGroup"}, {"group", group}});
        // The layout goes last so that it places the complete diagram, and it is left out when
        // there are no nodes to place. Its index lies past the three lists, which is how
        // locateCreateFailure tells it from a record.
        if (command.value("autoLayout", false) && !nodes.empty()) {
            batch.push_back(
                Json{{"type", "autoLayout"}, {"options", Json{{"direction", command.at("layoutDirection")}}}});
        }

        // Runs after the commit or the save, so the summary shows the filled document and may call
        // it persisted. Passing the revision of the empty document makes a requested review
        // compare against that starting point.
        auto finish = [this, command, path, empty, done] {
            bringWindowForward(true);
            finishBatch(command, empty.revision, store_.document(), summaryResult(path, true), done);
        };
        // The previous document has no unsaved changes (the store checks
        // again in queue order, after a person's change asked for earlier):
        // it is replaced.
        const CreatedLists lists{nodes.size(), edges.size(), groups.size()};
        // The load yields a QFuture<void>. whenFinished reads a result and cannot serve here, so
        // this continuation catches the refusal itself.
        store_.loadWhenClean(empty, path)
            .then(this, [this, command, path, done, finish, lists,
                         batch = std::move(batch)](QFuture<void> loaded) mutable {
                try {
                    loaded.waitForFinished();  // rethrows the refusal
                } catch (...) {
                    done(CommandOutcome::failure(std::current_exception()));
                    return;
                }
                // With no operations there is no commit that would write the file, so it is saved
                // explicitly.
                if (batch.empty()) {
                    whenFinished(store_.saveDocument(path), this, done, [finish](const std::string&) { finish(); });
                } else {
                    // Only failures are rewritten. Without this step the agent would see an index
                    // into a batch it never sent, and not a path into its own command.
                    const CommandCallback located = [done, lists](CommandOutcome outcome) {
                        if (outcome.error) outcome.error = locateCreateFailure(outcome.error, lists);
                        done(std::move(outcome));
                    };
                    whenFinished(store_.commitWithOptions(std::move(batch), agentCommit(command, path)), this, located,
                                 [finish](const BatchResult&) { finish(); });
                }
            });
    });
}

// Goes through readWithoutReplacing, so it can answer about one file while another has unsaved
// changes.
void AgentCommandHandler::getDocument(const Json& command, CommandCallback done) {
    const std::string path = command.at("path").get<std::string>();
    const bool includeDocument = command.value("includeDocument", false);
    readWithoutReplacing(
        path,
        [path, includeDocument, done](const Document& document, bool persisted) {
            // Uses the document it was handed and not the store's, because the two differ when the
            // file was read from disk beside an unsaved document.
            Json out = summaryResult(path, document, persisted);
            if (includeDocument) out["document"] = toJson(document);
            done(CommandOutcome::success(std::move(out)));
        },
        done);
}

// Opens the file if needed, commits all operations as one batch and answers with what changed. A
// revision conflict is enriched with the steps the agent missed before it reaches `done`.
void AgentCommandHandler::applyOperations(const Json& command, CommandCallback done) {
    const std::string path = command.at("path").get<std::string>();
    openIfNeeded(
        path,
        [this, command, path, done] {
            bringWindowForward(false);
            // Only the commit's failures go through `fail`. A failure to open the file goes
            // straight to `done`, as it can hold no conflict about this batch.
            const CommandCallback fail = withConflictDetails(command, done);
            whenFinished(store_.commitWithOptions(command.at("operations"), agentCommit(command, path)), this, fail,
                         [this, command, path, done](const BatchResult& result) {
                             Json out = Json::object();
                             out["path"] = path;
                             // The answer is read from the batch's own result. The store may
                             // already hold a later change by the time this continuation runs.
                             out["documentId"] = result.document.id;
                             out["oldRevision"] = result.previousRevision;
                             out["newRevision"] = result.newRevision;
                             out["changedNodeIds"] = idList(result.changedNodeIds);
                             out["changedEdgeIds"] = idList(result.changedEdgeIds);
                             out["changedGroupIds"] = idList(result.changedGroupIds);
                             out["warnings"] = idList(result.warnings);
                             out["persisted"] = true;
                             finishBatch(command, result.previousRevision, result.document, std::move(out), done);
                         });
        },
        done);
}

// Becomes a batch with a single operation, so a layout shares the revision check, the open-file
// check and the persisting with every other agent change.
void AgentCommandHandler::autoLayout(const Json& command, CommandCallback done) {
    const std::string path = command.at("path").get<std::string>();
    Json options = Json::object();
    options["direction"] = command.at("direction");
    // Copied only when given, so that the operation itself decides what a missing spacing or node
    // list means.
    for (const char* name : {"nodeSpacing", "layerSpacing", "nodeIds"}) {
        if (command.contains(name)) options[name] = command[name];
    }
    Json batch = Json::array({Json{{"type", "autoLayout"}, {"options", std::move(options)}}});
    openIfNeeded(
        path,
        [this, command, batch, path, done] {
            whenFinished(store_.commitWithOptions(batch, agentCommit(command, path)), this,
                         withConflictDetails(command, done), [this, command, path, done](const BatchResult& result) {
                             // The window comes forward after the layout has been committed, so a
                             // refused one leaves it alone; applyOperations does this before its
                             // commit.
                             bringWindowForward(false);
                             Json out = Json::object();
                             out["path"] = path;
                             out["oldRevision"] = result.previousRevision;
                             out["newRevision"] = result.newRevision;
                             out["changedNodeIds"] = idList(result.changedNodeIds);
                             out["persisted"] = true;
                             finishBatch(command, result.previousRevision, result.document, std::move(out), done);
                         });
        },
        done);
}

// A command without a path hands nullopt to the store. A document with no unsaved changes may be
// saved under another path, and a changed one only to the file it came from.
void AgentCommandHandler::saveDocument(const Json& command, CommandCallback done) {
    std::optional<std::string> path;
    if (command.contains("path")) path = command["path"].get<std::string>();
    // Saving elsewhere would take the person's document away from its file.
    if (path && store_.dirty() && !isOpenFile(*path)) {
        refuseForUnsavedChanges(*path, done);
        return;
    }
    whenFinished(store_.saveDocument(path), this, done, [this, done](const std::string& written) {
        Json out = Json::object();
        // This is the path the store reports having written, which also answers a command that
        // named none.
        out["path"] = written;
        out["persisted"] = true;
        out["revision"] = store_.document().revision;
        done(CommandOutcome::success(std::move(out)));
    });
}

// `finish` reads the store when it runs, so after an open it describes the file just opened, and
// without a path the document that was already there.
void AgentCommandHandler::focusDocument(const Json& command, CommandCallback done) {
    auto finish = [this, done] {
        bringWindowForward(true);
        Json out = Json::object();
        out["path"] = store_.filePath() ? Json(*store_.filePath()) : Json();
        out["focused"] = true;
        out["persisted"] = persisted();
        done(CommandOutcome::success(std::move(out)));
    };
    if (command.contains("path")) {
        openIfNeeded(command["path"].get<std::string>(), finish, done);
    } else {
        // No open takes place on this branch, so guarded supplies the error handling that
        // openIfNeeded would have given.
        guarded(done, finish);
    }
}

// Two results are awaited in turn, the image and then the geometry report, which is usually under
// way before the image is done. The answer describes the document as it was when drawing began,
// whatever has changed since.
void AgentCommandHandler::renderDocument(const Json& command, CommandCallback done) {
    const std::string path = command.at("path").get<std::string>();
    readWithoutReplacing(
        path,
        // The document as it is now; a change that lands while the image is
        // made goes to the store and its file as usual. Another file read
        // while the open one is dirty goes up on the canvas only while it is
        // drawn, as a preview does.
        [this, command, path, done](const Document& rendered, bool wasPersisted) {
            CanvasRenderRequest request;
            // Copied here, and `rendered` is copied again into the continuations, because the
            // reference does not last until the image is finished.
            request.document = rendered;
            request.theme = optionalTheme(command);
            request.background = optionalBackground(command);
            request.format = command.at("format").get<std::string>();
            request.outputPath = command.at("outputPath").get<std::string>();
            if (command.contains("scale")) request.scale = command["scale"].get<double>();
            readImageArea(command, request);
            // The hook has to be in the request before render takes it over. The copy of `early`
            // in the continuation shares its state, so it finds the report the hook started.
            const EarlyReport early(rendered, measurer_);
            request.geometryMeasured = early.hook();
            whenFinished(renderer_->render(std::move(request)), this, done,
                         [this, command, path, rendered, wasPersisted, done, early](const CanvasRenderResult& image) {
                             // `image` is valid only during this call, so its JSON is copied into
                             // the inner step, which may have to wait for the report.
                             whenFinished(early.report(image.geometry), this, done,
                                          [command, path, rendered, wasPersisted, image = image.image,
                                           done](const GeometryReport& report) {
                                              // Starts from the renderer's own description of the
                                              // image and adds to it.
                                              Json out = image;
                                              out["path"] = path;
                                              out["revision"] = rendered.revision;
                                              out["persisted"] = wasPersisted;
                                              out["metrics"] = report.metrics;
                                              out["review"] = report.review;
                                              out["findings"] = report.findings;
                                              // Sent only on request. A document without a
                                              // viewport then answers null, which differs from the
                                              // member being absent.
                                              if (command.value("includeViewport", false)) {
                                                  out["viewport"] =
                                                      rendered.viewport ? toJson(*rendered.viewport) : Json();
                                              }
                                              done(CommandOutcome::success(std::move(out)));
                                          });
                         });
        },
        done);
}

// Sets a status for as long as the preview lasts. Both routes end in `finish`, so the status is
// put back after a failure as well as after a success.
void AgentCommandHandler::previewOperations(const Json& command, CommandCallback done) {
    const std::string previousStatus = store_.status();
    store_.setStatus(std::string(kAgentPreviewStatus));
    // The status goes back only if nobody else has written it meanwhile.
    auto finish = [this, previousStatus, done](CommandOutcome outcome) {
        if (store_.status() == kAgentPreviewStatus) store_.setStatus(previousStatus);
        done(std::move(outcome));
    };
    // A named file is read as the other reading commands read it (opened
    // when nothing is unsaved, read from disk otherwise), and the batch
    // applied to the document as it is in memory; otherwise the given
    // document is read. Either way the batch runs off the GUI thread and
    // neither the open document nor its file is changed.
    if (command.contains("path")) {
        // Whether the document is persisted is ignored here, because a preview reports false for
        // its own result in any case.
        readWithoutReplacing(
            command.at("path").get<std::string>(),
            [this, command, finish](const Document& document, bool) { previewOn(command, document, finish); }, finish);
        return;
    }
    // nullopt tells previewOn to take the document from the command itself.
    previewOn(command, std::nullopt, finish);
}

// Applies the batch to a copy on the pool, draws the result and reports on it. Nothing is
// committed to the store, so neither an undo step nor a new revision comes of it.
void AgentCommandHandler::previewOn(const Json& command, std::optional<Document> open, CommandCallback finish) {
    auto batch = inBackground<std::pair<std::int64_t, BatchResult>>([command, open = std::move(open)] {
        // A document supplied by the agent is validated here, on the pool thread, since checking a
        // large one takes time. One taken from a file is used as it is.
        const Document given = open ? *open : validateDocument(command.at("document"));
        // The revision from before the batch travels along, because the batch's result describes
        // the document only after it.
        return std::make_pair(given.revision, applyOperationBatch(given, command.at("operations")));
    });
    whenFinished(batch, this, finish, [this, command, finish](const std::pair<std::int64_t, BatchResult>& applied) {
        // The names refer into `applied`, which does not outlast this call. The inner steps
        // therefore capture their own copies.
        const auto& [originalRevision, result] = applied;
        CanvasRenderRequest request;
        request.document = result.document;
        request.theme = optionalTheme(command);
        request.background = optionalBackground(command);
        request.format = command.value("format", std::string("png"));
        request.outputPath = command.at("outputPath").get<std::string>();
        readImageArea(command, request);
        // Measures the document after the batch, so the metrics and findings describe what the
        // preview shows.
        const EarlyReport early(result.document, measurer_);
        request.geometryMeasured = early.hook();
        whenFinished(renderer_->render(std::move(request)), this, finish,
                     [this, originalRevision, result, finish, early](const CanvasRenderResult& image) {
                         whenFinished(
                             early.report(image.geometry), this, finish,
                             [originalRevision, result, image = image.image, finish](const GeometryReport& report) {
                                 Json out = image;
                                 out["documentId"] = result.document.id;
                                 out["originalRevision"] = originalRevision;
                                 out["previewRevision"] = result.newRevision;
                                 out["changedNodeIds"] = idList(result.changedNodeIds);
                                 out["changedEdgeIds"] = idList(result.changedEdgeIds);
                                 out["changedGroupIds"] = idList(result.changedGroupIds);
                                 out["metrics"] = report.metrics;
                                 out["review"] = report.review;
                                 out["findings"] = report.findings;
                                 out["persisted"] = false;
                                 finish(CommandOutcome::success(std::move(out)));
                             });
                     });
    });
}

// --- Review after a batch, history -------------------------------------------

// The report of the document last reviewed. A batch's document before is,
// as a rule, the one the previous batch reviewed after, so most batches
// measure one document, not two.
struct AgentCommandHandler::ReportCache {
    // The lock is needed because find runs on the handler's thread while put runs on pool threads.
    // There is one slot only, so a new report replaces the old one, and a caller still holding the
    // old report keeps it alive.
    std::mutex mutex;
    std::optional<Document> document;
    std::shared_ptr<const ReviewReport> report;

    // Same revision of the same document with the very same records.
    static bool same(const Document& a, const Document& b) {
        // The records are held by shared pointer, so comparing the lists compares addresses and
        // not contents. That is quick, and it errs on the careful side: a file read again with
        // equal contents counts as different and is measured anew.
        return a.id == b.id && a.revision == b.revision && a.nodes == b.nodes && a.edges == b.edges &&
               a.groups == b.groups;
    }
    std::shared_ptr<const ReviewReport> find(const Document& wanted) {
        const std::lock_guard lock(mutex);
        // Null means not found, which is also the answer before the first put.
        return document && same(*document, wanted) ? report : nullptr;
    }
    void put(const Document& reviewed, std::shared_ptr<const ReviewReport> made) {
        const std::lock_guard lock(mutex);
        document = reviewed;
        report = std::move(made);
    }
};

// Gives the report as a future whether it is cached or still to be made, so finishBatch needs only
// one way of waiting.
QFuture<std::shared_ptr<const ReviewReport>> AgentCommandHandler::reviewInBackground(const Document& document) {
    using Report = std::shared_ptr<const ReviewReport>;
    if (Report cached = reports_->find(document)) {
        // A cached report is wrapped in a promise that is already finished; a continuation
        // attached to it still runs.
        QPromise<Report> ready;
        ready.start();
        ready.addResult(std::move(cached));
        ready.finish();
        return ready.future();
    }
    // Captures the cache and copies of the document and measurer, but not `this`, because the task
    // can still be running when the handler is gone.
    return inBackground<Report>([document, measurer = measurer_, cache = reports_] {
        const RenderedGeometry geometry = measurer.measure(document);
        auto report = std::make_shared<const ReviewReport>(reviewDocument(document, geometry, measurer));
        // finishBatch can have two reviews running at once. The one that ends last stays in the
        // cache, and this affects only what is measured again later.
        cache->put(document, report);
        return Report(report);
    });
}

// The common end of createDocument, applyOperations and autoLayout. `out` is already the complete
// answer; a review adds members to it. It is called after the commit, when the store's history can
// supply the document from before.
void AgentCommandHandler::finishBatch(const Json& command, std::int64_t previousRevision, const Document& after,
                                      Json out, CommandCallback done) {
    if (!command.value("review", false)) {
        done(CommandOutcome::success(std::move(out)));
        return;
    }
    // reviewInBackground calls `measure` without testing it, so a handler that has none is turned
    // away here.
    if (!measurer_.measure) {
        done(CommandOutcome::failure(
            std::make_exception_ptr(CommandFailure(std::string(kRenderingUnavailableMessage)))));
        return;
    }
    // Read now: the history still holds the document the batch started from.
    const std::optional<Document> before = store_.documentAtRevision(previousRevision);
    // Both reviews are started before either is awaited, so they can run side by side on the pool.
    auto afterReport = reviewInBackground(after);
    auto beforeReport = before ? std::optional(reviewInBackground(*before)) : std::nullopt;
    // The waits are nested in a fixed order, but the reviews may end in either order: a
    // continuation on a finished future runs all the same.
    whenFinished(afterReport, this, done,
                 [this, beforeReport, out = std::move(out), done](const std::shared_ptr<const ReviewReport>& report) {
                     // `out` is constant inside this lambda, which is not mutable, so the answer
                     // is built in a copy.
                     Json result = out;
                     result["metrics"] = toJson(report->metrics);
                     result["review"] = toJson(report->review);
                     result["findings"] = toJson(report->findings);
                     // When the history no longer holds the starting document there is nothing to
                     // compare with, and the answer goes out without "reviewDelta".
                     if (!beforeReport) {
                         done(CommandOutcome::success(std::move(result)));
                         return;
                     }
                     whenFinished(*beforeReport, this, done,
                                  [report, result = std::move(result),
                                   done](const std::shared_ptr<const ReviewReport>& previous) mutable {
                                      result["reviewDelta"] = reviewDelta(*previous, *report);
                                      done(CommandOutcome::success(std::move(result)));
                                  });
                 });
}

namespace {

// The steps since `revision` with the changes they made, as a conflict's
// details or a getChanges answer carry them.
Json changesSince(const DocumentStore& store, std::int64_t revision) {
    // "changes" compares two whole documents and is null when the history does not hold
    // `revision`. "steps" comes from the edit log, so it can still list what happened.
    Json out = Json::object();
    const std::optional<Document> then = store.documentAtRevision(revision);
    out["changes"] = then ? toJson(diffDocuments(*then, store.document())) : Json();
    Json steps = Json::array();
    Json sources = Json::array();
    for (const EditStep& step : store.editLog().since(revision)) {
        steps.push_back(toJson(step));
        // Each source is listed once, in the order of its first step: steps from A, B and A give
        // [A, B].
        if (std::find(sources.begin(), sources.end(), step.source) == sources.end()) sources.push_back(step.source);
    }
    out["steps"] = std::move(steps);
    out["sources"] = std::move(sources);
    return out;
}

// The revision a batch command expected: its own, or that of the
// operation the conflict names.
std::optional<std::int64_t> expectedRevisionOf(const Json& command, const OperationError& error) {
    // An operation may carry its own expected revision, which goes before that of the command. The
    // index is checked against the list because the batch need not be the command's own:
    // autoLayout builds its batch itself, so index 0 meets an empty list here and the command's
    // revision is used.
    if (error.operationIndex()) {
        const Json& operations = command.value("operations", Json::array());
        if (*error.operationIndex() < operations.size()) {
            const Json& operation = operations[*error.operationIndex()];
            if (operation.contains("expectedRevision")) return operation["expectedRevision"].get<std::int64_t>();
        }
    }
    return optionalInteger(command, "expectedRevision");
}

}  // namespace

// Wraps `done` so that an agent whose revision is out of date learns what has happened since and
// can adapt its batch. Successes and other errors pass through unchanged.
CommandCallback AgentCommandHandler::withConflictDetails(const Json& command, CommandCallback done) {
    return [this, command, done](CommandOutcome outcome) {
        if (outcome.error) {
            try {
                std::rethrow_exception(outcome.error);
            } catch (const OperationError& error) {
                const auto expected = expectedRevisionOf(command, error);
                // Details can be given only relative to a known revision, so a conflict without
                // one keeps its original form.
                if (error.code() == OperationError::kRevisionConflict && expected) {
                    const Json since = changesSince(store_, *expected);
                    Json details = Json::object();
                    details["changes"] = since.at("changes");
                    details["currentRevision"] = store_.document().revision;
                    details["expectedRevision"] = *expected;
                    details["sources"] = since.at("sources");
                    details["steps"] = since.at("steps");
                    // The code, the message and the operation index are kept, so whoever handles
                    // the error later still recognises the same conflict. Should anything fail
                    // while the details are gathered, the catch below leaves the original error in
                    // place.
                    outcome.error = std::make_exception_ptr(
                        OperationError(error.code(), error.message(), error.operationIndex(), std::move(details)));
                }
            } catch (...) {
            }
        }
        done(std::move(outcome));
    };
}

// The edit log belongs to the document in the store, so the file has to be opened first; unlike
// getDocument, this command is refused while another file has unsaved changes.
void AgentCommandHandler::getHistory(const Json& command, CommandCallback done) {
    const std::string path = command.at("path").get<std::string>();
    openIfNeeded(
        path,
        [this, path, done] {
            Json steps = Json::array();
            for (const EditStep& step : store_.editLog().steps()) steps.push_back(toJson(step));
            Json out = Json::object();
            out["path"] = path;
            out["revision"] = store_.document().revision;
            out["steps"] = std::move(steps);
            done(CommandOutcome::success(std::move(out)));
        },
        done);
}

void AgentCommandHandler::getChanges(const Json& command, CommandCallback done) {
    const std::string path = command.at("path").get<std::string>();
    const std::int64_t since = command.at("sinceRevision").get<std::int64_t>();
    openIfNeeded(
        path,
        [this, path, since, done] {
            // Checked first because changesSince would answer null changes for an unknown
            // revision. The exception is caught by openIfNeeded's own handling, whether the file
            // was already open or not, and reaches `done` as a failure.
            if (!store_.documentAtRevision(since)) {
                throw CommandFailure("Revision " + std::to_string(since) + " of " + path +
                                     " is not in the history; revision " + std::to_string(store_.document().revision) +
                                     " is open");
            }
            const Json found = changesSince(store_, since);
            Json out = Json::object();
            out["changes"] = found.at("changes");
            out["path"] = path;
            // The present revision goes out beside the one asked for, so the agent can pass it as
            // "sinceRevision" next time and receive only what is new.
            out["revision"] = store_.document().revision;
            out["sinceRevision"] = since;
            out["sources"] = found.at("sources");
            out["steps"] = found.at("steps");
            done(CommandOutcome::success(std::move(out)));
        },
        done);
}

}  // namespace quillory
