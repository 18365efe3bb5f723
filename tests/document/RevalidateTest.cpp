/*
 * Holds revalidateDocument, which takes a changed document together with a known valid one, to the
 * results of validateDocument on the same content. A seeded generator applies random edits to
 * copies of a valid sample, both validators run on each candidate, and their issues or resulting
 * documents must match. Two further tests cover reuse of unchanged records and references that
 * break when a record is removed. The edits replace records and do not write into them, because
 * the candidate shares its records with the known document.
 */
#include "document/Validation.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <random>
#include <string>

#include "document/DocumentJson.h"
#include "document/testing/SampleDocument.h"

namespace quillory {
namespace {

// Holds the result of one validation run: a document on success, or the issues with document left
// empty on refusal.
struct Outcome {
    std::optional<Document> document;
    std::vector<ValidationIssue> issues;
};

// Turns the exception into data so that two runs can be compared side by side. Exceptions of other
// types pass through and fail the test.
Outcome outcomeOf(const std::function<Document()>& validate) {
    Outcome outcome;
    try {
        outcome.document = validate();
    } catch (const DiagramValidationError& error) {
        outcome.issues = error.issues();
    }
    return outcome;
}

// Random edits of the kinds the operation engine makes, valid and invalid.
class Mutator {
public:
    explicit Mutator(std::uint64_t seed) : random_(seed) {}

    void mutate(Document& d) {
        // The count must equal the number of cases below; a case added without raising it would
        // not be reached.
        const int kind = static_cast<int>(pick(24));
        switch (kind) {
            case 0: editNode(d, [&](DiagramNode& n) { n.label = pickText(); }); break;
            case 1: editNode(d, [&](DiagramNode& n) { n.id = pickId(d); }); break;
            case 2: editNode(d, [&](DiagramNode& n) { n.position.x = pickNumber(); }); break;
            case 3: editNode(d, [&](DiagramNode& n) { n.size.width = pickNumber(); }); break;
            case 4: editNode(d, [&](DiagramNode& n) { n.parentId = pickOptionalId(d); }); break;
            case 5:
                editNode(d, [&](DiagramNode& n) {
                    n.style.strokeWidth = pickNumber();
                    n.style.fill = pickColor();
                });
                break;
            case 6:
                editNode(d, [&](DiagramNode& n) {
                    // Subtracting one from 0 to 7 gives -1 to 6, so negative counts are tried too.
                    n.data.stackCount = static_cast<std::int64_t>(pick(8)) - 1;
                    if (pick(3) == 0) n.data.extra = Json{{"cornerRadius", 3}, {"owner", "x"}};
                });
                break;
            case 7: editEdge(d, [&](DiagramEdge& e) { e.sourceNodeId = pickOptionalId(d); }); break;
            case 8:
                // Detaching the target while sometimes removing its point as well leaves an end
                // with neither a node nor a position.
                editEdge(d, [&](DiagramEdge& e) {
                    e.targetNodeId.reset();
                    if (pick(2) == 0) e.targetPoint.reset();
                });
                break;
            case 9:
                editEdge(d, [&](DiagramEdge& e) {
                    e.controlPoints = std::vector<Point>(pick(2) == 0 ? 101 : 100, Point{1, 2});
                });
                break;
            case 10: editEdge(d, [&](DiagramEdge& e) { e.label = pickText(); }); break;
            case 11:
                // Edge data is tried once as a bare number, which is not an object, and once as an
                // object holding null.
                editEdge(d, [&](DiagramEdge& e) { e.data = pick(2) == 0 ? Json(3) : Json{{"k", nullptr}}; });
                break;
            case 12: editEdge(d, [&](DiagramEdge& e) { e.id = pickId(d); }); break;
            case 13: editGroup(d, [&](DiagramGroup& g) { g.nodeIds.push_back(pickId(d)); }); break;
            case 14: editGroup(d, [&](DiagramGroup& g) { g.style.stroke = pickColor(); }); break;
            case 15: d.title = pickText(); break;
            // The first date does not exist, as February 2024 has 29 days. The second does and
            // merely leaves out the seconds.
            case 16: d.createdAt = pick(2) == 0 ? "2024-02-30T10:00:00Z" : "2024-02-29T10:00Z"; break;
            // 9007199254740992 is 2^53, one more than the largest integer that the integer schema
            // accepts.
            case 17: d.revision = pick(2) == 0 ? -1 : 9007199254740992LL; break;
            case 18: d.viewport = Viewport{1, 2, pickNumber()}; break;
            case 19:
                // A missing colour turns into blank text, so a custom background is also tried
                // without a real colour. The theme background carries a colour that does not
                // belong to its kind.
                d.appearance.background = pick(2) == 0
                                              ? Background{BackgroundType::Custom, pickColor().value_or(" \t ")}
                                              : Background{BackgroundType::Theme, "x"};
                break;
            case 20: d.metadata = pick(3) == 0 ? Json::array() : Json{{"k", 1}}; break;
            case 21: {
                // A new record, appended or in place of another.
                const auto node = std::make_shared<DiagramNode>(*d.nodes[pick(d.nodes.size())]);
                // The id may already be in use, so this can create duplicates as well as new
                // records.
                node->id = pickId(d);
                if (pick(2) == 0)
                    d.nodes.push_back(node);
                else
                    d.nodes[pick(d.nodes.size())] = node;
                break;
            }
            case 22:
                // Deleting and reordering moves shared records to other indices.
                if (pick(2) == 0)
                    d.nodes.erase(d.nodes.begin() + static_cast<std::ptrdiff_t>(pick(d.nodes.size())));
                else
                    std::swap(d.edges.front(), d.edges.back());
                break;
            case 23:
                if (pick(4) == 0)
                    d.edges[pick(d.edges.size())] = nullptr;
                else
                    d.id = pick(2) == 0 ? "  padded  " : "";
                break;
        }
    }

private:
    // count must not be zero, as the remainder would be undefined. The lists stay non-empty
    // because a round makes at most three edits to a sample that starts with 40 nodes, 120 edges
    // and 4 groups.
    std::size_t pick(std::size_t count) { return static_cast<std::size_t>(random_() % count); }

    // Padded text separates the fields that are trimmed from those that are not: a title loses its
    // outer spaces, while a node label keeps them.
    std::string pickText() {
        switch (pick(5)) {
            case 0: return std::string(1001, 'x');
            case 1: return "   ";
            case 2: return "  padded  ";
            case 3: return "";
            default: return "Label " + std::to_string(pick(100));
        }
    }

    // Covers an empty id, an existing id with padding, an overlong one, one that names no record,
    // an existing one, and a new one. The padded form matters because trimming turns it into a
    // reference to, or a duplicate of, a real node.
    std::string pickId(const Document& d) {
        switch (pick(6)) {
            case 0: return "";
            case 1: return " " + d.nodes[pick(d.nodes.size())]->id + " ";
            case 2: return std::string(201, 'i');
            case 3: return "missing";
            case 4: return d.nodes[pick(d.nodes.size())]->id;
            default: return "fresh_" + std::to_string(random_());
        }
    }

    std::optional<std::string> pickOptionalId(const Document& d) {
        if (pick(4) == 0) return std::nullopt;
        return pickId(d);
    }

    std::optional<std::string> pickColor() {
        switch (pick(4)) {
            case 0: return std::nullopt;
            case 1: return "  ";
            case 2: return " #fff ";
            default: return "#000";
        }
    }

    // The same value can pass in one field and fail in another: 0 is a usable coordinate but not a
    // usable width.
    double pickNumber() {
        switch (pick(6)) {
            case 0: return std::numeric_limits<double>::quiet_NaN();
            case 1: return std::numeric_limits<double>::infinity();
            case 2: return 0;
            case 3: return 100.5;
            case 4: return 10001;
            default: return 42;
        }
    }

    template <typename Edit>
    void editNode(Document& d, Edit edit) {
        // The record is copied before editing because the candidate's pointers also belong to the
        // known document. Editing in place would change the baseline of this and later rounds, and
        // would hide the change from a comparison by pointer.
        const std::size_t i = pick(d.nodes.size());
        auto copy = std::make_shared<DiagramNode>(*d.nodes[i]);
        edit(*copy);
        d.nodes[i] = copy;
    }

    template <typename Edit>
    void editEdge(Document& d, Edit edit) {
        const std::size_t i = pick(d.edges.size());
        // An earlier edit in the same round may have replaced this edge with a null pointer, so
        // there is nothing to copy. Nodes and groups are not nulled by these edits and need no
        // such test.
        if (!d.edges[i]) return;
        auto copy = std::make_shared<DiagramEdge>(*d.edges[i]);
        edit(*copy);
        d.edges[i] = copy;
    }

    template <typename Edit>
    void editGroup(Document& d, Edit edit) {
        const std::size_t i = pick(d.groups.size());
        auto copy = std::make_shared<DiagramGroup>(*d.groups[i]);
        edit(*copy);
        d.groups[i] = copy;
    }

    // The standard fixes this engine's output for a given seed, so a failing round can be repeated
    // with the same seed.
    std::mt19937_64 random_;
};

TEST(RevalidateDocument, AgreesWithFullValidationOnRandomEdits) {
    // Validating the sample first gives a document in normalised form, which then serves as the
    // baseline for the second argument of revalidateDocument.
    const Document known = validateDocument(
        toJson(testing::makeSampleDocument({.nodeCount = 40, .edgeCount = 120, .groupCount = 4, .seed = 7})));
    Mutator mutator(11);
    int accepted = 0;
    int rejected = 0;
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        // This copies the lists of pointers but not the records, so everything left unedited stays
        // shared with known.
        Document candidate = known;
        // Rounds cycle through one, two and three edits; round 4, for example, makes 1 + 4 % 3 =
        // 2. Combined edits check that several issues come out in the same order from both
        // validators.
        const int edits = 1 + round % 3;
        for (int k = 0; k < edits; ++k) mutator.mutate(candidate);

        const Outcome full = outcomeOf([&] { return validateDocument(toJson(candidate)); });
        const Outcome fast = outcomeOf([&] { return revalidateDocument(candidate, known); });
        ASSERT_EQ(fast.issues, full.issues);
        // This has to stop the test on a mismatch, because fast.document is dereferenced below on
        // the strength of full.document.
        ASSERT_EQ(fast.document.has_value(), full.document.has_value());
        if (full.document) {
            EXPECT_TRUE(sameContent(*fast.document, *full.document));
            ++accepted;
        } else {
            ++rejected;
        }
    }
    // Both outcomes must have been exercised for the comparison to mean anything.
    EXPECT_GT(accepted, 30);
    EXPECT_GT(rejected, 30);
}

TEST(RevalidateDocument, SharesUnchangedRecordsAndNormalisesChangedOnes) {
    const Document known = validateDocument(
        toJson(testing::makeSampleDocument({.nodeCount = 20, .edgeCount = 30, .groupCount = 2, .seed = 3})));
    Document candidate = known;
    auto padded = std::make_shared<DiagramNode>(*known.nodes[4]);
    padded->style.fill = "  #abc  ";
    candidate.nodes[4] = padded;
    auto relabelled = std::make_shared<DiagramNode>(*known.nodes[5]);
    relabelled->label = "  spaces stay  ";
    candidate.nodes[5] = relabelled;

    const Document result = revalidateDocument(candidate, known);
    // These compare shared pointers, so they require the very same record and not merely equal
    // content.
    EXPECT_EQ(result.nodes[0], known.nodes[0]);
    EXPECT_EQ(result.edges[7], known.edges[7]);
    // Node 4 needed trimming, so its record in the result differs from the candidate's.
    EXPECT_EQ(result.nodes[4]->style.fill, "#abc");
    EXPECT_EQ(result.nodes[5], candidate.nodes[5]);  // already normal: kept as given
}

TEST(RevalidateDocument, CrossReferencesCoverSharedRecords) {
    const Document known = validateDocument(
        toJson(testing::makeSampleDocument({.nodeCount = 10, .edgeCount = 10, .groupCount = 1, .seed = 5})));
    Document candidate = known;
    // Dropping a node leaves every shared edge and group that names it dangling.
    candidate.nodes.erase(candidate.nodes.begin());
    const Outcome full = outcomeOf([&] { return validateDocument(toJson(candidate)); });
    const Outcome fast = outcomeOf([&] { return revalidateDocument(candidate, known); });
    // Guards against a vacuous pass, where neither validator reports anything and two empty lists
    // compare equal.
    ASSERT_FALSE(full.issues.empty());
    EXPECT_EQ(fast.issues, full.issues);
}

}  // namespace
}  // namespace quillory
