#pragma once

// Incremental framing of the one request line a connection carries: bytes
// up to and including the first line feed, or up to the end of the peer's
// sending side. Pure: it never touches a socket.
//
// A line may be at most `limit` bytes counting its line feed. At most
// `limit` bytes are held however many arrive; the bytes of an over-long line
// are counted and dropped until its line feed or the end of the input, so
// the connection can be drained before it is answered.

#include <cstddef>
#include <string>
#include <string_view>

namespace quillory {

inline constexpr std::size_t kMaxRequestLineBytes = 2'097'152;

class RequestLineFramer {
public:
    // good: a line within the limit is complete; bad: the line is empty or
    // too long (and complete); needMore: feed more bytes or call finish().
    enum class Status { good, bad, needMore };

    explicit RequestLineFramer(std::size_t limit = kMaxRequestLineBytes) : limit_(limit) {}

    // Feeds received bytes. Once the status is good or bad, further bytes
    // are ignored (they follow the first line feed).
    Status consume(std::string_view bytes);

    // The peer ended its sending side.
    Status finish();

    [[nodiscard]] Status status() const { return status_; }

    // The line's bytes without its line feed; meaningful when good.
    [[nodiscard]] const std::string& line() const { return line_; }
    [[nodiscard]] std::string takeLine() { return std::move(line_); }

    // Whether the line exceeded the limit (as opposed to being empty).
    [[nodiscard]] bool tooLong() const { return overflowed_; }

private:
    std::size_t limit_;
    std::string line_;
    bool overflowed_ = false;
    Status status_ = Status::needMore;
};

}  // namespace quillory
