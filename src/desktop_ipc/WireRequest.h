#pragma once

// The request envelope an agent sends, and its reader.
//
// The reader accepts exactly one JSON object, optionally surrounded by white
// space, with the members `protocolVersion` (an integer from 0 to 255), `id`
// (string), `token` (string) and `command` (any value), each given once.
// Other members are ignored. Every fault is described the way a JSON reader
// describes it: what is wrong, then "at line L, column C".

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "document/Document.h"
#include "document/Utf8.h"

namespace quillory {

// Containers nested deeper than this make a request malformed, so that no
// later recursive walk over the command can run out of stack.
inline constexpr std::size_t kMaxRequestNesting = 128;

struct WireRequest {
    int protocolVersion = 0;
    std::string id;
    std::string token;
    Json command;
};

struct WireRequestParse {
    std::optional<WireRequest> request;  // set when the line is a WireRequest
    std::string error;                   // the fault otherwise
};

// Reads one request line (without or with its line feed). The text must be
// valid UTF-8 (check with isValidUtf8 first).
WireRequestParse parseWireRequest(std::string_view line);

}  // namespace quillory
