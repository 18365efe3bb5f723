/*
 * Validates JSON values against trees of rules and describes the same trees as JSON Schema. The
 * builder functions make a SchemaNode and wrap it in a Schema; refining methods copy the node, so
 * rules can be shared between schemas. The recursive run() walks rule and value together, writing
 * a normalised copy when asked, while a Walk holds the current path and collects issues. Problems
 * are gathered rather than thrown, and a failing field does not stop its siblings from being
 * checked. The export is a separate recursion over the rules alone.
 */
#include "document/Schema.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>

#include "document/JsonMembers.h"
#include "document/JsonSchemaExport.h"

namespace quillory {

namespace detail {

// Selects which members of SchemaNode count and which branch run(), expectedKind() and
// jsonSchemaOf() take. A new kind has to be handled in all three.
enum class Kind { Text, Number, Integer, Boolean, Choice, Literal, Timestamp, List, Object, FreeMap, Any, Union };

// One end of a range: on a number its value, on a text its length in UTF-16 code units, on a list
// its element count. `message` is used unless the node has a message of its own.
struct Bound {
    double value = 0;
    bool inclusive = true;
    std::string message;
};

// One flat record for all kinds instead of a class for each; members that a kind does not use keep
// their defaults. Once wrapped in a Schema a node is handled as const and may be part of several
// trees, so changes are made on a copy.
struct SchemaNode {
    Kind kind = Kind::Any;
    bool trim = false;
    bool nullable = false;
    bool keepUnknown = false;
    std::string message;  // replaces "Invalid input" for every issue of this node
    std::optional<Bound> lower;
    std::optional<Bound> upper;
    std::vector<std::string> values;  // Choice
    Json literal;                     // Literal
    std::shared_ptr<const SchemaNode> element;
    std::vector<Field> fields;
    std::string discriminator;
    std::vector<std::pair<std::string, std::shared_ptr<const SchemaNode>>> options;
};

}  // namespace detail

using detail::Kind;
using detail::SchemaNode;

namespace {

// 2^53 - 1: from 2^53 on, neighbouring whole numbers can share one double.
constexpr double kMaxSafeInteger = 9007199254740991.0;
constexpr std::string_view kInvalidInput = "Invalid input";
constexpr std::string_view kNumbersMustBeFinite = "Numbers must be finite";

// A path step held during the walk without owning its key: keys point into
// the schema's field names or the validated value, both alive for the walk.
struct Step {
    std::string_view key;
    std::size_t index = 0;
    bool isIndex = false;
};

// Tracks where run() is in the value. Each push needs its pop before the sibling is visited, or
// later issues get a wrong path. Issues are appended to the caller's list, behind those already
// there, and both references must outlive the walk.
class Walk {
public:
    Walk(std::vector<SchemaIssue>& issues, const IssuePath& prefix) : issues_(issues), prefix_(prefix) {}

    void pushKey(std::string_view key) { push(Step{key, 0, false}); }
    void pushIndex(std::size_t index) { push(Step{{}, index, true}); }
    // The size drops first, so the test asks where the removed step lived: from 17 steps it
    // becomes 16 and the spill gives one up; from 16 it becomes 15 and only the inline array is
    // involved.
    void pop() {
        --size_;
        if (size_ >= kInline) spill_.pop_back();
    }

    // Turns the borrowed steps into an owned path behind the prefix, the one place where the walk
    // copies keys.
    void report(const SchemaNode& node, std::string_view code, std::string_view message, Json params) {
        SchemaIssue issue;
        issue.code = std::string(code);
        issue.path.reserve(prefix_.size() + size_);
        issue.path = prefix_;
        for (std::size_t i = 0; i < size_; ++i) {
            const Step& step = i < kInline ? inline_[i] : spill_[i - kInline];
            if (step.isIndex)
                issue.path.emplace_back(step.index);
            else
                issue.path.emplace_back(std::string(step.key));
        }
        // The node's own message wins over that of the bound or check, and the general text is
        // used when neither is set.
        if (!node.message.empty())
            issue.message = node.message;
        else if (!message.empty())
            issue.message = std::string(message);
        else
            issue.message = std::string(kInvalidInput);
        issue.params = std::move(params);
        issues_.push_back(std::move(issue));
    }

    std::size_t issueCount() const { return issues_.size(); }

private:
    // Paths are as deep as the schema, not the data, so they nearly always
    // fit the inline steps and the walk allocates nothing.
    static constexpr std::size_t kInline = 16;

    void push(const Step& step) {
        if (size_ < kInline)
            inline_[size_] = step;
        else
            spill_.push_back(step);
        ++size_;
    }

    std::vector<SchemaIssue>& issues_;
    const IssuePath& prefix_;
    std::array<Step, kInline> inline_;
    std::vector<Step> spill_;
    std::size_t size_ = 0;
};

// Literals and choices come here only for a missing value; a present but wrong one is reported by
// reportValue() with the accepted values.
std::string_view expectedKind(const SchemaNode& node) {
    switch (node.kind) {
        case Kind::Text:
        case Kind::Timestamp:
        case Kind::Choice: return "string";
        case Kind::Number: return "number";
        case Kind::Integer: return "int";
        case Kind::Boolean: return "boolean";
        case Kind::Literal:
            if (node.literal.is_string()) return "string";
            if (node.literal.is_boolean()) return "boolean";
            return "number";
        case Kind::List: return "array";
        case Kind::Object:
        case Kind::FreeMap:
        case Kind::Union: return "object";
        case Kind::Any: return "unknown";
    }
    return "unknown";
}

// Issue reporting is kept out of line so that the walk itself stays small.
[[gnu::noinline, gnu::cold]] void reportType(const SchemaNode& node, Walk& walk) {
    Json params = Json::object();
    params["expected"] = expectedKind(node);
    walk.report(node, "invalid_type", {}, std::move(params));
}

Json boundNumber(double value) {
    if (std::trunc(value) == value && std::abs(value) <= kMaxSafeInteger) return Json(static_cast<std::int64_t>(value));
    return Json(value);
}

[[gnu::noinline, gnu::cold]] void reportBound(const SchemaNode& node, Walk& walk, std::string_view origin,
                                              const detail::Bound& bound, bool lower) {
    Json params = Json::object();
    params["origin"] = origin;
    params[lower ? "minimum" : "maximum"] = boundNumber(bound.value);
    params["inclusive"] = bound.inclusive;
    walk.report(node, lower ? "too_small" : "too_big", bound.message, std::move(params));
}

void checkBounds(const SchemaNode& node, Walk& walk, std::string_view origin, double value) {
    if (node.lower) {
        const auto& b = *node.lower;
        if (b.inclusive ? !(value >= b.value) : !(value > b.value)) reportBound(node, walk, origin, b, true);
    }
    if (node.upper) {
        const auto& b = *node.upper;
        if (b.inclusive ? !(value <= b.value) : !(value < b.value)) reportBound(node, walk, origin, b, false);
    }
}

using internal::numberValue;

bool run(const SchemaNode& node, const Json* in, Json* out, Walk& walk);

[[gnu::noinline, gnu::cold]] void reportFormat(const SchemaNode& node, Walk& walk) {
    Json params = Json::object();
    params["origin"] = "string";
    params["format"] = "datetime";
    walk.report(node, "invalid_format", {}, std::move(params));
}

[[gnu::noinline, gnu::cold]] void reportValue(const SchemaNode& node, Walk& walk) {
    Json params = Json::object();
    if (node.kind == Kind::Literal)
        params["values"] = Json::array({node.literal});
    else
        params["values"] = node.values;
    walk.report(node, "invalid_value", {}, std::move(params));
}

[[gnu::noinline, gnu::cold]] void reportUnion(const SchemaNode& node, Walk& walk) {
    Json params = Json::object();
    params["note"] = "No matching discriminator";
    params["discriminator"] = node.discriminator;
    Json names = Json::array();
    for (const auto& entry : node.options) names.push_back(entry.first);
    params["options"] = std::move(names);
    params["errors"] = Json::array();
    walk.pushKey(node.discriminator);
    walk.report(node, "invalid_union", {}, std::move(params));
    walk.pop();
}

// Free-form values are kept as read, but a number beyond a double's range
// (read as an infinity) has no JSON form: written back it would turn into
// null without a word. Each one is an issue at its own path.
void checkFiniteNumbers(const SchemaNode& node, const Json& value, Walk& walk) {
    switch (value.type()) {
        case Json::value_t::number_float:
            if (!std::isfinite(value.get<double>())) {
                Json params = Json::object();
                params["expected"] = "number";
                walk.report(node, "invalid_type", kNumbersMustBeFinite, std::move(params));
            }
            break;
        case Json::value_t::object:
            // One recursion level per nesting level: parseJson's depth limit, 512 by default, is
            // what bounds the stack use for parsed text.
            for (const auto& [key, member] : value.get_ref<const Json::object_t&>()) {
                walk.pushKey(key);
                checkFiniteNumbers(node, member, walk);
                walk.pop();
            }
            break;
        case Json::value_t::array: {
            const auto& elements = value.get_ref<const Json::array_t&>();
            for (std::size_t i = 0; i < elements.size(); ++i) {
                walk.pushIndex(i);
                checkFiniteNumbers(node, elements[i], walk);
                walk.pop();
            }
            break;
        }
        default: break;
    }
}

// Checks the declared fields in schema order, so issues and normalised members come in that order
// whatever order the input has. Undeclared members follow when the node keeps them; otherwise they
// are dropped without an issue.
void runObjectFields(const SchemaNode& node, const Json& in, Json* out, Walk& walk) {
    const std::size_t count = node.fields.size();
    // Lookup space on the stack for up to 24 fields, enough for the 13 of a document or an edge; a
    // larger object rule falls back to the vector. The array starts uninitialised, and
    // matchMembers sets the first `count` entries before they are read.
    std::array<const Json*, 24> local;
    std::vector<const Json*> many;
    const Json** found = local.data();
    if (count > local.size()) {
        many.resize(count);
        found = many.data();
    }
    internal::matchMembers(
        in, count, [&](std::size_t i) { return std::string_view(node.fields[i].name); }, found);

    for (std::size_t i = 0; i < count; ++i) {
        const Field& f = node.fields[i];
        if (found[i] == nullptr) {
            switch (f.presence) {
                case Presence::Required:
                    walk.pushKey(f.name);
                    // A null input stands for a missing value and becomes an invalid_type issue at
                    // the field's path; a field of kind Any accepts it.
                    run(*f.schema, nullptr, nullptr, walk);
                    walk.pop();
                    break;
                // Absent is fine, but a present null goes through run() and fails unless the rule
                // is nullable.
                case Presence::Optional: break;
                case Presence::Defaulted:
                    // Appended as given, without being run through the rule, so a default must
                    // already be in normalised form. emplace_back does not look for an existing
                    // key and relies on field names being distinct.
                    if (out) out->get_ref<Json::object_t&>().emplace_back(f.name, f.defaultValue);
                    break;
            }
            continue;
        }
        walk.pushKey(f.name);
        if (out) {
            Json value;
            if (run(*f.schema, found[i], &value, walk))
                out->get_ref<Json::object_t&>().emplace_back(f.name, std::move(value));
        } else {
            run(*f.schema, found[i], nullptr, walk);
        }
        walk.pop();
    }
    if (node.keepUnknown) {
        for (const auto& entry : in.get_ref<const Json::object_t&>()) {
            // Compares addresses instead of names: matchMembers stored pointers to these very
            // members, and the null entries of absent fields match none.
            const bool declared = std::any_of(found, found + count, [&](const Json* v) { return v == &entry.second; });
            if (declared) continue;
            walk.pushKey(entry.first);
            checkFiniteNumbers(node, entry.second, walk);
            walk.pop();
            // Input keys are unique already; appending keeps this linear.
            if (out) out->get_ref<Json::object_t&>().emplace_back(entry.first, entry.second);
        }
    }
}

// Runs `node` on `in` (nullptr: the value is missing). Writes the normalised
// value to `out` when given. Returns false when an issue was reported.
bool run(const SchemaNode& node, const Json* in, Json* out, Walk& walk) {
    // Remembered so that the result reflects the issues found under this node, not those of
    // earlier siblings or of the caller.
    const std::size_t before = walk.issueCount();
    if (in == nullptr) {
        if (node.kind == Kind::Any) return true;
        reportType(node, walk);
        return false;
    }
    // Comes before the kind check, so null passes a nullable rule whatever its kind, bounds and
    // choices.
    if (in->is_null() && node.nullable) {
        if (out) *out = nullptr;
        return true;
    }
    switch (node.kind) {
        case Kind::Text:
        case Kind::Timestamp: {
            if (!in->is_string()) {
                reportType(node, walk);
                return false;
            }
            std::string_view text = in->get_ref<const std::string&>();
            // Length and result both use the trimmed view: " ab " counts as 2 and is written as
            // "ab".
            if (node.trim) text = trimText(text);
            if (node.lower || node.upper) checkBounds(node, walk, "string", static_cast<double>(utf16Length(text)));
            if (node.kind == Kind::Timestamp && !isTimestamp(text)) reportFormat(node, walk);
            if (out) *out = std::string(text);
            break;
        }
        case Kind::Number:
        case Kind::Integer: {
            if (!in->is_number()) {
                reportType(node, walk);
                return false;
            }
            // Very large integers are rounded here, but not into the accepted range:
            // 9007199254740993 becomes 9007199254740992, still above kMaxSafeInteger.
            const double value = numberValue(*in);
            if (!std::isfinite(value)) {
                reportType(node, walk);
                return false;
            }
            if (node.kind == Kind::Integer) {
                // A float without a fraction counts as an integer: 3.0 passes and is written as 3,
                // while 1.5 is reported as a type error.
                if (in->is_number_float() && std::trunc(value) != value) {
                    reportType(node, walk);
                    return false;
                }
                // Outside the range a double holds exactly, the bounds say nothing more.
                if (value > kMaxSafeInteger) {
                    // Returning after this keeps the value from being reported a second time
                    // against the node's own maximum.
                    reportBound(node, walk, "number", detail::Bound{kMaxSafeInteger, true, {}}, false);
                    return false;
                }
                if (value < -kMaxSafeInteger) {
                    reportBound(node, walk, "number", detail::Bound{-kMaxSafeInteger, true, {}}, true);
                    return false;
                }
                checkBounds(node, walk, "number", value);
                if (out) *out = static_cast<std::int64_t>(value);
            } else {
                checkBounds(node, walk, "number", value);
                if (out) *out = *in;
            }
            break;
        }
        case Kind::Boolean:
            if (!in->is_boolean()) {
                reportType(node, walk);
                return false;
            }
            if (out) *out = *in;
            break;
        case Kind::Choice: {
            const bool known =
                in->is_string() && std::any_of(node.values.begin(), node.values.end(), [&](const std::string& value) {
                    return internal::sameText(value, in->get_ref<const std::string&>());
                });
            if (!known) {
                reportValue(node, walk);
                return false;
            }
            if (out) *out = *in;
            break;
        }
        case Kind::Literal:
            // nlohmann_json compares numbers across integer and float types, so 1.0 matches the
            // literal 1; the literal is then written in its own form.
            if (*in != node.literal) {
                reportValue(node, walk);
                return false;
            }
            if (out) *out = node.literal;
            break;
        case Kind::List: {
            if (!in->is_array()) {
                reportType(node, walk);
                return false;
            }
            const auto& elements = in->get_ref<const Json::array_t&>();
            if (out) {
                *out = Json::array();
                out->get_ref<Json::array_t&>().reserve(elements.size());
            }
            for (std::size_t i = 0; i < elements.size(); ++i) {
                walk.pushIndex(i);
                if (out) {
                    Json value;
                    if (run(*node.element, &elements[i], &value, walk)) out->push_back(std::move(value));
                } else {
                    run(*node.element, &elements[i], nullptr, walk);
                }
                walk.pop();
            }
            // Counts the input elements, failed ones included, and comes after them, so the length
            // issue is listed last.
            if (node.lower || node.upper) checkBounds(node, walk, "array", static_cast<double>(elements.size()));
            break;
        }
        case Kind::Object:
            if (!in->is_object()) {
                reportType(node, walk);
                return false;
            }
            if (out) *out = Json::object();
            runObjectFields(node, *in, out, walk);
            break;
        case Kind::FreeMap:
            if (!in->is_object()) {
                reportType(node, walk);
                return false;
            }
            checkFiniteNumbers(node, *in, walk);
            if (out) *out = *in;
            break;
        case Kind::Any:
            checkFiniteNumbers(node, *in, walk);
            if (out) *out = *in;
            break;
        case Kind::Union: {
            if (!in->is_object()) {
                reportType(node, walk);
                return false;
            }
            const auto& members = in->get_ref<const Json::object_t&>();
            const auto tag = members.find(node.discriminator);
            // An absent tag, a tag that is not text and an unknown name all leave `option` null
            // and give the same issue.
            const SchemaNode* option = nullptr;
            if (tag != members.end() && tag->second.is_string()) {
                const auto& name = tag->second.get_ref<const std::string&>();
                for (const auto& [optionName, optionNode] : node.options) {
                    if (optionName == name) {
                        option = optionNode.get();
                        break;
                    }
                }
            }
            if (option == nullptr) {
                reportUnion(node, walk);
                return false;
            }
            // The option checks the whole object from the top, tag included, so a plain object
            // option must declare the discriminator or it would be dropped from the result.
            return run(*option, in, out, walk);
        }
    }
    return walk.issueCount() == before;
}

std::shared_ptr<SchemaNode> makeNode(Kind kind) {
    auto node = std::make_shared<SchemaNode>();
    node->kind = kind;
    return node;
}

Schema makeSchema(std::shared_ptr<SchemaNode> node) { return Schema(std::move(node)); }

// Unicode White_Space, the line separators and U+FEFF.
bool isTrimmedSpace(char32_t c) {
    switch (c) {
        case 0x09:
        case 0x0A:
        case 0x0B:
        case 0x0C:
        case 0x0D:
        case 0x20:
        case 0x85:
        case 0xA0:
        case 0x1680:
        case 0x2028:
        case 0x2029:
        case 0x202F:
        case 0x205F:
        case 0x3000:
        case 0xFEFF: return true;
        default: return c >= 0x2000 && c <= 0x200A;
    }
}

// Decodes the code point starting at `i`; returns its byte length (1 for a
// byte that starts no valid sequence).
std::size_t decodeAt(std::string_view s, std::size_t i, char32_t& cp) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    // The lead byte alone gives the length; continuation bytes (0x80 to 0xBF) yield 1 and are
    // reported as U+FFFD, which is not a space and so stops trimming.
    std::size_t len = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 1;
    if (len == 1 || i + len > s.size()) {
        cp = 0xFFFD;
        return 1;
    }
    // The mask leaves the payload bits of the lead byte. For E3 80 80 the length is 3 and the mask
    // 0x0F, giving 3, and two shifts by six bits give 0x3000, a space that is trimmed.
    cp = b0 & (0x7F >> len);
    for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return len;
}

// Length of the code point that ends just before `end`.
std::size_t decodeBefore(std::string_view s, std::size_t end, char32_t& cp) {
    // Needs end > 0. Steps back over at most three continuation bytes to a lead byte, then decodes
    // forwards; if that does not end exactly at `end`, the last byte is taken alone as U+FFFD.
    std::size_t start = end - 1;
    while (start > 0 && end - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    const std::size_t len = decodeAt(s, start, cp);
    if (start + len != end) {
        cp = 0xFFFD;
        return 1;
    }
    return len;
}

// Reads exactly `count` decimal digits; the length is checked first, so a text that ends early
// gives false. `value` is not meaningful when it returns false.
bool digits(std::string_view s, std::size_t pos, std::size_t count, int& value) {
    if (pos + count > s.size()) return false;
    value = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        value = value * 10 + (s[i] - '0');
    }
    return true;
}

}  // namespace

std::size_t utf16Length(std::string_view utf8) {
    // Every byte but a continuation byte starts a code unit; a four-byte
    // sequence stands for two. ASCII runs are counted eight bytes at a time.
    std::size_t units = 0;
    std::size_t i = 0;
    for (; i + 8 <= utf8.size(); i += 8) {
        std::uint64_t word = 0;
        // memcpy reads eight bytes from any address, which a cast pointer could not do without
        // alignment. The mask tests the top bit of each byte, so byte order does not matter.
        std::memcpy(&word, utf8.data() + i, 8);
        if ((word & 0x8080808080808080ULL) == 0) {
            units += 8;
            continue;
        }
        // Each byte is judged alone, so a character split across two blocks is counted once, at
        // its lead byte: C3 A9 adds 1, F0 9F 98 80 adds 2.
        for (std::size_t k = i; k < i + 8; ++k) {
            const auto c = static_cast<unsigned char>(utf8[k]);
            if ((c & 0xC0) != 0x80) units += c >= 0xF0 ? 2 : 1;
        }
    }
    for (; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if ((c & 0xC0) != 0x80) units += c >= 0xF0 ? 2 : 1;
    }
    return units;
}

// The result is a view into `s` and lives no longer than its text. A text of white space alone
// ends the first loop with begin equal to end and gives an empty view.
std::string_view trimText(std::string_view s) {
    std::size_t begin = 0;
    std::size_t end = s.size();
    while (begin < end) {
        char32_t cp = 0;
        const std::size_t len = decodeAt(s, begin, cp);
        if (!isTrimmedSpace(cp)) break;
        begin += len;
    }
    while (end > begin) {
        char32_t cp = 0;
        const std::size_t len = decodeBefore(s, end, cp);
        if (!isTrimmedSpace(cp)) break;
        end -= len;
    }
    return s.substr(begin, end - begin);
}

// Accepts the ISO 8601 form YYYY-MM-DDTHH:MM with optional seconds and fraction, followed by a
// mandatory zone, either Z or an offset such as +02:00. The date has to exist in the calendar, and
// hour 24 and second 60 are refused.
bool isTimestamp(std::string_view s) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    // The first digits() call and the size test come before any fixed index is read; the order of
    // this condition keeps the accesses in range.
    if (!digits(s, 0, 4, year) || s.size() < 16 || s[4] != '-' || !digits(s, 5, 2, month) || s[7] != '-' ||
        !digits(s, 8, 2, day) || s[10] != 'T' || !digits(s, 11, 2, hour) || s[13] != ':' || !digits(s, 14, 2, minute))
        return false;
    if (month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59) return false;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 2000 and 2024 are leap years, 1900 is not, so 2024-02-29 passes and 1900-02-29 fails.
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    const int daysInMonth = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
    if (day > daysInMonth) return false;
    // Just past the minutes. For 2024-05-01T09:30:00.000Z, pos moves to 19 after the seconds, to
    // 20 after the point and to 23 after the fraction, where Z must be the last character.
    std::size_t pos = 16;
    if (pos < s.size() && s[pos] == ':') {
        int second = 0;
        if (!digits(s, pos + 1, 2, second) || second > 59) return false;
        pos += 3;
        if (pos < s.size() && s[pos] == '.') {
            const std::size_t start = ++pos;
            while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') ++pos;
            if (pos == start) return false;
        }
    }
    if (pos == s.size()) return false;
    if (s[pos] == 'Z') return pos + 1 == s.size();
    if (s[pos] != '+' && s[pos] != '-') return false;
    int offsetHour = 0, offsetMinute = 0;
    return pos + 6 == s.size() && digits(s, pos + 1, 2, offsetHour) && s[pos + 3] == ':' &&
           digits(s, pos + 4, 2, offsetMinute) && offsetHour <= 23 && offsetMinute <= 59;
}

Json toJson(const SchemaIssue& issue) {
    Json out = Json::object();
    out["code"] = issue.code;
    Json path = Json::array();
    for (const auto& element : issue.path) {
        if (const auto* key = std::get_if<std::string>(&element))
            path.push_back(*key);
        else
            path.push_back(std::get<std::size_t>(element));
    }
    out["path"] = std::move(path);
    out["message"] = issue.message;
    // Parameters are laid beside code, path and message, not nested; one with such a name would
    // replace that member.
    if (issue.params.is_object()) {
        for (const auto& [key, value] : issue.params.items()) out[key] = value;
    }
    return out;
}

Json toJson(const std::vector<SchemaIssue>& issues) {
    Json out = Json::array();
    for (const auto& issue : issues) out.push_back(toJson(issue));
    return out;
}

// Gives "nodes.2.label" for the path nodes, 2, label, and an empty text for the root.
std::string joinPath(const IssuePath& path) {
    std::string out;
    for (const auto& element : path) {
        if (!out.empty()) out += '.';
        if (const auto* key = std::get_if<std::string>(&element))
            out += *key;
        else
            out += std::to_string(std::get<std::size_t>(element));
    }
    return out;
}

Schema Field::rule() const { return Schema(schema); }

// Only the presence changes: a default value stays in the copy but is no longer filled in.
Field Field::asOptional() const {
    Field copy = *this;
    copy.presence = Presence::Optional;
    return copy;
}

Field Field::asRequired() const {
    Field copy = *this;
    copy.presence = Presence::Required;
    return copy;
}

Field field(std::string name, const Schema& schema) {
    return Field{std::move(name), schema.node(), Presence::Required, Json()};
}

Field optionalField(std::string name, const Schema& schema) {
    return Field{std::move(name), schema.node(), Presence::Optional, Json()};
}

Field defaulted(std::string name, const Schema& schema, Json defaultValue) {
    return Field{std::move(name), schema.node(), Presence::Defaulted, std::move(defaultValue)};
}

// Fields that had a default become optional too, so an absent one stays absent instead of being
// filled in. A name in `required` that matches no field has no effect.
std::vector<Field> allOptional(std::vector<Field> fields, std::initializer_list<std::string_view> required) {
    for (auto& f : fields) {
        const bool keep = std::find(required.begin(), required.end(), f.name) != required.end();
        f.presence = keep ? Presence::Required : Presence::Optional;
    }
    return fields;
}

std::vector<Field> onlyFields(const std::vector<Field>& fields, std::initializer_list<std::string_view> names) {
    std::vector<Field> out;
    for (const auto& f : fields) {
        if (std::find(names.begin(), names.end(), f.name) != names.end()) out.push_back(f);
    }
    return out;
}

std::vector<Field> withoutFields(const std::vector<Field>& fields, std::initializer_list<std::string_view> names) {
    std::vector<Field> out;
    for (const auto& f : fields) {
        if (std::find(names.begin(), names.end(), f.name) == names.end()) out.push_back(f);
    }
    return out;
}

namespace {

Schema withBound(const std::shared_ptr<const SchemaNode>& node, bool lower, double value, bool inclusive,
                 std::string message) {
    // The copy leaves schemas that already share the node unchanged; child rules are shared, not
    // copied. There is one lower and one upper slot, so min() after greaterThan() replaces it.
    auto copy = std::make_shared<SchemaNode>(*node);
    (lower ? copy->lower : copy->upper) = detail::Bound{value, inclusive, std::move(message)};
    return Schema(std::move(copy));
}

}  // namespace

Schema Schema::min(double bound, std::string message) const {
    return withBound(node_, true, bound, true, std::move(message));
}
Schema Schema::max(double bound, std::string message) const {
    return withBound(node_, false, bound, true, std::move(message));
}
Schema Schema::greaterThan(double bound, std::string message) const {
    return withBound(node_, true, bound, false, std::move(message));
}
Schema Schema::lessThan(double bound, std::string message) const {
    return withBound(node_, false, bound, false, std::move(message));
}

Schema Schema::nullable() const {
    auto copy = std::make_shared<SchemaNode>(*node_);
    copy->nullable = true;
    return Schema(std::move(copy));
}

Schema Schema::withMessage(std::string message) const {
    auto copy = std::make_shared<SchemaNode>(*node_);
    copy->message = std::move(message);
    return Schema(std::move(copy));
}

// Passes on a value only when there are no issues at all; with issues, `out` may lack fields and
// is discarded.
SchemaResult Schema::validate(const Json& value) const {
    SchemaResult result;
    const IssuePath root;
    Walk walk(result.issues, root);
    Json out;
    run(*node_, &value, &out, walk);
    if (result.issues.empty()) result.value = std::move(out);
    return result;
}

// Checks without building a normalised copy. The result speaks for this call alone, even when
// `issues` already holds entries.
bool Schema::check(const Json& value, std::vector<SchemaIssue>& issues, const IssuePath& prefix) const {
    Walk walk(issues, prefix);
    return run(*node_, &value, nullptr, walk);
}

bool Schema::checkElement(const Json& value, std::vector<SchemaIssue>& issues, std::string_view listName,
                          std::size_t index) const {
    // Static because Walk keeps a reference to the prefix, and an empty one serves every call. The
    // list name and index go in as borrowed steps, so a valid element builds no path.
    static const IssuePath root;
    Walk walk(issues, root);
    walk.pushKey(listName);
    walk.pushIndex(index);
    return run(*node_, &value, nullptr, walk);
}

bool Schema::checkMissing(std::vector<SchemaIssue>& issues, const IssuePath& prefix) const {
    Walk walk(issues, prefix);
    return run(*node_, nullptr, nullptr, walk);
}

const std::vector<Field>& Schema::fields() const { return node_->fields; }

Schema text() { return makeSchema(makeNode(Kind::Text)); }

Schema trimmedText() {
    auto node = makeNode(Kind::Text);
    node->trim = true;
    return makeSchema(std::move(node));
}

Schema number() { return makeSchema(makeNode(Kind::Number)); }
Schema integer() { return makeSchema(makeNode(Kind::Integer)); }
Schema boolean() { return makeSchema(makeNode(Kind::Boolean)); }

Schema oneOf(std::vector<std::string> values) {
    auto node = makeNode(Kind::Choice);
    node->values = std::move(values);
    return makeSchema(std::move(node));
}

Schema literal(Json value) {
    auto node = makeNode(Kind::Literal);
    node->literal = std::move(value);
    return makeSchema(std::move(node));
}

Schema timestamp() { return makeSchema(makeNode(Kind::Timestamp)); }

Schema list(const Schema& element) {
    auto node = makeNode(Kind::List);
    node->element = element.node();
    return makeSchema(std::move(node));
}

Schema object(std::vector<Field> fields) {
    auto node = makeNode(Kind::Object);
    node->fields = std::move(fields);
    return makeSchema(std::move(node));
}

Schema looseObject(std::vector<Field> fields) {
    auto node = makeNode(Kind::Object);
    node->fields = std::move(fields);
    node->keepUnknown = true;
    return makeSchema(std::move(node));
}

Schema freeMap() { return makeSchema(makeNode(Kind::FreeMap)); }
Schema anyValue() { return makeSchema(makeNode(Kind::Any)); }

Schema discriminatedUnion(std::string discriminator, std::vector<std::pair<std::string, Schema>> options) {
    auto node = makeNode(Kind::Union);
    node->discriminator = std::move(discriminator);
    // The name given here picks the option, but a literal inside the option checks the tag again,
    // so the two have to agree.
    for (auto& [name, schema] : options) node->options.emplace_back(std::move(name), schema.node());
    return makeSchema(std::move(node));
}

namespace {

// Length bounds are whole counts: an exclusive bound moves to the next one.
std::int64_t countBound(const detail::Bound& bound, bool lower) {
    // An exclusive 0 becomes 1 and an inclusive 0.5 also becomes 1; for the upper end below, an
    // exclusive 5 becomes 4 and an inclusive 4.5 becomes 4.
    if (lower) return static_cast<std::int64_t>(bound.inclusive ? std::ceil(bound.value) : std::floor(bound.value) + 1);
    return static_cast<std::int64_t>(bound.inclusive ? std::floor(bound.value) : std::ceil(bound.value) - 1);
}

void addCountBounds(const SchemaNode& node, Json& out, const char* minimumName, const char* maximumName) {
    if (node.lower) out[minimumName] = countBound(*node.lower, true);
    if (node.upper) out[maximumName] = countBound(*node.upper, false);
}

void addValueBounds(const std::optional<detail::Bound>& lower, const std::optional<detail::Bound>& upper, Json& out) {
    if (lower) out[lower->inclusive ? "minimum" : "exclusiveMinimum"] = boundNumber(lower->value);
    if (upper) out[upper->inclusive ? "maximum" : "exclusiveMaximum"] = boundNumber(upper->value);
}

Json jsonSchemaOf(const SchemaNode& node);

Json objectSchemaOf(const std::vector<Field>& fields) {
    Json out = {{"type", "object"}};
    Json properties = Json::object();
    Json required = Json::array();
    // No additionalProperties is written, in line with runObjectFields(), which keeps or drops
    // undeclared members but does not refuse them for being undeclared.
    for (const Field& entry : fields) {
        Json member = jsonSchemaOf(*entry.schema);
        if (entry.presence == Presence::Defaulted) member["default"] = entry.defaultValue;
        if (entry.presence == Presence::Required) required.push_back(entry.name);
        properties[entry.name] = std::move(member);
    }
    out["properties"] = std::move(properties);
    if (!required.empty()) out["required"] = std::move(required);
    return out;
}

Json jsonSchemaOf(const SchemaNode& node) {
    Json out = Json::object();
    switch (node.kind) {
        case Kind::Text:
            out["type"] = "string";
            addCountBounds(node, out, "minLength", "maxLength");
            // minLength counts blanks, so without the pattern a text of one space would satisfy a
            // declared minimum of 1 that it fails once trimmed.
            if (node.trim && node.lower && countBound(*node.lower, true) >= 1) out["pattern"] = "\\S";
            break;
        case Kind::Timestamp:
            out["type"] = "string";
            out["format"] = "date-time";
            break;
        case Kind::Number:
            out["type"] = "number";
            addValueBounds(node.lower, node.upper, out);
            break;
        case Kind::Integer: {
            out["type"] = "integer";
            // Whole numbers beyond what a double holds exactly are refused.
            const detail::Bound safeLower{-kMaxSafeInteger, true, {}};
            const detail::Bound safeUpper{kMaxSafeInteger, true, {}};
            // The node's own bound replaces the built-in limit on its side, so an integer with
            // only a minimum of 0 declares 0 to 9007199254740991.
            addValueBounds(node.lower ? node.lower : safeLower, node.upper ? node.upper : safeUpper, out);
            break;
        }
        case Kind::Boolean: out["type"] = "boolean"; break;
        case Kind::Choice:
            out["type"] = "string";
            out["enum"] = node.values;
            break;
        case Kind::Literal: out["const"] = node.literal; break;
        case Kind::List:
            out["type"] = "array";
            out["items"] = jsonSchemaOf(*node.element);
            addCountBounds(node, out, "minItems", "maxItems");
            break;
        case Kind::Object: out = objectSchemaOf(node.fields); break;
        case Kind::FreeMap: out["type"] = "object"; break;
        case Kind::Any: break;
        case Kind::Union: {
            // Each option declares the tag as a constant, so exactly one matches.
            Json options = Json::array();
            for (const auto& entry : node.options) options.push_back(jsonSchemaOf(*entry.second));
            out["type"] = "object";
            out["required"] = Json::array({node.discriminator});
            out["oneOf"] = std::move(options);
            break;
        }
    }
    // Any already admits null. A text or number turns its type into a pair such as ["string",
    // "null"]; an enum would still shut null out and a literal has no type member, so both are
    // wrapped in anyOf.
    if (node.nullable && node.kind != Kind::Any) {
        const auto type = out.find("type");
        if (type != out.end() && type->is_string() && !out.contains("enum")) {
            *type = Json::array({*type, "null"});
        } else {
            out = Json{{"anyOf", Json::array({std::move(out), Json{{"type", "null"}}})}};
        }
    }
    return out;
}

}  // namespace

Json toJsonSchema(const Schema& schema) { return jsonSchemaOf(*schema.node()); }

}  // namespace quillory
