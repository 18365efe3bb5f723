/*
 * Turns measured layout figures into a score from 0 to 100, a quality word, suggestions and a
 * plain-text summary. The document overload measures first, gathers notes on unrecognised handle
 * names, and passes both to the metrics overload, which does the scoring. There each problem found
 * takes a capped number of points and adds one suggestion, so the suggestions follow the order of
 * the checks. The summary is built last because it repeats the final quality and the whole
 * suggestion list.
 */
#include "agent/review/LayoutReview.h"

#include <algorithm>

#include "canvas/model/HandleSide.h"
#include "document/JsonText.h"

namespace quillory {

namespace {

// Zero takes the plural too, so a count of 0 reads "0 connected components".
std::string plural(std::size_t n) { return n == 1 ? "" : "s"; }

// The separator goes only between items, so one text comes back unchanged and an empty list gives
// an empty string.
std::string joined(const std::vector<std::string>& texts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) out += separator;
        out += texts[i];
    }
    return out;
}

// Rounds before formatting so the text carries no decimals: 219.5 is shown as 220.
std::string wholeNumber(double value) { return formatNumber(roundWholeHalfUp(value)); }

}  // namespace

// Tests run from the highest band down and each bound is inclusive: 90 is Excellent, 89 is Good,
// 74 is Fair and 54 needs attention.
std::string qualityForScore(int score) {
    if (score >= 90) return "Excellent";
    if (score >= 75) return "Good";
    if (score >= 55) return "Fair";
    return "Needs attention";
}

LayoutReview reviewLayout(const LayoutMetrics& m, std::vector<std::string> notes) {
    LayoutReview review;
    int score = 100;
    // Takes `per` points for each of `n` findings, at most `cap`, and records a single suggestion
    // however large `n` is.
    auto deduct = [&](std::size_t n, int per, int cap, std::string suggestion) {
        // The cap is applied while the amount is still a size_t, so the narrowing to int below
        // sees no more than `cap`. Three overlapping pairs at 12 points make 36, which is cut to
        // 35.
        const std::size_t amount =
            std::min<std::size_t>(static_cast<std::size_t>(cap), static_cast<std::size_t>(per) * n);
        score -= static_cast<int>(amount);
        review.suggestions.push_back(std::move(suggestion));
    };

    if (const std::size_t n = m.overlappingNodes.size(); n > 0) {
        deduct(n, 12, 35, "Separate " + std::to_string(n) + " overlapping node pair" + plural(n) + ".");
    }
    if (m.crossingsEstimate > 0) {
        const auto n = static_cast<std::size_t>(m.crossingsEstimate);
        deduct(n, 4, 25,
               "Reduce the estimated " + std::to_string(n) + " edge crossing" + plural(n) +
                   " with layout or relative placement.");
    }
    // One component is the normal case, so only the extra ones cost points: 4 components take 3 ×
    // 5 = 15, and 5 would take 20 but stop at 18.
    if (m.disconnectedComponents > 1) {
        const auto n = static_cast<std::size_t>(m.disconnectedComponents);
        deduct(n - 1, 5, 18,
               "Review the " + std::to_string(n) +
                   " disconnected components; connect related sections or separate them intentionally with groups.");
    }
    // A utilization of exactly 0 is not treated as sparse, and 0.18 and 0.72 themselves fall in
    // the accepted range.
    if (m.canvasUtilization > 0 && m.canvasUtilization < 0.18) {
        deduct(1, 10, 10, "Reduce excess whitespace by bringing related nodes closer together.");
    } else if (m.canvasUtilization > 0.72) {
        deduct(1, 8, 8, "Add spacing around nodes to improve scanability.");
    }
    // The comparison is strict: with an average of 100, a longest edge of 220 passes and 221 is
    // reported. A zero average is excluded, since any positive length would exceed it.
    if (m.longestEdge && m.averageEdgeLength > 0 && m.longestEdge->length > 2.2 * m.averageEdgeLength) {
        deduct(1, 6, 6,
               "Shorten edge \u201c" + m.longestEdge->edgeId + "\u201d (" + wholeNumber(m.longestEdge->length) +
                   " px), which is much longer than average.");
    }
    if (const std::size_t n = m.crowdedEdgeLabelIds.size(); n > 0) {
        deduct(n, 3, 12,
               "Reposition or reroute edges with crowded labels: " + joined(m.crowdedEdgeLabelIds, ", ") + ".");
    }
    if (const std::size_t n = m.edgeNodeIntersectionIds.size(); n > 0) {
        deduct(n, 6, 24,
               "Reroute edges that pass through unrelated nodes: " + joined(m.edgeNodeIntersectionIds, ", ") + ".");
    }
    if (const std::size_t n = m.overlappingEdgePairs.size(); n > 0) {
        deduct(n, 8, 20, "Separate " + std::to_string(n) + " overlapping connector route" + plural(n) + ".");
    }
    if (const std::size_t n = m.excessiveDetourEdgeIds.size(); n > 0) {
        deduct(n, 4, 16, "Shorten unnecessarily indirect routes: " + joined(m.excessiveDetourEdgeIds, ", ") + ".");
    }
    if (const std::size_t n = m.nodeContentIssueIds.size(); n > 0) {
        deduct(n, 8, 24,
               "Fix labels that collide with shape decoration or overflow their nodes: " +
                   joined(m.nodeContentIssueIds, ", ") + ".");
    }
    // A lone node has nothing to connect to, so a single-node diagram loses no points here.
    if (const std::size_t n = m.isolatedNodeIds.size(); n > 0 && m.nodeCount > 1) {
        deduct(n, 2, 10, "Check isolated nodes: " + joined(m.isolatedNodeIds, ", ") + ".");
    }

    // Notes cost no points, but they must be added before the summary is built or it would omit
    // them.
    for (std::string& note : notes) review.suggestions.push_back(std::move(note));
    // The caps together exceed 100, so the running score can go negative; it is clamped before the
    // quality is chosen.
    review.score = std::max(0, score);
    review.quality = qualityForScore(review.score);

    // Used only to choose the plural; a negative count is raised to 0 first because the unsigned
    // cast would wrap it.
    const auto components = static_cast<std::size_t>(std::max<std::int64_t>(0, m.disconnectedComponents));
    std::vector<std::string> lines;
    lines.push_back("Diagram statistics");
    lines.push_back(std::to_string(m.nodeCount) + " nodes, " + std::to_string(m.edgeCount) + " edges, " +
                    std::to_string(m.disconnectedComponents) + " connected component" + plural(components) + ".");
    if (const std::size_t n = m.overlappingNodes.size(); n > 0) {
        lines.push_back(std::to_string(n) + " overlapping node pair" + plural(n) + " detected.");
    } else {
        lines.push_back("No node overlaps detected.");
    }
    if (m.longestEdge) {
        lines.push_back("Longest edge: " + m.longestEdge->edgeId + " at " + wholeNumber(m.longestEdge->length) +
                        " px.");
    } else {
        lines.push_back("No edges to measure.");
    }
    // The fraction becomes a rounded percentage, so 0.177 prints as 18% although the check above,
    // using the unrounded value, counts it as below 0.18.
    lines.push_back("Canvas utilization: " + wholeNumber(m.canvasUtilization * 100) + "%.");
    lines.push_back("Layout quality: " + review.quality + ".");
    lines.push_back(review.suggestions.empty() ? std::string("Suggestions: None.")
                                               : "Suggestions: " + joined(review.suggestions, " "));
    review.summary = joined(lines, "\n");
    return review;
}

LayoutReview reviewLayout(const Document& document, const RenderedGeometry& geometry) {
    return reviewLayout(computeLayoutMetrics(document, geometry), unknownHandleNotes(document));
}

// Looks at both ends of each edge in document order, source before target, so an edge with two bad
// handles yields two notes.
std::vector<std::string> unknownHandleNotes(const Document& document) {
    std::vector<std::string> notes;
    const auto note = [&](const DiagramEdge& edge, const std::optional<std::string>& nodeId,
                          const std::optional<std::string>& handle, std::string_view end) {
        // An end without a node or without a handle name is skipped. The suffix is stripped only
        // for the lookup; the note quotes the handle as stored.
        if (!nodeId || !handle || parseHandleSide(stripHandleSuffix(*handle))) return;
        notes.push_back("Set the " + std::string(end) + " side of edge \u201c" + edge.id + "\u201d: \u201c" + *handle +
                        "\u201d names no handle (top, right, bottom or left), so it is drawn at the default side.");
    };
    for (const auto& edge : document.edges) {
        note(*edge, edge->sourceNodeId, edge->sourceHandle, "source");
        note(*edge, edge->targetNodeId, edge->targetHandle, "target");
    }
    return notes;
}

// `basis`, `requiresVisualInspection` and `limitations` are not assigned by reviewLayout, so for
// its results they carry the values a new LayoutReview starts with.
Json toJson(const LayoutReview& review) {
    Json json = Json::object();
    json["quality"] = review.quality;
    json["score"] = review.score;
    json["summary"] = review.summary;
    json["suggestions"] = review.suggestions;
    json["basis"] = review.basis;
    json["requiresVisualInspection"] = review.requiresVisualInspection;
    json["limitations"] = review.limitations;
    return json;
}

}  // namespace quillory
