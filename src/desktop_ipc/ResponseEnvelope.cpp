/*
 * Builds the two kinds of response as JSON objects and turns either into the line sent back.
 * Encoding sorts the members, so the order in which they are added here does not show.
 */
#include "desktop_ipc/ResponseEnvelope.h"

#include "document/JsonText.h"
#include "document/Utf8.h"

namespace quillory {

Json failureEnvelope(std::string_view id, std::string_view code, std::string_view message,
                     const std::optional<Json>& details) {
    Json error = Json::object();
    error["code"] = code;
    error["message"] = message;
    // An absent optional leaves the member out, while one that holds a JSON null still writes
    // "details": null.
    if (details) error["details"] = *details;
    Json response = Json::object();
    response["protocolVersion"] = kDesktopProtocolVersion;
    response["id"] = id;
    response["ok"] = false;
    response["error"] = std::move(error);
    return response;
}

Json successEnvelope(std::string_view id, Json result) {
    Json response = Json::object();
    response["protocolVersion"] = kDesktopProtocolVersion;
    response["id"] = id;
    response["ok"] = true;
    response["result"] = std::move(result);
    return response;
}

std::string encodeResponseLine(const Json& response) {
    std::string line = writeCompactSorted(response);
    // Whatever a text echoed from a request held, the line stays UTF-8.
    if (!isValidUtf8(line)) line = toValidUtf8(line);
    line += '\n';
    return line;
}

}  // namespace quillory
