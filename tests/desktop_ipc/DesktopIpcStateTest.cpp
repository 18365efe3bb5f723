/*
 * Exercises how one editor answer reaches one waiting request, from the single-use reply slot up
 * to the table that files requests by ID. registerRequest hands the caller a receiver, and
 * completeDesktopIpcRequest later looks up the ID, removes the entry and sends the answer to that
 * receiver. The ID is then free for another request. Calls that can fail return std::nullopt for
 * success and a text for the reason, so the tests compare against both. The event that tells the
 * editor about a request is tested apart, with emitters that accept, refuse or throw.
 */
#include "desktop_ipc/DesktopIpcState.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "desktop_ipc/ReplySlot.h"

namespace quillory {
namespace {

using State = ReplyPoll::State;

// The four blocks cover the ways a slot can end: value taken, sender dropped, receiver dropped,
// receiver no longer listening. A failed send is reported through its bool result, which is how
// the table later learns that the requester has gone.
TEST(ReplySlotTest, DeliversOneValueOrReportsHowItClosed) {
    {
        SCOPED_TRACE("value sent, then the slot reads closed");
        auto [sender, receiver] = makeReplySlot();
        EXPECT_EQ(receiver.poll().state, State::pending);
        EXPECT_TRUE(sender.send(Json{{"ok", true}}));
        // Polling takes the value out, so the result is kept in a variable for both checks. A
        // second poll would read closed, as the last line of this block shows.
        const ReplyPoll first = receiver.poll();
        EXPECT_EQ(first.state, State::value);
        EXPECT_EQ(first.value, (Json{{"ok", true}}));
        EXPECT_EQ(receiver.poll().state, State::closed);
    }
    {
        SCOPED_TRACE("sender dropped unused");
        // The bindings live until the end of the block, so the sender is moved into an inner scope
        // to end its life before the poll.
        auto [sender, receiver] = makeReplySlot();
        { ReplySender dropped = std::move(sender); }
        EXPECT_EQ(receiver.poll().state, State::closed);
    }
    {
        SCOPED_TRACE("receiver gone, sending fails");
        auto [sender, receiver] = makeReplySlot();
        { ReplyReceiver dropped = std::move(receiver); }
        EXPECT_FALSE(sender.send(1));
    }
    {
        SCOPED_TRACE("receiver stopped listening, sending fails");
        auto [sender, receiver] = makeReplySlot();
        receiver.stopListening();
        EXPECT_FALSE(sender.send(1));
    }
}

// A requester sleeps until its watcher runs, so a dropped sender has to wake it just as a value
// does, or it would sleep on with no answer coming.
TEST(ReplySlotTest, WakesTheWatcherOnceForAValueOrADrop) {
    for (const bool sendValue : {true, false}) {
        SCOPED_TRACE(sendValue ? "value" : "drop");
        auto [sender, receiver] = makeReplySlot();
        int wakes = 0;
        // The pending result means that nothing had arrived yet and the callback was left in
        // place. The counter is a plain int because the wake is expected on this same thread,
        // inside send or the sender's destruction.
        EXPECT_EQ(receiver.pollOrWatch([&] { ++wakes; }).state, State::pending);
        if (sendValue) {
            EXPECT_TRUE(sender.send("answer"));
        } else {
            ReplySender dropped = std::move(sender);
        }
        // In the value round the sender is still alive here, so this one wake comes from send
        // itself. In the drop round it comes from the end of the inner scope above.
        EXPECT_EQ(wakes, 1);
        EXPECT_EQ(receiver.poll().state, sendValue ? State::value : State::closed);
    }
    {
        SCOPED_TRACE("no wake after the receiver stopped listening");
        auto [sender, receiver] = makeReplySlot();
        int wakes = 0;
        receiver.pollOrWatch([&] { ++wakes; });
        receiver.stopListening();
        EXPECT_FALSE(sender.send(1));
        EXPECT_EQ(wakes, 0);
    }
}

TEST(DesktopIpcStateTest, StartsNotReadyAndStaysReady) {
    DesktopIpcState state;
    EXPECT_FALSE(state.isReady());
    state.desktopIpcReady();
    // The second call shows that readiness is not a toggle: repeating the signal leaves it set.
    state.desktopIpcReady();
    EXPECT_TRUE(state.isReady());
}

TEST(DesktopIpcStateTest, CompletesARegisteredRequestExactlyOnce) {
    DesktopIpcState state;
    auto receiver = state.registerRequest("r1");
    // A refused registration yields nothing to dereference, so the test has to stop here and not
    // merely record a failure.
    ASSERT_TRUE(receiver);
    EXPECT_EQ(state.pendingCount(), 1u);

    EXPECT_EQ(state.completeDesktopIpcRequest("r1", Json{{"ok", true}}), std::nullopt);
    EXPECT_EQ(state.pendingCount(), 0u);
    EXPECT_EQ(receiver->poll().value, (Json{{"ok", true}}));

    // Answering removed the entry, so a second answer for r1 gets the same message as an ID that
    // was never registered. The table keeps no memory of finished requests.
    EXPECT_EQ(state.completeDesktopIpcRequest("r1", Json{{"ok", true}}), "No pending IPC request: r1");
    EXPECT_EQ(state.completeDesktopIpcRequest("never-sent", nullptr), "No pending IPC request: never-sent");
}

TEST(DesktopIpcStateTest, RefusesADuplicateWithoutDisturbingTheWaitingRequest) {
    DesktopIpcState state;
    auto first = state.registerRequest("same");
    ASSERT_TRUE(first);
    // The refusal must leave the first slot connected. If the second registration replaced the
    // entry, the 42 sent below would never reach the first receiver.
    EXPECT_FALSE(state.registerRequest("same"));
    EXPECT_TRUE(state.registerRequest("other"));
    ASSERT_EQ(state.completeDesktopIpcRequest("same", 42), std::nullopt);
    EXPECT_EQ(first->poll().value, Json(42));
    EXPECT_TRUE(state.registerRequest("same")) << "the ID is free again once answered";
}

TEST(DesktopIpcStateTest, ReportsARequesterThatStoppedWaiting) {
    DesktopIpcState state;
    auto receiver = state.registerRequest("r1");
    ASSERT_TRUE(receiver);
    receiver->stopListening();
    // The entry is removed even though the answer could not be delivered, so a requester that left
    // does not block its ID or stay in the count.
    EXPECT_EQ(state.completeDesktopIpcRequest("r1", 1), "IPC requester disconnected");
    EXPECT_EQ(state.pendingCount(), 0u);
}

// An ID alone does not say whose entry it is, so withdraw also takes the receiver and removes the
// entry only when the two belong together.
TEST(DesktopIpcStateTest, WithdrawRemovesOnlyTheCallersOwnEntry) {
    DesktopIpcState state;
    auto stale = state.registerRequest("r1");
    ASSERT_TRUE(stale);
    stale->stopListening();
    // The editor's late answer removes the entry; a new request reuses the ID.
    EXPECT_EQ(state.completeDesktopIpcRequest("r1", 1), "IPC requester disconnected");
    auto fresh = state.registerRequest("r1");
    ASSERT_TRUE(fresh);
    // The first connection's withdrawal must not take the new request away.
    state.withdraw("r1", *stale);
    // The count is still 1 because r1 now belongs to the fresh receiver. The next call passes that
    // receiver and brings it to 0.
    EXPECT_EQ(state.pendingCount(), 1u);
    state.withdraw("r1", *fresh);
    EXPECT_EQ(state.pendingCount(), 0u);
}

TEST(DesktopIpcStateTest, ConcurrentRegistrationsAndCompletionsKeepTheTableConsistent) {
    DesktopIpcState state;
    constexpr int kThreads = 8;
    constexpr int kPerThread = 500;
    std::atomic<int> delivered{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value because the loop goes on changing t while the
        // threads run. The state and the counter are shared by reference and outlive the threads,
        // which are joined below.
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                // IDs such as 3-17 are unique across threads, so no registration may be refused as
                // a duplicate.
                const std::string id = std::to_string(t) + "-" + std::to_string(i);
                auto receiver = state.registerRequest(id);
                // Skipping needs no failure of its own: the delivered total then falls short of 8
                // * 500 = 4000 and the check after the joins fails.
                if (!receiver) continue;
                if (state.completeDesktopIpcRequest(id, i) == std::nullopt && receiver->poll().value == Json(i)) {
                    ++delivered;
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(delivered.load(), kThreads * kPerThread);
    EXPECT_EQ(state.pendingCount(), 0u);
}

TEST(DesktopIpcStateTest, EmitsTheRequestEventOrReportsTheRefusal) {
    std::string seenName;
    Json seenPayload;
    // An empty optional from the emitter means that the event was accepted. The lambda writes to
    // the two locals above so that the test can inspect what was sent.
    DesktopIpcContext context{"com.quillory.desktop", [&](std::string_view name, const Json& payload) {
                                  seenName = name;
                                  seenPayload = payload;
                                  return std::optional<std::string>();
                              }};
    EXPECT_EQ(emitRequestEvent(context, "r1", Json{{"type", "getStatus"}}), std::nullopt);
    EXPECT_EQ(seenName, "quillory://ipc-request");
    // Comparing the serialized text also fixes the member order, id before command, which is not
    // alphabetical.
    EXPECT_EQ(seenPayload.dump(), R"({"id":"r1","command":{"type":"getStatus"}})");

    struct RefusalCase {
        const char* name;
        HostEventEmitter emitter;
        std::string expected;
    };
    // An exception becomes its own message, so it does not escape to the caller. An empty refusal
    // text still counts as a refusal and gets a general message in its place.
    const std::vector<RefusalCase> cases = {
        {"refusal text", [](std::string_view, const Json&) { return std::optional<std::string>("window closed"); },
         "window closed"},
        {"thrown error",
         [](std::string_view, const Json&) -> std::optional<std::string> { throw std::runtime_error("boom"); }, "boom"},
        {"empty refusal", [](std::string_view, const Json&) { return std::optional<std::string>(""); },
         "The request event could not be sent"},
        {"no mechanism", nullptr, "No event mechanism is available"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(emitRequestEvent(DesktopIpcContext{"id", c.emitter}, "r", nullptr), c.expected);
    }
}

}  // namespace
}  // namespace quillory
