#pragma once

// Host commands: the named calls through which the editor half reaches the
// host (file services, the agent channel's readiness and replies). Each one
// takes an argument record and answers one JSON value, or fails with one
// plain English text and no code.

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "document/Document.h"
#include "document/HostError.h"

namespace quillory {

using HostCommand = std::function<Json(const Json& arguments)>;

// The registry of host commands. Calls run on the caller's thread (the GUI
// thread in the running program).
class HostCommands {
public:
    // Registers `command` under `name`, replacing an earlier one of that name.
    void add(std::string name, HostCommand command);

    bool contains(std::string_view name) const;

    // Runs the command `name`. Throws HostError with the command's
    // text when it refuses, or with "Unknown host command: {name}" when no
    // command of that name is registered.
    Json invoke(std::string_view name, const Json& arguments = Json::object()) const;

private:
    std::map<std::string, HostCommand, std::less<>> commands_;
};

}  // namespace quillory
