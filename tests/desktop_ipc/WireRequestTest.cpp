/*
 * Checks how one line of text becomes a request, and how a failure becomes a response line. Lines
 * are built by hand or through request() and given to parseWireRequest, whose result holds either
 * the request or an error text with a position. Tables of named cases drive these tests, with
 * SCOPED_TRACE naming the case that fails. The UTF-8 helpers are tested on their own, and then
 * parse errors and broken texts go on through hostFailure and encodeResponseLine, because the
 * reply must stay valid UTF-8 whatever came in.
 */
#include "desktop_ipc/WireRequest.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "desktop_ipc/ResponseEnvelope.h"

namespace quillory {
namespace {

// Only a filler of 64 characters. Parsing does not depend on that length: some cases below send
// the token "t" and are accepted.
const std::string kToken(64, 'a');

// Both arguments are pasted in as raw JSON, without quoting or escaping, so a case can put 1.5,
// "1" or {} where the version belongs, or broken bytes where the command belongs.
std::string request(const std::string& protocolVersion, const std::string& command = "{\"type\":\"getStatus\"}") {
    return "{\"protocolVersion\":" + protocolVersion + ",\"id\":\"r1\",\"token\":\"" + kToken +
           "\",\"command\":" + command + "}";
}

// Depth 2 gives [[]]. As the command of request() the arrays sit inside the request object, which
// is itself one level, so nested(127) reaches level 128 and nested(128) reaches level 129.
std::string nested(int depth) {
    return std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']');
}

// The token has no column here, because the cases use different ones; it is checked once after the
// loop.
struct GoodCase {
    const char* name;
    std::string line;
    int protocolVersion;
    std::string id;
    Json command;
};

TEST(WireRequestTest, ReadsWellFormedRequests) {
    // A repeated name is harmless inside the command, where {"a":1,"b":2,"a":3} becomes
    // {"a":3,"b":2}, but is refused among the request's own members. Versions 0, 2 and 255 pass
    // here because reading checks only the range, not whether the version is supported.
    const std::vector<GoodCase> cases = {
        {"members in the usual order", request("1"), 1, "r1", Json{{"type", "getStatus"}}},
        {"members in any order, others ignored",
         "{\"command\":[1,2],\"extra\":{\"x\":1},\"token\":\"" + kToken + "\",\"id\":\"r1\",\"protocolVersion\":1}", 1,
         "r1", Json::array({1, 2})},
        {"white space around, carriage return at the end", " \t" + request("1") + " \r", 1, "r1",
         Json{{"type", "getStatus"}}},
        {"command null is passed on", request("1", "null"), 1, "r1", Json(nullptr)},
        {"version 0 and 255 are read (and refused later)", request("255"), 255, "r1", Json{{"type", "getStatus"}}},
        {"version 2 is read", request("2"), 2, "r1", Json{{"type", "getStatus"}}},
        {"empty id is accepted", "{\"protocolVersion\":0,\"id\":\"\",\"token\":\"t\",\"command\":1}", 0, "", Json(1)},
        {"a name twice inside the command keeps the last value", request("1", "{\"a\":1,\"b\":2,\"a\":3}"), 1, "r1",
         Json{{"a", 3}, {"b", 2}}},
        {"unicode in strings",
         "{\"protocolVersion\":1,\"id\":\"\xC3\xA9\\u00e9\",\"token\":\"t\",\"command\":\"\xF0\x9F\x98\x80\"}", 1,
         "\xC3\xA9\xC3\xA9", Json("\xF0\x9F\x98\x80")},
        {"nesting up to the limit", request("1", nested(127)), 1, "r1", Json::parse(nested(127))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const WireRequestParse parsed = parseWireRequest(c.line);
        // The checks below dereference the request, so the test must stop here when there is none;
        // the cases after it then do not run.
        ASSERT_TRUE(parsed.request) << parsed.error;
        EXPECT_EQ(parsed.request->protocolVersion, c.protocolVersion);
        EXPECT_EQ(parsed.request->id, c.id);
        EXPECT_EQ(parsed.request->command, c.command);
        EXPECT_EQ(parsed.request->command.dump(), c.command.dump()) << "member order inside the command";
    }
    EXPECT_EQ(parseWireRequest(request("1")).request->token, kToken);
}

// messagePart is searched for anywhere in the error, so a case can pin down the wording that
// matters and leave the position to the common check.
struct BadCase {
    const char* name;
    std::string line;
    std::string messagePart;
};

TEST(WireRequestTest, RefusesEverythingElseWithALocatedDescription) {
    const std::string tokenMember = "\"token\":\"" + kToken + "\"";
    // Where the text is not JSON at all, only the position is expected, which keeps those cases
    // independent of the reader's wording. Version 1.0 is refused although its value is whole: the
    // number must be written as an integer.
    const std::vector<BadCase> cases = {
        {"empty line", "", "line 1, column"},
        {"only white space", " \r", "unexpected end of input"},
        {"not JSON", "hello", "line 1, column"},
        {"unfinished object", "{\"protocolVersion\":1,", "line 1, column"},
        {"array instead of object", "[1]", "expected a request object, found array"},
        {"string instead of object", "\"x\"", "expected a request object, found string"},
        {"missing command", "{\"protocolVersion\":1,\"id\":\"r\"," + tokenMember + "}", "missing member \"command\""},
        {"missing token", "{\"protocolVersion\":1,\"id\":\"r\",\"command\":{}}", "missing member \"token\""},
        {"missing everything", "{}", "missing member \"protocolVersion\""},
        {"id named twice", "{\"id\":\"a\",\"protocolVersion\":1,\"id\":\"b\"," + tokenMember + ",\"command\":1}",
         "duplicate member \"id\""},
        {"command named twice", "{\"command\":1,\"protocolVersion\":1,\"id\":\"b\"," + tokenMember + ",\"command\":2}",
         "duplicate member \"command\""},
        {"version 256", request("256"), "expected an integer from 0 to 255, found 256"},
        {"version -1", request("-1"), "expected an integer from 0 to 255, found -1"},
        {"version 1.5", request("1.5"), "expected an integer from 0 to 255, found 1.5"},
        {"version 1.0", request("1.0"), "expected an integer from 0 to 255"},
        {"version \"1\"", request("\"1\""), "expected an integer from 0 to 255, found \"1\""},
        {"version as object", request("{}"), "expected an integer from 0 to 255, found object"},
        {"version far too big", request("99999999999999999999"), "expected an integer from 0 to 255"},
        {"id a number", "{\"protocolVersion\":1,\"id\":7," + tokenMember + ",\"command\":1}",
         "invalid type for \"id\": expected a string, found number"},
        {"token null", "{\"protocolVersion\":1,\"id\":\"r\",\"token\":null,\"command\":1}",
         "invalid type for \"token\": expected a string, found null"},
        {"id an array", "{\"protocolVersion\":1,\"id\":[]," + tokenMember + ",\"command\":1}",
         "invalid type for \"id\": expected a string, found array"},
        {"text after the value", request("1") + " x", "line 1, column"},
        {"two values", request("1") + request("1"), "line 1, column"},
        {"nesting beyond the limit", request("1", nested(128)), "nesting deeper than 128 levels"},
        {"a number beyond a double", request("1", "[1e400]"), "number overflow parsing '1e400'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const WireRequestParse parsed = parseWireRequest(c.line);
        ASSERT_FALSE(parsed.request);
        EXPECT_NE(parsed.error.find(c.messagePart), std::string::npos) << parsed.error;
        // A request is a single line, so the line number stays 1 and only the column varies.
        EXPECT_NE(parsed.error.find("line 1, column "), std::string::npos) << parsed.error;
        // nlohmann_json starts its exception texts with this tag; it must be stripped before the
        // text is passed on.
        EXPECT_EQ(parsed.error.find("[json.exception"), std::string::npos) << parsed.error;
    }
}

TEST(WireRequestTest, LocatesRuleFaultsWhereTheyAre) {
    // The second "id" ends at byte 34; the position points just past its name.
    const std::string line = "{\"protocolVersion\":1,\"id\":\"a\",\"id\":\"b\"}";
    // The token and the command are missing too, but the repeated name is the fault reported.
    const WireRequestParse parsed = parseWireRequest(line);
    ASSERT_FALSE(parsed.request);
    EXPECT_EQ(parsed.error, "duplicate member \"id\" at line 1, column 34");
}

TEST(WireRequestTest, ChecksUtf8Strictly) {
    struct Utf8Case {
        const char* name;
        std::string text;
        bool valid;
    };
    // The refused forms would decode to something if read carelessly: C0 AF and E0 80 AF both give
    // 2F, the slash, in more bytes than it needs; ED A0 80 gives U+D800, and F4 90 80 80 gives
    // U+110000, one past the highest code point.
    const std::vector<Utf8Case> cases = {
        {"ascii", "{\"a\":1}", true},
        {"two, three and four byte forms", "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", true},
        {"highest code point", "\xF4\x8F\xBF\xBF", true},
        {"lone continuation byte", "a\x80", false},
        {"overlong slash", "\xC0\xAF", false},
        {"overlong three byte", "\xE0\x80\xAF", false},
        {"surrogate half", "\xED\xA0\x80", false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false},
        {"truncated sequence", "\xE2\x82", false},
        {"invalid lead byte", "\xF5\x80\x80\x80", false},
        {"continuation replaced by ascii", "\xE2\x28\xA1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isValidUtf8(c.text), c.valid);
    }
}

TEST(WireRequestTest, ReplacesEachByteOutsideACharacter) {
    struct Case {
        const char* name;
        std::string text;
        std::string expected;
    };
    // U+FFFD, the replacement character, in UTF-8.
    const std::string bad = "\xEF\xBF\xBD";
    // Replacement goes byte by byte, not by sequence: E6 97 lacks its third byte and yields two
    // replacements, ED A0 80 yields three. The lone continuation is split into two literals
    // because \x80a would be read as one hex escape.
    const std::vector<Case> cases = {
        {"valid text is kept", "a \xC3\xA9 \xF0\x9F\x98\x80", "a \xC3\xA9 \xF0\x9F\x98\x80"},
        {"half a character at the end", "'\xE6'", "'" + bad + "'"},
        {"two bytes of three", "x\xE6\x97", "x" + bad + bad},
        {"lone continuation",
         "\x80"
         "a",
         bad + "a"},
        {"surrogate half", "\xED\xA0\x80", bad + bad + bad},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(toValidUtf8(c.text), c.expected);
    }
}

// The reader's message quotes the bytes it last read, which may be the
// first byte of a character; the failure must still be a UTF-8 line.
TEST(WireRequestTest, FailuresStayUtf8WhateverTheLineHolds) {
    // Each line puts a multi-byte character where JSON allows none, so reading stops in the middle
    // of it.
    const std::vector<std::string> lines = {
        "\xE6\x97\xA5", "{\"protocolVersion\":\xE6\x97\xA5}", "{\"protocolVersion\":1,\"id\":\xF0\x9F\x98\x80}",
        "[\xC3\xA9",    request("1", "\xE2\x82\xAC"),
    };
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        const WireRequestParse parsed = parseWireRequest(line);
        ASSERT_FALSE(parsed.request);
        EXPECT_TRUE(isValidUtf8(parsed.error)) << parsed.error;
        // With no request parsed there is no id to answer to, hence kUnknownRequestId.
        const std::string response =
            encodeResponseLine(hostFailure(kUnknownRequestId, hostError::kMalformedRequest, parsed.error));
        EXPECT_TRUE(isValidUtf8(response));
        EXPECT_TRUE(Json::accept(response));
    }
}

TEST(WireRequestTest, ResponseLinesAreUtf8EvenForBrokenTexts) {
    // Here the broken bytes go straight into the id and the message, without the parser in
    // between, so the encoding side has to repair them itself.
    const std::string line = encodeResponseLine(hostFailure("r\xE6", hostError::kMalformedRequest, "near '\xE6'"));
    EXPECT_TRUE(isValidUtf8(line));
    const Json response = Json::parse(line);
    EXPECT_EQ(response["id"], "r\xEF\xBF\xBD");
    EXPECT_EQ(response["error"]["message"], "near '\xEF\xBF\xBD'");
}

}  // namespace
}  // namespace quillory
