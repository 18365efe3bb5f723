/*
 * Runs the desktop IPC server on a real loopback socket and checks the bytes a client gets back. A
 * client sends one request line; the server checks it and hands it to a fake editor as an event,
 * and the answer passed to the shared state's completeDesktopIpcRequest travels back as one
 * response line. The tests either let the editor answer by itself or hold its events, which fixes
 * the order in which things happen. Most begin with startServer, because the port and token come
 * from the descriptor it obtains.
 */
#include "desktop_ipc/DesktopIpcServer.h"

#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <asio/co_spawn.hpp>
#include <asio/use_future.hpp>

#include "FakeEditor.h"
#include "desktop_ipc/DesktopIpcClient.h"
#include "desktop_ipc/RequestLineFramer.h"
#include "desktop_ipc/ResponseEnvelope.h"
#include "support/TempFolder.h"

namespace quillory {
namespace {

namespace fs = std::filesystem;
using testing::FakeEditor;
using testing::TempFolder;

// Far longer than the 200 and 300 millisecond server limits set below, so in those tests the
// server acts before the client gives up.
constexpr auto kClientTimeout = std::chrono::milliseconds(20'000);

// toupper is undefined for negative values, hence the cast to unsigned char before the call.
std::string upperCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Members are destroyed in reverse order, so the server goes first, while the editor, the shared
// state and the temporary folder it was given still exist. Keep server_ declared after them.
class DesktopIpcServerTest : public ::testing::Test {
protected:
    // Pass ready as false to start with an editor that has not yet reported in. ASSERT_TRUE leaves
    // only this helper, so after a failed start the calling test still runs on, with a default
    // descriptor.
    void startServer(DesktopIpcOptions options = {}, bool ready = true) {
        if (ready) state_->desktopIpcReady();
        if (options.descriptorPath.empty()) options.descriptorPath = descriptorPath();
        server_ = std::make_unique<DesktopIpcServer>(editor_.context(), state_, std::move(options));
        // A server that stops by itself fails the test, so tests that expect a failed start create
        // their own server.
        server_->start([this](const std::string& reason) { ADD_FAILURE() << "server stopped: " << reason; });
        auto listening = server_->waitUntilListening(std::chrono::seconds(10));
        ASSERT_TRUE(listening);
        descriptor_ = *listening;
    }

    fs::path descriptorPath() const { return temp_.path() / "Quillory" / "ipc.json"; }

    // Uses the token of the running server, so it is of use only after startServer.
    std::string request(const std::string& id, const Json& command = Json{{"type", "getStatus"}}) const {
        return requestLine(id, descriptor_.token, command);
    }

    // Blocks until the exchange is over, which is why tests that hold the answer call it on
    // another thread. With endSending the client ends its sending side after the bytes; an empty
    // result means the connection closed without an answer.
    std::string send(std::string_view bytes, bool endSending = false) const {
        return exchangeBytes("127.0.0.1", descriptor_.port, bytes, kClientTimeout, endSending);
    }

    // The expected line goes through encodeResponseLine, so comparisons with it check ID, code and
    // message. The layout of the text itself is pinned by a literal in the member order test.
    static std::string failureLine(const std::string& id, const std::string& code, const std::string& message) {
        return encodeResponseLine(hostFailure(id, code, message));
    }

    static Json parseLine(const std::string& line) {
        EXPECT_TRUE(line.ends_with('\n')) << line;
        EXPECT_EQ(line.find('\n'), line.size() - 1) << "exactly one response line: " << line;
        // With exceptions switched off, bad JSON gives a discarded value and the checks that
        // follow fail, instead of an exception ending the test.
        return Json::parse(line, nullptr, false);
    }

    TempFolder temp_;
    std::shared_ptr<DesktopIpcState> state_ = std::make_shared<DesktopIpcState>();
    FakeEditor editor_{state_};
    std::unique_ptr<DesktopIpcServer> server_;
    DesktopDescriptor descriptor_;
};

TEST_F(DesktopIpcServerTest, PublishesItsDescriptorBeforeServing) {
    startServer();
    EXPECT_NE(descriptor_.port, 0);
    EXPECT_EQ(descriptor_.token.size(), 64u);
    EXPECT_EQ(descriptor_.token.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(descriptor_.pid, static_cast<std::uint32_t>(::getpid()));
    EXPECT_EQ(descriptor_.channel, "production");
    // Read as soon as the server reports that it is listening, so the file must be complete by
    // then and agree with what the server reports.
    EXPECT_EQ(readDesktopDescriptor(descriptorPath()), descriptor_);
    struct stat info {};
    ASSERT_EQ(::stat(descriptorPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    server_->stop();
    removeDesktopDescriptorAt(descriptorPath());
    EXPECT_FALSE(fs::exists(descriptorPath()));
}

TEST_F(DesktopIpcServerTest, AnswersHostFailuresInTheOrderOfItsChecks) {
    startServer();
    const std::string token = descriptor_.token;
    const std::string command = R"({"type":"getStatus"})";
    // The version and command are inserted as raw JSON, which lets a case pass -1, 1.5 or a quoted
    // "1"; the ID and token are put in quotes.
    auto line = [](const std::string& version, const std::string& id, const std::string& tok, const std::string& cmd) {
        return "{\"protocolVersion\":" + version + ",\"id\":\"" + id + "\",\"token\":\"" + tok +
               "\",\"command\":" + cmd + "}\n";
    };
    struct Case {
        const char* name;
        std::string bytes;
        bool endSending;
        std::string expectedLine;  // exact response, when fixed
        std::string code;          // otherwise: code with id "unknown"
        std::string messagePart;   // and part of the reader's message
    };
    // The order shows where two things are wrong at once: version 2 with a wrong token reports
    // PROTOCOL_MISMATCH, so the version is checked before the token. A line that cannot be read as
    // a request is answered with ID "unknown" even if it carries an ID, as with version 256 and ID
    // "a".
    const std::vector<Case> cases = {
        {"nothing sent", "", true, failureLine("unknown", "MALFORMED_REQUEST", "Request is empty or too large"), "",
         ""},
        {"line feed only", "\n", false, "", "MALFORMED_REQUEST", "line 1, column"},
        {"not JSON", "hello\n", false, "", "MALFORMED_REQUEST", "line 1, column"},
        {"version 256", line("256", "a", token, command), false, "", "MALFORMED_REQUEST", "from 0 to 255"},
        {"version -1", line("-1", "a", token, command), false, "", "MALFORMED_REQUEST", "from 0 to 255"},
        {"version 1.5", line("1.5", "a", token, command), false, "", "MALFORMED_REQUEST", "from 0 to 255"},
        {"version \"1\"", line("\"1\"", "a", token, command), false, "", "MALFORMED_REQUEST", "from 0 to 255"},
        {"missing command", "{\"protocolVersion\":1,\"id\":\"a\",\"token\":\"" + token + "\"}\n", false, "",
         "MALFORMED_REQUEST", "missing member \"command\""},
        {"token named twice",
         "{\"protocolVersion\":1,\"id\":\"a\",\"token\":\"" + token + "\",\"token\":\"" + token + "\",\"command\":1}\n",
         false, "", "MALFORMED_REQUEST", "duplicate member \"token\""},
        {"version 2 and a wrong token", line("2", "v2", "wrong", command), false,
         failureLine("v2", "PROTOCOL_MISMATCH", "Desktop IPC protocol version does not match"), "", ""},
        {"wrong token", line("1", "t1", std::string(64, '0'), command), false,
         failureLine("t1", "UNAUTHORIZED", "Invalid desktop IPC token"), "", ""},
        {"token in upper case", line("1", "t2", upperCase(token), command), false,
         failureLine("t2", "UNAUTHORIZED", "Invalid desktop IPC token"), "", ""},
        {"empty token", line("1", "t3", "", command), false,
         failureLine("t3", "UNAUTHORIZED", "Invalid desktop IPC token"), "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string response = send(c.bytes, c.endSending);
        // Cases with a fixed answer are compared whole. The others contain the reader's own
        // message, so only the ID, the code and a part of that message are checked.
        if (!c.expectedLine.empty()) {
            EXPECT_EQ(response, c.expectedLine);
            continue;
        }
        const Json parsed = parseLine(response);
        EXPECT_EQ(parsed["id"], "unknown");
        EXPECT_EQ(parsed["ok"], false);
        EXPECT_EQ(parsed["error"]["code"], c.code);
        EXPECT_NE(parsed["error"]["message"].get<std::string>().find(c.messagePart), std::string::npos) << parsed;
        EXPECT_EQ(parsed["error"].size(), 2u) << "host failures carry no details";
    }
    // None of these requests may reach the editor.
    EXPECT_EQ(editor_.eventCount(), 0);
}

TEST_F(DesktopIpcServerTest, RefusesEveryAuthorisedRequestUntilTheEditorIsReady) {
    startServer({}, /*ready=*/false);
    const std::string notReady = failureLine("n1", "DESKTOP_NOT_READY", hostError::kNotReadyMessage);
    EXPECT_EQ(send(request("n1")), notReady);
    // A null command gets the same answer, so being ready matters before the command is looked at.
    // The wrong token below is still UNAUTHORIZED, so the token check comes earlier.
    EXPECT_EQ(send(request("n1", nullptr)), notReady);
    EXPECT_EQ(send(requestLine("n2", "wrong", nullptr)),
              failureLine("n2", "UNAUTHORIZED", "Invalid desktop IPC token"));
    EXPECT_EQ(editor_.eventCount(), 0);

    // The running server picks up the change without a restart. Using "n1" again also shows that
    // the refused requests did not keep the ID occupied.
    state_->desktopIpcReady();
    EXPECT_EQ(parseLine(send(request("n1")))["ok"], true);
}

TEST_F(DesktopIpcServerTest, ServesWellFormedRequestsHoweverTheLineEnds) {
    startServer();
    const std::string plain = request("s1");
    // Drops the final line feed so that each case can choose its own ending.
    const std::string withoutLineFeed = plain.substr(0, plain.size() - 1);
    struct Case {
        const char* name;
        std::string bytes;
        bool endSending;
        Json command;
    };
    // Where no line feed is sent, the end of sending has to complete the line. In the two-request
    // case only "s1" is answered, since a connection serves a single request.
    const std::vector<Case> cases = {
        {"line feed", plain, false, Json{{"type", "getStatus"}}},
        {"no line feed, sending side ended", withoutLineFeed, true, Json{{"type", "getStatus"}}},
        {"carriage return and line feed", withoutLineFeed + "\r\n", false, Json{{"type", "getStatus"}}},
        {"white space around", "  " + withoutLineFeed + " \t\n", false, Json{{"type", "getStatus"}}},
        {"second request on the connection is ignored", plain + request("s2"), true, Json{{"type", "getStatus"}}},
        {"command null reaches the editor", request("s1", nullptr), false, Json(nullptr)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int eventsBefore = editor_.eventCount();
        EXPECT_EQ(send(c.bytes, c.endSending),
                  encodeResponseLine(FakeEditor::echoResponse(Json{{"id", "s1"}, {"command", c.command}})));
        // Exactly one new event per case; the ignored "s2" would show up here as a second one.
        EXPECT_EQ(editor_.eventCount(), eventsBefore + 1);
    }
}

TEST_F(DesktopIpcServerTest, EnforcesTheLineLimitAndDrainsOverLongLines) {
    startServer();
    const std::string plain = request("big");
    const std::string body = plain.substr(0, plain.size() - 1);
    const std::string tooLarge = failureLine("unknown", "MALFORMED_REQUEST", "Request is empty or too large");
    // White space pads a valid request to an exact length.
    const std::string atLimit = body + std::string(kMaxRequestLineBytes - body.size() - 1, ' ') + "\n";
    // The padding leaves one byte for the line feed: a body of 200 bytes gets limit - 201 spaces,
    // and 200 + (limit - 201) + 1 is the limit.
    ASSERT_EQ(atLimit.size(), kMaxRequestLineBytes);
    struct Case {
        const char* name;
        std::string bytes;
        bool endSending;
        bool served;
    };
    // The limit counts the line feed. The second case swaps it for a space and keeps the same
    // length, so it is still served; the third has one more space and is refused at limit + 1
    // bytes.
    const std::vector<Case> cases = {
        {"exactly the limit with its line feed", atLimit, false, true},
        {"exactly the limit without line feed", atLimit.substr(0, atLimit.size() - 1) + " ", true, true},
        {"one byte over", body + std::string(kMaxRequestLineBytes - body.size(), ' ') + "\n", false, false},
        // The client writes all of it before reading, so the server must
        // keep reading (and dropping) to its line feed or this would stall.
        {"over-long line drained to its line feed", std::string(5 * kMaxRequestLineBytes, 'x') + "\n", false, false},
        {"over-long line drained to the end of sending", std::string(3 * kMaxRequestLineBytes, 'x'), true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string response = send(c.bytes, c.endSending);
        if (c.served) {
            EXPECT_EQ(parseLine(response)["ok"], true) << response;
        } else {
            EXPECT_EQ(response, tooLarge);
        }
    }
}

TEST_F(DesktopIpcServerTest, ClosesSilentlyOnInvalidUtf8) {
    startServer();
    const std::string plain = request("u1", Json{{"type", "x"}});
    std::string invalid = plain;
    // Swaps the x for two bytes that are not valid UTF-8 and leaves the rest of the JSON intact,
    // so the encoding is the only thing wrong.
    invalid.replace(invalid.find("\"x\""), 3, "\"\xC0\xAF\"");
    // Unlike malformed JSON, this gets no failure line; the connection simply closes.
    EXPECT_EQ(send(invalid), "");
    EXPECT_EQ(editor_.eventCount(), 0);
}

TEST_F(DesktopIpcServerTest, WritesResponsesWithMembersSortedAtEveryDepth) {
    startServer();
    editor_.answerAutomatically(false);
    // The request waits until the test completes it below, so it needs a thread of its own.
    auto client = std::async(std::launch::async, [&] { return send(request("order")); });
    const Json payload = editor_.takeHeldEvent();
    // The editor sees just the ID and the command; the token and protocol version stay with the
    // server.
    EXPECT_EQ(payload.dump(), R"({"id":"order","command":{"type":"getStatus"}})");
    Json result = Json::object();
    // Members are added out of alphabetical order on purpose, at the top and in nested objects, so
    // the sorting has something to do. The 180.0 must come out as 180, without a fraction.
    result["zeta"] = 180.0;
    result["alpha"] = Json{{"y", 2}, {"x", Json::array({Json{{"b", 1}, {"a", "é\"\n"}}})}};
    Json response = Json::object();
    response["result"] = result;
    response["ok"] = true;
    response["id"] = "order";
    response["protocolVersion"] = 1;
    ASSERT_EQ(state_->completeDesktopIpcRequest("order", response), std::nullopt);
    EXPECT_EQ(client.get(),
              "{\"id\":\"order\",\"ok\":true,\"protocolVersion\":1,\"result\":{\"alpha\":{\"x\":[{\"a\":\"é\\\"\\n\","
              "\"b\":1}],\"y\":2},\"zeta\":180}}\n");
}

TEST_F(DesktopIpcServerTest, RefusesADuplicateIdWhileTheFirstWaits) {
    startServer();
    editor_.answerAutomatically(false);
    auto first = std::async(std::launch::async, [&] { return send(request("dup", Json{{"n", 1}})); });
    // Once this event is held, the first request is known to be registered, so the second cannot
    // overtake it.
    const Json held = editor_.takeHeldEvent();

    // The command differs from the first one, which shows that the ID alone decides what counts as
    // a duplicate.
    EXPECT_EQ(send(request("dup", Json{{"n", 2}})),
              failureLine("dup", "DUPLICATE_REQUEST", "Request ID is already active"));
    EXPECT_EQ(editor_.eventCount(), 1);

    ASSERT_EQ(state_->completeDesktopIpcRequest("dup", FakeEditor::echoResponse(held)), std::nullopt);
    // The value 1 shows that the refused duplicate neither replaced nor ended the first request.
    EXPECT_EQ(parseLine(first.get())["result"]["echo"]["n"], 1);

    editor_.answerAutomatically(true);
    EXPECT_EQ(parseLine(send(request("dup", Json{{"n", 3}})))["result"]["echo"]["n"], 3) << "the ID is free again";
}

TEST_F(DesktopIpcServerTest, TimesOutAndFreesTheIdWhenTheEditorNeverAnswers) {
    DesktopIpcOptions options;
    options.responseTimeout = std::chrono::milliseconds(300);
    startServer(options);
    editor_.answerAutomatically(false);
    EXPECT_EQ(send(request("slow")),
              failureLine("slow", "DESKTOP_RESPONSE_TIMEOUT", "Desktop did not complete the request in time"));
    EXPECT_EQ(state_->pendingCount(), 0u);
    // An answer that comes after the timeout finds no entry and is turned down with this text, not
    // sent to anyone.
    EXPECT_EQ(state_->completeDesktopIpcRequest("slow", nullptr), "No pending IPC request: slow");
}

TEST_F(DesktopIpcServerTest, ClosesAConnectionWhoseLineNeverEnds) {
    DesktopIpcOptions options;
    options.requestReadTimeout = std::chrono::milliseconds(200);
    startServer(options);
    // Twenty bytes without a line feed, and the sending side stays open, so only the read timeout
    // can end this connection.
    const std::string partial = request("idle").substr(0, 20);
    EXPECT_EQ(send(partial), "");
    EXPECT_EQ(editor_.eventCount(), 0);
    EXPECT_EQ(parseLine(send(request("idle")))["ok"], true) << "other connections are unaffected";
}

TEST_F(DesktopIpcServerTest, ReportsAnEventThatCannotBeHandedOver) {
    startServer();
    editor_.refuseWith("window is gone");
    // The editor's own reason is passed on unchanged as the message.
    EXPECT_EQ(send(request("f1")), failureLine("f1", "FRONTEND_UNAVAILABLE", "window is gone"));
    EXPECT_EQ(state_->pendingCount(), 0u);
    editor_.refuseWith(std::nullopt);
    // The same ID works again, which it could not if the failed hand-over had left its entry
    // behind; that would give DUPLICATE_REQUEST.
    EXPECT_EQ(parseLine(send(request("f1")))["ok"], true) << "the registration was withdrawn";
}

TEST_F(DesktopIpcServerTest, ServesConcurrentClientsEachWithItsOwnAnswer) {
    startServer();
    editor_.answerAutomatically(false);
    constexpr int kClients = 32;
    std::vector<std::future<std::string>> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.push_back(std::async(std::launch::async, [this, i] {
            return send(request("c" + std::to_string(i), Json{{"n", i}}));
        }));
    }
    // All wait at once; the editor answers them in reverse order of arrival.
    std::vector<Json> held;
    // Takes all 32 events before answering one, so every request is pending at the same moment.
    for (int i = 0; i < kClients; ++i) held.push_back(editor_.takeHeldEvent());
    EXPECT_EQ(state_->pendingCount(), static_cast<std::size_t>(kClients));
    // Completing in reverse makes answers matched by order of arrival go to the wrong client; only
    // matching by ID passes the checks below.
    for (auto it = held.rbegin(); it != held.rend(); ++it) {
        ASSERT_EQ(state_->completeDesktopIpcRequest((*it)["id"].get<std::string>(), FakeEditor::echoResponse(*it)),
                  std::nullopt);
    }
    for (int i = 0; i < kClients; ++i) {
        SCOPED_TRACE(i);
        const Json response = parseLine(clients[static_cast<std::size_t>(i)].get());
        EXPECT_EQ(response["id"], "c" + std::to_string(i));
        EXPECT_EQ(response["result"]["echo"]["n"], i);
    }
}

TEST_F(DesktopIpcServerTest, StopEndsWaitingConnectionsWithoutAnAnswer) {
    startServer();
    editor_.answerAutomatically(false);
    auto waiting = std::async(std::launch::async, [&] { return send(request("w1")); });
    // Waits for the request to reach the editor, so that stop meets a connection that is really
    // waiting for its answer.
    editor_.takeHeldEvent();
    server_->stop();
    EXPECT_EQ(waiting.get(), "");
    EXPECT_EQ(state_->pendingCount(), 0u);
    // Stopping also withdraws the registration, so a late answer is refused just as after a
    // timeout.
    EXPECT_EQ(state_->completeDesktopIpcRequest("w1", nullptr), "No pending IPC request: w1");
    // Nothing listens on the port any more, so the client fails to connect and throws instead of
    // returning an empty text.
    EXPECT_THROW(send(request("after")), DesktopIpcClientError);
}

TEST_F(DesktopIpcServerTest, ReportsAFailedStartWithTheSystemsText) {
    std::ofstream(temp_.path() / "not-a-folder") << "x";
    DesktopIpcOptions options;
    options.descriptorPath = temp_.path() / "not-a-folder" / "Quillory" / "ipc.json";
    std::promise<std::string> reported;
    // Built here and not through startServer, whose callback would count the expected failure as a
    // test failure. It is declared after the promise so that it is destroyed first, as its
    // callback refers to the promise.
    DesktopIpcServer server(editor_.context(), state_, options);
    server.start([&](const std::string& reason) { reported.set_value(reason); });
    const auto failure = server.waitUntilFailed(std::chrono::seconds(10));
    ASSERT_TRUE(failure);
    EXPECT_NE(failure->find("(os error 20)"), std::string::npos) << *failure;
    // The callback and waitUntilFailed must give the same text. A promise accepts one value only,
    // so a second report would throw.
    EXPECT_EQ(reported.get_future().get(), *failure);
    // The zero wait suffices because the failure is already known; a failed server must not look
    // as if it were listening.
    EXPECT_FALSE(server.waitUntilListening(std::chrono::milliseconds(0)));

    ::testing::internal::CaptureStderr();
    writeDesktopIpcStopped(*failure);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Desktop IPC stopped: " + *failure + "\n");
}

TEST_F(DesktopIpcServerTest, RunDesktopIpcReturnsItsFailureText) {
    std::ofstream(temp_.path() / "file") << "x";
    DesktopIpcOptions options;
    options.descriptorPath = temp_.path() / "file" / "Quillory" / "ipc.json";
    asio::io_context io;
    // Runs the coroutine directly, without the server class or its callback, so the failure has to
    // come back as the return value.
    auto result =
        asio::co_spawn(io, runDesktopIpc(std::make_shared<const DesktopIpcContext>(editor_.context()), state_, options),
                       asio::use_future);
    // Returns once no work is left, so the result is ready by then and get does not block.
    io.run();
    EXPECT_NE(result.get().find("(os error 20)"), std::string::npos);
}

}  // namespace
}  // namespace quillory
