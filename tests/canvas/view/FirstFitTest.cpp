/*
 * Replays scripted events against a FirstFit rule and checks the answer it gives to each one. The
 * helper functions build the steps, and the loop at the end turns a step into a call of shown() or
 * settle(). All steps of a case share one rule, so their order matters: an answer can depend on
 * what earlier steps left in it.
 */
#include "canvas/view/FirstFit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillory {
namespace {

// One event the view reports, with what the rule should answer.
struct Step {
    // Kind picks the call: for Shown the loop reads only documentId and expected, and the three
    // flags between them count only for Settle.
    enum Kind { Shown, Settle } kind;
    std::string documentId;
    bool atShow = false;
    bool hasContent = false;
    bool changeByAgent = false;
    bool expected = false;
};

Step shown(std::string id, bool expected) { return {Step::Shown, std::move(id), false, false, false, expected}; }
Step atShow(std::string id, bool hasContent, bool expected) {
    return {Step::Settle, std::move(id), true, hasContent, false, expected};
}
// Goes to the same settle() call as atShow(), with that flag false; only here can the change come
// from an agent.
Step change(std::string id, bool hasContent, bool byAgent, bool expected) {
    return {Step::Settle, std::move(id), false, hasContent, byAgent, expected};
}

struct Case {
    const char* name;
    std::vector<Step> steps;
};

TEST(FirstFitTest, FitsOnceAtTheRightMoment) {
    const std::vector<Case> cases = {
        {"a document shown with content fits when the window has its size",
         {shown("d", true), atShow("d", true, true), change("d", true, false, false), atShow("d", true, false)}},
        {"nothing happens before the canvas is shown",
         {change("d", true, false, false), shown("d", true), atShow("d", true, true)}},
        {"shown twice arms once", {shown("d", true), shown("d", false), atShow("d", true, true)}},
        {"a canvas shown empty fits the document opened into it",
         {shown("empty", true), atShow("empty", false, false), change("opened", true, false, true)}},
        {"drawing into the empty document by hand keeps the view",
         {shown("d", true), atShow("d", false, false), change("d", true, false, false),
          change("d", true, false, false)}},
        {"an agent filling the empty document counts as opening it",
         {shown("d", true), atShow("d", false, false), change("d", true, true, true)}},
        {"changes while still empty follow the document shown",
         {shown("a", true), change("b", false, false, false), change("b", true, false, false)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rule for each case, so a document armed or fitted in one cannot change the answers
        // of the next.
        FirstFit rule;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            const Step& step = c.steps[i];
            const bool answer = step.kind == Step::Shown
                                    ? rule.shown(step.documentId)
                                    : rule.settle(step.atShow, step.documentId, step.hasContent, step.changeByAgent);
            EXPECT_EQ(answer, step.expected);
        }
    }
}

}  // namespace
}  // namespace quillory
