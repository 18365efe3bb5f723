/*
 * Cuts a byte stream into lines, even when one line arrives over several calls: the unfinished
 * part waits in pending_ until its line feed or the end of input.
 */
#include "McpLineFramer.h"

#include <algorithm>

namespace quillory {

McpLine McpLineFramer::take() {
    McpLine line;
    line.tooLong = overflowed_;
    if (!overflowed_) line.text = std::move(pending_);
    pending_.clear();
    overflowed_ = false;
    return line;
}

void McpLineFramer::feed(std::string_view bytes, std::vector<McpLine>& lines) {
    while (!bytes.empty()) {
        const std::size_t newline = bytes.find('\n');
        const std::string_view part = bytes.substr(0, newline);
        if (!overflowed_) {
            // This cannot wrap, since pending_ never grows past the cap. With a cap of 10 and 8
            // bytes held, 2 more fit and 3 discard the line.
            const std::size_t room = maxLineBytes_ - pending_.size();
            if (part.size() > room) {
                overflowed_ = true;
                pending_.clear();
                pending_.shrink_to_fit();
            } else {
                pending_.append(part);
            }
        }
        if (newline == std::string_view::npos) return;
        lines.push_back(take());
        bytes.remove_prefix(newline + 1);
    }
}

std::optional<McpLine> McpLineFramer::finish() {
    if (pending_.empty() && !overflowed_) return std::nullopt;
    return take();
}

}  // namespace quillory
