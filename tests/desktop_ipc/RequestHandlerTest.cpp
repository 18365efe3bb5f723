/*
 * Covers the two ends of a request that waits for the editor. The first test turns each way a wait
 * can end into the exact line sent back. The second passes a framed line through
 * handleRequestLine, which registers the request and returns an AwaitEditor step holding the
 * receiver, and then destroys the state to see that receiver close.
 */
#include "desktop_ipc/RequestHandler.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "desktop_ipc/ResponseEnvelope.h"

namespace quillory {
namespace {

TEST(RequestHandlerTest, TurnsTheEndOfAWaitIntoTheResponse) {
    struct Case {
        const char* name;
        ReplyWaitEnd end;
        // Carries data only for an answered wait. The other two ends build their own error and are
        // given null.
        Json answer;
        std::string expectedLine;
    };
    // The members of the result are given as b, a, while the expected line has a, b. The encoder
    // therefore sorts names at both levels, and it ends the line with a line feed.
    const Json editorAnswer =
        Json{{"protocolVersion", 1}, {"id", "r"}, {"ok", true}, {"result", Json{{"b", 1}, {"a", 2}}}};
    const std::vector<Case> cases = {
        {"answer passed on as given", ReplyWaitEnd::answered, editorAnswer,
         "{\"id\":\"r\",\"ok\":true,\"protocolVersion\":1,\"result\":{\"a\":2,\"b\":1}}\n"},
        {"slot closed without an answer", ReplyWaitEnd::closed, nullptr,
         "{\"error\":{\"code\":\"FRONTEND_UNAVAILABLE\",\"message\":\"Frontend response channel closed\"},"
         "\"id\":\"r\",\"ok\":false,\"protocolVersion\":1}\n"},
        {"time ran out", ReplyWaitEnd::timedOut, nullptr,
         "{\"error\":{\"code\":\"DESKTOP_RESPONSE_TIMEOUT\",\"message\":\"Desktop did not complete the request in "
         "time\"},\"id\":\"r\",\"ok\":false,\"protocolVersion\":1}\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(encodeResponseLine(responseAfterWait("r", c.end, c.answer)), c.expectedLine);
    }
}

// The state is held by pointer so that it can be destroyed while the request is still waiting.
TEST(RequestHandlerTest, HandsAWaitingRequestAClosedSlotWhenTheStateDropsIt) {
    auto state = std::make_unique<DesktopIpcState>();
    state->desktopIpcReady();
    const std::string token(64, 'a');
    // This emitter accepts the event and nobody answers it, which keeps the request in the table.
    DesktopIpcContext context{"com.quillory.desktop",
                              [](std::string_view, const Json&) { return std::optional<std::string>(); }};
    RequestLineFramer framer;
    // The line feed completes the line, and the token in it equals the one passed to the handler
    // below.
    framer.consume("{\"protocolVersion\":1,\"id\":\"r\",\"token\":\"" + token + "\",\"command\":null}\n");
    RequestStep step = handleRequestLine(framer, token, *state, context);
    ASSERT_TRUE(std::holds_alternative<AwaitEditor>(step));
    // This is a reference into step, so step has to stay alive as long as waiting is used.
    auto& waiting = std::get<AwaitEditor>(step);
    EXPECT_EQ(waiting.id, "r");
    // Pending at this point proves that the later closed state comes from destroying the table and
    // not from the handler.
    EXPECT_EQ(waiting.receiver.poll().state, ReplyPoll::State::pending);
    // The table going away drops the unused sender: the waiting side sees
    // the slot closed, which it answers as "Frontend response channel closed".
    state.reset();
    EXPECT_EQ(waiting.receiver.poll().state, ReplyPoll::State::closed);
}

}  // namespace
}  // namespace quillory
