/*
 * Turns one request line into a WireRequest by letting the JSON library push parse events into a
 * handler that builds the value and checks the envelope in the same pass. parseWireRequest owns a
 * byte counter that the iterator advances and the handler reads, so a fault can be placed in the
 * text. A value passes checkMember before slotForValue gives it a home, and a handler that returns
 * false ends the parse with its message kept in error_. Missing members can only be known when the
 * root object closes; after a full parse the fields are moved out of the finished tree.
 */
#include "desktop_ipc/WireRequest.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <unordered_map>
#include <utility>
#include <vector>

#include "document/Utf8.h"

namespace quillory {

namespace {

// Walks the line for the JSON reader and counts the bytes it has taken, so
// that faults found by the request rules carry a line and column too.
class CountingIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    CountingIterator() = default;
    // Copies made by the parser share one counter through the pointer, so the count carries on
    // across them. The counter must outlive the iterators.
    CountingIterator(const char* position, std::size_t* consumed) : position_(position), consumed_(consumed) {}

    reference operator*() const { return *position_; }
    CountingIterator& operator++() {
        ++position_;
        ++*consumed_;
        return *this;
    }
    CountingIterator operator++(int) {
        CountingIterator previous = *this;
        ++*this;
        return previous;
    }
    friend bool operator==(const CountingIterator& a, const CountingIterator& b) { return a.position_ == b.position_; }

private:
    const char* position_ = nullptr;
    std::size_t* consumed_ = nullptr;
};

// The values double as indexes into kMemberNames and seen_, so the enum and the name array must
// keep the same order, with kMemberCount last.
enum Member : std::size_t { kProtocolVersion, kId, kToken, kCommand, kMemberCount };
constexpr std::array<std::string_view, kMemberCount> kMemberNames = {"protocolVersion", "id", "token", "command"};

std::optional<Member> memberFor(std::string_view key) {
    for (std::size_t i = 0; i < kMemberCount; ++i) {
        if (kMemberNames[i] == key) return static_cast<Member>(i);
    }
    return std::nullopt;
}

const char* kindName(Json::value_t type) {
    switch (type) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float: return "number";
        case Json::value_t::string: return "string";
        case Json::value_t::array: return "array";
        case Json::value_t::object: return "object";
        default: return "value";
    }
}

// Builds the request value event by event (no recursion, so nesting costs no
// stack) while applying the envelope's rules to the top-level members.
class RequestReader {
public:
    RequestReader(std::string_view text, const std::size_t* consumed) : text_(text), consumed_(consumed) {}

    bool null() { return scalar(Json(nullptr)); }
    bool boolean(bool value) { return scalar(Json(value)); }
    bool number_integer(Json::number_integer_t value) { return scalar(Json(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return scalar(Json(value)); }
    bool number_float(Json::number_float_t value, const Json::string_t&) { return scalar(Json(value)); }
    bool string(Json::string_t& value) { return scalar(Json(std::move(value))); }
    // The library's handler interface demands this method, though JSON text has no syntax that
    // produces a binary value.
    bool binary(Json::binary_t&) { return fail("binary values are not JSON"); }

    bool start_object(std::size_t) { return open(Json::object()); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(Json::string_t& key) {
        Frame& frame = stack_.back();
        if (stack_.size() == 1) {
            const auto member = memberFor(key);
            if (member) {
                if (seen_[*member]) return fail("duplicate member \"" + key + "\"");
                seen_[*member] = true;
            }
            // Empty for an unknown name, which makes checkMember let its value through whatever
            // the type.
            current_ = member;
        }
        frame.key = std::move(key);
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
        // The reader's own text starts with an internal tag in brackets.
        std::string_view what = error.what();
        if (const auto end = what.find("] "); what.starts_with('[') && end != std::string_view::npos) {
            what.remove_prefix(end + 2);
        }
        // The reader quotes the bytes it last read, which may stop inside a
        // character: the message must stay UTF-8 for the response line.
        error_ = toValidUtf8(what);
        // Syntax errors name their line and column; range errors (a number
        // beyond a double) do not, so the place is added here.
        if (error_.find(" line ") == std::string::npos) error_ += " at " + location();
        return false;
    }

    const std::string& error() const { return error_; }
    Json& root() { return root_; }

private:
    struct Frame {
        // Points into the parent container's storage. It stays valid because the parent gains no
        // element until this frame has been popped.
        Json* container;
        std::string key;
        std::unordered_map<std::string, std::size_t> keyIndex;  // member name -> position
    };

    // The false result stops the parser, so callers return it directly and the first fault is the
    // one reported.
    bool fail(std::string what) {
        error_ = std::move(what) + " at " + location();
        return false;
    }

    std::string location() const {
        const std::string_view read = text_.substr(0, std::min(*consumed_, text_.size()));
        const auto lines = static_cast<std::size_t>(std::count(read.begin(), read.end(), '\n'));
        const auto lastNewline = read.rfind('\n');
        const std::size_t column = lastNewline == std::string_view::npos ? read.size() : read.size() - lastNewline - 1;
        return "line " + std::to_string(lines + 1) + ", column " + std::to_string(column);
    }

    // Where the next value goes: the root, the end of an array, or the
    // member named by the last key. A name given twice inside the command
    // keeps its first place and takes the last value, as JSON readers do.
    Json* slotForValue() {
        if (stack_.empty()) return &root_;
        Frame& frame = stack_.back();
        if (frame.container->is_array()) {
            auto& array = frame.container->get_ref<Json::array_t&>();
            array.emplace_back();
            return &array.back();
        }
        // Works on the vector beneath the ordered map, because the map's own insertion searches
        // all members for the name. keyIndex finds a repeated name by hash instead, which keeps
        // large objects from taking quadratic time.
        auto& members = static_cast<Json::object_t::Container&>(frame.container->get_ref<Json::object_t&>());
        auto [it, inserted] = frame.keyIndex.try_emplace(frame.key, members.size());
        if (!inserted) {
            members[it->second].second = nullptr;
            return &members[it->second].second;
        }
        members.emplace_back(std::move(frame.key), nullptr);
        return &members.back().second;
    }

    // Checks a top-level member's type as soon as its value starts.
    bool checkMember(const Json& value) {
        // Depth 1 means the value belongs directly to the root object. A nested member called "id"
        // is therefore not checked.
        if (stack_.size() != 1 || !current_) return true;
        const std::string name(kMemberNames[*current_]);
        switch (*current_) {
            case kProtocolVersion: {
                const bool integral = value.is_number_integer() || value.is_number_unsigned();
                // The parser reports non-negative integers as unsigned and those with a minus sign
                // as signed, so both forms are tested. 255 passes; 256, -1 and 1.0 fail, the last
                // because it arrives as a float.
                const bool inRange = value.is_number_unsigned() ? value.get<std::uint64_t>() <= 255
                                     : value.is_number_integer()
                                         ? value.get<std::int64_t>() >= 0 && value.get<std::int64_t>() <= 255
                                         : false;
                if (!integral || !inRange) {
                    return fail("invalid value for \"" + name + "\": expected an integer from 0 to 255, found " +
                                (value.is_primitive() ? value.dump() : std::string(kindName(value.type()))));
                }
                return true;
            }
            case kId:
            case kToken:
                if (!value.is_string()) {
                    return fail("invalid type for \"" + name + "\": expected a string, found " +
                                kindName(value.type()));
                }
                return true;
            default: return true;
        }
    }

    bool scalar(Json value) {
        // A scalar with no open container is the whole document, such as a bare 5, and cannot be
        // an envelope.
        if (stack_.empty()) return fail(std::string("expected a request object, found ") + kindName(value.type()));
        if (!checkMember(value)) return false;
        *slotForValue() = std::move(value);
        return true;
    }

    bool open(Json container) {
        if (stack_.empty() && !container.is_object()) return fail("expected a request object, found array");
        // Tested before the push, so the root counts as level 1: the 128th container sees 127 open
        // frames and passes, the 129th sees 128 and is refused.
        if (stack_.size() >= kMaxRequestNesting) {
            return fail("nesting deeper than " + std::to_string(kMaxRequestNesting) + " levels");
        }
        // Must come before slotForValue, which already adds an empty element or member to the
        // parent.
        if (!checkMember(container)) return false;
        Json* slot = slotForValue();
        *slot = std::move(container);
        stack_.push_back(Frame{slot, {}, {}});
        return true;
    }

    bool close() {
        stack_.pop_back();
        if (!stack_.empty()) return true;
        for (std::size_t i = 0; i < kMemberCount; ++i) {
            if (!seen_[i]) return fail("missing member \"" + std::string(kMemberNames[i]) + "\"");
        }
        return true;
    }

    std::string_view text_;
    const std::size_t* consumed_;
    Json root_;
    std::vector<Frame> stack_;
    std::array<bool, kMemberCount> seen_{};
    std::optional<Member> current_;
    std::string error_;
};

}  // namespace

WireRequestParse parseWireRequest(std::string_view line) {
    std::size_t consumed = 0;
    RequestReader reader(line, &consumed);
    const CountingIterator first(line.data(), &consumed);
    const CountingIterator last(line.data() + line.size(), &consumed);
    WireRequestParse result;
    // The library's default strict mode also rejects anything but white space after the root
    // object, through parse_error.
    if (!Json::sax_parse(first, last, &reader)) {
        result.error = reader.error().empty() ? std::string("invalid request") : reader.error();
        return result;
    }
    Json& root = reader.root();
    WireRequest request;
    // No lookup or conversion here can fail: close() has confirmed that the four members exist,
    // and checkMember has confirmed the range of the version and that id and token are strings.
    request.protocolVersion = root["protocolVersion"].get<int>();
    request.id = std::move(root["id"].get_ref<std::string&>());
    request.token = std::move(root["token"].get_ref<std::string&>());
    request.command = std::move(root["command"]);
    result.request = std::move(request);
    return result;
}
}  // namespace quillory
