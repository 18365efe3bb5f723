/*
 * Appends JSON values to a string as text, in an indented form that keeps member order and a
 * compact form that sorts members. Both writers recurse through objects and arrays and hand the
 * leaves to one scalar writer, so numbers and strings look the same in either. Floating-point
 * numbers go through appendNumber, which picks plain or exponent notation from the shortest
 * round-trip digits. Output is appended to the caller's string throughout, with the
 * string-returning functions as thin wrappers.
 */
#include "document/JsonText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <vector>

namespace quillory {

void appendNumber(std::string& out, double value) {
    if (std::isnan(value)) {
        out += "NaN";
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-Infinity" : "Infinity";
        return;
    }
    // Negative zero compares equal to zero, so it is caught here before a sign is written.
    if (value == 0) {
        out += '0';
        return;
    }
    // The sign goes out first, and the rest works on the magnitude alone.
    if (value < 0) {
        out += '-';
        value = -value;
    }
    // Whole numbers below 2^53 (coordinates, sizes, counts) print as integers.
    if (value < 9007199254740992.0 && value == std::trunc(value)) {
        // Such a value has at most 16 digits, so the buffer is large enough and the error code can
        // be ignored.
        std::array<char, 24> buf{};
        const auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), static_cast<std::int64_t>(value));
        (void)ec;
        out.append(buf.data(), end);
        return;
    }
    // Shortest round-trip digits d1..dk and exponent, value = 0.d1..dk × 10^n.
    std::array<char, 64> buf{};
    // For 12.5 this gives 1.25e+01: digits 125, exponent 1, and so k = 3 and n = 2 below.
    auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::scientific);
    (void)ec;
    std::string_view sci(buf.data(), static_cast<std::size_t>(end - buf.data()));
    const auto ePos = sci.find('e');
    std::array<char, 32> digitBuf{};
    std::size_t digitCount = 0;
    for (char c : sci.substr(0, ePos)) {
        if (c != '.') digitBuf[digitCount++] = c;
    }
    const std::string_view digits(digitBuf.data(), digitCount);
    int exponent = 0;
    // from_chars refuses a leading plus sign but takes a minus, so just the plus is stepped over.
    std::from_chars(sci.data() + ePos + 1 + (sci[ePos + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exponent);
    const int k = static_cast<int>(digits.size());
    const int n = exponent + 1;

    // No digit lies behind the point: 1e20 has k = 1 and n = 21, and gets 20 zeros appended.
    if (k <= n && n <= 21) {
        out += digits;
        // The point falls inside the digits: 125 with n = 2 becomes 12.5.
        out.append(static_cast<std::size_t>(n - k), '0');
    } else if (0 < n && n <= 21) {
        out += digits.substr(0, static_cast<std::size_t>(n));
        out += '.';
        // The value is below 1 but not tiny: 0.00015 has digits 15 and n = -3, so three zeros go
        // between the point and the digits.
        out += digits.substr(static_cast<std::size_t>(n));
    } else if (-6 < n && n <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-n), '0');
        // One digit stands before the point, so the printed exponent is n - 1: 1.5e-7 has n = -6.
        // A single digit gets no point, as in 1e+21.
        out += digits;
    } else {
        out += digits[0];
        if (k > 1) {
            out += '.';
            out += digits.substr(1);
        }
        out += 'e';
        out += n - 1 >= 0 ? '+' : '-';
        out += std::to_string(std::abs(n - 1));
    }
}

std::string formatNumber(double value) {
    std::string out;
    appendNumber(out, value);
    return out;
}

void appendJsonNumber(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    appendNumber(out, value);
}

void appendQuoted(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The byte must be unsigned: as a negative char, the bytes of non-ASCII text would pass
        // for control characters.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        // The unescaped run goes out in one append, and the next run starts behind the escaped
        // byte.
        out.append(text, runStart, i - runStart);
        runStart = i + 1;
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 0xF];
        }
    }
    out.append(text, runStart, text.size() - runStart);
    out += '"';
}

namespace {

void appendScalar(std::string& out, const Json& value) {
    switch (value.type()) {
        case Json::value_t::null: out += "null"; break;
        case Json::value_t::boolean: out += value.get<bool>() ? "true" : "false"; break;
        // Integers skip the double formatter, so 64-bit values beyond 2^53 keep their exact
        // digits.
        case Json::value_t::number_integer: out += std::to_string(value.get<std::int64_t>()); break;
        case Json::value_t::number_unsigned: out += std::to_string(value.get<std::uint64_t>()); break;
        case Json::value_t::number_float: appendJsonNumber(out, value.get<double>()); break;
        case Json::value_t::string: appendQuoted(out, value.get_ref<const std::string&>()); break;
        default: out += "null"; break;  // binary and discarded values have no JSON form
    }
}

void appendIndent(std::string& out, int depth) {
    out += '\n';
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
}

void appendCompactSorted(std::string& out, const Json& value) {
    if (value.is_object()) {
        // Sorting pointers leaves the const value untouched and copies no member.
        std::vector<const std::pair<const std::string, Json>*> members;
        members.reserve(value.size());
        for (const auto& member : value.get_ref<const Json::object_t&>()) members.push_back(&member);
        std::sort(members.begin(), members.end(), [](auto* a, auto* b) { return a->first < b->first; });
        out += '{';
        bool first = true;
        for (const auto* member : members) {
            if (!first) out += ',';
            first = false;
            appendQuoted(out, member->first);
            out += ':';
            appendCompactSorted(out, member->second);
        }
        out += '}';
    } else if (value.is_array()) {
        out += '[';
        bool first = true;
        for (const auto& element : value) {
            if (!first) out += ',';
            first = false;
            appendCompactSorted(out, element);
        }
        out += ']';
    } else {
        appendScalar(out, value);
    }
}

}  // namespace

// depth is the level of the line the value starts on. That line is not indented here; members go
// one level deeper and the closing bracket returns to depth, so a caller can embed the text in an
// outer layout.
void appendPretty(std::string& out, const Json& value, int depth) {
    if (value.is_object()) {
        // Without this case an empty object would be split over two lines by the closing indent.
        if (value.empty()) {
            out += "{}";
            return;
        }
        out += '{';
        bool first = true;
        for (const auto& [key, member] : value.items()) {
            if (!first) out += ',';
            first = false;
            appendIndent(out, depth + 1);
            appendQuoted(out, key);
            out += ": ";
            appendPretty(out, member, depth + 1);
        }
        appendIndent(out, depth);
        out += '}';
    } else if (value.is_array()) {
        if (value.empty()) {
            out += "[]";
            return;
        }
        out += '[';
        bool first = true;
        for (const auto& element : value) {
            if (!first) out += ',';
            first = false;
            appendIndent(out, depth + 1);
            appendPretty(out, element, depth + 1);
        }
        appendIndent(out, depth);
        out += ']';
    } else {
        appendScalar(out, value);
    }
}

std::string writePretty(const Json& value) {
    std::string out;
    appendPretty(out, value, 0);
    return out;
}

std::string writeCompactSorted(const Json& value) {
    std::string out;
    appendCompactSorted(out, value);
    return out;
}

}  // namespace quillory
