/*
 * Turns an agent's raw JSON command into a checked, normalised one, or throws one error that lists
 * what is wrong. The table built by buildCommandSchema holds the rules one member can be judged
 * by; validateAgentCommand applies it first and then adds the rules a field schema does not cover:
 * the source of a preview, absolute paths and a preview document's cross-references. Each stage
 * works on the normalised output of the one before and throws if it finds issues, so a later stage
 * may rely on types and defaults already being right.
 */
#include "agent/AgentCommandValidation.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <utility>

#include "agent/DiagramCommandSchema.h"
#include "document/DocumentJson.h"
#include "document/DocumentSchema.h"
#include "document/JsonText.h"
#include "document/Validation.h"
#include "operations/OperationSchema.h"

namespace quillory {
namespace {

// Trimming comes before the length limits, so a path of nothing but blanks shrinks to zero
// characters and fails min(1), while blanks around a long path do not count towards its maximum.
Schema pathSchema() { return trimmedText().min(1).max(kMaxCommandPathLength); }

Schema commandTheme() { return oneOf({"light", "dark", "app"}); }

// Narrower than the importDiagram command, which also takes LEFT and UP.
Schema layoutDirection() { return oneOf({"RIGHT", "DOWN"}); }

// An empty batch is refused as well as an oversized one: 1 and 1000 operations pass, 0 and 1001 do
// not.
Schema operationList() { return list(operationSchema()).min(1).max(kMaxCommandOperations); }

// Serves getChanges' sinceRevision as well, so a change to the range here moves both members. Zero
// is allowed.
Schema expectedRevision() { return integer().min(0); }

// A bound on a PNG's side, in pixels.
Schema imageSide() { return integer().min(1).max(kMaxRenderSide); }

// Who sends a batch and why, and whether its answer carries the review of
// the result: members every batch command may carry.
std::vector<Field> batchExtras() {
    // None of these has a default, so an absent member stays absent and can be told from an
    // explicit false or an empty text. An agent name must have something left after trimming; an
    // intent is kept untrimmed and may be empty.
    return {optionalField("review", boolean()),
            optionalField("agentName", trimmedText().min(1).max(kMaxAgentNameLength)),
            optionalField("intent", text().max(kMaxIntentLength))};
}

std::vector<Field> withBatchExtras(std::vector<Field> fields) {
    // Moving out of the elements is sound because the loop itself keeps the temporary vector alive
    // until it ends.
    for (Field& extra : batchExtras()) fields.push_back(std::move(extra));
    return fields;
}

// Builds the record for one kind of command, with its tag as the first field. The tag is a
// literal, so the name given here has to equal the key the record is filed under in the union;
// otherwise a command that selects the entry would fail on its own `type`.
Schema command(std::string_view type, std::vector<Field> fields) {
    fields.insert(fields.begin(), field("type", literal(std::string(type))));
    return object(std::move(fields));
}

// Members made with defaulted() are present after validation, so code that runs a command can read
// them directly, while optional ones have to be tested for. In previewOperations both `document`
// and `path` are optional here, because the rule that exactly one is given spans two members and
// is checked in validateAgentCommand.
Schema buildCommandSchema() {
    return discriminatedUnion(
        "type",
        {
            {"getStatus", command("getStatus", {})},
            {"openDocument", command("openDocument", {field("path", pathSchema()), optionalField("focus", boolean())})},
            {"createDocument",
             command(
                 "createDocument",
                 withBatchExtras({
                     field("path", pathSchema()),
                     field("title", titleSchema()),
                     optionalField("description", descriptionSchema()),
                     optionalField("nodes", list(object(allOptional(nodeFields(), {"label"}))).max(kMaxCreateNodes)),
                     optionalField("edges", list(object(allOptional(edgeInputFields()))).max(kMaxCreateEdges)),
                     optionalField("groups", list(object(allOptional(groupFields(), {"label", "nodeIds"})))
                                                 .max(kMaxCreateGroups)),
                     optionalField("autoLayout", boolean()),
                     defaulted("layoutDirection", layoutDirection(), "RIGHT"),
                     defaulted("theme", commandTheme(), "light"),
                     defaulted("background", backgroundSchema(), Json{{"type", "transparent"}}),
                 }))},
            {"getDocument",
             command("getDocument", {field("path", pathSchema()), optionalField("includeDocument", boolean())})},
            {"applyOperations",
             command("applyOperations", withBatchExtras({field("path", pathSchema()),
                                                         optionalField("expectedRevision", expectedRevision()),
                                                         field("operations", operationList())}))},
            {"previewOperations",
             command("previewOperations",
                     {
                         optionalField("document", documentSchema()),
                         optionalField("path", pathSchema()),
                         field("operations", operationList()),
                         defaulted("format", oneOf({"png", "svg"}), "png"),
                         field("outputPath", pathSchema()),
                         optionalField("maxWidth", imageSide()),
                         optionalField("maxHeight", imageSide()),
                         optionalField("focusNodeIds", list(trimmedText().min(1)).min(1)),
                         optionalField("theme", commandTheme()),
                         optionalField("background", backgroundSchema()),
                     })},
            {"renderDocument",
             command("renderDocument",
                     {
                         field("path", pathSchema()),
                         field("format", oneOf({"png", "svg"})),
                         field("outputPath", pathSchema()),
                         optionalField("scale", number().greaterThan(0).max(kMaxRenderScale)),
                         optionalField("maxWidth", imageSide()),
                         optionalField("maxHeight", imageSide()),
                         optionalField("focusNodeIds", list(trimmedText().min(1)).min(1)),
                         optionalField("includeViewport", boolean()),
                         optionalField("theme", commandTheme()),
                         optionalField("background", backgroundSchema()),
                     })},
            {"autoLayout", command("autoLayout", withBatchExtras({
                                                     field("path", pathSchema()),
                                                     optionalField("expectedRevision", expectedRevision()),
                                                     defaulted("direction", layoutDirection(), "RIGHT"),
                                                     optionalField("nodeSpacing", number().min(0)),
                                                     optionalField("layerSpacing", number().min(0)),
                                                     optionalField("nodeIds", list(text().min(1))),
                                                 }))},
            {"saveDocument", command("saveDocument", {optionalField("path", pathSchema())})},
            {"focusDocument", command("focusDocument", {optionalField("path", pathSchema())})},
            {"importDiagram", importDiagramCommandSchema(pathSchema())},
            {"exportDiagram", exportDiagramCommandSchema(pathSchema())},
            {"getHistory", command("getHistory", {field("path", pathSchema())})},
            {"getChanges",
             command("getChanges", {field("path", pathSchema()), field("sinceRevision", expectedRevision())})},
        });
}

// "nodes.3.parentId" → ["document", "nodes", 3, "parentId"]. Document paths
// hold only record member names and list indices, never a "." of their own.
IssuePath documentIssuePath(const std::string& joined) {
    // The validator's paths start at the document, but the agent sent a whole command, so the
    // member that holds the document goes in front.
    IssuePath path{std::string("document")};
    std::size_t start = 0;
    // An empty path means the document as a whole and skips the loop, leaving just ["document"].
    // For "nodes.3.parentId" the parts start at 0, 6 and 8, and the last one ends the loop because
    // no further "." is found.
    while (!joined.empty() && start <= joined.size()) {
        const std::size_t end = joined.find('.', start);
        const std::string part = joined.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // A part counts as an index only when it is all digits: "3" becomes the number 3, while
        // "3a" or an empty part stays text.
        const bool isIndex = !part.empty() && part.find_first_not_of("0123456789") == std::string::npos;
        if (isIndex)
            path.emplace_back(static_cast<std::size_t>(std::stoull(part)));
        else
            path.emplace_back(part);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return path;
}

}  // namespace

// The message is written from the member, not from the parameter, which has been moved from by
// then. This depends on issues_ being declared before message_ in the class, since members are
// initialised in declaration order.
CommandValidationError::CommandValidationError(std::vector<SchemaIssue> issues)
    : issues_(std::move(issues)), message_(writePretty(toJson(issues_))) {}

const Schema& agentCommandSchema() {
    // Built on the first call and shared afterwards. Initialisation of a local static is
    // thread-safe, and the returned reference stays valid for the rest of the program's normal
    // run.
    static const Schema schema = buildCommandSchema();
    return schema;
}

Json validateAgentCommand(const Json& command) {
    SchemaResult result = agentCommandSchema().validate(command);
    if (!result.ok()) throw CommandValidationError(std::move(result.issues));
    if (result.value.value("type", "") == "previewOperations") {
        const bool document = result.value.contains("document");
        const bool path = result.value.contains("path");
        // Equal flags mean both were given or neither was. With both, the issue is placed at
        // `path`, the one too many; with neither, at `document`, the one absent.
        if (document == path) {
            throw CommandValidationError({{"custom", IssuePath{std::string(document ? "path" : "document")},
                                           std::string(kPreviewSourceMessage), Json::object()}});
        }
    }
    // The editor's working folder means nothing to an agent, so a relative
    // path is refused rather than resolved against it.
    std::vector<SchemaIssue> relative;
    // Both members are looked at before anything is thrown, so a renderDocument with path "a.json"
    // and outputPath "b.png" gets two issues in one answer. A command without one of these
    // members, such as saveDocument with no path, passes over it.
    for (const char* member : {"path", "outputPath"}) {
        const auto it = result.value.find(member);
        if (it == result.value.end() || !it->is_string()) continue;
        // What counts as absolute follows the platform: "/tmp/a.json" is absolute on Linux, but on
        // Windows a path also needs a root name such as a drive.
        if (std::filesystem::path(it->get_ref<const std::string&>()).is_absolute()) continue;
        relative.push_back(
            {"custom", IssuePath{std::string(member)}, std::string(kRelativePathMessage), Json::object()});
    }
    if (!relative.empty()) throw CommandValidationError(std::move(relative));
    // The preview document passed its field rules; its cross-references are
    // checked by the document's own gate, and it is kept in that gate's
    // normalised form.
    if (result.value.value("type", "") == "previewOperations" && result.value.contains("document")) {
        try {
            result.value["document"] = toJson(validateDocument(result.value["document"]));
        } catch (const DiagramValidationError& error) {
            // The issues are rebuilt rather than passed on, so that the agent gets the same error
            // type as for other bad commands, with paths it can follow from the command's root.
            std::vector<SchemaIssue> issues;
            for (const ValidationIssue& issue : error.issues()) {
                issues.push_back({issue.code, documentIssuePath(issue.path), issue.message, Json::object()});
            }
            throw CommandValidationError(std::move(issues));
        }
    }
    // The explicit move is needed: a member of a local object is not moved on return by itself,
    // and the command may hold a whole document.
    return std::move(result.value);
}

}  // namespace quillory
