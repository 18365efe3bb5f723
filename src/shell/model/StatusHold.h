#pragma once

// Which report the status line shows. The store's status is the last thing
// any writer reported, agents included, and agents read it on the wire as it
// is. A failure, though, must stay in front of the person until they have
// had the chance to read it: the line holds a failure until the person's
// next action in the window (a key or a mouse button pressed there), so an
// agent's message arriving meanwhile cannot replace it. What is reported
// while a failure is held is remembered, listed beside the failure, and the
// latest of it is shown once the person acts.

#include <cstddef>
#include <string>
#include <vector>

namespace quillory {

struct StatusReport {
    std::string text;
    bool failure = false;
    friend bool operator==(const StatusReport&, const StatusReport&) = default;
};

// How many reports a held failure remembers; older ones are dropped first.
inline constexpr std::size_t kMissedReportLimit = 5;

struct StatusLine {
    // What the line shows.
    StatusReport shown;
    // The last report received, shown or not.
    StatusReport latest;
    // `shown` is a failure waiting for the person's next action.
    bool held = false;
    // The texts reported while the failure was held, oldest first.
    std::vector<std::string> missed;
    friend bool operator==(const StatusLine&, const StatusLine&) = default;
};

// `line` once `report` has come in. A report equal to the latest one is a
// repeat (the window refreshes the line on every change of the store) and
// changes nothing. Otherwise, while a failure is held, the report is only
// remembered; else it is shown, and held when it is a failure.
StatusLine statusReported(StatusLine line, const StatusReport& report);

// `line` once the person has acted: a held failure gives way to the latest
// report (itself when nothing came meanwhile), which is shown but not held,
// so the action's own report replaces it.
StatusLine personActed(StatusLine line);

// What came in while the failure was held, for the line's tooltip: "Also
// reported since:" and one text a line; empty when nothing did.
std::string missedReportsText(const StatusLine& line);

}  // namespace quillory
