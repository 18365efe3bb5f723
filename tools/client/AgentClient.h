#pragma once

// The agent's side of the editor's channel, shared by the command-line
// tools: find the running editor through its discovery file and send it one
// command per connection.

#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "desktop_ipc/DesktopDescriptor.h"
#include "document/Document.h"

namespace quillory {

// Why a command got no answer.
enum class AgentFailure {
    NotRunning,  // no discovery file, or nothing listens where it points: the command was not delivered
    NoAnswer,    // the connection broke or timed out after the command was sent
};

class AgentClientError : public std::runtime_error {
public:
    AgentClientError(AgentFailure failure, const std::string& message)
        : std::runtime_error(message), failure_(failure) {}

    AgentFailure failure() const { return failure_; }

private:
    AgentFailure failure_;
};

class AgentClient {
public:
    explicit AgentClient(std::filesystem::path descriptorPath) : descriptorPath_(std::move(descriptorPath)) {}

    // The discovery file of the application identifier's channel.
    static AgentClient forApp(const std::string& appIdentifier);

    const std::filesystem::path& descriptorPath() const { return descriptorPath_; }

    // The discovery record on disk now; nothing when it is missing or is
    // not one.
    std::optional<DesktopDescriptor> descriptor() const;

    // Sends `command` under `id` to the editor the discovery file names and
    // returns its response envelope. Throws AgentClientError.
    Json send(const Json& command, const std::string& id, std::chrono::milliseconds timeout) const;

private:
    std::filesystem::path descriptorPath_;
};

}  // namespace quillory
