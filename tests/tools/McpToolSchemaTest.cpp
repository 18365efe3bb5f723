/*
 * Holds the JSON Schemas published for the tools to the verdicts of the editor's own command
 * validator. Each table row pairs a tool's arguments with one expected verdict and goes down two
 * paths: editorAccepts turns the arguments into a command and asks the validator, while
 * SchemaChecker interprets the published schema keyword by keyword. A second test matches the tool
 * list with the command union, and a third compares schemas exported from small hand-built rules
 * with literal JSON.
 */
#include "McpTools.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "agent/AgentCommandValidation.h"
#include "document/JsonSchemaExport.h"
#include "document/Schema.h"

namespace quillory {
namespace {

// A checker for the part of JSON Schema the generator writes: type, enum,
// const, string and list lengths, pattern, numeric bounds, items,
// properties, required, oneOf and anyOf. Formats are annotations only.
class SchemaChecker {
public:
    // Every keyword present can only narrow the result, so an empty schema accepts any value. The
    // string, number, list and object rules apply only to a value of that kind: null against
    // {"type":["number","null"],"minimum":0} passes the type check and never meets the minimum.
    // Nested schemas come back here through items, properties, oneOf and anyOf.
    bool accepts(const Json& schema, const Json& value) const {
        if (schema.contains("type") && !typeMatches(schema.at("type"), value)) return false;
        if (const auto values = schema.find("enum"); values != schema.end()) {
            if (std::find(values->begin(), values->end(), value) == values->end()) return false;
        }
        if (const auto constant = schema.find("const"); constant != schema.end() && *constant != value) return false;
        if (value.is_string() && !stringMatches(schema, value.get<std::string>())) return false;
        if (value.is_number() && !numberMatches(schema, value.get<double>())) return false;
        if (value.is_array() && !arrayMatches(schema, value)) return false;
        if (value.is_object() && !objectMatches(schema, value)) return false;
        if (const auto options = schema.find("oneOf"); options != schema.end()) {
            // All options are tried, because two matches are as wrong as none. With the "kind"
            // union exported further down, {"kind":"one"} counts 1 and passes, while
            // {"kind":"two"} fails the const, counts 0 and is refused.
            int matches = 0;
            for (const Json& option : *options) matches += accepts(option, value) ? 1 : 0;
            if (matches != 1) return false;
        }
        if (const auto options = schema.find("anyOf"); options != schema.end()) {
            bool any = false;
            for (const Json& option : *options) any = any || accepts(option, value);
            if (!any) return false;
        }
        return true;
    }

private:
    static bool oneType(const std::string& type, const Json& value) {
        if (type == "string") return value.is_string();
        if (type == "boolean") return value.is_boolean();
        if (type == "object") return value.is_object();
        if (type == "array") return value.is_array();
        if (type == "null") return value.is_null();
        if (type == "number") return value.is_number();
        // JSON Schema judges an integer by value, not by spelling, so 2.0 counts as one though it
        // parses as a float, while 1.5 truncates to 1 and is refused.
        if (type == "integer") {
            return value.is_number_integer() ||
                   (value.is_number_float() && std::trunc(value.get<double>()) == value.get<double>());
        }
        // A type name not handled above fails the running test outright. Returning false alone
        // would go unnoticed in a row that expects a refusal.
        ADD_FAILURE() << "unexpected type " << type;
        return false;
    }

    static bool typeMatches(const Json& type, const Json& value) {
        if (type.is_string()) return oneType(type.get<std::string>(), value);
        for (const Json& entry : type) {
            if (oneType(entry.get<std::string>(), value)) return true;
        }
        return false;
    }

    // JSON Schema counts characters where std::string::size() counts bytes. UTF-8 continuation
    // bytes start with the bits 10, so skipping them leaves one byte per character: U+00E9 is
    // stored as C3 A9, only C3 is counted, and the length is 1.
    static std::size_t codePoints(const std::string& text) {
        std::size_t count = 0;
        for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
        return count;
    }

    static bool stringMatches(const Json& schema, const std::string& text) {
        const std::size_t length = codePoints(text);
        if (schema.contains("minLength") && length < schema.at("minLength").get<std::size_t>()) return false;
        if (schema.contains("maxLength") && length > schema.at("maxLength").get<std::size_t>()) return false;
        // The one pattern generated: a character that is not white space.
        if (const auto pattern = schema.find("pattern"); pattern != schema.end()) {
            // The next line can test for this one pattern only. Another one would be judged by the
            // wrong rule, so it is reported even when the verdict happens to match.
            EXPECT_EQ(*pattern, "\\S");
            // A pattern is searched for, not matched against the whole text, so one visible
            // character is enough: " a " passes, while "   " and the empty string have none and
            // fail.
            if (text.find_first_not_of(" \t\r\n\v\f") == std::string::npos) return false;
        }
        return true;
    }

    // minimum 0 lets 0 through, exclusiveMinimum 0 does not. Comparing as doubles still works at
    // the exported integer limit of 9007199254740991: that value and its neighbour
    // 9007199254740992 are both exact, so the first integer out of range is refused.
    static bool numberMatches(const Json& schema, double value) {
        if (schema.contains("minimum") && value < schema.at("minimum").get<double>()) return false;
        if (schema.contains("maximum") && value > schema.at("maximum").get<double>()) return false;
        if (schema.contains("exclusiveMinimum") && value <= schema.at("exclusiveMinimum").get<double>()) return false;
        if (schema.contains("exclusiveMaximum") && value >= schema.at("exclusiveMaximum").get<double>()) return false;
        return true;
    }

    bool arrayMatches(const Json& schema, const Json& value) const {
        if (schema.contains("minItems") && value.size() < schema.at("minItems").get<std::size_t>()) return false;
        if (schema.contains("maxItems") && value.size() > schema.at("maxItems").get<std::size_t>()) return false;
        if (const auto items = schema.find("items"); items != schema.end()) {
            for (const Json& item : value) {
                if (!accepts(*items, item)) return false;
            }
        }
        return true;
    }

    // A member without a rule under properties does not fail the value, as with the stray one in a
    // getStatus row. An optional member is judged only when present, because the second loop runs
    // over the value and not over the schema.
    bool objectMatches(const Json& schema, const Json& value) const {
        // Without the keyword, value() gives an empty list and nothing is demanded. Only presence
        // counts: a required member set to null gets past this loop and is left to its own rule.
        for (const Json& name : schema.value("required", Json::array())) {
            if (!value.contains(name.get<std::string>())) return false;
        }
        if (const auto properties = schema.find("properties"); properties != schema.end()) {
            for (const auto& [name, member] : value.items()) {
                if (const auto rule = properties->find(name); rule != properties->end() && !accepts(*rule, member)) {
                    return false;
                }
            }
        }
        return true;
    }
};

// The arguments are taken by value so that the members added here stay out of the caller's copy,
// which the schema checker must see as an agent would send it. Only CommandValidationError counts
// as a refusal; another exception leaves the function and fails the test instead of passing for an
// expected false.
bool editorAccepts(const std::string& tool, Json arguments) {
    arguments["type"] = tool;
    // The server fills in an image path the agent left out.
    if (isImageTool(tool) && !arguments.contains("outputPath")) arguments["outputPath"] = "/tmp/image.png";
    try {
        validateAgentCommand(arguments);
        return true;
    } catch (const CommandValidationError&) {
        return false;
    }
}

// Complete enough for both sides to accept, as the valid previewOperations row needs. Rows with a
// bad format or no operations reuse it so that the document is not the reason for their refusal.
// The deleteNode operations name its one node, node_a.
const char* const kDocument =
    R"({"schemaVersion":1,"id":"doc_1","title":"Plan","createdAt":"2024-01-01T00:00:00.000Z",)"
    R"("updatedAt":"2024-01-01T00:00:00.000Z","revision":3,"nodes":[{"id":"node_a","type":"rectangle",)"
    R"("label":"A","position":{"x":0,"y":0},"size":{"width":120,"height":60},"style":{},"data":{}}],)"
    R"("edges":[],"groups":[],"metadata":{}})";

// Joins text, not Json values, so before has to stop right after the "document": key and after has
// to close the object that before opened.
std::string withDocument(const std::string& before, const std::string& after) { return before + kDocument + after; }

struct AgreementCase {
    const char* tool;
    std::string arguments;  // JSON text
    bool valid;
};

TEST(McpToolSchema, GeneratedSchemasAgreeWithTheEditorsValidator) {
    // Some limits are tested at the edge: a path of 32000 characters passes and one of 32001
    // fails. Members that look alike need not share a rule: nodeSpacing 1001 is refused inside an
    // autoLayout operation while the autoLayout tool takes 1500, and null is refused for a node's
    // label but accepted for the document's description.
    const std::vector<AgreementCase> cases = {
        {"getStatus", "{}", true},
        {"getStatus", R"({"anything":1})", true},
        {"openDocument", R"({"path":"/tmp/a.quillory.json"})", true},
        {"openDocument", R"({"path":"/tmp/a.quillory.json","focus":false})", true},
        {"openDocument", "{}", false},
        {"openDocument", R"({"path":""})", false},
        {"openDocument", R"({"path":"   "})", false},
        {"openDocument", R"({"path":7})", false},
        {"openDocument", R"({"path":"a","focus":"no"})", false},
        {"openDocument", R"({"path":")" + std::string(32000, 'p') + R"("})", true},
        {"openDocument", R"({"path":")" + std::string(32001, 'p') + R"("})", false},
        {"createDocument", R"({"path":"a","title":"T"})", true},
        {"createDocument", R"({"path":"a"})", false},
        {"createDocument", R"({"path":"a","title":"  "})", false},
        {"createDocument", R"({"path":"a","title":")" + std::string(1001, 't') + R"("})", false},
        {"createDocument", R"({"path":"a","title":"T","description":")" + std::string(10001, 'd') + R"("})", false},
        {"createDocument", R"({"path":"a","title":"T","nodes":[{"label":"A","type":"cloud"}],"autoLayout":true})",
         true},
        {"createDocument", R"({"path":"a","title":"T","nodes":[{"type":"cloud"}]})", false},
        {"createDocument", R"({"path":"a","title":"T","nodes":[{"label":"A","type":"hexagon"}]})", false},
        {"createDocument", R"({"path":"a","title":"T","nodes":[{"label":"A","size":{"width":0,"height":5}}]})", false},
        {"createDocument", R"({"path":"a","title":"T","nodes":[{"label":"A","size":{"width":10000,"height":5}}]})",
         true},
        {"createDocument", R"({"path":"a","title":"T","nodes":[{"label":"A","data":{"stackCount":6}}]})", false},
        {"createDocument", R"({"path":"a","title":"T","nodes":[{"label":"A","data":{"stackCount":2.5}}]})", false},
        {"createDocument", R"({"path":"a","title":"T","edges":[{"sourceNodeId":"n1","lineType":"curved"}]})", false},
        {"createDocument", R"({"path":"a","title":"T","layoutDirection":"UP"})", false},
        {"createDocument", R"({"path":"a","title":"T","theme":"app","background":{"type":"custom","color":"#fff"}})",
         true},
        {"createDocument", R"({"path":"a","title":"T","background":{"type":"custom"}})", false},
        {"createDocument", R"({"path":"a","title":"T","background":{"type":"plaid"}})", false},
        {"getDocument", R"({"path":"a","includeDocument":true})", true},
        {"getDocument", R"({"includeDocument":true})", false},
        {"applyOperations", R"({"path":"a","operations":[{"type":"addNode","node":{"label":"N"}}]})", true},
        {"applyOperations", R"({"path":"a","operations":[]})", false},
        {"applyOperations", R"({"path":"a"})", false},
        {"applyOperations", R"({"path":"a","expectedRevision":-1,"operations":[{"type":"deleteNode","nodeId":"n"}]})",
         false},
        {"applyOperations", R"({"path":"a","expectedRevision":2,"operations":[{"type":"deleteNode","nodeId":"n"}]})",
         true},
        {"applyOperations", R"({"path":"a","expectedRevision":1.5,"operations":[{"type":"deleteNode","nodeId":"n"}]})",
         false},
        {"applyOperations", R"({"path":"a","operations":[{"type":"explode"}]})", false},
        {"applyOperations", R"({"path":"a","operations":[{"type":"moveNode","nodeId":"n","position":{"x":1}}]})",
         false},
        {"applyOperations", R"({"path":"a","operations":[{"type":"alignHorizontal","nodeIds":["a"]}]})", false},
        {"applyOperations", R"({"path":"a","operations":[{"type":"alignHorizontal","nodeIds":["a","b"]}]})", true},
        {"applyOperations",
         R"({"path":"a","operations":[{"type":"placeRelative","nodeId":"a","relativeTo":"b",)"
         R"("position":"behind"}]})",
         false},
        {"applyOperations", R"({"path":"a","operations":[{"type":"autoLayout","options":{"nodeSpacing":1001}}]})",
         false},
        {"applyOperations", R"({"path":"a","operations":[{"type":"updateNode","nodeId":"a","patch":{"label":null}}]})",
         false},
        {"applyOperations",
         R"({"path":"a","operations":[{"type":"setDocumentMetadata","patch":{"description":null,"viewport":null}}]})",
         true},
        {"applyOperations",
         R"({"path":"a","operations":[{"type":"setDocumentMetadata","patch":{"viewport":{)"
         R"("x":0,"y":0,"zoom":0}}}]})",
         false},
        {"previewOperations",
         withDocument(R"({"document":)", R"(,"operations":[{"type":"deleteNode","nodeId":"node_a"}]})"), true},
        {"previewOperations",
         withDocument(R"({"document":)", R"(,"operations":[{"type":"deleteNode","nodeId":"node_a"}],"format":"gif"})"),
         false},
        {"previewOperations", R"({"document":{},"operations":[{"type":"deleteNode","nodeId":"node_a"}]})", false},
        {"previewOperations", withDocument(R"({"document":)", R"(})"), false},
        {"renderDocument", R"({"path":"a","format":"svg"})", true},
        {"renderDocument", R"({"path":"a","format":"png","outputPath":"/tmp/x.png","scale":8})", true},
        {"renderDocument", R"({"path":"a","format":"png","scale":8.5})", false},
        {"renderDocument", R"({"path":"a","format":"png","scale":0})", false},
        {"renderDocument", R"({"path":"a"})", false},
        {"renderDocument", R"({"path":"a","format":"png","theme":"sepia"})", false},
        {"autoLayout", R"({"path":"a","direction":"DOWN","nodeSpacing":1500,"nodeIds":["n"]})", true},
        {"autoLayout", R"({"path":"a","nodeSpacing":-1})", false},
        {"autoLayout", R"({"path":"a","nodeIds":[""]})", false},
        {"saveDocument", "{}", true},
        {"saveDocument", R"({"path":" "})", false},
        {"focusDocument", "{}", true},
        {"focusDocument", R"({"path":false})", false},
    };
    const SchemaChecker checker;
    for (const AgreementCase& c : cases) {
        SCOPED_TRACE(std::string(c.tool) + " " + c.arguments.substr(0, 160));
        // Malformed text throws here and fails the test, so a typing slip in a row cannot pass for
        // an expected refusal.
        const Json arguments = Json::parse(c.arguments);
        const Json& schema = mcpToolInputSchema(c.tool);
        ASSERT_TRUE(schema.is_object());
        // Each side is held against the table and not against the other, as two validators wrong
        // in the same way would still agree. Neither check stops the test, so a failing row shows
        // which side is off.
        EXPECT_EQ(editorAccepts(c.tool, arguments), c.valid);
        EXPECT_EQ(checker.accepts(schema, arguments), c.valid);
    }
}

TEST(McpToolSchema, OneToolPerCommandWithADescriptionAndAnObjectSchema) {
    const Json commandUnion = toJsonSchema(agentCommandSchema());
    std::vector<std::string> commands;
    // Each option of the exported union has to pin its type with a const, which is the command's
    // name; at() throws when one is missing, and that fails the test.
    for (const Json& option : commandUnion.at("oneOf")) {
        commands.push_back(option.at("properties").at("type").at("const").get<std::string>());
    }
    std::vector<std::string> tools;
    for (const Json& tool : mcpToolDefinitions()) {
        SCOPED_TRACE(tool.dump().substr(0, 80));
        tools.push_back(tool.at("name").get<std::string>());
        EXPECT_FALSE(tool.at("description").get<std::string>().empty());
        EXPECT_LE(tool.at("description").get<std::string>().size(), 2048u);
        EXPECT_EQ(tool.at("inputSchema").at("type"), "object");
        // The tool's name already says which command is meant, so type must not be offered as an
        // argument; editorAccepts puts it back before validating.
        EXPECT_FALSE(tool.at("inputSchema").at("properties").contains("type"));
    }
    // Vectors compare element by element, so a missing, extra or repeated tool fails, and so does
    // one listed in another order than the commands.
    EXPECT_EQ(tools, commands);
}

struct GeneratedCase {
    const char* name;
    Schema schema;
    std::string expected;  // JSON text
};

TEST(JsonSchemaExport, EachRuleBecomesItsJsonSchemaKeyword) {
    // Trimmed text needs the pattern beside minLength, since three spaces have length 3 but trim
    // to nothing. A nullable number lists null under type, while a choice gets anyOf, because an
    // enum of "a" and "b" would refuse null whatever type allowed. A member with a default stays
    // out of required, like an optional one.
    const std::vector<GeneratedCase> cases = {
        {"trimmed text that must not be empty", trimmedText().min(1).max(10),
         R"({"type":"string","minLength":1,"maxLength":10,"pattern":"\\S"})"},
        {"plain text", text().max(5), R"({"type":"string","maxLength":5})"},
        {"exclusive bounds", number().greaterThan(0).lessThan(8),
         R"({"type":"number","exclusiveMinimum":0,"exclusiveMaximum":8})"},
        {"integer without bounds", integer(),
         R"({"type":"integer","minimum":-9007199254740991,"maximum":9007199254740991})"},
        {"nullable number", number().min(0).nullable(), R"({"type":["number","null"],"minimum":0})"},
        {"nullable choice", oneOf({"a", "b"}).nullable(),
         R"({"anyOf":[{"type":"string","enum":["a","b"]},{"type":"null"}]})"},
        {"list of booleans", list(boolean()).min(1).max(3),
         R"({"type":"array","items":{"type":"boolean"},"minItems":1,"maxItems":3})"},
        {"object with presence kinds",
         object({field("a", boolean()), optionalField("b", boolean()), defaulted("c", oneOf({"x"}), "x")}),
         R"({"type":"object","properties":{"a":{"type":"boolean"},"b":{"type":"boolean"},)"
         R"("c":{"type":"string","enum":["x"],"default":"x"}},"required":["a"]})"},
        {"union", discriminatedUnion("kind", {{"one", object({field("kind", literal("one"))})}}),
         R"({"type":"object","required":["kind"],"oneOf":[{"type":"object","properties":{"kind":{"const":"one"}},)"
         R"("required":["kind"]}]})"},
        {"timestamp", timestamp(), R"({"type":"string","format":"date-time"})"},
        {"free map and any value", object({field("m", freeMap()), field("v", anyValue())}),
         R"({"type":"object","properties":{"m":{"type":"object"},"v":{}},"required":["m","v"]})"},
    };
    for (const GeneratedCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Parsed values are compared, so spacing in the expected text is free, but an extra
        // keyword fails just as a missing one does.
        EXPECT_EQ(toJsonSchema(c.schema), Json::parse(c.expected));
    }
}

}  // namespace
}  // namespace quillory
