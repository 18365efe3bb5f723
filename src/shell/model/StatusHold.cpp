#include "shell/model/StatusHold.h"

#include <utility>

namespace quillory {

StatusLine statusReported(StatusLine line, const StatusReport& report) {
    if (report == line.latest) return line;
    line.latest = report;
    if (!line.held) {
        line.shown = report;
        line.held = report.failure;
        line.missed.clear();
        return line;
    }
    // The held failure's own text coming back (an agent putting back the
    // status it found) is nothing new to list.
    if (report.text == line.shown.text) return line;
    line.missed.push_back(report.text);
    if (line.missed.size() > kMissedReportLimit) line.missed.erase(line.missed.begin());
    return line;
}

StatusLine personActed(StatusLine line) {
    if (!line.held) return line;
    line.shown = line.latest;
    line.held = false;
    line.missed.clear();
    return line;
}

std::string missedReportsText(const StatusLine& line) {
    if (line.missed.empty()) return {};
    std::string text = "Also reported since:";
    for (const std::string& report : line.missed) text += "\n" + report;
    return text;
}

}  // namespace quillory
