// The MCP server's input side: the bytes of standard input go through the
// line framer and the session, with a stand-in editor that echoes the
// command it is sent. Every answer is one UTF-8 line of JSON-RPC 2.0.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "McpLineFramer.h"
#include "McpSession.h"
#include "document/Utf8.h"

using namespace quillory;

namespace {

class EchoingEditor : public EditorLink {
public:
    Json send(const Json& command) override {
        return Json{{"protocolVersion", 1}, {"id", "fuzz"}, {"ok", true}, {"result", {{"command", command}}}};
    }
};

void answer(McpSession& session, const McpLine& line) {
    std::optional<Json> reply;
    if (line.tooLong) {
        reply = McpSession::tooLarge();
    } else {
        reply = session.handle(line.text);
    }
    if (!reply) return;
    const std::string text = encodeMcpLine(*reply);
    fuzz::check(text.find('\n') == text.size() - 1, "an answer is one line");
    fuzz::check(isValidUtf8(text), "an answer is UTF-8");
    const Json read = Json::parse(text, nullptr, false);
    fuzz::check(!read.is_discarded(), "an answer is JSON");
    fuzz::check(read.is_object() && read.value("jsonrpc", "") == "2.0", "an answer is JSON-RPC 2.0");
    fuzz::check(read.contains("result") != read.contains("error"), "an answer is a result or an error");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    EchoingEditor editor;
    McpSession session(editor, "0.0.0-fuzz");
    // A small cap, so that the fuzzer reaches the over-long line too.
    McpLineFramer framer(512);
    std::vector<McpLine> lines;
    // Fed in pieces of up to 7 bytes: lines cross the reads.
    for (std::size_t at = 0; at < bytes.size(); at += 7) {
        lines.clear();
        framer.feed(bytes.substr(at, 7), lines);
        for (const McpLine& line : lines) {
            fuzz::check(line.tooLong || line.text.size() <= 512, "a line holds at most the cap");
            answer(session, line);
        }
    }
    if (const auto last = framer.finish()) answer(session, *last);
    return 0;
}
