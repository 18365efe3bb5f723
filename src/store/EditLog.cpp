/*
 * Keeps the open document's steps in a deque, newest at the back, dropping the oldest once the
 * limit is passed, and answers which kept steps follow a given revision.
 */
#include "store/EditLog.h"

#include <algorithm>

namespace quillory {

Json toJson(const EditStep& step) {
    Json out = Json::object();
    out["revision"] = step.revision;
    out["kind"] = step.kind;
    out["source"] = step.source;
    if (step.intent) out["intent"] = *step.intent;
    out["time"] = step.time;
    out["changedNodeIds"] = step.nodeIds;
    out["changedEdgeIds"] = step.edgeIds;
    out["changedGroupIds"] = step.groupIds;
    return out;
}

void EditLog::record(EditStep step) {
    steps_.push_back(std::move(step));
    while (steps_.size() > kLimit) steps_.pop_front();
}

void EditLog::forget(std::int64_t revision) {
    steps_.erase(std::remove_if(steps_.begin(), steps_.end(),
                                [revision](const EditStep& step) { return step.revision == revision; }),
                 steps_.end());
}

std::vector<EditStep> EditLog::since(std::int64_t revision) const {
    std::vector<EditStep> out;
    for (const EditStep& step : steps_) {
        // Strictly greater: with steps 3, 4 and 5 kept, since(4) gives step 5 alone, and since(0)
        // gives what is left after the oldest were dropped.
        if (step.revision > revision) out.push_back(step);
    }
    return out;
}

}  // namespace quillory
