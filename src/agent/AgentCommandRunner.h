#pragma once

// The asynchronous shape of an agent command: a command goes in, and
// exactly one outcome, a result record or whatever was raised, comes back
// through the callback, possibly after the store's queue has run it.

#include <exception>
#include <functional>
#include <optional>

#include "document/Document.h"

namespace quillory {

struct CommandOutcome {
    std::optional<Json> result;  // set on success
    std::exception_ptr error;    // set on failure

    static CommandOutcome success(Json value) { return {std::move(value), nullptr}; }
    static CommandOutcome failure(std::exception_ptr raised) { return {std::nullopt, std::move(raised)}; }
};

using CommandCallback = std::function<void(CommandOutcome outcome)>;

class AgentCommandRunner {
public:
    virtual ~AgentCommandRunner() = default;
    // Validates and runs a request's `command` (any JSON value). Calls `done`
    // exactly once: during this call when the outcome is known at once (a
    // validation failure), otherwise later, when the store's queue has run
    // the command's steps.
    virtual void execute(const Json& command, CommandCallback done) = 0;
};

}  // namespace quillory
