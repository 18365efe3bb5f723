/*
 * Builds the list of tool definitions and looks up the input schema of a single tool. Names and
 * descriptions come from the tables here, while the schemas come from the editor's command schema,
 * exported as a union whose options are told apart by the constant of their `type`. For each row
 * of the tool table the matching option is copied, loses its tag and gains member descriptions,
 * path patterns and, for previews, a choice between two members. The finished array is built on
 * the first request and then shared, so lookups by name hand out references into it instead of
 * building anything again.
 */
#include "McpTools.h"

#include <algorithm>
#include <string>
#include <utility>

#include "agent/AgentCommandValidation.h"
#include "document/JsonSchemaExport.h"
#include "document/Schema.h"

namespace quillory {
namespace {

// One row of either table below. Both fields view string literals, so rows can be constexpr and
// own nothing.
struct ToolText {
    // In kTools this is the command's `type`, and a row finds its schema only by an exact match;
    // in kMembers it is the key of a property at the top level of a command.
    std::string_view name;
    std::string_view description;
};

// In the command table's order.
constexpr ToolText kTools[] = {
    {"getStatus",
     "Reports the editor's state: ready, the open document's path (null when it has none), its revision and whether "
     "it has unsaved changes. While dirty is true the person's work is never replaced: commands that would open, "
     "create or save to another file fail with UNSAVED_CHANGES until the person saves or discards it."},
    {"openDocument",
     "Opens a diagram file (.quillory.json) in the editor window, replacing the open document, and returns its "
     "summary: title, revision, nodes and edges. Set focus to false to leave the window alone. Fails with "
     "UNSAVED_CHANGES, opening nothing, while the open document has unsaved changes."},
    {"createDocument",
     "Creates a diagram file (overwriting any file at the path) with a title and optional nodes, edges and groups, "
     "lays it out when autoLayout is true, writes it and opens it. Nodes, edges and groups refer to each other by "
     "the IDs you give. A failure names the record that failed in details.path, such as edges.3.targetNodeId. "
     "Fails with UNSAVED_CHANGES, writing nothing, while the open document has unsaved changes. review: true adds "
     "the review of the new diagram."},
    {"getDocument",
     "Returns the summary of a diagram, opening it when it is not the open one; includeDocument adds the whole "
     "document record (positions, sizes, styles). While the open document has unsaved changes another file is read "
     "from disk without being opened."},
    {"applyOperations",
     "Changes a diagram with a batch of operations (add, update, move, delete, arrange, lay out), applied all "
     "together or not at all and saved at once. Pass expectedRevision, the revision you last read, so that a change "
     "made meanwhile is refused with REVISION_CONFLICT instead of overwritten; its details list what changed since "
     "and who changed it. Add review: true to get the metrics, review and findings of the result and reviewDelta "
     "(each metric before and after, findings that appeared and disappeared), measured as the canvas draws it, "
     "without an image. A file that is not the open one fails with UNSAVED_CHANGES while the open document has "
     "unsaved changes."},
    {"previewOperations",
     "Shows what a batch of operations would do to the document you give, or to the diagram file at path (read "
     "as getDocument reads it), without changing any file: returns the image, measured layout metrics, a short "
     "review and findings. A PNG given neither scale nor maxWidth/maxHeight is fitted into 1568 x 1568 pixels; give "
     "maxWidth and maxHeight for more (the result reports the scale used)."},
    {"renderDocument",
     "Renders a diagram file to a PNG or SVG image and returns it with measured layout metrics and a short review "
     "of its readability (crossings, overlaps, labels; a score from 0 to 100: Excellent from 90, Good from 75, "
     "Fair from 55), and findings: one per problem, naming the elements by ID and "
     "label, with a repair (operations for applyOperations) where a safe fix exists. Render after changing a "
     "diagram to see it. While the open document has unsaved changes another file is drawn from disk without being "
     "opened. A PNG given neither scale nor maxWidth/maxHeight is fitted into 1568 x 1568 pixels; give a scale (up "
     "to 8) or larger maxWidth and maxHeight to see more detail (the result reports the scale used)."},
    {"autoLayout",
     "Lays a diagram (or only the nodes named in nodeIds) out automatically, left to right or top to bottom, and "
     "saves it. Pass expectedRevision to avoid overwriting a change made meanwhile; review: true adds the review of "
     "the result and what the layout changed in it. A file that is not the open one fails with UNSAVED_CHANGES "
     "while the open document has unsaved changes."},
    {"saveDocument",
     "Saves the open document to its own path, or to a new path which then becomes its path. A new path fails with "
     "UNSAVED_CHANGES while the document has unsaved changes."},
    {"focusDocument",
     "Brings the editor window to the front with focus, opening the named diagram first (which fails with "
     "UNSAVED_CHANGES while the open document has unsaved changes)."},
    {"importDiagram",
     "Creates a diagram file from a Mermaid flowchart or Graphviz DOT text (overwriting any file at the path), laid "
     "out in the text's own direction or in layoutDirection, writes it and opens it (failing with "
     "UNSAVED_CHANGES while the open document has unsaved changes). A syntax error names its line and column."},
    {"exportDiagram",
     "Returns a diagram as a Mermaid flowchart or Graphviz DOT text, keeping node ids, labels, shapes, groups, edge "
     "labels and arrow directions."},
    {"getHistory",
     "Lists the steps that made each revision of the open diagram since it was opened: revision, kind (change, undo "
     "or redo), source (\"person\" or the agent's name), the intent given with the batch, the time and the changed "
     "node, edge and group IDs."},
    {"getChanges",
     "Answers what changed in a diagram since sinceRevision (a revision still in its undo history): the nodes, edges "
     "and groups added, removed or changed, a changed one field by field (before and after), with the steps that "
     "made the changes and who made them. Use it after REVISION_CONFLICT, or to see what the person did."},
};

// Descriptions of the members that recur across commands.
constexpr ToolText kMembers[] = {
    {"path", "Absolute path of the diagram file (.quillory.json); a relative path is refused."},
    {"expectedRevision",
     "The document revision your last result showed; if the document has changed since, nothing is applied and the "
     "call fails with REVISION_CONFLICT."},
    {"operations", "Operations applied in order, all together or not at all; each is tagged by its type."},
    {"maxWidth", "Largest PNG width in pixels: the scale is lowered to fit, never raised."},
    {"maxHeight", "Largest PNG height in pixels: the scale is lowered to fit, never raised."},
    {"focusNodeIds",
     "Draw only the area around these nodes (their boxes and the bends of the connectors between them, plus the "
     "margin), to look closely at one part of a large diagram."},
    {"review",
     "true: answer also with metrics, review and findings of the result and reviewDelta against the document "
     "before the batch."},
    {"agentName",
     "Your name, recorded as the source of the change and shown in the editor's status line; defaults to the MCP "
     "client's name."},
    {"intent", "What the change is for, in a few words; recorded with the step (see getHistory)."},
    {"sinceRevision", "A revision of the diagram still in its undo history, such as the one your last result showed."},
};

// Kept out of kMembers because only the image tools get this text: the temporary file it speaks of
// is made by callTool, which does so for those tools alone.
constexpr std::string_view kOutputPathDescription =
    "Absolute path of the image file to write. When left out the image goes to a private temporary file that is "
    "removed after answering; the image itself is returned either way.";

// An absolute path after the leading white space the editor trims.
constexpr std::string_view kAbsolutePathPattern = "^\\s*/";

// The option of the command union whose `type` is `name`.
Json commandOption(const Json& commandUnion, std::string_view name) {
    // `at` throws when the exported schema has no `oneOf`, or an option has no `properties` or
    // `type`, so a change in the shape of the export shows up as an exception while the
    // definitions are built.
    for (const Json& option : commandUnion.at("oneOf")) {
        if (option.at("properties").at("type").value("const", "") == name) return option;
    }
    // Null means that no option carries this name. inputSchemaFor does not test for it, so each
    // name in kTools has to be a command type in the union.
    return Json();
}

// The command's record without its tag: the tool's name says it.
Json inputSchemaFor(const Json& commandUnion, std::string_view name) {
    // A copy of the option, so the edits below leave the shared union as it was for the next tool.
    Json schema = commandOption(commandUnion, name);
    // callTool sets `type` from the tool name itself, overwriting whatever the arguments hold, so
    // the agent is not asked for it. The entry in `required` has to go too, or the schema would
    // demand a member it no longer describes.
    schema["properties"].erase("type");
    Json required = Json::array();
    // Rebuilds the list without the members the server supplies. For renderDocument, a list of
    // type, path and outputPath would come out as path alone; an option with no `required` at all
    // is read as an empty list.
    for (const Json& member : schema.value("required", Json::array())) {
        if (member == "type") continue;
        // callTool fills a missing outputPath with a file in a temporary folder, so the agent may
        // omit it even where the editor's command demands it.
        if (isImageTool(name) && member == "outputPath") continue;
        required.push_back(member);
    }
    // Some JSON Schema drafts, draft 4 among them, do not allow an empty `required` array, so the
    // keyword is dropped when nothing is left in it.
    if (required.empty())
        schema.erase("required");
    else
        schema["required"] = std::move(required);
    // Replaces or adds the description of each known member the command has at its top level;
    // members nested deeper keep what the export gave them.
    for (const ToolText& member : kMembers) {
        if (schema["properties"].contains(member.name)) {
            // operator[] would create a missing property, which is why the `contains` test comes
            // first: without it every tool would seem to accept every member in the table.
            schema["properties"][std::string(member.name)]["description"] = member.description;
        }
    }
    // No presence test here, unlike the loop above, so outputPath appears in the schema of an
    // image tool even if the export left it out.
    if (isImageTool(name)) schema["properties"]["outputPath"]["description"] = kOutputPathDescription;
    // A preview is of the document given or of the file at the path, not both.
    if (name == "previewOperations") {
        // oneOf accepts exactly one matching branch: a call with both `document` and `path`
        // matches two and one with neither matches none, so both are invalid.
        schema["oneOf"] = Json::array({{{"required", {"document"}}}, {{"required", {"path"}}}});
    }
    // The editor refuses relative paths; the pattern says so before a call.
    for (const char* member : {"path", "outputPath"}) {
        // With this pattern "/tmp/a.quillory.json" passes, also with spaces in front, while
        // "a.quillory.json" and "~/a.quillory.json" do not.
        if (schema["properties"].contains(member)) schema["properties"][member]["pattern"] = kAbsolutePathPattern;
    }
    return schema;
}

// Exports the command schema once and cuts all the tool schemas from that one union. The order of
// kTools becomes the order of the result.
Json buildDefinitions() {
    const Json commandUnion = toJsonSchema(agentCommandSchema());
    Json tools = Json::array();
    for (const ToolText& tool : kTools) {
        // The tool name serves both as the published name and as the key into the union, so
        // renaming a tool here without renaming its command breaks the lookup.
        tools.push_back({{"name", tool.name},
                         {"description", tool.description},
                         {"inputSchema", inputSchemaFor(commandUnion, tool.name)}});
    }
    return tools;
}

}  // namespace

// Shared by the schema and the call: a name added here loses outputPath from its required members,
// and callTool then gives it a temporary file when needed and tries to attach the image to the
// result.
bool isImageTool(std::string_view name) { return name == "renderDocument" || name == "previewOperations"; }

const Json& mcpToolDefinitions() {
    // Initialised once, on the first call, which C++ guarantees even when threads race for it. The
    // reference returned stays valid until the program's statics are destroyed.
    static const Json definitions = buildDefinitions();
    return definitions;
}

const Json& mcpToolInputSchema(std::string_view name) {
    // A static null, so that an unknown name can also be answered with a reference; callers tell
    // it apart with is_null().
    static const Json none;
    for (const Json& tool : mcpToolDefinitions()) {
        // Refers into the static definitions, not into a temporary, so the schema may be kept
        // after the call.
        if (tool.at("name") == name) return tool.at("inputSchema");
    }
    return none;
}

}  // namespace quillory
