/*
 * Answers JSON-RPC messages from an MCP client, one line of text at a time. handle parses and
 * checks a line, dispatch runs the method, and the outcome goes back as a result or an error
 * envelope, or as nothing when no reply is due. A fault in the request's parameters or method name
 * travels as a thrown ProtocolFault, which handle turns into an error carrying the request's ID.
 * The session remembers the client's name from initialize and adds it to later tool calls that can
 * take one, so calls made before initialize go without it.
 */
#include "McpSession.h"

#include <utility>

#include "McpTools.h"
#include "ToolCall.h"
#include "document/JsonReader.h"

namespace quillory {

namespace {

// The versions a client can ask for and get. Any other request is answered with
// kNewestProtocolVersion, so a new version has to be considered in both places.
constexpr std::string_view kSupportedVersions[] = {"2025-06-18", "2025-03-26"};

constexpr std::string_view kInstructions =
    "Quillory is a diagram editor a person is watching while you work. Create a diagram with createDocument or "
    "open an existing .quillory.json file with openDocument, then change it with applyOperations (a batch of "
    "operations, applied all together or not at all, saved at once) and lay it out with autoLayout. Call "
    "renderDocument to see the result: it returns the image, layout metrics, a short review and findings: one per "
    "problem, naming the elements by label, most with a repair to pass to applyOperations as it is. Add review: "
    "true to applyOperations, autoLayout or createDocument to get the same review of the result, and reviewDelta "
    "(what changed against the document before), without an image. Pass expectedRevision (the revision your last "
    "result showed) with every change so that an edit the person made meanwhile is refused with REVISION_CONFLICT "
    "instead of overwritten; the failure's details list what changed since and who changed it (getChanges and "
    "getHistory tell the same at any time); then read the document again and retry. Paths are absolute. Failures come "
    "back as tool "
    "results whose text starts with the error code.";

// An id is a string or a whole number (JSON-RPC allows null only in errors).
bool validId(const Json& id) { return id.is_string() || id.is_number_integer() || id.is_number_unsigned(); }

Json success(const Json& id, Json result) {
    return Json{{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}};
}

// The client's name as its clientInfo gives it, trimmed and cut to the
// longest agent name a command takes; nothing when it gives none.
std::optional<std::string> clientNameOf(const Json& params) {
    const auto info = params.find("clientInfo");
    if (info == params.end() || !info->is_object()) return std::nullopt;
    const auto name = info->find("name");
    if (name == info->end() || !name->is_string()) return std::nullopt;
    std::string text = name->get<std::string>();
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::nullopt;
    // For "  bot \n" the first kept character is at 2 and the last at 4, so the length is 4 - 2 +
    // 1 = 3. The second search cannot fail, because the first has already found a character that
    // is not white space.
    text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    // Whole UTF-8 characters only, well under the limit in UTF-16 units.
    constexpr std::size_t kMostBytes = 200;
    if (text.size() > kMostBytes) {
        // Steps back while the first byte to be dropped is a continuation byte (10xxxxxx). If a
        // three-byte character fills bytes 199 to 201, cut moves from 200 to 199 and the character
        // goes as a whole; if byte 200 starts a character, cut stays put.
        std::size_t cut = kMostBytes;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        text.resize(cut);
    }
    return text;
}

// A thrown protocol fault, turned into the error response by handle().
struct ProtocolFault {
    int code;
    std::string message;
};

}  // namespace

// A null data is left out of the error, while a null id is written as null, the form JSON-RPC uses
// when the request's ID could not be determined.
Json jsonRpcError(const Json& id, int code, std::string message, const Json& data) {
    Json error = {{"code", code}, {"message", std::move(message)}};
    if (!data.is_null()) error["data"] = data;
    return Json{{"jsonrpc", "2.0"}, {"id", id}, {"error", std::move(error)}};
}

std::string encodeMcpLine(const Json& message) {
    // An indent of -1 puts everything on one line, and line feeds inside strings are escaped, so
    // the one added below is the only one and can end the message. The replace handler swaps
    // invalid UTF-8 for U+FFFD; the default handler would throw.
    std::string line = message.dump(-1, ' ', false, Json::error_handler_t::replace);
    line += '\n';
    return line;
}

// The ID is null because there is no parsed message here to take one from.
Json McpSession::tooLarge() {
    return jsonRpcError(nullptr, kInvalidRequest, "Invalid Request",
                        "Message is larger than " + std::to_string(kMaxMessageBytes) + " bytes");
}

// Returns the response to write, or nothing when the client must not get one. The ID is settled
// before the other members are checked, so that later errors can carry it.
std::optional<Json> McpSession::handle(std::string_view line) {
    Json message;
    try {
        message = parseJson(line);
    } catch (const JsonParseError& error) {
        return jsonRpcError(nullptr, kParseError, "Parse error", error.what());
    }
    if (message.is_array())
        return jsonRpcError(nullptr, kInvalidRequest, "Invalid Request", "Batches are not supported");
    if (!message.is_object())
        return jsonRpcError(nullptr, kInvalidRequest, "Invalid Request", "Not a JSON-RPC message");

    // A message without an id is a notification. An id that is present but null is not: it fails
    // validId and gets an error.
    const auto idMember = message.find("id");
    const bool isNotification = idMember == message.end();
    if (!isNotification && !validId(*idMember)) {
        return jsonRpcError(nullptr, kInvalidRequest, "Invalid Request", "id must be a string or an integer");
    }
    const Json id = isNotification ? Json() : *idMember;
    const auto method = message.find("method");
    if (method == message.end()) {
        // A client's answer to a request of ours; this server sends none, so there is nothing to match.
        if (message.contains("result") || message.contains("error")) return std::nullopt;
        return jsonRpcError(id, kInvalidRequest, "Invalid Request", "method is missing");
    }
    // A missing jsonrpc member becomes null here, which differs from "2.0", so it is refused like
    // a wrong one.
    if (message.value("jsonrpc", Json()) != "2.0") {
        if (isNotification) return std::nullopt;
        return jsonRpcError(id, kInvalidRequest, "Invalid Request", "jsonrpc must be \"2.0\"");
    }
    if (!method->is_string()) {
        if (isNotification) return std::nullopt;
        return jsonRpcError(id, kInvalidRequest, "Invalid Request", "method must be a string");
    }
    // Missing params count as an empty object, but params given as null or as an array are refused
    // below.
    const Json params = message.value("params", Json::object());
    if (!params.is_object()) {
        if (isNotification) return std::nullopt;
        return jsonRpcError(id, kInvalidParams, "Invalid params", "params must be an object");
    }
    // Notifications get no answer: initialized and cancelled need no action,
    // since every request is answered before the next is read.
    if (isNotification) return std::nullopt;
    try {
        return success(id, dispatch(method->get<std::string>(), params));
    } catch (const ProtocolFault& fault) {
        // dispatch throws just these two codes. A third one would need its own name here, or it
        // would be reported as invalid params.
        const char* name = fault.code == kMethodNotFound ? "Method not found" : "Invalid params";
        return jsonRpcError(id, fault.code, name, fault.message);
    }
}

Json McpSession::dispatch(const std::string& method, const Json& params) {
    if (method == "initialize") {
        // Each initialize replaces the stored name, and one without a usable name clears it.
        clientName_ = clientNameOf(params);
        return initialize(params);
    }
    if (method == "ping") return Json::object();
    if (method == "tools/list") return Json{{"tools", mcpToolDefinitions()}};
    if (method == "tools/call") {
        const auto name = params.find("name");
        if (name == params.end() || !name->is_string()) throw ProtocolFault{kInvalidParams, "name must be a string"};
        const std::string tool = name->get<std::string>();
        // A null schema is the sign of a tool that does not exist, so the name is refused before
        // the editor is involved.
        if (mcpToolInputSchema(tool).is_null()) throw ProtocolFault{kInvalidParams, "Unknown tool: " + tool};
        Json arguments = params.value("arguments", Json::object());
        if (!arguments.is_object()) throw ProtocolFault{kInvalidParams, "arguments must be an object"};
        const Json& properties = mcpToolInputSchema(tool).value("properties", Json::object());
        // The name is filled in only where the tool's schema has an agentName property, and one
        // the caller passed itself is kept.
        if (clientName_ && properties.contains("agentName") && !arguments.contains("agentName")) {
            arguments["agentName"] = *clientName_;
        }
        return callTool(editor_, tool, arguments);
    }
    throw ProtocolFault{kMethodNotFound, "Unknown method: " + method};
}

Json McpSession::initialize(const Json& params) const {
    // Starts from the newest version and changes it only on an exact match, so a missing,
    // non-string or unlisted protocolVersion gets the newest as a counter-offer instead of an
    // error.
    std::string version(kNewestProtocolVersion);
    if (const auto asked = params.find("protocolVersion"); asked != params.end() && asked->is_string()) {
        for (std::string_view supported : kSupportedVersions) {
            if (*asked == supported) version = std::string(supported);
        }
    }
    return Json{{"protocolVersion", version},
                {"capabilities", {{"tools", {{"listChanged", false}}}}},
                {"serverInfo", {{"name", kServerName}, {"version", version_}}},
                {"instructions", kInstructions}};
}

}  // namespace quillory
