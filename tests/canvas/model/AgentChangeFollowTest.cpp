/*
 * Decides what the view does after a document change: fit everything, show a notice or stay still.
 * followChange combines the earlier state, the change and the visible box, and returns the action
 * together with the next state. That state holds the document id and whether a fit is still owed,
 * so a document opened empty can be fitted when an agent first fills it.
 */
#include "canvas/model/AgentChangeFollow.h"

#include <gtest/gtest.h>

namespace quillory {
namespace {

using Action = FollowUp::Action;

// The flags of a change stand for, in order, a possible open, an agent as the author, and a
// document with content. The first flag is not enough for a fit: the id must differ from the one
// in the state as well, or an undo would move the view.
TEST(AgentChangeFollow, OpenedDocumentsAreFittedAndAgentsOutsideTheViewAnnounced) {
    const ViewBox visible{0, 0, 800, 600};
    const ViewBox inside{100, 100, 180, 90};
    const ViewBox outside{2000, 100, 180, 90};
    // Runs from 700 to 880, past the visible right edge at 800.
    const ViewBox straddling{700, 100, 180, 90};
    struct Case {
        const char* name;
        FollowState before;
        SeenChange change;
        Action action;
        FollowState after;
    };
    const Case cases[] = {
        {"a document opened with content is fitted",
         {"a", false},
         {"b", true, false, true, {}},
         Action::FitAll,
         {"b", false}},
        {"an agent's open is fitted too", {"a", false}, {"b", true, true, true, {}}, Action::FitAll, {"b", false}},
        {"opened empty, the fit waits", {"a", false}, {"b", true, true, false, {}}, Action::Nothing, {"b", true}},
        {"the agent's first content is fitted",
         {"b", true},
         {"b", false, true, true, inside},
         Action::FitAll,
         {"b", false}},
        {"an agent's change that leaves it empty keeps waiting",
         {"b", true},
         {"b", false, true, false, {}},
         Action::Nothing,
         {"b", true}},
        {"a person drawing first keeps the view",
         {"b", true},
         {"b", false, false, true, inside},
         Action::Nothing,
         {"b", false}},
        {"undo in the same document is no open",
         {"a", false},
         {"a", true, false, true, {}},
         Action::Nothing,
         {"a", false}},
        {"an agent's change in view passes quietly",
         {"a", false},
         {"a", false, true, true, inside},
         Action::Nothing,
         {"a", false}},
        {"an agent's change outside the view is announced",
         {"a", false},
         {"a", false, true, true, outside},
         Action::Notice,
         {"a", false}},
        {"partly outside is announced",
         {"a", false},
         {"a", false, true, true, straddling},
         Action::Notice,
         {"a", false}},
        {"a person's change outside is not",
         {"a", false},
         {"a", false, false, true, outside},
         Action::Nothing,
         {"a", false}},
        {"an agent's deletion has nothing to show",
         {"a", false},
         {"a", false, true, true, std::nullopt},
         Action::Nothing,
         {"a", false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FollowUp next = followChange(c.before, c.change, visible);
        EXPECT_EQ(next.action, c.action);
        EXPECT_EQ(next.state, c.after);
        // Bounds accompany a notice and no other action.
        EXPECT_EQ(next.bounds, c.action == Action::Notice ? c.change.changedBounds : std::nullopt);
    }
}

}  // namespace
}  // namespace quillory
