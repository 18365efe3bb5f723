#include "desktop_ipc/RequestLineFramer.h"

namespace quillory {

RequestLineFramer::Status RequestLineFramer::consume(std::string_view bytes) {
    if (status_ != Status::needMore) return status_;
    const auto newline = bytes.find('\n');
    const std::string_view content = bytes.substr(0, newline);
    if (!overflowed_) {
        const std::size_t room = limit_ - line_.size();
        if (content.size() > room) {
            // More than `limit` bytes without a line feed: the line is too
            // long whatever follows, so stop holding it.
            overflowed_ = true;
            line_.clear();
            line_.shrink_to_fit();
        } else {
            line_.append(content);
        }
    }
    if (newline == std::string_view::npos) return status_;
    // The line feed counts towards the limit.
    if (!overflowed_ && line_.size() + 1 > limit_) {
        overflowed_ = true;
        line_.clear();
    }
    status_ = overflowed_ ? Status::bad : Status::good;
    return status_;
}

RequestLineFramer::Status RequestLineFramer::finish() {
    if (status_ != Status::needMore) return status_;
    status_ = (overflowed_ || line_.empty()) ? Status::bad : Status::good;
    return status_;
}

}  // namespace quillory
