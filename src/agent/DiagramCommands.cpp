/*
 * Runs the two diagram text commands. An import is parsed on a pool thread, then returns to the
 * handler's thread, where the store loads an empty document and, once that has succeeded, commits
 * the elements as one batch. An export reads the document through the handler and answers with its
 * text. Failures inside the asynchronous steps are caught and passed to the command's callback,
 * since nobody is left up the stack to catch them.
 */
#include "agent/DiagramCommands.h"

#include <memory>
#include <stdexcept>

#include <QPromise>
#include <QThreadPool>

#include "document/DocumentFactory.h"
#include "document/FileNames.h"
#include "document/Validation.h"
#include "interchange/DiagramText.h"
#include "operations/Operation.h"

namespace quillory {

namespace {

// What a read text becomes: the document laid out, as the batch that adds
// its elements to an empty one.
struct ImportedDiagram {
    // The imported document with its nodes, edges and groups taken out; its other members, such as
    // the title, stay.
    Document empty;
    std::vector<Operation> additions;
};

// Runs on a pool thread, so it works on the command alone and touches neither the handler nor the
// store.
ImportedDiagram readImport(const Json& command) {
    // Dereferenced without a test because validation admits only the formats it knows.
    const DiagramFormat format = *parseDiagramFormat(command.at("format").get<std::string>());
    NewDocumentFields fields;
    const std::string path = command.at("path").get<std::string>();
    fields.title = command.contains("title") ? command["title"].get<std::string>()
                                             : baseFileName(std::optional<std::string_view>(path));
    std::optional<FlowDirection> direction;
    if (command.contains("layoutDirection"))
        direction = parseFlowDirection(command["layoutDirection"].get<std::string>());
    Document document;
    try {
        document = importDiagram(format, command.at("text").get<std::string>(), fields, direction);
    } catch (const DiagramSyntaxError& error) {
        // Reported as a validation issue at the command's `text` member, so that a syntax error
        // reaches the agent like other bad input.
        throw DiagramValidationError({ValidationIssue{"text", "custom", error.what()}});
    }
    ImportedDiagram out;
    out.additions.reserve(document.nodes.size() + document.edges.size() + document.groups.size());
    // Nodes go first because edges and groups refer to them by ID. Three nodes, two edges and one
    // group give six additions.
    for (const NodePtr& node : document.nodes) out.additions.push_back(op::AddNode{*node});
    for (const EdgePtr& edge : document.edges) out.additions.push_back(op::AddEdge{*edge});
    for (const GroupPtr& group : document.groups) out.additions.push_back(op::AddGroup{*group});
    document.nodes.clear();
    document.edges.clear();
    document.groups.clear();
    out.empty = std::move(document);
    return out;
}

template <typename Next>
void onFinished(QFuture<ImportedDiagram> future, QObject* context, CommandCallback done, Next next) {
    // The continuation takes the future itself rather than its value, so it also runs when reading
    // failed; waitForFinished then rethrows the stored exception. The context makes it run on that
    // object's thread. An exception from `next` is reported through `done` too, so `next` must not
    // throw once it has answered.
    future.then(context, [done, next = std::move(next)](QFuture<ImportedDiagram> finished) mutable {
        try {
            finished.waitForFinished();
            next(finished.result());
        } catch (...) {
            done(CommandOutcome::failure(std::current_exception()));
        }
    });
}

// Describes the document open at the moment of the call, so it belongs after the load and the
// commit. `persisted` is written last and wins over a summary member of the same name.
Json summaryOf(AgentCommandHandler& handler, const std::string& path, bool persisted) {
    Json out = Json::object();
    out["path"] = path;
    Json summary = handler.documentSummary();
    for (auto& [name, value] : summary.items()) out[name] = std::move(value);
    out["persisted"] = persisted;
    return out;
}

void importText(AgentCommandHandler& handler, DocumentStore& store, const Json& command, CommandCallback done) {
    const std::string path = command.at("path").get<std::string>();
    // An early refusal that saves parsing the text for nothing; it does not replace the later
    // check, as the document can change while the text is being read.
    if (store.dirty()) {
        handler.refuseForUnsavedChanges(path, done);
        return;
    }
    // Shared because the pool's task is stored as a copyable function, while a QPromise can only
    // be moved.
    auto promise = std::make_shared<QPromise<ImportedDiagram>>();
    QFuture<ImportedDiagram> future = promise->future();
    promise->start();
    // The command is captured by value, since the caller's reference may be gone by the time the
    // task runs.
    QThreadPool::globalInstance()->start([promise, command] {
        try {
            promise->addResult(readImport(command));
        } catch (...) {
            promise->setException(std::current_exception());
        }
        // Needed after a failure as well as a success: without it the future would never finish
        // and the command would get no answer.
        promise->finish();
    });
    onFinished(future, &handler, done, [&handler, &store, path, done](const ImportedDiagram& imported) {
        auto finish = [&handler, path, done] {
            handler.bringWindowForward(true);
            done(CommandOutcome::success(summaryOf(handler, path, true)));
        };
        // Must run only after the empty document has been loaded, and only once, as it moves the
        // additions away.
        auto fill = [&handler, &store, path, done, finish, additions = imported.additions]() mutable {
            // Text without any elements leaves no batch to write the file, so it is saved directly
            // and the answer's `persisted` holds here too.
            if (additions.empty()) {
                store.saveDocument(path).then(&handler, [finish, done](QFuture<std::string> saved) {
                    try {
                        saved.waitForFinished();
                        finish();
                    } catch (...) {
                        done(CommandOutcome::failure(std::current_exception()));
                    }
                });
                return;
            }
            CommitOptions options{std::nullopt, ChangeSource::Agent, true, {}};
            // Guards the gap between load and commit. No value lets the batch go ahead; a text is
            // the reason for refusing it, given when another path is open or none is, so the
            // elements cannot land in a different document.
            options.precondition = [path](const std::optional<std::string>& open) -> std::optional<std::string> {
                if (open && *open == path) return std::nullopt;
                return "The document at " + path +
                       " is no longer open: another document was opened before it was "
                       "filled";
            };
            QFuture<BatchResult> written = store.commitWithOptions(std::move(additions), std::move(options));
            written.then(&handler, [finish, done](QFuture<BatchResult> committed) {
                try {
                    committed.waitForFinished();
                    finish();
                } catch (...) {
                    done(CommandOutcome::failure(std::current_exception()));
                }
            });
        };
        // Like createDocument: the previous document is replaced only while
        // it has no unsaved changes, checked again in queue order so that a
        // person's change asked for meanwhile is not lost.
        store.loadWhenClean(imported.empty, path)
            .then(&handler, [fill = std::move(fill), done](QFuture<void> loaded) mutable {
                try {
                    loaded.waitForFinished();
                } catch (...) {
                    done(CommandOutcome::failure(std::current_exception()));
                    // Without this return the additions would go on to be committed although the
                    // new document was not loaded.
                    return;
                }
                fill();
            });
    });
}

void exportText(AgentCommandHandler& handler, const Json& command, CommandCallback done) {
    const std::string path = command.at("path").get<std::string>();
    const DiagramFormat format = *parseDiagramFormat(command.at("format").get<std::string>());
    handler.readWithoutReplacing(
        path,
        [path, format, done](const Document& document, bool) {
            const ExportedText exported = exportDiagram(format, document);
            Json out = Json::object();
            out["path"] = path;
            out["format"] = std::string(toString(format));
            // Taken from the same document as the text, so the two belong together.
            out["revision"] = document.revision;
            out["text"] = exported.text;
            out["omittedEdgeIds"] = exported.omittedEdgeIds;
            done(CommandOutcome::success(std::move(out)));
        },
        done);
}

}  // namespace

// Whatever is not importDiagram is run as an export, so callers have to select commands with
// isDiagramCommand first.
void runDiagramCommand(AgentCommandHandler& handler, DocumentStore& store, const Json& command, CommandCallback done) {
    if (command.at("type") == "importDiagram") {
        importText(handler, store, command, std::move(done));
    } else {
        exportText(handler, command, std::move(done));
    }
}

}  // namespace quillory
