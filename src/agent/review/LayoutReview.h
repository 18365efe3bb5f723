#pragma once

// The geometry report's verdict: a score, a quality word, suggestions and a
// seven-line summary, all derived from the layout metrics. Advisory, and it
// says so in its own record.

#include <string>
#include <vector>

#include "agent/review/LayoutMetrics.h"

namespace quillory {

struct LayoutReview {
    std::string quality;
    int score = 100;
    std::string summary;
    std::vector<std::string> suggestions;
    std::string basis{"automated-rendered-geometry"};
    bool requiresVisualInspection = true;
    std::vector<std::string> limitations{
        "The score is advisory and is not a substitute for inspecting the returned image.",
        "A visual reviewer must still check typography, semantic clarity, color, and overall composition."};
    friend bool operator==(const LayoutReview&, const LayoutReview&) = default;
};

// Reviews already computed metrics. `notes` (such as unknownHandleNotes)
// follow the suggestions the metrics give, and cost no points.
LayoutReview reviewLayout(const LayoutMetrics& metrics, std::vector<std::string> notes = {});

// One note per connector end whose stored side names no handle: the canvas
// draws that end at its default side instead.
std::vector<std::string> unknownHandleNotes(const Document& document);

// Computes the metrics of a (validated) document and its drawn geometry and
// reviews them.
LayoutReview reviewLayout(const Document& document, const RenderedGeometry& geometry);

// "Excellent" from 90, "Good" from 75, "Fair" from 55, else "Needs attention".
std::string qualityForScore(int score);

// The record with members in the order of the fields above.
Json toJson(const LayoutReview& review);

}  // namespace quillory
