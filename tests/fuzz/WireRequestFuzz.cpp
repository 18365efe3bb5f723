// The agent channel's request path without sockets: the bytes of a
// connection go through the line framer, the request checks and, for a
// request handed on, the command validator. Whatever arrives, every
// response written is one UTF-8 line of JSON in the response form.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "FuzzCheck.h"
#include "agent/AgentCommandValidation.h"
#include "desktop_ipc/RequestHandler.h"
#include "desktop_ipc/ResponseEnvelope.h"
#include "desktop_ipc/WireRequest.h"
#include "document/Utf8.h"

using namespace quillory;

namespace {

const std::string kToken(64, 'a');

void checkResponse(const Json& response) {
    const std::string line = encodeResponseLine(response);
    fuzz::check(!line.empty() && line.back() == '\n', "a response ends in a line feed");
    fuzz::check(line.find('\n') == line.size() - 1, "a response is one line");
    fuzz::check(isValidUtf8(line), "a response line is UTF-8");
    const Json read = Json::parse(line, nullptr, false);
    fuzz::check(!read.is_discarded(), "a response line is JSON");
    fuzz::check(read.is_object() && read.contains("ok") && read.contains("id") && read.contains("protocolVersion"),
                "a response has the envelope's members");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // The first byte splits the rest into two reads, as a socket might.
    const std::size_t split = bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0]) % bytes.size();
    RequestLineFramer framer(4096);
    if (framer.consume(bytes.substr(0, split)) == RequestLineFramer::Status::needMore)
        framer.consume(bytes.substr(split));
    if (framer.status() == RequestLineFramer::Status::needMore) framer.finish();

    DesktopIpcState state;
    state.desktopIpcReady();
    const DesktopIpcContext context{"com.quillory.desktop",
                                    [](std::string_view, const Json&) { return std::optional<std::string>(); }};
    RequestStep step = handleRequestLine(framer, kToken, state, context);
    if (const auto* now = std::get_if<RespondNow>(&step)) {
        checkResponse(now->response);
    } else if (auto* waiting = std::get_if<AwaitEditor>(&step)) {
        state.withdraw(waiting->id, waiting->receiver);
        // What the editor answers a command that fails its checks.
        const WireRequestParse parsed = parseWireRequest(framer.line());
        fuzz::check(parsed.request.has_value(), "a request handed on reads as one");
        try {
            (void)validateAgentCommand(parsed.request->command);
            checkResponse(successEnvelope(waiting->id, Json::object()));
        } catch (const CommandValidationError& error) {
            checkResponse(failureEnvelope(waiting->id, error.name(), error.message()));
        }
    }
    return 0;
}
