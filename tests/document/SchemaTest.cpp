/*
 * Tests the schema building blocks and the text helpers they are used with. One table feeds bad
 * input to single schemas and compares complete issue records; another feeds good input and
 * compares the normalised value. Further tests combine field lists into new object schemas and put
 * a prefix before issue paths. The remaining tables cover UTF-16 length, Unicode trimming and
 * timestamp syntax, each at the edges where a simpler implementation would give a different
 * answer.
 */
#include "document/Schema.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "document/DocumentSchema.h"

namespace quillory {
namespace {

// One row pairs a schema with input it must refuse, along with the complete list of issues
// expected, in order.
struct IssueCase {
    const char* name;
    Schema schema;
    Json input;
    Json expectedIssues;  // list of issue records as toJson gives them
};

// Builds an expected issue record from the three common members, then adds those specific to the
// code, such as expected or minimum. A custom schema message goes in the last argument.
Json issue(const char* code, Json path, Json extra = Json::object(), const char* message = "Invalid input") {
    Json out = Json{{"code", code}, {"path", std::move(path)}, {"message", message}};
    for (const auto& [key, value] : extra.items()) out[key] = value;
    return out;
}

TEST(Schema, IssueRecordsCarryTheMembersOfTheirCode) {
    const Schema point = object({field("x", number()), field("y", number())});
    // Integers are confined to plus or minus 2^53 - 1, the range in which a double represents
    // every whole number exactly. That range is tested before the schema's own bounds, so -2^53
    // under min(0) reports the built-in minimum and not 0. A union with a missing tag reports the
    // same issue as one with an unknown tag, and its path points at the tag. For text, the minimum
    // applies after trimming: " a " has length 1.
    const IssueCase cases[] = {
        {"missing text", object({field("label", text())}), Json::object(),
         Json::array({issue("invalid_type", {"label"}, {{"expected", "string"}})})},
        {"text of the wrong type", text(), 5,
         Json::array({issue("invalid_type", Json::array(), {{"expected", "string"}})})},
        {"integer with a fraction", integer(), 1.5,
         Json::array({issue("invalid_type", Json::array(), {{"expected", "int"}})})},
        {"non-finite number", number(), std::numeric_limits<double>::quiet_NaN(),
         Json::array({issue("invalid_type", Json::array(), {{"expected", "number"}})})},
        {"boolean", boolean(), "true", Json::array({issue("invalid_type", Json::array(), {{"expected", "boolean"}})})},
        {"list", list(number()), Json::object(),
         Json::array({issue("invalid_type", Json::array(), {{"expected", "array"}})})},
        {"object", point, Json::array(), Json::array({issue("invalid_type", Json::array(), {{"expected", "object"}})})},
        {"short text", trimmedText().min(2), " a ",
         Json::array({issue("too_small", Json::array(), {{"origin", "string"}, {"minimum", 2}, {"inclusive", true}})})},
        {"long list", list(number()).max(1), Json::array({1, 2}),
         Json::array({issue("too_big", Json::array(), {{"origin", "array"}, {"maximum", 1}, {"inclusive", true}})})},
        {"exclusive lower bound", number().greaterThan(0), 0,
         Json::array(
             {issue("too_small", Json::array(), {{"origin", "number"}, {"minimum", 0}, {"inclusive", false}})})},
        {"exclusive upper bound", number().lessThan(1.5), 1.5,
         Json::array(
             {issue("too_big", Json::array(), {{"origin", "number"}, {"maximum", 1.5}, {"inclusive", false}})})},
        {"integer above 2^53 - 1", integer(), 9007199254740992.0,
         Json::array({issue("too_big", Json::array(),
                            {{"origin", "number"}, {"maximum", 9007199254740991LL}, {"inclusive", true}})})},
        {"integer below -(2^53 - 1)", integer().min(0), -9007199254740992.0,
         Json::array({issue("too_small", Json::array(),
                            {{"origin", "number"}, {"minimum", -9007199254740991LL}, {"inclusive", true}})})},
        {"choice", oneOf({"a", "b"}), "c",
         Json::array({issue("invalid_value", Json::array(), {{"values", Json::array({"a", "b"})}})})},
        {"literal", literal(1).withMessage("only one"), 2,
         Json::array({issue("invalid_value", Json::array(), {{"values", Json::array({1})}}, "only one")})},
        {"timestamp", timestamp(), "yesterday",
         Json::array({issue("invalid_format", Json::array(), {{"origin", "string"}, {"format", "datetime"}})})},
        {"union without a matching tag",
         discriminatedUnion(
             "type", {{"a", object({field("type", literal("a"))})}, {"b", object({field("type", literal("b"))})}}),
         Json{{"type", "c"}},
         Json::array({issue("invalid_union", {"type"},
                            {{"note", "No matching discriminator"},
                             {"discriminator", "type"},
                             {"options", Json::array({"a", "b"})},
                             {"errors", Json::array()}})})},
        {"union without a tag", discriminatedUnion("type", {{"a", object({field("type", literal("a"))})}}),
         Json::object(),
         Json::array({issue("invalid_union", {"type"},
                            {{"note", "No matching discriminator"},
                             {"discriminator", "type"},
                             {"options", Json::array({"a"})},
                             {"errors", Json::array()}})})},
        {"nested paths with indices", list(point), Json::array({Json{{"x", 1}, {"y", 2}}, Json{{"x", "1"}}}),
         Json::array({issue("invalid_type", {1, "x"}, {{"expected", "number"}}),
                      issue("invalid_type", {1, "y"}, {{"expected", "number"}})})},
        {"every issue is collected", object({field("a", text().max(1)), field("b", number().min(5))}),
         Json{{"a", "long"}, {"b", 1}},
         Json::array({issue("too_big", {"a"}, {{"origin", "string"}, {"maximum", 1}, {"inclusive", true}}),
                      issue("too_small", {"b"}, {{"origin", "number"}, {"minimum", 5}, {"inclusive", true}})})},
        {"custom bound message", idTextSchema(), "  ",
         Json::array({issue("too_small", Json::array(), {{"origin", "string"}, {"minimum", 1}, {"inclusive", true}},
                            "ID cannot be empty")})},
        {"null where not nullable", object({optionalField("d", text())}), Json{{"d", nullptr}},
         Json::array({issue("invalid_type", {"d"}, {{"expected", "string"}})})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SchemaResult result = c.schema.validate(c.input);
        EXPECT_EQ(toJson(result.issues), c.expectedIssues);
        // A refused input yields null and not a partly normalised value.
        EXPECT_TRUE(result.value.is_null());
        // Checking alone finds the same issues.
        std::vector<SchemaIssue> checked;
        // check appends to the vector it is given, so a fresh one is used for each case to keep
        // earlier issues out of the comparison.
        EXPECT_FALSE(c.schema.check(c.input, checked));
        EXPECT_EQ(checked, result.issues);
    }
}

// One row pairs a schema with input it must accept and the value that should come out.
struct NormaliseCase {
    const char* name;
    Schema schema;
    Json input;
    Json expected;
};

TEST(Schema, NormalisedValue) {
    // Output follows the declared field order, whatever order the input used. A strict object
    // drops unknown keys, a loose one moves them behind the declared ones, and a free map leaves
    // its contents alone. The theme background drops its colour because the chosen union option
    // does not declare one.
    const NormaliseCase cases[] = {
        {"declared order, undeclared dropped", object({field("a", number()), optionalField("b", text())}),
         Json{{"z", 0}, {"b", "x"}, {"a", 1}}, Json{{"a", 1}, {"b", "x"}}},
        {"absent optional left out", object({optionalField("b", text())}), Json::object(), Json::object()},
        {"default filled in", object({defaulted("theme", oneOf({"light", "dark"}), "light")}), Json::object(),
         Json{{"theme", "light"}}},
        {"given value beats default", object({defaulted("theme", oneOf({"light", "dark"}), "light")}),
         Json{{"theme", "dark"}}, Json{{"theme", "dark"}}},
        {"trimmed text", trimmedText(), "\xC2\xA0 x \xE3\x80\x80\r\n", "x"},
        {"untrimmed text kept", text(), " x ", " x "},
        {"integer written whole", integer(), 3.0, 3},
        {"loose object keeps unknown keys after declared ones", looseObject({optionalField("cornerRadius", number())}),
         Json{{"owner", "x"}, {"cornerRadius", 8}}, Json{{"cornerRadius", 8}, {"owner", "x"}}},
        {"nullable keeps null", object({optionalField("d", text().nullable())}), Json{{"d", nullptr}},
         Json{{"d", nullptr}}},
        {"free map kept as read", freeMap(), Json{{"b", nullptr}, {"a", Json::array({1})}},
         Json{{"b", nullptr}, {"a", Json::array({1})}}},
        {"union option normalised", backgroundSchema(), Json{{"color", "#fff"}, {"type", "theme"}},
         Json{{"type", "theme"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SchemaResult result = c.schema.validate(c.input);
        // A failed validation would leave value null, so the test stops here and prints the issues
        // instead of a confusing text difference.
        ASSERT_TRUE(result.ok()) << toJson(result.issues).dump();
        // Comparing the dumped text makes member order count and tells 3 from 3.0, which compare
        // equal as Json numbers.
        EXPECT_EQ(result.value.dump(), c.expected.dump());
    }
}

TEST(Schema, FieldListsComposeIntoOperationSchemas) {
    // "Any node fields, each under its rule, only label required."
    const Schema nodeInput = object(allOptional(nodeFields(), {"label"}));
    EXPECT_TRUE(nodeInput.validate(Json{{"label", "A"}}).ok());
    // Issues follow the declared field order, so the id comes before the missing label.
    const auto missingLabel = nodeInput.validate(Json{{"id", " "}});
    EXPECT_EQ(toJson(missingLabel.issues), Json::parse(R"([
        {"code":"too_small","path":["id"],"message":"ID cannot be empty","origin":"string","minimum":1,"inclusive":true},
        {"code":"invalid_type","path":["label"],"message":"Invalid input","expected":"string"}])"));

    const Schema patch = object(allOptional(withoutFields(nodeFields(), {"id", "position", "size"})));
    // The position lacks y and would fail its own rule, but that field was removed from the
    // schema, so the member is dropped unexamined.
    const auto patched = patch.validate(Json{{"position", Json{{"x", 1}}}, {"label", "B"}});
    ASSERT_TRUE(patched.ok());
    EXPECT_EQ(patched.value, (Json{{"label", "B"}}));

    // The names are given as size, id, but the result keeps the order of nodeFields, so picking
    // fields cannot change the order in which members are written.
    const auto picked = onlyFields(nodeFields(), {"size", "id"});
    ASSERT_EQ(picked.size(), 2u);
    EXPECT_EQ(picked[0].name, "id");
    EXPECT_EQ(picked[1].name, "size");
}

TEST(Schema, CheckPrefixesPaths) {
    std::vector<SchemaIssue> issues;
    // The last argument is placed in front of each reported path, so a nested value can be checked
    // alone and still be located in the whole. Here y becomes operations.3.y, with the index
    // written as a plain number.
    EXPECT_FALSE(pointSchema().check(Json{{"x", 1}}, issues, IssuePath{std::string("operations"), std::size_t{3}}));
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(joinPath(issues[0].path), "operations.3.y");
    EXPECT_EQ(joinPath({}), "");
}

TEST(Utf16Length, CountsCodeUnits) {
    EXPECT_EQ(utf16Length(""), 0u);
    EXPECT_EQ(utf16Length("abc"), 3u);
    // Two bytes in UTF-8, but one code unit.
    EXPECT_EQ(utf16Length("\xC3\xA9"), 1u);          // é
    EXPECT_EQ(utf16Length("\xE2\x82\xAC"), 1u);      // €
    // Characters above U+FFFF need two units in UTF-16, so these four bytes count as 2, neither
    // the byte count nor the character count.
    EXPECT_EQ(utf16Length("\xF0\x9F\x98\x80"), 2u);  // astral: a surrogate pair
}

TEST(TrimText, RemovesUnicodeSpaceLineBreaksAndByteOrderMark) {
    struct Case {
        const char* input;
        const char* expected;
    };
    // Several literals are split before the letter a because a hexadecimal escape takes in every
    // hex digit that follows; written together, \xBF and a would form one oversized escape. The
    // expected results also show that inner spaces stay, that a string made up of white space
    // becomes empty, and that é is not damaged by trimming at byte level.
    const Case cases[] = {
        {"  a b  ", "a b"},
        {"\t\n\v\f\ra\r\n", "a"},
        {"\xEF\xBB\xBF"
         "a"
         "\xEF\xBB\xBF",
         "a"},  // U+FEFF
        {"\xE2\x80\xA8"
         "a"
         "\xE2\x80\xA9",
         "a"},  // line and paragraph separators
        {"\xE2\x80\x80\xE2\x80\x8A"
         "a",
         "a"},  // U+2000, U+200A
        {"\xE2\x80\x8B"
         "a",
         "\xE2\x80\x8B"
         "a"},  // U+200B zero width space is not white space
        {"\xC2\xA0\xE1\x9A\x80\xE2\x80\xAF\xE2\x81\x9F\xE3\x80\x80", ""},
        {"   ", ""},
        {"\xC3\xA9", "\xC3\xA9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(trimText(c.input), c.expected);
    }
}

TEST(IsTimestamp, AcceptsIsoDateTimesWithZone) {
    struct Case {
        const char* text;
        bool valid;
    };
    // Seconds and their fraction may be left out, but a dot needs at least one digit after it. The
    // zone is required, either as capital Z or as an offset with a colon. Days are checked against
    // the calendar: 2000 is a leap year because it divides by 400, while 1900 is not. Hour 24 and
    // second 60 are refused, and so is text after the zone.
    const Case cases[] = {
        {"2024-05-01T09:30:00.000Z", true},  {"2024-02-29T10:00Z", true},
        {"2024-02-29T10:00:00+02:00", true}, {"2024-02-29T10:00:00.123456789-11:30", true},
        {"2000-02-29T00:00:00Z", true},      {"2024-12-31T23:59:59Z", true},
        {"2024-02-30T10:00:00Z", false},     {"1900-02-29T10:00:00Z", false},
        {"2023-02-29T10:00:00Z", false},     {"2024-04-31T10:00:00Z", false},
        {"2024-02-29T10:00:00", false},      {"2024-02-29 10:00:00Z", false},
        {"2024-02-29t10:00:00Z", false},     {"2024-02-29T10:00:00z", false},
        {"2024-02-29T24:00:00Z", false},     {"2024-02-29T10:60:00Z", false},
        {"2024-02-29T10:00:60Z", false},     {"2024-02-29T10:00:00.Z", false},
        {"2024-02-29T10:00:00+0200", false}, {"2024-02-29T10:00:00+24:00", false},
        {"2024-13-01T10:00:00Z", false},     {"2024-00-01T10:00:00Z", false},
        {"2024-01-00T10:00:00Z", false},     {"24-01-01T10:00:00Z", false},
        {"2024-01-01T10:00:00Zjunk", false}, {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(isTimestamp(c.text), c.valid);
    }
}

}  // namespace
}  // namespace quillory
