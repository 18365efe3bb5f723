// End to end on the wire: raw bytes to the real program's port, the
// answers it gives (or its silent close), and that it keeps serving after
// every kind of bad input.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <future>
#include <string>
#include <vector>

#include "EditorProcess.h"
#include "desktop_ipc/RequestLineFramer.h"
#include "desktop_ipc/WireRequest.h"
#include "document/DocumentFactory.h"
#include "document/DocumentFile.h"

namespace quillory {
namespace {

using OrderedJson = nlohmann::ordered_json;

// Members of every object, at every depth, in ascending byte order.
bool sortedAtEveryDepth(const OrderedJson& value) {
    if (value.is_object()) {
        std::string previous;
        bool first = true;
        for (const auto& [name, member] : value.items()) {
            if (!first && !(previous < name)) return false;
            previous = name;
            first = false;
            if (!sortedAtEveryDepth(member)) return false;
        }
    }
    if (value.is_array()) {
        for (const OrderedJson& item : value) {
            if (!sortedAtEveryDepth(item)) return false;
        }
    }
    return true;
}

std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

std::string repeated(const std::string& text, std::size_t times) {
    std::string out;
    out.reserve(text.size() * times);
    for (std::size_t i = 0; i < times; ++i) out += text;
    return out;
}

// {"protocolVersion":1,"id":ID,"token":TOKEN,"command":COMMAND} from raw member texts.
std::string envelope(const std::string& protocolVersion, const std::string& id, const std::string& token,
                     const std::string& command) {
    return R"({"protocolVersion":)" + protocolVersion + R"(,"id":)" + id + R"(,"token":)" + token + R"(,"command":)" +
           command + "}";
}

class AgentWireProcess : public EditorProcess {
protected:
    std::string quotedToken() const { return "\"" + descriptor_->token + "\""; }

    // A well-formed getStatus request padded with spaces before its line
    // feed to `total` bytes.
    std::string paddedTo(std::size_t total) const {
        std::string text = envelope("1", R"("padded")", quotedToken(), R"({"type":"getStatus"})");
        text.append(total - text.size() - 1, ' ');
        text.push_back('\n');
        return text;
    }
};

TEST_F(AgentWireProcess, AnswersEveryKindOfLineAndKeepsServing) {
    startEditor();
    const std::string token = quotedToken();
    const std::string status = R"({"type":"getStatus"})";
    const std::string good = envelope("1", R"("good")", token, status);
    std::string upperToken = token;
    for (char& c : upperToken) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

    enum class Outcome { Served, EditorRefused, HostRefused, Silent };
    struct Case {
        const char* name;
        std::string bytes;
        Outcome outcome;
        std::string code;             // for refusals
        std::string id;               // the answer's id
        std::string messageContains;  // for host refusals
    };
    const std::string tooLarge = "Request is empty or too large";
    const std::vector<Case> cases = {
        // Framing.
        {"nothing at all", "", Outcome::HostRefused, "MALFORMED_REQUEST", "unknown", tooLarge},
        {"a line feed only", "\n", Outcome::HostRefused, "MALFORMED_REQUEST", "unknown", "line "},
        {"no line feed before the end of sending", good, Outcome::Served, "", "good", ""},
        {"carriage return and line feed", good + "\r\n", Outcome::Served, "", "good", ""},
        {"a second request after the line feed", good + "\n" + envelope("1", R"("second")", token, status) + "\n",
         Outcome::Served, "", "good", ""},
        {"stray bytes after the line feed", good + "\n\xff\xfe garbage", Outcome::Served, "", "good", ""},
        {"exactly the limit", paddedTo(kMaxRequestLineBytes), Outcome::Served, "", "padded", ""},
        {"one byte over the limit", paddedTo(kMaxRequestLineBytes + 1), Outcome::HostRefused, "MALFORMED_REQUEST",
         "unknown", tooLarge},
        // Bytes that are not UTF-8: closed without a word.
        {"an invalid byte", envelope("1", "\"\xff\"", token, status) + "\n", Outcome::Silent, "", "", ""},
        {"an encoded surrogate", envelope("1", "\"\xed\xa0\x80\"", token, status) + "\n", Outcome::Silent, "", "", ""},
        {"an overlong encoding", envelope("1", "\"\xc0\xaf\"", token, status) + "\n", Outcome::Silent, "", "", ""},
        {"a cut-off sequence", envelope("1", "\"\xe2\x82\"", token, status) + "\n", Outcome::Silent, "", "", ""},
        // Not one request object.
        {"not JSON", "hello\n", Outcome::HostRefused, "MALFORMED_REQUEST", "unknown", "line 1"},
        {"an array", "[" + good + "]\n", Outcome::HostRefused, "MALFORMED_REQUEST", "unknown", ""},
        {"two values", good + " " + good + "\n", Outcome::HostRefused, "MALFORMED_REQUEST", "unknown", ""},
        {"a NUL byte", envelope("1", std::string("\"a\0b\"", 5), token, status) + "\n", Outcome::HostRefused,
         "MALFORMED_REQUEST", "unknown", ""},
        {"a lone surrogate escape", envelope("1", R"("\ud800")", token, status) + "\n", Outcome::HostRefused,
         "MALFORMED_REQUEST", "unknown", ""},
        {"nesting beyond the limit", envelope("1", R"("deep")", token, nested(kMaxRequestNesting + 50)) + "\n",
         Outcome::HostRefused, "MALFORMED_REQUEST", "unknown", "nesting"},
        {"a very deep line", repeated(R"({"x":)", 100000) + "\n", Outcome::HostRefused, "MALFORMED_REQUEST", "unknown",
         "nesting"},
        {"a duplicated member", R"({"id":"a",)" + envelope("1", R"("b")", token, status).substr(1) + "\n",
         Outcome::HostRefused, "MALFORMED_REQUEST", "unknown", "duplicate"},
        {"a missing command", R"({"protocolVersion":1,"id":"a","token":)" + token + "}\n", Outcome::HostRefused,
         "MALFORMED_REQUEST", "unknown", "command"},
        {"an id that is a number", envelope("1", "7", token, status) + "\n", Outcome::HostRefused, "MALFORMED_REQUEST",
         "unknown", "id"},
        {"a token that is null", envelope("1", R"("a")", "null", status) + "\n", Outcome::HostRefused,
         "MALFORMED_REQUEST", "unknown", "token"},
        // The protocol version must be an integer from 0 to 255 to be read.
        {"version 256", envelope("256", R"("v")", token, status) + "\n", Outcome::HostRefused, "MALFORMED_REQUEST",
         "unknown", "protocolVersion"},
        {"version -1", envelope("-1", R"("v")", token, status) + "\n", Outcome::HostRefused, "MALFORMED_REQUEST",
         "unknown", "protocolVersion"},
        {"version 1.5", envelope("1.5", R"("v")", token, status) + "\n", Outcome::HostRefused, "MALFORMED_REQUEST",
         "unknown", "protocolVersion"},
        {"version as text", envelope(R"("1")", R"("v")", token, status) + "\n", Outcome::HostRefused,
         "MALFORMED_REQUEST", "unknown", "protocolVersion"},
        {"version beyond 64 bits", envelope("18446744073709551616", R"("v")", token, status) + "\n",
         Outcome::HostRefused, "MALFORMED_REQUEST", "unknown", "protocolVersion"},
        {"version beyond a double", envelope("1e400", R"("v")", token, status) + "\n", Outcome::HostRefused,
         "MALFORMED_REQUEST", "unknown", "number overflow"},
        // Readable requests refused by the host, in the order of its checks.
        {"version 2 and a wrong token", envelope("2", R"("v2")", R"("x")", status) + "\n", Outcome::HostRefused,
         "PROTOCOL_MISMATCH", "v2", "Desktop IPC protocol version does not match"},
        {"a token in other letter case", envelope("1", R"("case")", upperToken, status) + "\n", Outcome::HostRefused,
         "UNAUTHORIZED", "case", "Invalid desktop IPC token"},
        // Well-formed envelopes whose command the editor refuses.
        {"a null command", envelope("1", R"("null")", token, "null") + "\n", Outcome::EditorRefused,
         "CommandValidationError", "null", ""},
        {"a command that is text", envelope("1", R"("text")", token, R"("getStatus")") + "\n", Outcome::EditorRefused,
         "CommandValidationError", "text", ""},
        {"a deep command within the limit", envelope("1", R"("deepish")", token, nested(kMaxRequestNesting - 2)) + "\n",
         Outcome::EditorRefused, "CommandValidationError", "deepish", ""},
        {"a number beyond a double", envelope("1", R"("huge")", token, R"({"type":"getStatus","x":1e400})") + "\n",
         Outcome::HostRefused, "MALFORMED_REQUEST", "unknown", "number overflow parsing '1e400' at line 1, column "},
        {"a revision beyond safe integers",
         envelope("1", R"("big")", token,
                  R"({"type":"applyOperations","path":"x.quillory.json","expectedRevision":99999999999999999999,)"
                  R"("operations":[{"type":"addNode","node":{"label":"A"}}]})") +
             "\n",
         Outcome::EditorRefused, "CommandValidationError", "big", "expectedRevision"},
        {"a huge x beside a y given as text",
         envelope("1", R"("far")", token,
                  R"({"type":"applyOperations","path":"x.quillory.json",)"
                  R"("operations":[{"type":"addNode","node":{"label":"A","position":{"x":-1e308,"y":"0"}}}]})") +
             "\n",
         Outcome::EditorRefused, "CommandValidationError", "far", "position"},
        // Accepted oddities.
        {"unknown members", envelope("1", R"("extra")", token, status).insert(1, R"("extra":[1,{"a":2}],)") + "\n",
         Outcome::Served, "", "extra", ""},
        {"an empty id", envelope("1", R"("")", token, status) + "\n", Outcome::Served, "", "", ""},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string answer;
        try {
            answer = exchange(c.bytes);
        } catch (const DesktopIpcClientError& failure) {
            ADD_FAILURE() << failure.what();
            continue;
        }
        if (c.outcome == Outcome::Silent) {
            EXPECT_EQ(answer, "");
        } else {
            // One compact line, members in name order, then the connection closes.
            ASSERT_FALSE(answer.empty());
            EXPECT_EQ(answer.find('\n'), answer.size() - 1) << answer.substr(0, 300);
            const OrderedJson response = OrderedJson::parse(answer, nullptr, false);
            ASSERT_FALSE(response.is_discarded()) << answer.substr(0, 300);
            EXPECT_EQ(response.dump(), answer.substr(0, answer.size() - 1));
            EXPECT_TRUE(sortedAtEveryDepth(response)) << answer.substr(0, 300);
            EXPECT_EQ(response["protocolVersion"], 1);
            EXPECT_EQ(response["id"], c.id);
            EXPECT_EQ(response["ok"], c.outcome == Outcome::Served) << answer.substr(0, 300);
            if (c.outcome == Outcome::Served) {
                EXPECT_EQ(response["result"]["ready"], true);
            } else {
                const OrderedJson& error = response["error"];
                EXPECT_EQ(error["code"], c.code) << answer.substr(0, 300);
                const std::string message = error.value("message", "");
                EXPECT_FALSE(message.empty());
                EXPECT_NE(message.find(c.messageContains), std::string::npos) << message;
                if (c.outcome == Outcome::HostRefused) {
                    // Host failures are exactly code and message.
                    EXPECT_EQ(error.size(), 2u) << answer;
                    if (c.messageContains != tooLarge) {
                        EXPECT_NE(message, tooLarge);
                    }
                }
            }
        }
        // Whatever came before, the next agent is served.
        EXPECT_TRUE(send({{"type", "getStatus"}}, "after").value("ok", false));
    }

    // A host failure byte for byte.
    EXPECT_EQ(exchange(""), R"({"error":{"code":"MALFORMED_REQUEST","message":"Request is empty or too large"},)"
                            R"("id":"unknown","ok":false,"protocolVersion":1})"
                            "\n");
    // Nothing the agents sent reached the document.
    const Json after = result({{"type", "getStatus"}});
    EXPECT_TRUE(after["path"].is_null());
    EXPECT_EQ(after["revision"], 0);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(workPath("x.quillory.json"))));
}

// The editor builds its results in its own member order; on the wire every
// object, down to the document's records and a failure's issues, is in name
// order.
TEST_F(AgentWireProcess, WritesEditorAnswersWithMembersInNameOrder) {
    startEditor();
    const std::string file = workPath("sorted.quillory.json");
    const Json commands = Json::array({
        {{"type", "createDocument"},
         {"path", file},
         {"title", "Sorted"},
         {"description", "Nested records"},
         {"nodes", Json::array({{{"id", "a"}, {"label", "A"}, {"style", {{"stroke", "#123456"}, {"fill", "#abcdef"}}}},
                                {{"id", "b"}, {"label", "B"}}})},
         {"edges", Json::array({{{"sourceNodeId", "a"}, {"targetNodeId", "b"}, {"label", "uses"}}})}},
        {{"type", "getDocument"}, {"path", file}, {"includeDocument", true}},
        {{"type", "applyOperations"},
         {"path", file},
         {"operations", Json::array({{{"type", "addNode"}, {"node", {{"label", "C"}}}}})}},
        {{"type", "autoLayout"}, {"path", file}, {"nodeSpacing", 1500}},
        {{"type", "applyOperations"}, {"path", file}, {"operations", Json::array()}},
    });
    for (std::size_t index = 0; index < commands.size(); ++index) {
        const Json& command = commands[index];
        SCOPED_TRACE(command["type"].get<std::string>());
        const std::string answer = exchange(line(command, "sorted"));
        const OrderedJson response = OrderedJson::parse(answer, nullptr, false);
        ASSERT_FALSE(response.is_discarded()) << answer;
        EXPECT_EQ(response.dump() + "\n", answer);
        EXPECT_TRUE(sortedAtEveryDepth(response)) << answer;
        EXPECT_EQ(response["id"], "sorted");
        // The first three succeed; the last two fail with nested details or issues.
        EXPECT_EQ(response["ok"], index < 3) << answer;
    }
}

// A request whose command waits on a named pipe stays registered until the
// pipe delivers a diagram: meanwhile its ID is refused as a duplicate while
// other requests are answered, and once it is answered the ID is free again.
// A named pipe is refused at once, so the first request is kept waiting by
// real work instead: a large diagram laid out on creation. Should the
// machine finish it before the second request arrives, the round is tried
// again with a larger diagram.
TEST_F(AgentWireProcess, RefusesADuplicateIdOnlyWhileTheFirstWaits) {
    startEditor();
    const std::string pipe = workPath("pipe.quillory.json");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0) << std::strerror(errno);
    const Json refused = send({{"type", "openDocument"}, {"path", pipe}, {"focus", false}}, "pipe");
    EXPECT_EQ(refused["ok"], false);
    EXPECT_EQ(refused["error"]["message"], "Could not read " + pipe + ": not a regular file");

    bool sawDuplicate = false;
    for (int round = 0, nodes = 400; round < 4 && !sawDuplicate; ++round, nodes *= 2) {
        Json nodeList = Json::array();
        Json edgeList = Json::array();
        for (int i = 0; i < nodes; ++i) {
            nodeList.push_back({{"id", "n" + std::to_string(i)}, {"label", "Node " + std::to_string(i)}});
            for (int k = 1; k <= 4; ++k) {
                edgeList.push_back({{"sourceNodeId", "n" + std::to_string(i)},
                                    {"targetNodeId", "n" + std::to_string((i * 7 + k * 13) % nodes)}});
            }
        }
        const std::string file = workPath(("large" + std::to_string(round) + ".quillory.json").c_str());
        const Json create = {{"type", "createDocument"}, {"path", file},      {"title", "Large"},
                             {"nodes", nodeList},        {"edges", edgeList}, {"autoLayout", true}};
        const std::string id = "same" + std::to_string(round);
        auto first = std::async(std::launch::async,
                                [&] { return sendDesktopCommand(*descriptor_, id, create, kRequestTimeout); });
        // The first request is registered once its bytes are read; a short
        // pause lets the server take it before the second one is sent.
        first.wait_for(std::chrono::milliseconds(100));
        const Json duplicate = send({{"type", "getStatus"}}, id);
        const Json other = send({{"type", "getStatus"}}, "other" + std::to_string(round));
        const bool firstStillWaiting = first.wait_for(std::chrono::milliseconds(0)) == std::future_status::timeout;
        const Json created = first.get();
        EXPECT_EQ(created["id"], id);
        EXPECT_EQ(created["ok"], true) << created.dump().substr(0, 400);
        EXPECT_EQ(other["ok"], true);
        // A busy machine may read the second request before the first: then
        // both are answered, and a larger diagram tries again.
        if (!firstStillWaiting || duplicate.value("ok", false)) continue;
        EXPECT_EQ(duplicate.value("id", ""), id);
        const Json problem = duplicate.value("error", Json::object());
        EXPECT_EQ(problem.value("code", ""), "DUPLICATE_REQUEST");
        EXPECT_EQ(problem.value("message", ""), "Request ID is already active");
        sawDuplicate = true;
        // Once answered, the id is free again.
        EXPECT_EQ(send({{"type", "getStatus"}}, id)["ok"], true);
    }
    EXPECT_TRUE(sawDuplicate) << "the first request never stayed in the editor long enough";
}

TEST_F(AgentWireProcess, PublishesADescriptorOfItsOwn) {
    startEditor();
    const std::string text = readFile(descriptorPath());
    const OrderedJson descriptor = OrderedJson::parse(text);
    std::vector<std::string> names;
    for (const auto& [name, value] : descriptor.items()) names.push_back(name);
    EXPECT_EQ(names,
              (std::vector<std::string>{"protocolVersion", "channel", "host", "port", "token", "pid", "startedAt"}));
    EXPECT_EQ(text, descriptor.dump(2));  // two-space indent, no final line feed
    EXPECT_EQ(descriptor["protocolVersion"], 1);
    EXPECT_EQ(descriptor["channel"], "production");
    EXPECT_EQ(descriptor["host"], "127.0.0.1");
    EXPECT_GT(descriptor["port"].get<int>(), 0);
    EXPECT_EQ(descriptor["pid"], processes_.front()->processId());
    const std::string token = descriptor["token"];
    EXPECT_EQ(token.size(), 64u);
    EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(descriptorPath() + ".tmp")));

    // The next run has a token of its own, and the editor is ready before
    // the descriptor appears: the very first request is served.
    stop(*processes_.front());
    QProcess& next = launch();
    ASSERT_TRUE(next.waitForStarted(kStartMs));
    const auto pid = static_cast<std::uint32_t>(next.processId());
    ASSERT_TRUE(waitFor(
        [&] {
            descriptor_ = readDesktopDescriptor(descriptorPath());
            return descriptor_ && descriptor_->pid == pid;
        },
        kStartMs));
    EXPECT_NE(descriptor_->token, token);
    const Json first = send({{"type", "getStatus"}});
    EXPECT_EQ(first["ok"], true) << first.dump();
}

}  // namespace
}  // namespace quillory
