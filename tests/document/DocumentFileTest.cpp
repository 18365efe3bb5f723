/*
 * Checks the text form of a document in both directions: writeDocumentFile must give one fixed
 * layout, and readDocumentText must restore the same content from it. Reading can fail in two
 * ways, which the tests keep apart: text that is not JSON raises JsonParseError with line and
 * column, while JSON that breaks a document rule raises DiagramValidationError with a path. The
 * later tests call parseJson directly for numbers, repeated members and nesting depth, and run it
 * over a conformance corpus.
 */
#include "document/DocumentFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "DocumentTestSupport.h"
#include "document/DocumentJson.h"
#include "document/JsonReader.h"
#include "document/JsonText.h"
#include "document/Validation.h"
#include "document/testing/SampleDocument.h"

namespace quillory {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps line endings as they are, which matters because the results are compared byte
// for byte. A file that cannot be opened yields an empty string, not an error.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

const fs::path kFiles = fs::path(QUILLORY_SOURCE_DIR) / "tests" / "document" / "files";

TEST(DocumentFile, HandWrittenFileReadsBackNormalised) {
    const Document document = readDocumentText(readFile(kFiles / "handwritten.quillory.json"));
    EXPECT_EQ(writeDocumentFile(document), readFile(kFiles / "handwritten.normalised.quillory.json"));
}

TEST(DocumentFile, WritesTheFixedForm) {
    Document document = validateDocument(testsupport::validDocumentJson());
    // The list holds shared pointers, so the node is copied, edited and put back as a new record.
    auto node = std::make_shared<DiagramNode>(*document.nodes[0]);
    node->label = "Ünï \"q\" \x01 😀";
    node->position = Point{12.5, -40};
    // Numbers take the form a script would print: 0.1 in its shortest digits, 1e21 as 1e+21, and
    // the stroke width below as 1.5e-7 without a padded exponent.
    node->size = Size{0.1, 1e21};
    node->style.strokeWidth = 1.5e-7;
    // Extra members are written after the known ones and in their own order, so stackCount comes
    // first, then z, then a. Their empty array and object stay on one line.
    node->data.extra = Json{{"z", Json::array()}, {"a", Json::object()}};
    node->data.stackCount = 3;
    document.nodes = {node};
    // The edge and the group refer to node b, which is gone from the list now. Emptied, they also
    // show how empty lists are written.
    document.edges.clear();
    document.groups.clear();
    document.appearance.background = Background{BackgroundType::Custom, "#123"};
    document.viewport = Viewport{1, 2, 0.5};

    EXPECT_EQ(writeDocumentFile(document), R"({
  "schemaVersion": 1,
  "id": "doc",
  "title": "Plan",
  "createdAt": "2024-05-01T09:30:00.000Z",
  "updatedAt": "2024-05-01T09:30:00.000Z",
  "revision": 0,
  "appearance": {
    "theme": "light",
    "background": {
      "type": "custom",
      "color": "#123"
    }
  },
  "viewport": {
    "x": 1,
    "y": 2,
    "zoom": 0.5
  },
  "nodes": [
    {
      "id": "a",
      "type": "rectangle",
      "label": "Ünï \"q\" \u0001 😀",
      "position": {
        "x": 12.5,
        "y": -40
      },
      "size": {
        "width": 0.1,
        "height": 1e+21
      },
      "style": {
        "strokeWidth": 1.5e-7
      },
      "data": {
        "stackCount": 3,
        "z": [],
        "a": {}
      }
    }
  ],
  "edges": [],
  "groups": [],
  "metadata": {}
}
)");
}

TEST(DocumentFile, WrittenAndReadBackIsIdentical) {
    for (const std::uint64_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        const Document document =
            testing::makeSampleDocument({.nodeCount = 150, .edgeCount = 400, .groupCount = 5, .seed = seed});
        const std::string text = writeDocumentFile(document);
        const Document read = readDocumentText(text);
        EXPECT_TRUE(sameContent(read, document));
        // Comparing the second text as well catches a difference in member order or number form
        // that sameContent might let pass.
        EXPECT_EQ(writeDocumentFile(read), text);
        // The same text as the generic writer gives for the JSON form.
        EXPECT_EQ(text, writePretty(toJson(document)) + "\n");
    }
}

TEST(ReadDocumentText, NotJsonFailsWithLineAndColumn) {
    struct Case {
        const char* text;
        const char* message;
    };
    // Columns start at 1 and count characters, not bytes: in {"é": 01} the é takes two bytes but
    // one column, which puts the stray 1 at column 8. An unterminated string is reported just past
    // the end, so "abc without its closing quote gives column 5, and a lone surrogate just past
    // its escape.
    const Case cases[] = {
        {"", "Invalid JSON: unexpected end of input at line 1, column 1"},
        {"{\n  \"a\": tru }", "Invalid JSON: invalid literal at line 2, column 8"},
        {"{\"a\": 1,}", "Invalid JSON: unexpected character '}', expected a member name at line 1, column 9"},
        {"[1 2]", "Invalid JSON: unexpected character '2' at line 1, column 4"},
        {"{\"é\": 01}", "Invalid JSON: unexpected character '1' at line 1, column 8"},
        {"\"abc", "Invalid JSON: unterminated string at line 1, column 5"},
        {"{} x", "Invalid JSON: unexpected content after the JSON value at line 1, column 4"},
        {"\"\\ud800\"", "Invalid JSON: lone surrogate in \\u escape at line 1, column 8"},
        {"\"\xC3\"", "Invalid JSON: invalid UTF-8 in string at line 1, column 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            readDocumentText(c.text);
            // Reached only if the text was accepted. An exception of another type is not caught
            // below and fails the test as well.
            FAIL() << "accepted";
        } catch (const JsonParseError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

TEST(ReadDocumentText, ValidJsonThatIsNoDocumentFailsValidation) {
    EXPECT_THROW(readDocumentText("{}"), DiagramValidationError);
    EXPECT_THROW(readDocumentText("[]"), DiagramValidationError);
}

TEST(ReadDocumentText, NumbersBeyondDoubleRangeAreNotFinite) {
    std::string text = writeDocumentFile(validateDocument(testsupport::validDocumentJson()));
    // Matches the written form, with a blank after the colon, and occurs only in node b. That node
    // is second in the list, hence nodes.1 in the expected path.
    const std::string from = "\"x\": 300";
    text.replace(text.find(from), from.size(), "\"x\": 1e400");
    try {
        readDocumentText(text);
        FAIL() << "accepted";
    } catch (const DiagramValidationError& error) {
        EXPECT_EQ(error.message(), "nodes.1.position.x: Invalid input");
        EXPECT_EQ(error.issues().at(0).code, "invalid_type");
    }
}

TEST(ReadDocumentText, NumbersBeyondDoubleRangeInFreeFormMembersAreRefusedAtTheirPath) {
    // Read as infinities, they would be saved back as null.
    Json document = testsupport::validDocumentJson();
    // A placeholder, because a Json value cannot carry the text 1e999: it would hold an infinity,
    // and dump() would write null. The quoted "@" is three characters long and is swapped for raw
    // JSON in the text below.
    document["metadata"] = "@";
    const std::string valid = document.dump();
    for (const char* number : {"1e999", "-1e400"}) {
        SCOPED_TRACE(number);
        std::string text = valid;
        text.replace(text.find("\"@\""), 3, std::string("{\"weight\": ") + number + "}");
        try {
            readDocumentText(text);
            FAIL() << "accepted";
        } catch (const DiagramValidationError& error) {
            EXPECT_EQ(error.message(), "metadata.weight: Numbers must be finite");
        }
    }
}

TEST(ParseJson, ReadsNumbersAsAScriptWould) {
    struct Case {
        const char* text;
        Json expected;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Values too large become infinities and values too small become 0, even when the exponent
    // itself fits no integer type. -9223372036854775809 is one below the 64-bit range and rounds
    // to -2^63.
    const Case cases[] = {
        {"1e400", inf},
        {"-1e400", -inf},
        {"123e999999999999999999", inf},
        {"1e-400", 0.0},
        {"0.0000000000000000000000000000001e-400", 0.0},
        {"123456789012345678901234567890", 1.2345678901234568e29},
        {"-9223372036854775809", -9223372036854775808.0},
        {"18446744073709551615", Json(18446744073709551615ull)},
        {"-0", 0},
        {"2.5E+3", 2500.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Json value = parseJson(c.text);
        ASSERT_TRUE(value.is_number());
        // Compared as doubles, so it does not matter whether the reader stored an integer or a
        // floating-point number, and -0 equals 0.
        EXPECT_EQ(value.get<double>(), c.expected.get<double>());
    }
}

TEST(ParseJson, RepeatedMemberKeepsFirstPlaceAndLastValue) {
    EXPECT_EQ(parseJson(R"({"a": 1, "b": 2, "a": 3})").dump(), R"({"a":3,"b":2})");
    // Large objects switch to an index; the rule must not change.
    std::string text = "{";
    for (int i = 0; i < 100; ++i) text += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ",";
    text += "\"k5\": \"last\"}";
    const Json value = parseJson(text);
    // The text names 101 members, k0 to k99 and k5 again, and 100 remain.
    EXPECT_EQ(value.size(), 100u);
    // The stored members are walked directly, since a lookup by name would not show their order.
    const auto& members = value.get_ref<const Json::object_t&>();
    EXPECT_EQ(members.begin()->first, "k0");
    EXPECT_EQ(std::next(members.begin(), 5)->first, "k5");
    EXPECT_EQ(value["k5"], "last");
}

TEST(ParseJson, NestingIsBounded) {
    // Deep enough to exhaust the stack of a recursive reader that had no limit. The error names
    // column 513, the first bracket past the 512 allowed.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    try {
        (void)parseJson(deep);
        FAIL() << "accepted";
    } catch (const JsonParseError& error) {
        EXPECT_STREQ(error.what(), "Invalid JSON: nesting deeper than 512 levels at line 1, column 513");
    }
    EXPECT_NO_THROW((void)parseJson(std::string(512, '[') + std::string(512, ']')));
    EXPECT_THROW((void)parseJson(std::string(513, '{')), JsonParseError);
}

TEST(ReadDocumentText, DeeplyNestedMetadataRoundTrips) {
    Document document = validateDocument(testsupport::validDocumentJson());
    // The root object and the metadata object add two levels to these 500, which makes 502 and
    // stays under the reader's limit of 512.
    std::string nested = std::string(500, '[') + "1" + std::string(500, ']');
    document.metadata = Json{{"deep", parseJson(nested)}};
    const std::string text = writeDocumentFile(document);
    const Document read = readDocumentText(text);
    EXPECT_TRUE(sameContent(read, document));
    EXPECT_EQ(writeDocumentFile(read), text);
}

// The JSON conformance corpus: y_ texts must parse, n_ texts must fail with
// a parse error, i_ texts may go either way; none may crash. Whatever parses
// must agree with nlohmann_json wherever that reader accepts the text.
TEST(ParseJson, ConformanceCorpus) {
    const fs::path corpus = fs::path(QUILLORY_SOURCE_DIR) / "tests" / "document" / "json-test-suite" / "test_parsing";
    // Stops here with the path in the message, because iterating over a missing folder would
    // throw.
    ASSERT_TRUE(fs::is_directory(corpus)) << corpus;
    int checked = 0;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        const std::string text = readFile(entry.path());
        std::optional<Json> parsed;
        // Only a parse error counts as a refusal; any other exception leaves the test and fails
        // it.
        try {
            parsed = parseJson(text);
        } catch (const JsonParseError&) {
        }
        if (name.starts_with("y_")) {
            EXPECT_TRUE(parsed.has_value());
        }
        if (name.starts_with("n_")) {
            EXPECT_FALSE(parsed.has_value());
        }
        if (parsed) {
            // The reference reader throws for texts it refuses, such as numbers beyond a double;
            // there is nothing to compare then, so the text is passed over.
            try {
                const Json reference = Json::parse(text);
                EXPECT_EQ(*parsed, reference);
            } catch (const Json::exception&) {
            }
        }
        ++checked;
    }
    // Guards against a folder that is empty or only partly there, with which the loop would pass
    // without testing much.
    EXPECT_GT(checked, 300);
}

}  // namespace
}  // namespace quillory
