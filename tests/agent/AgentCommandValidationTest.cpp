/*
 * Exercises validateAgentCommand from both sides: a bad command must throw CommandValidationError
 * with issues that carry a code and a path counted from the command's root, and a good one must
 * come back as a normalised copy. Two table types drive most of this. Rows of RejectedCase are
 * matched by path and code among the reported issues, while rows of AcceptedCase are compared with
 * the whole returned command. The other tests pin what the tables leave open: the issue count, the
 * message text, the listed values and cross-references inside an embedded document. The tests
 * share no state, only small builders of input.
 */
#include "agent/AgentCommandValidation.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/DocumentFactory.h"
#include "document/DocumentJson.h"
#include "document/JsonText.h"

namespace quillory {
namespace {

// Malformed text throws from here, before the validator sees anything, so a typo in a table's JSON
// ends the test with an exception and doesn't pass for a rejection.
Json parse(const std::string& text) { return Json::parse(text); }

// Turns an issue path into compact JSON so that it can be compared as plain text: the keys and
// index nodes, 0, label become ["nodes",0,"label"]. Keys come out quoted and indexes bare, so a
// key "0" and an index 0 stay distinct.
std::string pathText(const IssuePath& path) {
    // Starting from an array matters for an issue on the command itself: its empty path gives
    // "[]", where a default Json would give "null".
    Json out = Json::array();
    for (const PathElement& element : path) {
        // An element holds either a key or an index. get_if yields null for an index, which sends
        // it to the std::get branch.
        if (const auto* key = std::get_if<std::string>(&element))
            out.push_back(*key);
        else
            out.push_back(std::get<std::size_t>(element));
    }
    return out.dump();
}

// Builds a list of identical minimal addNode operations. Callers vary only the count: 1 is a valid
// filler where another member is under test, and 1001 goes over the batch limit.
Json operations(std::size_t count) {
    Json list = Json::array();
    // The double braces around label make a JSON object with one member; a single pair of braces
    // would make the two-element list ["label","N"].
    for (std::size_t i = 0; i < count; ++i) list.push_back({{"type", "addNode"}, {"node", {{"label", "N"}}}});
    return list;
}

// The parentheses pick the constructor that repeats a character. The text is plain ASCII, so its
// length is the same in bytes and in characters.
std::string longText(std::size_t length) { return std::string(length, 'a'); }

// A command that must be refused, with one issue that must be among those reported. Further issues
// are allowed, so a row need not be valid in its other members.
struct RejectedCase {
    std::string name;
    // May be something other than an object: the first rows use null and a list.
    Json command;
    std::string code;  // of the issue expected at `path`
    // Compared with the output of pathText, so it has to be written without spaces between
    // elements.
    std::string path;  // JSON list text
};

TEST(AgentCommandValidation, RejectsWithIssuesLocatedFromTheCommandRoot) {
    // Rows sit just past a limit where there is one: 32001 characters for a path, 1001 for a
    // title, 1001 node inputs, scale 8.5, height 16385. A missing member counts as invalid_type,
    // as does a fraction where a whole number is wanted, while blank text is too_small because
    // spaces don't count. Handles are not trimmed, so " top " is an invalid_value. A preview needs
    // a document or a path but not both: with neither, the custom issue is placed on document, and
    // with both, on path.
    const std::vector<RejectedCase> cases = {
        {"null command", Json(), "invalid_type", "[]"},
        {"list command", parse("[1]"), "invalid_type", "[]"},
        {"missing type", parse(R"({"path":"/a"})"), "invalid_union", R"(["type"])"},
        {"unknown type", parse(R"({"type":"deleteEverything"})"), "invalid_union", R"(["type"])"},
        {"path of spaces", parse(R"({"type":"openDocument","path":"   "})"), "too_small", R"(["path"])"},
        {"path missing", parse(R"({"type":"getDocument"})"), "invalid_type", R"(["path"])"},
        {"path not text", parse(R"({"type":"getDocument","path":7})"), "invalid_type", R"(["path"])"},
        {"path too long", Json{{"type", "getDocument"}, {"path", longText(32001)}}, "too_big", R"(["path"])"},
        {"focus not boolean", parse(R"({"type":"openDocument","path":"/a","focus":"no"})"), "invalid_type",
         R"(["focus"])"},
        {"title blank", parse(R"({"type":"createDocument","path":"/a","title":"  "})"), "too_small", R"(["title"])"},
        {"title missing", parse(R"({"type":"createDocument","path":"/a"})"), "invalid_type", R"(["title"])"},
        {"title too long", Json{{"type", "createDocument"}, {"path", "/a"}, {"title", longText(1001)}}, "too_big",
         R"(["title"])"},
        {"description too long",
         Json{{"type", "createDocument"}, {"path", "/a"}, {"title", "T"}, {"description", longText(10001)}}, "too_big",
         R"(["description"])"},
        {"node input without label", parse(R"({"type":"createDocument","path":"/a","title":"T","nodes":[{}]})"),
         "invalid_type", R"(["nodes",0,"label"])"},
        {"node input with a bad size",
         parse(
             R"({"type":"createDocument","path":"/a","title":"T","nodes":[{"label":"A","size":{"width":0,"height":5}}]})"),
         "too_small", R"(["nodes",0,"size","width"])"},
        {"too many node inputs",
         Json{{"type", "createDocument"},
              {"path", "/a"},
              {"title", "T"},
              {"nodes", Json(std::vector<Json>(1001, Json{{"label", "n"}}))}},
         "too_big", R"(["nodes"])"},
        {"edge input with a bad direction",
         parse(R"({"type":"createDocument","path":"/a","title":"T","edges":[{"direction":"sideways"}]})"),
         "invalid_value", R"(["edges",0,"direction"])"},
        {"layout direction", parse(R"({"type":"createDocument","path":"/a","title":"T","layoutDirection":"UP"})"),
         "invalid_value", R"(["layoutDirection"])"},
        {"theme", parse(R"({"type":"createDocument","path":"/a","title":"T","theme":"sepia"})"), "invalid_value",
         R"(["theme"])"},
        {"custom background without colour",
         parse(R"({"type":"createDocument","path":"/a","title":"T","background":{"type":"custom"}})"), "invalid_type",
         R"(["background","color"])"},
        {"no operations", parse(R"({"type":"applyOperations","path":"/a","operations":[]})"), "too_small",
         R"(["operations"])"},
        {"1001 operations", Json{{"type", "applyOperations"}, {"path", "/a"}, {"operations", operations(1001)}},
         "too_big", R"(["operations"])"},
        {"operation field",
         Json{{"type", "applyOperations"},
              {"path", "/a"},
              {"operations", Json::array({operations(1)[0], operations(1)[0],
                                          Json{{"type", "addNode"}, {"node", {{"label", longText(1001)}}}}})}},
         "too_big", R"(["operations",2,"node","label"])"},
        {"unknown operation type", parse(R"({"type":"applyOperations","path":"/a","operations":[{"type":"explode"}]})"),
         "invalid_union", R"(["operations",0,"type"])"},
        {"negative expected revision",
         Json{{"type", "applyOperations"}, {"path", "/a"}, {"expectedRevision", -1}, {"operations", operations(1)}},
         "too_small", R"(["expectedRevision"])"},
        {"fractional expected revision", Json{{"type", "autoLayout"}, {"path", "/a"}, {"expectedRevision", 1.5}},
         "invalid_type", R"(["expectedRevision"])"},
        {"negative node spacing", parse(R"({"type":"autoLayout","path":"/a","nodeSpacing":-1})"), "too_small",
         R"(["nodeSpacing"])"},
        {"negative layer spacing", parse(R"({"type":"autoLayout","path":"/a","layerSpacing":-0.5})"), "too_small",
         R"(["layerSpacing"])"},
        {"empty node ID", parse(R"({"type":"autoLayout","path":"/a","nodeIds":["n",""]})"), "too_small",
         R"(["nodeIds",1])"},
        {"render without format", parse(R"({"type":"renderDocument","path":"/a","outputPath":"/o.png"})"),
         "invalid_type", R"(["format"])"},
        {"render scale zero",
         parse(R"({"type":"renderDocument","path":"/a","format":"png","outputPath":"/o","scale":0})"), "too_small",
         R"(["scale"])"},
        {"render scale above 8",
         parse(R"({"type":"renderDocument","path":"/a","format":"png","outputPath":"/o","scale":8.5})"), "too_big",
         R"(["scale"])"},
        {"render output path blank", parse(R"({"type":"renderDocument","path":"/a","format":"svg","outputPath":" "})"),
         "too_small", R"(["outputPath"])"},
        {"preview format", parse(R"({"type":"previewOperations","format":"gif"})"), "invalid_value", R"(["format"])"},
        {"save path blank", parse(R"({"type":"saveDocument","path":""})"), "too_small", R"(["path"])"},
        {"relative path", parse(R"({"type":"openDocument","path":"plans/a.quillory.json"})"), "custom", R"(["path"])"},
        {"relative output path",
         parse(R"({"type":"renderDocument","path":"/a","format":"png","outputPath":"out.png"})"), "custom",
         R"(["outputPath"])"},
        {"render width zero",
         parse(R"({"type":"renderDocument","path":"/a","format":"png","outputPath":"/o","maxWidth":0})"), "too_small",
         R"(["maxWidth"])"},
        {"render height beyond the raster side",
         parse(R"({"type":"renderDocument","path":"/a","format":"png","outputPath":"/o","maxHeight":16385})"),
         "too_big", R"(["maxHeight"])"},
        {"preview width fractional", parse(R"({"type":"previewOperations","outputPath":"/o","maxWidth":100.5})"),
         "invalid_type", R"(["maxWidth"])"},
        {"added edge with a side that names no handle", parse(R"({"type":"applyOperations","path":"/a",
                   "operations":[{"type":"addEdge","edge":{"sourceNodeId":"a","targetNodeId":"b","sourceHandle":"east"}}]})"),
         "invalid_value", R"(["operations",0,"edge","sourceHandle"])"},
        {"patched side with spaces", parse(R"({"type":"applyOperations","path":"/a",
                   "operations":[{"type":"updateEdge","edgeId":"e","patch":{"targetHandle":" top "}}]})"),
         "invalid_value", R"(["operations",0,"patch","targetHandle"])"},
        {"created edge with a side that names no handle",
         parse(R"({"type":"createDocument","path":"/a","title":"T","edges":[{"targetHandle":"center"}]})"),
         "invalid_value", R"(["edges",0,"targetHandle"])"},
        {"preview of nothing",
         parse(R"({"type":"previewOperations","outputPath":"/o","operations":[{"type":"deleteNode","nodeId":"n"}]})"),
         "custom", R"(["document"])"},
        {"preview of a document and a path",
         Json{{"type", "previewOperations"},
              {"document", toJson(newDocument({.title = "T"}))},
              {"path", "/a"},
              {"outputPath", "/o"},
              {"operations", operations(1)}},
         "custom", R"(["path"])"},
        {"focus path blank", parse(R"({"type":"focusDocument","path":" \t"})"), "too_small", R"(["path"])"},
    };
    for (const RejectedCase& c : cases) {
        // Adds the row's name to failures raised in this pass of the loop; without it they would
        // all point to the same few lines.
        SCOPED_TRACE(c.name);
        try {
            validateAgentCommand(c.command);
            // Non-fatal, so the remaining rows still run. An exception of another type is not
            // caught below and would end the whole test.
            ADD_FAILURE() << "accepted";
        } catch (const CommandValidationError& error) {
            // The expected issue may stand anywhere in the list. The preview row with format gif,
            // for example, gives neither an output path nor operations.
            bool found = false;
            for (const SchemaIssue& issue : error.issues()) {
                // Path and code must match on the same issue; the right code at another path
                // doesn't count.
                if (pathText(issue.path) == c.path && issue.code == c.code) found = true;
            }
            // The message holds the issues as JSON, so a failed row shows what was reported
            // instead.
            EXPECT_TRUE(found) << error.message();
            EXPECT_EQ(error.name(), "CommandValidationError");
        }
    }
}

// One command with three separate faults, a blank path, an empty title and a node without a label,
// shows that validation goes on after the first fault and collects them all.
TEST(AgentCommandValidation, ReportsEveryIssueAsIndentedJson) {
    try {
        validateAgentCommand(parse(R"({"type":"createDocument","path":" ","title":"","nodes":[{}]})"));
        FAIL() << "accepted";
    } catch (const CommandValidationError& error) {
        // The exact count also rules out a second issue for the same fault, such as a blank path
        // being reported as relative too.
        ASSERT_EQ(error.issues().size(), 3u);
        const Json issues = Json::parse(error.message());
        ASSERT_TRUE(issues.is_array());
        // Parsing the message and writing it again must give the same characters, which fixes the
        // indentation as well as the content.
        EXPECT_EQ(error.message(), writePretty(issues));
        // From here on the order of issues matters: path first, then title, then the node's label.
        EXPECT_EQ(issues[0]["path"], Json::parse(R"(["path"])"));
        EXPECT_EQ(issues[1]["message"], "Title cannot be empty");
        EXPECT_EQ(issues[2]["path"], Json::parse(R"(["nodes",0,"label"])"));
        for (const Json& issue : issues) {
            EXPECT_TRUE(issue.contains("code"));
            EXPECT_TRUE(issue.contains("message"));
        }
    }
}

// A command that must pass, with the full result. A default that is missing, or an unknown member
// that is left in, makes the comparison fail.
struct AcceptedCase {
    std::string name;
    Json command;
    Json expected;  // the normalised command, exactly
};

TEST(AgentCommandValidation, NormalisesTrimsDefaultsAndDropsUnknownMembers) {
    // These rows show the accepted side of the limits: "/" plus 31999 characters makes a path of
    // exactly 32000, scale may be 8, and pixel bounds may be 1 and 16384. The path with leading
    // spaces passes, so the check for an absolute path looks at the trimmed text. Defaults are
    // filled in for some members only: createDocument gains a direction, theme and background but
    // no description, and saveDocument without a path stays without one. Node spacing of 1500 is
    // returned as given, not clamped.
    const std::vector<AcceptedCase> cases = {
        {"get status drops extras", parse(R"({"type":"getStatus","verbose":true})"), parse(R"({"type":"getStatus"})")},
        {"paths trimmed", parse(R"({"type":"openDocument","path":"  /tmp/a.quillory.json \n","focus":false})"),
         parse(R"({"type":"openDocument","path":"/tmp/a.quillory.json","focus":false})")},
        {"create defaults", parse(R"({"type":"createDocument","path":"/a","title":"  Plan  "})"),
         parse(R"({"type":"createDocument","path":"/a","title":"Plan","layoutDirection":"RIGHT","theme":"light",
                   "background":{"type":"transparent"}})")},
        {"auto layout default direction, spacing beyond the layout's own limit",
         parse(R"({"type":"autoLayout","path":"/a","nodeSpacing":1500})"),
         parse(R"({"type":"autoLayout","path":"/a","direction":"RIGHT","nodeSpacing":1500})")},
        {"render largest scale",
         parse(R"({"type":"renderDocument","path":"/a","format":"png","outputPath":"/o","scale":8})"),
         parse(R"({"type":"renderDocument","path":"/a","format":"png","outputPath":"/o","scale":8})")},
        {"save without path", parse(R"({"type":"saveDocument"})"), parse(R"({"type":"saveDocument"})")},
        {"path at the length limit", Json{{"type", "focusDocument"}, {"path", "/" + longText(31999)}},
         Json{{"type", "focusDocument"}, {"path", "/" + longText(31999)}}},
        {"render bounded in pixels",
         parse(R"({"type":"renderDocument","path":"/a","format":"png","outputPath":"/o","maxWidth":1,
                   "maxHeight":16384})"),
         parse(R"({"type":"renderDocument","path":"/a","format":"png","outputPath":"/o","maxWidth":1,
                   "maxHeight":16384})")},
        {"every side with and without the handle's kind", parse(R"({"type":"applyOperations","path":"/a","operations":[
                   {"type":"updateEdge","edgeId":"e","patch":{"sourceHandle":"left-source","targetHandle":"top"}},
                   {"type":"updateEdge","edgeId":"e","patch":{"sourceHandle":"bottom","targetHandle":"right-target"}}]})"),
         parse(R"({"type":"applyOperations","path":"/a","operations":[
                   {"type":"updateEdge","edgeId":"e","patch":{"sourceHandle":"left-source","targetHandle":"top"}},
                   {"type":"updateEdge","edgeId":"e","patch":{"sourceHandle":"bottom","targetHandle":"right-target"}}]})")},
    };
    for (const AcceptedCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A refusal throws, and nothing here catches it, so one refused row ends the test before
        // the later rows run.
        EXPECT_EQ(validateAgentCommand(c.command), c.expected);
    }
}

// The code custom is shared with the preview rules on document and path, so the message is what
// tells a caller that the path was relative.
TEST(AgentCommandValidation, ARelativePathIsRefusedSayingAnAbsoluteOneIsNeeded) {
    try {
        validateAgentCommand(parse(R"({"type":"getDocument","path":"a.quillory.json"})"));
        ADD_FAILURE() << "accepted";
    } catch (const CommandValidationError& error) {
        // Stops before issues()[0] is read from an empty list.
        ASSERT_EQ(error.issues().size(), 1u);
        EXPECT_EQ(error.issues()[0].message, kRelativePathMessage);
    }
}

// A side that names no handle is refused with the sides there are.
TEST(AgentCommandValidation, AnUnknownHandleListsTheAllowedSides) {
    try {
        // The operation is valid apart from the handle, so a single issue is expected.
        validateAgentCommand(parse(R"({"type":"applyOperations","path":"/a",
            "operations":[{"type":"updateEdge","edgeId":"e","patch":{"sourceHandle":"east"}}]})"));
        ADD_FAILURE() << "accepted";
    } catch (const CommandValidationError& error) {
        ASSERT_EQ(error.issues().size(), 1u);
        // If the issue carries no values, the fallback is null and the comparison fails with a
        // readable difference.
        const Json values = error.issues()[0].params.value("values", Json());
        // Four sides in three forms each, bare, -source and -target, make twelve names. List order
        // counts in the comparison. The -target names are offered although the refused member is
        // sourceHandle.
        EXPECT_EQ(values, parse(R"(["top","top-source","top-target","right","right-source","right-target","bottom",
                                     "bottom-source","bottom-target","left","left-source","left-target"])"));
    }
}

// Returns a document as JSON with exactly one fault: an edge that points to a node that doesn't
// exist. The test can repair it by changing that one member.
Json previewDocument() {
    Document document = newDocument({.title = "Preview"});
    // Looked for again after validation, to show that the embedded document's revision is kept.
    document.revision = 3;
    document.nodes.push_back(std::make_shared<DiagramNode>(newNode(NewNodeFields{.label = "A", .id = "a"})));
    // The edge starts and ends at node a, so one node is enough for both references to be valid.
    document.edges.push_back(
        std::make_shared<DiagramEdge>(newEdge(NewEdgeFields{.id = "e", .sourceNodeId = "a", .targetNodeId = "a"})));
    Json json = toJson(document);
    // Changed after conversion, so the target is the only thing wrong; sourceNodeId still names
    // node a.
    json["edges"][0]["targetNodeId"] = "missing";
    return json;
}

// Runs the same command twice, broken and then repaired, so the dangling reference is shown to be
// the sole reason for the refusal.
TEST(AgentCommandValidation, PreviewDocumentCrossReferencesAreCommandIssues) {
    const Json command = {{"type", "previewOperations"},
                          {"document", previewDocument()},
                          {"operations", operations(1)},
                          {"outputPath", "/tmp/out.png"}};
    try {
        validateAgentCommand(command);
        FAIL() << "accepted";
    } catch (const CommandValidationError& error) {
        ASSERT_EQ(error.issues().size(), 1u) << error.message();
        // Within the document the path would be edges, 0, targetNodeId; the leading "document"
        // shows that it is counted from the command's root.
        EXPECT_EQ(pathText(error.issues()[0].path), R"(["document","edges",0,"targetNodeId"])");
    }

    // Works on a copy, because command is const.
    Json valid = command;
    valid["document"]["edges"][0]["targetNodeId"] = "a";
    const Json normalised = validateAgentCommand(valid);
    // The command names no format, so png is the default filled in by validation.
    EXPECT_EQ(normalised["format"], "png");
    EXPECT_EQ(normalised["document"]["revision"], 3);
    // previewDocument sets no size on its node, yet the normalised document carries 180 by 90.
    EXPECT_EQ(normalised["document"]["nodes"][0]["size"], parse(R"({"width":180,"height":90})"));
}

// Who sends a batch, why, and whether it wants the review: on the three
// batch commands only; and the two history commands.
TEST(AgentCommandValidation, BatchAuthorsAndTheHistoryCommands) {
    // The author members are tried on autoLayout and applyOperations here and on createDocument in
    // the accepted rows. An absent sinceRevision is an invalid_type and -1 is too_small, while 0
    // is accepted below.
    const std::vector<RejectedCase> rejected = {
        {"review not boolean", parse(R"({"type":"autoLayout","path":"/a","review":"yes"})"), "invalid_type",
         R"(["review"])"},
        {"agent name blank", parse(R"({"type":"autoLayout","path":"/a","agentName":"  "})"), "too_small",
         R"(["agentName"])"},
        {"agent name too long", Json{{"type", "autoLayout"}, {"path", "/a"}, {"agentName", longText(201)}}, "too_big",
         R"(["agentName"])"},
        {"intent too long",
         Json{{"type", "applyOperations"}, {"path", "/a"}, {"operations", operations(1)}, {"intent", longText(2001)}},
         "too_big", R"(["intent"])"},
        {"history without path", parse(R"({"type":"getHistory"})"), "invalid_type", R"(["path"])"},
        {"changes without revision", parse(R"({"type":"getChanges","path":"/a"})"), "invalid_type",
         R"(["sinceRevision"])"},
        {"changes since a negative revision", parse(R"({"type":"getChanges","path":"/a","sinceRevision":-1})"),
         "too_small", R"(["sinceRevision"])"},
    };
    for (const RejectedCase& c : rejected) {
        SCOPED_TRACE(c.name);
        try {
            validateAgentCommand(c.command);
            ADD_FAILURE() << "accepted";
        } catch (const CommandValidationError& error) {
            bool found = false;
            for (const SchemaIssue& issue : error.issues()) {
                // Same matching rule as in the first test: one issue has to carry both the path
                // and the code.
                if (pathText(issue.path) == c.path && issue.code == c.code) found = true;
            }
            EXPECT_TRUE(found) << error.message();
        }
    }
    // agentName is trimmed but intent keeps its spaces, so " planner " becomes "planner" and "
    // draft " stays. On getDocument the author members are dropped silently, like unknown ones,
    // and don't cause a refusal.
    const std::vector<AcceptedCase> accepted = {
        {"name trimmed, intent kept as written",
         parse(R"({"type":"createDocument","path":"/a","title":"T","agentName":" planner ","intent":" draft ",
                   "review":true})"),
         parse(R"({"type":"createDocument","path":"/a","title":"T","layoutDirection":"RIGHT","theme":"light",
                   "background":{"type":"transparent"},"review":true,"agentName":"planner","intent":" draft "})")},
        {"not on other commands", parse(R"({"type":"getDocument","path":"/a","agentName":"planner","review":true})"),
         parse(R"({"type":"getDocument","path":"/a"})")},
        {"history", parse(R"({"type":"getHistory","path":" /a "})"), parse(R"({"type":"getHistory","path":"/a"})")},
        {"changes", parse(R"({"type":"getChanges","path":"/a","sinceRevision":0})"),
         parse(R"({"type":"getChanges","path":"/a","sinceRevision":0})")},
    };
    for (const AcceptedCase& c : accepted) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(validateAgentCommand(c.command), c.expected);
    }
}

}  // namespace
}  // namespace quillory
