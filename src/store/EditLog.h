#pragma once

// Who changed the open document, and how: one step per revision that a
// batch, an undo or a redo made, with its source ("person" or the agent's
// name), the intent given with the batch, the time and the changed ids.
// Kept beside the undo history and dropped with it when another document
// is opened or loaded.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "document/Document.h"

namespace quillory {

// The source of a person's steps.
inline constexpr const char* kPersonSource = "person";
// The source of an agent's step when it gave no name.
inline constexpr const char* kUnnamedAgentSource = "agent";

struct EditStep {
    std::int64_t revision = 0;  // the revision the step made
    std::string kind;           // "change", "undo" or "redo"
    std::string source;
    std::optional<std::string> intent;
    std::string time;  // when the step was made, in the document's timestamp form
    std::vector<std::string> nodeIds;
    std::vector<std::string> edgeIds;
    std::vector<std::string> groupIds;
};

// {"revision", "kind", "source", "intent"?, "time", "changedNodeIds", "changedEdgeIds", "changedGroupIds"}
Json toJson(const EditStep& step);

class EditLog {
public:
    // Steps kept at most, oldest dropped first: the history's entries and as
    // many again for the undos and redos among them.
    static constexpr std::size_t kLimit = 200;

    const std::deque<EditStep>& steps() const { return steps_; }
    void record(EditStep step);
    // Drops the step that made `revision` (a change rolled back).
    void forget(std::int64_t revision);
    void clear() { steps_.clear(); }
    // The steps that made revisions after `revision`, oldest first.
    std::vector<EditStep> since(std::int64_t revision) const;

private:
    std::deque<EditStep> steps_;
};

}  // namespace quillory
