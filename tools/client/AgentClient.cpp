/*
 * Finds the running editor through its discovery file and sends it one command, turning the
 * channel's exceptions into AgentClientError.
 */
#include "client/AgentClient.h"

#include "desktop_ipc/DesktopIpcClient.h"

namespace quillory {

AgentClient AgentClient::forApp(const std::string& appIdentifier) {
    return AgentClient(desktopDescriptorPath(appIdentifier));
}

std::optional<DesktopDescriptor> AgentClient::descriptor() const { return readDesktopDescriptor(descriptorPath_); }

Json AgentClient::send(const Json& command, const std::string& id, std::chrono::milliseconds timeout) const {
    // Read again for each command, so a record rewritten since the last one is picked up.
    const auto found = descriptor();
    if (!found) {
        throw AgentClientError(
            AgentFailure::NotRunning,
            "no running Quillory editor found: " + descriptorPath_.string() + " is missing or is not a discovery file");
    }
    // A failed connection means the command was not delivered; after other client errors its
    // outcome is unknown.
    try {
        return sendDesktopCommand(*found, id, command, timeout);
    } catch (const DesktopIpcConnectError& error) {
        throw AgentClientError(AgentFailure::NotRunning, error.what());
    } catch (const DesktopIpcClientError& error) {
        throw AgentClientError(AgentFailure::NoAnswer, error.what());
    }
}

}  // namespace quillory
