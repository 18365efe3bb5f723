#pragma once

// The JSON reader for diagram files and other text that arrives from
// outside.
//
// It reads numbers as a script's JSON reader would (a number too large for
// a double becomes ±Infinity, which validation then rejects as not finite,
// rather than failing the whole text), keeps object members in the order
// read (a repeated member keeps its first place and its last value), and
// bounds the nesting depth so that no later walk over the value (copy,
// comparison, validation, writing) can exhaust the stack.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include "document/Document.h"

namespace quillory {

// Deep enough for any real document (the records themselves nest five
// levels), shallow enough for the recursive walks of nlohmann_json.
inline constexpr std::size_t kMaxJsonDepth = 512;

class JsonParseError : public std::runtime_error {
public:
    JsonParseError(const std::string& message, std::size_t line, std::size_t column)
        : std::runtime_error(message), line_(line), column_(column) {}

    // 1-based; the column counts characters, not bytes.
    std::size_t line() const { return line_; }
    std::size_t column() const { return column_; }

private:
    std::size_t line_;
    std::size_t column_;
};

// Parses one JSON value (RFC 8259, UTF-8; a leading byte order mark is
// skipped). Throws JsonParseError whose message names the fault, the line
// and the column, e.g. "Invalid JSON: unexpected character '}' at line 3,
// column 5".
Json parseJson(std::string_view text, std::size_t maxDepth = kMaxJsonDepth);

}  // namespace quillory
