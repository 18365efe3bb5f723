#pragma once

// The geometry report of one document: metrics, review and findings, each
// finding's candidate repairs tried on a copy of the document so that only
// a repair that removes its problem without lowering the score is offered,
// and the repairs of one report together never lower it either. A change
// is reported as the difference of the reports before and after it.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "agent/review/LayoutFindings.h"
#include "agent/review/LayoutMetrics.h"
#include "agent/review/LayoutReview.h"
#include "document/Document.h"
#include "export/RenderedGeometry.h"

namespace quillory {

// Measures what the canvas draws for a document without drawing it, and
// fits labels with the canvas's text layout. Both are called on worker
// threads. Either may be left empty: without `measure` nothing is tried and
// no finding carries a repair.
struct GeometryMeasurer {
    std::function<RenderedGeometry(const Document&)> measure;
    LabelFit fitLabel;
    // The geometry of a document that differs from the one `before` was
    // measured for only in the nodes and edges named; when empty, repairs
    // are measured in full.
    std::function<RenderedGeometry(const Document&, const RenderedGeometry& before,
                                   const std::vector<std::string>& nodeIds, const std::vector<std::string>& edgeIds)>
        measureChanged;
};

struct ReviewReport {
    LayoutMetrics metrics;
    LayoutReview review;
    std::vector<LayoutFinding> findings;
};

// Candidate repairs tried per report at most; findings beyond are reported
// with their message alone. Each try measures the whole document once, so a
// large document gets fewer: this many nodes and edges measured in all.
inline constexpr int kMostRepairTries = 24;
inline constexpr std::size_t kRepairElementBudget = 400;

// The report of `document` (validated) drawn as `geometry`.
ReviewReport reviewDocument(const Document& document, const RenderedGeometry& geometry,
                            const GeometryMeasurer& measurer);

// The operations of every finding's repair, in finding order.
Json allRepairs(const std::vector<LayoutFinding>& findings);

// {"metrics": {name: {"before", "after"}} for every metric, "score" and
// "quality" likewise, "appearedFindings", "disappearedFindings"}.
Json reviewDelta(const ReviewReport& before, const ReviewReport& after);

}  // namespace quillory
