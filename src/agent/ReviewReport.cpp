/*
 * Measures and reviews a document, then tries out fixes for the findings and compares two such
 * reports. reviewDocument fills the report first, since its score is the bar that each candidate
 * must reach. Every candidate goes through measureRepaired, which works on a copy, so the caller's
 * document stays as it was. Accepted repairs are then measured as one batch and thinned out from
 * the back. reviewDelta only reads finished reports and matches their findings by sameProblem.
 */
#include "agent/ReviewReport.h"

#include <algorithm>
#include <exception>

#include "operations/OperationBatch.h"

namespace quillory {

namespace {

struct Measured {
    Document document;
    LayoutMetrics metrics;
    int score = 0;
};

// Applies `operations` to a copy of `document` and measures the result;
// nothing when the batch is refused.
std::optional<Measured> measureRepaired(const Document& document, const RenderedGeometry& before,
                                        const Json& operations, const GeometryMeasurer& measurer) {
    // Only a refused batch counts as a failed try; an exception thrown while measuring below
    // passes on to the caller.
    BatchResult batch;
    try {
        batch = applyOperationBatch(document, operations);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    Measured out;
    out.document = std::move(batch.document);
    // The changed ids come from the batch, so measureChanged can start from the geometry in
    // `before` instead of measuring everything again.
    const RenderedGeometry geometry =
        measurer.measureChanged
            ? measurer.measureChanged(out.document, before, batch.changedNodeIds, batch.changedEdgeIds)
            : measurer.measure(out.document);
    out.metrics = computeLayoutMetrics(out.document, geometry);
    out.score = reviewLayout(out.metrics).score;
    return out;
}

bool stillThere(const LayoutFinding& finding, const std::vector<LayoutFinding>& findings) {
    return std::any_of(findings.begin(), findings.end(),
                       [&](const LayoutFinding& other) { return other.sameProblem(finding); });
}

void appendAll(Json& into, const Json& operations) {
    for (const Json& operation : operations) into.push_back(operation);
}

}  // namespace

// Findings without a repair add nothing, so the result is an empty array when none was accepted.
Json allRepairs(const std::vector<LayoutFinding>& findings) {
    Json operations = Json::array();
    for (const LayoutFinding& finding : findings) {
        if (finding.repair) appendAll(operations, *finding.repair);
    }
    return operations;
}

ReviewReport reviewDocument(const Document& document, const RenderedGeometry& geometry,
                            const GeometryMeasurer& measurer) {
    ReviewReport report;
    report.metrics = computeLayoutMetrics(document, geometry);
    report.review = reviewLayout(report.metrics, unknownHandleNotes(document));
    report.findings = findLayoutProblems(document, geometry, report.metrics, measurer.fitLabel);
    if (!measurer.measure) return report;

    const int score = report.review.score;
    const std::size_t elements = std::max<std::size_t>(1, document.nodes.size() + document.edges.size());
    // The division rounds down: 10 elements would allow 40 tries and are capped at 24, 60 allow 6,
    // and more than 400 allow none. The max above keeps an empty document from dividing by zero.
    const int mostTries = static_cast<int>(std::min<std::size_t>(kMostRepairTries, kRepairElementBudget / elements));
    int tries = 0;
    std::vector<LayoutFinding*> repaired;
    for (LayoutFinding& finding : report.findings) {
        if (tries >= mostTries) break;
        // Candidates are proposed only once a finding's turn comes with tries left, so findings
        // past the budget cost no such work.
        if (finding.candidates.empty() && finding.propose) finding.candidates = finding.propose();
        for (const Json& candidate : finding.candidates) {
            if (tries >= mostTries) break;
            ++tries;
            const auto result = measureRepaired(document, geometry, candidate, measurer);
            // An equal score is enough, because the problem itself must also be gone. The first
            // candidate that passes wins.
            if (result && result->score >= score && !stillFound(result->document, result->metrics, finding)) {
                finding.repair = candidate;
                // The pointers stay valid because report.findings neither grows nor shrinks from
                // here on.
                repaired.push_back(&finding);
                break;
            }
        }
    }
    // Repairs that each help may still get in each other's way: the last
    // ones go until all that are left together keep the score.
    while (repaired.size() > 1) {
        // A single remaining repair needs no joint check, having already kept the score by itself.
        const auto together = measureRepaired(document, geometry, allRepairs(report.findings), measurer);
        if (together && together->score >= score) break;
        // Resetting the repair also takes it out of the next allRepairs call, so each round
        // measures a smaller batch.
        repaired.back()->repair.reset();
        repaired.pop_back();
    }
    return report;
}

Json reviewDelta(const ReviewReport& before, const ReviewReport& after) {
    const Json beforeMetrics = toJson(before.metrics);
    const Json afterMetrics = toJson(after.metrics);
    Json metrics = Json::object();
    for (const auto& [name, value] : beforeMetrics.items()) {
        metrics[name] = Json{{"before", value}, {"after", afterMetrics.at(name)}};
    }
    Json appeared = Json::array();
    for (const LayoutFinding& finding : after.findings) {
        if (!stillThere(finding, before.findings)) appeared.push_back(toJson(finding));
    }
    Json disappeared = Json::array();
    for (const LayoutFinding& finding : before.findings) {
        if (!stillThere(finding, after.findings)) disappeared.push_back(toJson(finding));
    }
    Json out = Json::object();
    out["metrics"] = std::move(metrics);
    out["score"] = Json{{"before", before.review.score}, {"after", after.review.score}};
    out["quality"] = Json{{"before", before.review.quality}, {"after", after.review.quality}};
    out["appearedFindings"] = std::move(appeared);
    out["disappearedFindings"] = std::move(disappeared);
    return out;
}

}  // namespace quillory
