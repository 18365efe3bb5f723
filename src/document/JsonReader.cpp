/*
 * Turns a text into a Json tree in one forward pass, without recursion: the main loop in read()
 * takes one value per turn, puts it where it belongs and keeps the open containers on its own
 * stack. Small readers for literals, numbers, strings and member names start at the shared
 * position and leave it just past what they took. A finished value then closes containers or steps
 * over a comma before the next turn. A fault ends the parse through fail(), which throws with the
 * line and column worked out from the position at that moment.
 */
#include "document/JsonReader.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <memory>
#include <system_error>
#include <unordered_map>
#include <vector>

namespace quillory {

namespace {

// Objects with more members than this get a key index, so that reading a
// huge object stays linear (a repeated key must find its earlier place).
constexpr std::size_t kIndexedObjectSize = 32;

// One Reader serves one read() call, since nothing resets the position afterwards. The text is
// held as a view, so the caller's buffer has to outlive the call.
class Reader {
public:
    Reader(std::string_view text, std::size_t maxDepth) : text_(text), maxDepth_(maxDepth) {}

    Json read() {
        // Moving pos_ past the mark keeps text_ whole. A text shorter than three bytes gives a
        // shorter piece here and does not match.
        if (text_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
        Json root;
        // The open containers, outermost first. Keeping them here instead of recursing makes
        // nesting cost heap memory, not call stack.
        std::vector<Frame> stack;

        for (;;) {
            skipSpace();
            // Where the next value goes: the root, the next element of an
            // array, or the member of an object whose key was just read.
            Json value;
            bool opened = false;
            if (pos_ >= text_.size()) fail("unexpected end of input");
            const char c = text_[pos_];
            switch (c) {
                case '{':
                case '[':
                    // The check runs before the new container joins the stack. With a limit of 2,
                    // [[1]] is read and [[[ fails at the third bracket; a limit of 0 still lets a
                    // bare scalar through.
                    if (stack.size() >= maxDepth_) fail("nesting deeper than " + std::to_string(maxDepth_) + " levels");
                    ++pos_;
                    value = c == '{' ? Json::object() : Json::array();
                    opened = true;
                    break;
                case '"': value = readString(); break;
                case 't':
                    readLiteral("true");
                    value = true;
                    break;
                case 'f':
                    readLiteral("false");
                    value = false;
                    break;
                case 'n':
                    readLiteral("null");
                    value = nullptr;
                    break;
                // A stray closing bracket lands here too, which is how [1,] is refused: after the
                // comma a value has to follow.
                default:
                    if (c == '-' || (c >= '0' && c <= '9'))
                        value = readNumber();
                    else
                        failUnexpected();
            }

            // The address of the value in its final home, so that children are written straight
            // into the tree. It stays valid while the container is open, because the parent gets
            // no new member before this one has closed.
            Json* placed = nullptr;
            if (stack.empty()) {
                root = std::move(value);
                placed = &root;
            } else {
                // place() has to take pendingKey_ now, before a nested object reads its own first
                // key into the same buffer.
                placed = stack.back().place(std::move(value), pendingKey_);
            }

            if (opened) {
                stack.push_back(Frame{placed, {}});
                // An empty container is closed here, since the main loop would demand a value
                // after [ and readKey() a name after {.
                skipSpace();
                const char close = placed->is_object() ? '}' : ']';
                if (pos_ < text_.size() && text_[pos_] == close) {
                    ++pos_;
                    stack.pop_back();
                } else {
                    if (placed->is_object()) readKey();
                    continue;
                }
            }

            // After a complete value: close containers or move to the next
            // element or member.
            for (;;) {
                // With no container left open the root is complete. White space may still follow,
                // but "1 2" fails at the 2.
                if (stack.empty()) {
                    skipSpace();
                    if (pos_ != text_.size()) fail("unexpected content after the JSON value");
                    return root;
                }
                skipSpace();
                if (pos_ >= text_.size()) fail("unexpected end of input");
                const bool inObject = stack.back().container->is_object();
                const char next = text_[pos_];
                if (next == ',') {
                    ++pos_;
                    // The key is read here so that the main loop finds pos_ behind the colon, as
                    // it would for an array element. A comma followed by } fails, as } starts no
                    // member name.
                    if (inObject) {
                        skipSpace();
                        readKey();
                    }
                    break;
                }
                // The bracket must match the innermost container, so [1} fails. After the pop the
                // parent is current, and the loop goes round again because the parent may end here
                // as well.
                if (next == (inObject ? '}' : ']')) {
                    ++pos_;
                    stack.pop_back();
                    continue;
                }
                failUnexpected();
            }
        }
    }

private:
    // An open container and, once it is large, a map from member name to position. The container
    // pointer does not own: the value lives in the tree under root.
    struct Frame {
        Json* container;
        std::unique_ptr<std::unordered_map<std::string, std::size_t>> index;

        // Stores the value and returns its address in the container. A repeated key overwrites the
        // earlier slot; no open frame points into the replaced value, as a member is closed before
        // the next key is read.
        Json* place(Json&& value, std::string& key) {
            if (container->is_array()) {
                auto& elements = container->get_ref<Json::array_t&>();
                elements.push_back(std::move(value));
                return &elements.back();
            }
            auto& members = container->get_ref<Json::object_t&>();
            // The size stands for "not found", as no member has that position.
            std::size_t found = members.size();
            if (index) {
                const auto it = index->find(key);
                if (it != index->end()) found = it->second;
            } else {
                for (std::size_t i = 0; i < members.size(); ++i) {
                    if ((members.begin() + static_cast<std::ptrdiff_t>(i))->first == key) {
                        found = i;
                        break;
                    }
                }
            }
            if (found < members.size()) {
                auto& existing = (members.begin() + static_cast<std::ptrdiff_t>(found))->second;
                existing = std::move(value);
                return &existing;
            }
            // The index copies the key first, because the next statement moves it into the object.
            // members.size() is the position the new member is about to get.
            if (index) index->emplace(key, members.size());
            // Appending directly skips the search that an insertion by key would make; the lookup
            // above has already ruled out a duplicate.
            members.emplace_back(std::move(key), std::move(value));
            // The 33rd member triggers the index, which is filled from the whole object, that
            // member included.
            if (!index && members.size() > kIndexedObjectSize) {
                index = std::make_unique<std::unordered_map<std::string, std::size_t>>();
                std::size_t i = 0;
                for (const auto& entry : members) index->emplace(entry.first, i++);
            }
            return &members.back().second;
        }
    };

    void skipSpace() {
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            // JSON allows just these four characters between tokens. A form feed or a no-break
            // space ends the skip and is refused by the code that reads next.
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
            ++pos_;
        }
    }

    // Reads a name and its colon, and leaves the name in pendingKey_ for place(). Callers skip the
    // white space before the name; the space after the colon is left to the main loop.
    void readKey() {
        if (pos_ >= text_.size()) fail("unexpected end of input");
        if (text_[pos_] != '"') failUnexpected("expected a member name");
        pendingKey_ = readString();
        skipSpace();
        if (pos_ >= text_.size()) fail("unexpected end of input");
        if (text_[pos_] != ':') failUnexpected("expected ':'");
        ++pos_;
    }

    void readLiteral(std::string_view word) {
        // A text that ends early gives a shorter piece and fails too. What follows the word is not
        // looked at here: truex is refused at the x by the code that expects a comma, a bracket or
        // the end.
        if (text_.substr(pos_, word.size()) != word) fail("invalid literal");
        pos_ += word.size();
    }

    // Checks the grammar by hand before converting, since from_chars alone takes forms that JSON
    // refuses, such as 01 or a point with no digit after it.
    Json readNumber() {
        const std::size_t start = pos_;
        bool integral = true;
        if (text_[pos_] == '-') ++pos_;
        if (pos_ >= text_.size()) fail("invalid number");
        // A leading zero stands alone: in 01 the number ends after the 0, and the 1 is then
        // refused as a stray character.
        if (text_[pos_] == '0') {
            ++pos_;
        } else if (text_[pos_] >= '1' && text_[pos_] <= '9') {
            while (pos_ < text_.size() && isDigit(text_[pos_])) ++pos_;
        } else {
            fail("invalid number");
        }
        if (pos_ < text_.size() && text_[pos_] == '.') {
            integral = false;
            ++pos_;
            if (pos_ >= text_.size() || !isDigit(text_[pos_])) fail("invalid number");
            while (pos_ < text_.size() && isDigit(text_[pos_])) ++pos_;
        }
        if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
            integral = false;
            ++pos_;
            if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
            if (pos_ >= text_.size() || !isDigit(text_[pos_])) fail("invalid number");
            while (pos_ < text_.size() && isDigit(text_[pos_])) ++pos_;
        }
        const char* first = text_.data() + start;
        const char* last = text_.data() + pos_;
        // Whole numbers stay integers, so that values beyond 2^53 keep their digits. One that fits
        // neither 64-bit type, such as 18446744073709551616, falls through to the double.
        if (integral) {
            if (*first == '-') {
                std::int64_t value = 0;
                const auto [end, ec] = std::from_chars(first, last, value);
                if (ec == std::errc() && end == last) return Json(value);
            } else {
                std::uint64_t value = 0;
                const auto [end, ec] = std::from_chars(first, last, value);
                if (ec == std::errc() && end == last) return Json(value);
            }
        }
        double value = 0;
        const auto [end, ec] = std::from_chars(first, last, value);
        // from_chars reports the same error for too large and too small, so outOfRange() has to
        // tell them apart from the digits.
        if (ec == std::errc::result_out_of_range) return Json(outOfRange(std::string_view(first, pos_ - start)));
        if (ec != std::errc() || end != last) fail("invalid number");
        return Json(value);
    }

    // A number beyond the range of a double reads as ±Infinity, one too
    // close to zero as ±0, as in a script.
    static double outOfRange(std::string_view number) {
        // The number is seen as 0.d1d2... times a power of ten, whose exponent is the written one
        // plus leading. 1e400 gives 400 + 1, above zero, so infinity; 0.001e-400 gives -400 - 2,
        // so zero.
        const bool negative = number.front() == '-';
        if (negative) number.remove_prefix(1);
        // Decimal exponent of the leading significant digit.
        long long exponent = 0;
        const std::size_t ePos = number.find_first_of("eE");
        if (ePos != std::string_view::npos) {
            std::string_view digits = number.substr(ePos + 1);
            const bool negativeExponent = !digits.empty() && digits.front() == '-';
            if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) digits.remove_prefix(1);
            for (const char d : digits) {
                exponent = exponent * 10 + (d - '0');
                // Stopping past a billion keeps a long run of exponent digits from overflowing the
                // sum.
                if (exponent > 1'000'000'000) break;
            }
            if (negativeExponent) exponent = -exponent;
        }
        const std::string_view mantissa = number.substr(0, ePos);
        const std::size_t point = mantissa.find('.');
        const std::string_view whole = mantissa.substr(0, point);
        long long leading = 0;
        // 123 is 0.123 × 10^3, so leading is the digit count, 3. 0.005 is 0.5 × 10^-2, so leading
        // is minus the zeros after the point.
        if (whole != "0") {
            leading = static_cast<long long>(whole.size());
        } else if (point != std::string_view::npos) {
            const std::string_view fraction = mantissa.substr(point + 1);
            const std::size_t firstDigit = fraction.find_first_not_of('0');
            leading = firstDigit == std::string_view::npos ? -1'000'000'000LL : -static_cast<long long>(firstDigit);
        }
        const double magnitude = exponent + leading > 0 ? std::numeric_limits<double>::infinity() : 0.0;
        return negative ? -magnitude : magnitude;
    }

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    static int hexValue(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    unsigned readHex4() {
        if (pos_ + 4 > text_.size()) fail("invalid \\u escape");
        unsigned value = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = hexValue(text_[pos_ + static_cast<std::size_t>(i)]);
            if (digit < 0) fail("invalid \\u escape");
            value = value * 16 + static_cast<unsigned>(digit);
        }
        pos_ += 4;
        return value;
    }

    // Splits the code point into groups of six bits behind a lead byte that tells the length:
    // U+20AC becomes E2 82 AC.
    static void appendUtf8(std::string& out, char32_t cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    // Length of the well-formed UTF-8 sequence at pos_, or 0.
    std::size_t utf8SequenceLength() const {
        const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text_[pos_ + k]); };
        // The end of the text is tested before the byte is read, so a sequence cut off by the end
        // counts as malformed.
        const auto continuation = [&](std::size_t k) { return pos_ + k < text_.size() && (byte(k) & 0xC0) == 0x80; };
        const unsigned char b0 = byte(0);
        // 0xC0 and 0xC1 could start nothing but overlong forms, and 0x80 to 0xBF are continuation
        // bytes; both fall through to 0.
        if (b0 >= 0xC2 && b0 <= 0xDF) return continuation(1) ? 2 : 0;
        if (b0 >= 0xE0 && b0 <= 0xEF) {
            if (!continuation(1) || !continuation(2)) return 0;
            if (b0 == 0xE0 && byte(1) < 0xA0) return 0;   // overlong
            if (b0 == 0xED && byte(1) >= 0xA0) return 0;  // surrogate
            return 3;
        }
        if (b0 >= 0xF0 && b0 <= 0xF4) {
            if (!continuation(1) || !continuation(2) || !continuation(3)) return 0;
            if (b0 == 0xF0 && byte(1) < 0x90) return 0;   // overlong
            if (b0 == 0xF4 && byte(1) >= 0x90) return 0;  // beyond U+10FFFF
            return 4;
        }
        return 0;
    }

    // Plain bytes just move pos_; the run since runStart is copied in one go at an escape or the
    // closing quote. A string without escapes thus takes a single append.
    std::string readString() {
        ++pos_;  // opening quote
        std::string out;
        std::size_t runStart = pos_;
        for (;;) {
            if (pos_ >= text_.size()) fail("unterminated string");
            const auto c = static_cast<unsigned char>(text_[pos_]);
            if (c == '"') {
                out.append(text_, runStart, pos_ - runStart);
                ++pos_;
                return out;
            }
            if (c < 0x20) fail("control character in string");
            if (c < 0x80) {
                if (c != '\\') {
                    ++pos_;
                    continue;
                }
                out.append(text_, runStart, pos_ - runStart);
                ++pos_;
                if (pos_ >= text_.size()) fail("unterminated string");
                const char e = text_[pos_++];
                switch (e) {
                    case '"': out += '"'; break;
                    case '\\': out += '\\'; break;
                    case '/': out += '/'; break;
                    case 'b': out += '\b'; break;
                    case 'f': out += '\f'; break;
                    case 'n': out += '\n'; break;
                    case 'r': out += '\r'; break;
                    case 't': out += '\t'; break;
                    case 'u': {
                        char32_t cp = readHex4();
                        if (cp >= 0xDC00 && cp <= 0xDFFF) fail("lone surrogate in \\u escape");
                        if (cp >= 0xD800 && cp <= 0xDBFF) {
                            if (text_.substr(pos_, 2) != "\\u") fail("lone surrogate in \\u escape");
                            pos_ += 2;
                            const char32_t low = readHex4();
                            if (low < 0xDC00 || low > 0xDFFF) fail("lone surrogate in \\u escape");
                            // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                        }
                        appendUtf8(out, cp);
                        break;
                    }
                    // One step back makes the reported column that of the bad letter, not the one
                    // after it.
                    default: --pos_; fail("invalid escape in string");
                }
                runStart = pos_;
                continue;
            }
            const std::size_t length = utf8SequenceLength();
            if (length == 0) fail("invalid UTF-8 in string");
            pos_ += length;
        }
    }

    [[noreturn]] void failUnexpected(std::string_view expectation = {}) {
        if (pos_ >= text_.size()) fail("unexpected end of input");
        const auto c = static_cast<unsigned char>(text_[pos_]);
        std::string what = "unexpected character ";
        if (c >= 0x20 && c < 0x7F) {
            what += '\'';
            what += static_cast<char>(c);
            what += '\'';
        } else {
            static constexpr char kHex[] = "0123456789ABCDEF";
            what += "0x";
            what += kHex[c >> 4];
            what += kHex[c & 0xF];
        }
        if (!expectation.empty()) {
            what += ", ";
            what += expectation;
        }
        fail(what);
    }

    // Line and column are counted here, from the start of the text up to pos_, so a successful
    // parse pays nothing for them. Continuation bytes do not move the column: é counts as one.
    [[noreturn]] void fail(const std::string& what) {
        std::size_t line = 1;
        std::size_t column = 1;
        const std::size_t end = std::min(pos_, text_.size());
        for (std::size_t i = 0; i < end; ++i) {
            const auto c = static_cast<unsigned char>(text_[i]);
            if (c == '\n') {
                ++line;
                column = 1;
            } else if ((c & 0xC0) != 0x80) {
                ++column;
            }
        }
        throw JsonParseError(
            "Invalid JSON: " + what + " at line " + std::to_string(line) + ", column " + std::to_string(column), line,
            column);
    }

    std::string_view text_;
    std::size_t maxDepth_;
    std::size_t pos_ = 0;
    std::string pendingKey_;
};

}  // namespace

Json parseJson(std::string_view text, std::size_t maxDepth) { return Reader(text, maxDepth).read(); }

}  // namespace quillory
