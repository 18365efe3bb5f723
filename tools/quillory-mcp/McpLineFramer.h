#pragma once

// Splits the bytes read from standard input into messages, one per line,
// holding at most a fixed number of bytes of any line: a longer line is
// read to its end and thrown away, and reported as too long, so that one
// huge message costs no more memory than the cap.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillory {

struct McpLine {
    std::string text;      // without its line feed; empty when too long
    bool tooLong = false;  // more than the cap arrived before the line feed

    friend bool operator==(const McpLine&, const McpLine&) = default;
};

class McpLineFramer {
public:
    explicit McpLineFramer(std::size_t maxLineBytes) : maxLineBytes_(maxLineBytes) {}

    // Appends `bytes` and moves every line they complete to `lines`.
    void feed(std::string_view bytes, std::vector<McpLine>& lines);

    // The last line when the input ends without a line feed after it.
    std::optional<McpLine> finish();

private:
    McpLine take();

    std::size_t maxLineBytes_;
    std::string pending_;
    bool overflowed_ = false;
};

}  // namespace quillory
