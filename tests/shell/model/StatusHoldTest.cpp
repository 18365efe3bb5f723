/*
 * Checks how a status line reacts to a sequence of reports and actions by the person: a failure
 * stays on it until the person acts, and what is reported meanwhile is collected. A helper folds a
 * list of events into a final StatusLine, passing each step's result to the next, and the tests
 * compare that result or the tooltip text made from it. Order matters, since a report is shown
 * after an action but only collected while a failure is held.
 */
#include "shell/model/StatusHold.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillory {
namespace {

// One thing that happens to the line: a report, or the person acting (an
// empty text).
struct Event {
    // Empty text marks an action, so a report with no text cannot be written as an event.
    const char* text;
    bool failure = false;
};

constexpr Event kAct{""};
Event info(const char* text) { return {text, false}; }
Event failed(const char* text) { return {text, true}; }

// Starts from a fresh line for each list, so rows do not affect each other. For a failure, an info
// report and kAct, the line first holds the failure, then lists the report as missed, and finally
// shows the report with nothing held or missed.
StatusLine run(const std::vector<Event>& events) {
    StatusLine line{{"Ready", false}, {"Ready", false}};
    for (const Event& event : events) {
        // The text is compared by content, not by address. Both functions return the next line,
        // which replaces the old one.
        line = std::string(event.text).empty() ? personActed(line)
                                               : statusReported(line, StatusReport{event.text, event.failure});
    }
    return line;
}

TEST(StatusHold, AFailureStaysUntilThePersonActs) {
    struct Case {
        const char* name;
        std::vector<Event> events;
        StatusReport shown;
        // Separate from shown.failure: after the person acts with nothing missed, the line still
        // shows the failure but no longer holds it.
        bool held;
        // Oldest first and at most five: with r1 to r6 reported during one hold, r1 is dropped and
        // r2 to r6 remain.
        std::vector<std::string> missed;
    };
    const Case cases[] = {
        {"an info report is shown", {info("Saved a.json")}, {"Saved a.json", false}, false, {}},
        {"info replaces info",
         {info("Undo"), info("Agent saved revision 4")},
         {"Agent saved revision 4", false},
         false,
         {}},
        {"a failure is shown and held",
         {failed("Could not save a.json: disk full")},
         {"Could not save a.json: disk full", true},
         true,
         {}},
        {"an agent's report does not replace a held failure",
         {failed("Could not save a.json: disk full"), info("Agent saved revision 4")},
         {"Could not save a.json: disk full", true},
         true,
         {"Agent saved revision 4"}},
        {"nor does a later failure",
         {failed("Could not open b.json: gone"), failed("Agent save failed")},
         {"Could not open b.json: gone", true},
         true,
         {"Agent save failed"}},
        {"the person's action shows what came meanwhile",
         {failed("Could not save a.json: disk full"), info("Agent saved revision 4"), kAct},
         {"Agent saved revision 4", false},
         false,
         {}},
        {"a missed failure is shown after the action but not held",
         {failed("Could not open b.json: gone"), failed("Agent save failed"), kAct, info("Revision 5")},
         {"Revision 5", false},
         false,
         {}},
        {"with nothing meanwhile the failure stays shown, no longer held",
         {failed("Could not save a.json: disk full"), kAct},
         {"Could not save a.json: disk full", true},
         false,
         {}},
        {"then the action's own report replaces it",
         {failed("Could not save a.json: disk full"), kAct, info("Revision 2")},
         {"Revision 2", false},
         false,
         {}},
        {"a failure after the action is held again",
         {failed("Could not save a.json: disk full"), kAct, failed("Could not save a.json: read-only file system")},
         {"Could not save a.json: read-only file system", true},
         true,
         {}},
        {"a repeat of the latest report is no new report",
         {failed("Could not save a.json: disk full"), info("Agent saved revision 4"), info("Agent saved revision 4")},
         {"Could not save a.json: disk full", true},
         true,
         {"Agent saved revision 4"}},
        {"the failure's own text put back is not listed",
         {failed("Could not save a.json: disk full"), info("Showing an agent's preview"),
          info("Could not save a.json: disk full")},
         {"Could not save a.json: disk full", true},
         true,
         {"Showing an agent's preview"}},
        {"acting without a held failure changes nothing", {info("Undo"), kAct}, {"Undo", false}, false, {}},
        {"only the latest reports are kept",
         {failed("Could not save a.json: disk full"), info("r1"), info("r2"), info("r3"), info("r4"), info("r5"),
          info("r6")},
         {"Could not save a.json: disk full", true},
         true,
         {"r2", "r3", "r4", "r5", "r6"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StatusLine line = run(c.events);
        EXPECT_EQ(line.shown.text, c.shown.text);
        EXPECT_EQ(line.shown.failure, c.shown.failure);
        EXPECT_EQ(line.held, c.held);
        EXPECT_EQ(line.missed, c.missed);
    }
}

TEST(StatusHold, TheTooltipListsTheMissedReports) {
    // Nothing has been missed yet, so not even the heading appears.
    EXPECT_EQ(missedReportsText(run({failed("Could not save a.json: disk full")})), "");
    // One report per line under the heading, in order of arrival, with no line break after the
    // last.
    EXPECT_EQ(missedReportsText(run(
                  {failed("Could not save a.json: disk full"), info("Agent saved revision 4"), info("Opened b.json")})),
              "Also reported since:\nAgent saved revision 4\nOpened b.json");
}

}  // namespace
}  // namespace quillory
