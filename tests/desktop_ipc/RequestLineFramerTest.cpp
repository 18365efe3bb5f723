/*
 * Checks how bytes arriving in arbitrary pieces become one request line. Chunks go in through
 * consume, finish marks the end of input, and status, tooLong and line are read afterwards. An
 * over-long line is not refused at once: the framer keeps reading until the line ends and only
 * then reports bad.
 */
#include "desktop_ipc/RequestLineFramer.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace quillory {
namespace {

using Status = RequestLineFramer::Status;

struct FramingCase {
    const char* name;
    std::vector<std::string> chunks;  // fed one after another
    bool endOfInput;                  // the peer ends its sending side afterwards
    Status expected;
    std::string line;  // expected line when good
    // Expected even while the status is still needMore, since the excess is known before the line
    // ends.
    bool tooLong;
};

// Small enough to write the boundary out by hand. The line feed counts towards it: seven
// characters and a line feed fit, eight characters and a line feed do not, yet eight characters
// ended by the end of input do.
constexpr std::size_t kSmallLimit = 8;

TEST(RequestLineFramerTest, FramesOneLineWithinTheLimit) {
    // Both an empty input and an over-long line end as bad, and tooLong tells them apart. The line
    // comes back without its line feed, but a carriage return before it stays.
    const std::vector<FramingCase> cases = {
        {"line feed ends the line", {"abc\n"}, false, Status::good, "abc", false},
        {"split over several reads", {"a", "b", "c\nrest"}, false, Status::good, "abc", false},
        {"bytes after the first line feed are ignored", {"one\ntwo\n"}, false, Status::good, "one", false},
        {"end of input without line feed", {"abc"}, true, Status::good, "abc", false},
        {"line feed only passes the size check", {"\n"}, false, Status::good, "", false},
        {"carriage return is kept for the reader", {"ab\r\n"}, false, Status::good, "ab\r", false},
        {"nothing before the end of input is empty", {}, true, Status::bad, "", false},
        {"still waiting for more", {"abc"}, false, Status::needMore, "abc", false},
        {"exactly the limit with its line feed", {"1234567\n"}, false, Status::good, "1234567", false},
        {"exactly the limit without line feed at end of input", {"12345678"}, true, Status::good, "12345678", false},
        {"one over the limit counting the line feed", {"12345678\n"}, false, Status::bad, "", true},
        {"one over the limit at end of input", {"123456789"}, true, Status::bad, "", true},
        {"over-long line keeps draining until its line feed", {"123456789", "abc"}, false, Status::needMore, "", true},
        {"over-long line ends at its line feed", {"123456789", "abc", "d\nnext"}, false, Status::bad, "", true},
        {"over-long line ends at end of input", {"1234", "56789", "xyz"}, true, Status::bad, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RequestLineFramer framer(kSmallLimit);
        for (const auto& chunk : c.chunks) framer.consume(chunk);
        if (c.endOfInput) framer.finish();
        EXPECT_EQ(framer.status(), c.expected);
        EXPECT_EQ(framer.tooLong(), c.tooLong);
        // The content of line is not compared after a bad result.
        if (c.expected != Status::bad) {
            EXPECT_EQ(framer.line(), c.line);
        }
    }
}

TEST(RequestLineFramerTest, HoldsAtMostTheLimitOfAnOverLongLine) {
    RequestLineFramer framer(1024);
    const std::string chunk(1000, 'x');
    for (int i = 0; i < 100; ++i) {
        framer.consume(chunk);
        // The limit is passed in the second chunk, at 2000 bytes, and 100,000 bytes are fed in
        // all. The bound is on capacity, not size, and allows twice the limit because a string may
        // reserve more than it holds.
        ASSERT_LE(framer.line().capacity(), 1024u * 2) << "after chunk " << i;
    }
    EXPECT_EQ(framer.status(), Status::needMore);
    // The draining line ends only here, and its verdict is bad.
    EXPECT_EQ(framer.consume("\n"), Status::bad);
}

TEST(RequestLineFramerTest, DefaultLimitIsTwoMebibytes) {
    RequestLineFramer atLimit;
    // The spaces and the line feed together make exactly the limit. The case below has one space
    // more and goes over by one byte.
    EXPECT_EQ(atLimit.consume(std::string(kMaxRequestLineBytes - 1, ' ') + "\n"), Status::good);
    RequestLineFramer overLimit;
    EXPECT_EQ(overLimit.consume(std::string(kMaxRequestLineBytes, ' ') + "\n"), Status::bad);
}

}  // namespace
}  // namespace quillory
