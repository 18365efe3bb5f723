#pragma once

// Running one agent command on the handler in a test, as the channel would:
// the command goes in, the event loop turns until its one outcome comes back,
// and a failure is mapped to what agents see.

#include <optional>
#include <string>

#include <QTest>

#include <gtest/gtest.h>

#include "agent/AgentCommandHandler.h"
#include "agent/AgentErrorMapping.h"

namespace quillory::testing {

// What a command ended with: its result, or its failure as agents see it.
struct Answer {
    std::optional<Json> result;
    std::optional<MappedError> error;
};

// Runs `command` and waits up to `timeoutMs` for its outcome (a failure of
// the test when none comes); `calls` learns how often the handler answered.
inline Answer runOnHandler(AgentCommandHandler& handler, const Json& command, int timeoutMs, int* calls = nullptr) {
    std::optional<CommandOutcome> outcome;
    int answered = 0;
    handler.execute(command, [&](CommandOutcome finished) {
        ++answered;
        outcome = std::move(finished);
    });
    const bool came = QTest::qWaitFor([&] { return outcome.has_value(); }, timeoutMs);
    if (calls) *calls = answered;
    if (!came) {
        ADD_FAILURE() << "no outcome for " << command.dump();
        return {};
    }
    if (outcome->error) return {std::nullopt, mapAgentError(outcome->error)};
    return {outcome->result, std::nullopt};
}

}  // namespace quillory::testing
