/*
 * Compares a snapshot of what the canvas drew with what a document should produce, and describes
 * the differences as text. The entry ids the document calls for are worked out first, then
 * checkReadiness sets them against the drawn ids in both directions, so that leftovers are found
 * as well as gaps. Edges are matched by id and their path text is searched for non-numeric words.
 * Nothing is kept between calls: the result depends on the arguments alone, and
 * readinessFailureMessage later joins the problems into one line.
 */
#include "export/RenderReadiness.h"

#include <cctype>
#include <unordered_set>

#include "canvas/model/CanvasScene.h"
#include "document/JsonText.h"

namespace quillory {

namespace {

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Ignores case in `text` only, so `word` must be given in lower case. A match counts when no ASCII
// letter touches it: "M nan,4" holds "nan", whereas "nano" does not because of the "o" after it.
// Digits and signs do not block a match.
bool holdsWord(std::string_view text, std::string_view word) {
    // Adding to `i` rather than subtracting the sizes keeps the unsigned arithmetic from wrapping
    // when `text` is shorter than `word`.
    for (std::size_t i = 0; i + word.size() <= text.size(); ++i) {
        bool same = true;
        for (std::size_t k = 0; k < word.size() && same; ++k) {
            same = std::tolower(static_cast<unsigned char>(text[i + k])) == word[k];
        }
        if (!same) continue;
        const bool letterBefore = i > 0 && isAsciiLetter(text[i - 1]);
        const bool letterAfter = i + word.size() < text.size() && isAsciiLetter(text[i + word.size()]);
        if (!letterBefore && !letterAfter) return true;
    }
    return false;
}

std::string joinIds(const std::vector<std::string>& ids) {
    std::string out;
    for (const auto& id : ids) {
        if (!out.empty()) out += ", ";
        out += id;
    }
    return out;
}

// Appends `id` unless it is already listed.
void listOnce(std::vector<std::string>& list, std::unordered_set<std::string>& listed, const std::string& id) {
    if (listed.insert(id).second) list.push_back(id);
}

std::string shown(const std::optional<std::string>& value) { return value ? *value : std::string("unset"); }

}  // namespace

// Lists nodes, then groups, then the free ends of edges, in document order. Repeated ids are kept;
// checkReadiness drops them when it reports.
std::vector<std::string> expectedNodeEntryIds(const Document& document) {
    std::vector<std::string> ids;
    // These views point into the document's own strings, so the document must not change while the
    // set is in use.
    std::unordered_set<std::string_view> nodeIds;
    for (const auto& node : document.nodes) {
        ids.push_back(node->id);
        nodeIds.insert(node->id);
    }
    for (const auto& group : document.groups) {
        for (const auto& member : group->nodeIds) {
            // One member present in the document is enough, and the break keeps the group from
            // being listed again for the next. A group that is empty, or whose members are all
            // absent, gets no entry.
            if (nodeIds.count(member)) {
                ids.push_back(std::string(kGroupEntryPrefix) + group->id);
                break;
            }
        }
    }
    for (const auto& edge : document.edges) {
        // An end attached to a node needs no anchor, even if it also carries a point.
        if (!edge->sourceNodeId && edge->sourcePoint) ids.push_back(anchorId(edge->id, "source"));
        if (!edge->targetNodeId && edge->targetPoint) ids.push_back(anchorId(edge->id, "target"));
    }
    return ids;
}

// A missing path is invalid. The path syntax itself is not parsed.
bool isValidPathText(const std::optional<std::string>& path) {
    return path && !holdsWord(*path, "nan") && !holdsWord(*path, "infinity");
}

ReadinessResult checkReadiness(const Document& document, const ReadinessExpectation& expectation,
                               const RenderSnapshot& snapshot) {
    ReadinessResult result;
    auto& problems = result.problems;

    if (snapshot.documentId != document.id) {
        problems.push_back("document is " + shown(snapshot.documentId) + ", expected " + document.id);
    }
    // The unset case is tested first, which guards the dereference.
    if (!snapshot.revision || !(*snapshot.revision == static_cast<double>(document.revision))) {
        const std::string revision = snapshot.revision ? formatNumber(*snapshot.revision) : std::string("unset");
        problems.push_back("revision is " + revision + ", expected " + std::to_string(document.revision));
    }
    if (snapshot.theme != expectation.theme) {
        const std::string theme = snapshot.theme ? std::string(toString(*snapshot.theme)) : std::string("unset");
        problems.push_back("theme is " + theme + ", expected " + std::string(toString(expectation.theme)));
    }
    if (snapshot.background != expectation.background) {
        problems.push_back("background is " + shown(snapshot.background) + ", expected " + expectation.background);
    }

    const std::vector<std::string> expectedNodes = expectedNodeEntryIds(document);
    // The sets serve only for lookup; the loops walk the vectors, so ids are reported in a stable
    // order. With nodes a, b expected and a, c, c drawn, b is missing and c is unexpected, named
    // once.
    const std::unordered_set<std::string> expectedNodeSet(expectedNodes.begin(), expectedNodes.end());
    const std::unordered_set<std::string> drawnNodeSet(snapshot.nodeIds.begin(), snapshot.nodeIds.end());
    std::vector<std::string> missingNodes;
    std::vector<std::string> unexpectedNodes;
    std::unordered_set<std::string> listed;
    for (const auto& id : expectedNodes) {
        if (!drawnNodeSet.count(id)) listOnce(missingNodes, listed, id);
    }
    listed.clear();
    for (const auto& id : snapshot.nodeIds) {
        if (!expectedNodeSet.count(id)) listOnce(unexpectedNodes, listed, id);
    }

    std::unordered_set<std::string> documentEdges;
    for (const auto& edge : document.edges) documentEdges.insert(edge->id);
    std::unordered_set<std::string> drawnEdges;
    for (const auto& edge : snapshot.edgePaths) drawnEdges.insert(edge.id);
    std::vector<std::string> missingEdges;
    std::vector<std::string> unexpectedEdges;
    std::vector<std::string> invalidEdges;
    // Still holds unexpected node ids here; left in place, one equal to an edge id would keep that
    // edge out of the missing list.
    listed.clear();
    for (const auto& edge : document.edges) {
        if (!drawnEdges.count(edge->id)) listOnce(missingEdges, listed, edge->id);
    }
    listed.clear();
    std::unordered_set<std::string> invalidListed;
    for (const auto& edge : snapshot.edgePaths) {
        if (!documentEdges.count(edge.id)) {
            listOnce(unexpectedEdges, listed, edge.id);
        } else if (!isValidPathText(edge.path)) {
            listOnce(invalidEdges, invalidListed, edge.id);
        }
    }

    if (!missingNodes.empty()) problems.push_back("missing nodes: " + joinIds(missingNodes));
    if (!unexpectedNodes.empty()) problems.push_back("unexpected nodes: " + joinIds(unexpectedNodes));
    if (!missingEdges.empty()) problems.push_back("missing edges: " + joinIds(missingEdges));
    if (!unexpectedEdges.empty()) problems.push_back("unexpected edges: " + joinIds(unexpectedEdges));
    if (!invalidEdges.empty()) problems.push_back("edges without valid paths: " + joinIds(invalidEdges));
    // Must follow the last check, since any recorded problem makes the canvas not ready.
    result.ready = problems.empty();
    return result;
}

std::string readinessFailureMessage(const std::vector<std::string>& problems) {
    std::string message = "Canonical renderer did not become ready: ";
    for (std::size_t i = 0; i < problems.size(); ++i) {
        if (i > 0) message += "; ";
        message += problems[i];
    }
    return message;
}

}  // namespace quillory
