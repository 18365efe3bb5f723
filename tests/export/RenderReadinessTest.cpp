/*
 * Checks the comparison between what a renderer reports as drawn and what a document should
 * produce. The sample document, the snapshot that agrees with it and the expected theme and
 * background form one matching set. The problem tests start from that set or from a nearly blank
 * snapshot, so that each reported text can be traced to a known difference. The remaining tests
 * cover the rule for path text and the step before the comparison, where raw stamp and path text
 * is turned into a snapshot.
 */
#include "export/RenderReadiness.h"

#include <gtest/gtest.h>

#include "support/DocumentBuilder.h"

namespace quillory {
namespace {

using testing::makeDocument;
using testing::makeEdge;
using testing::makeFreeEdge;
using testing::makeGroup;
using testing::makeNode;

// Nodes a and b, a connector a→b, one whose target end is free, a group with
// a member and one whose members are all gone; revision 8.
Document sampleDocument() {
    // With no target node, the edge's end is held by a point instead. That free end is what gives
    // the scene its extra entry, __edge_endpoint_half_target, built from the edge's id and the
    // end's name.
    auto toFree = makeEdge("half", "a", std::nullopt);
    toFree.targetPoint = Point{500, 0};
    // No node is called "gone", so the group "empty" has no member left to frame and no
    // __group_empty entry is expected. A case below adds that entry and must see it reported as
    // unexpected.
    Document document = makeDocument({makeNode("a", 0, 0), makeNode("b", 300, 0)}, {makeEdge("ab", "a", "b"), toFree},
                                     {makeGroup("g", {"a"}), makeGroup("empty", {"gone"})});
    // Has to equal the revision in matchingSnapshot, since a snapshot of revision 7 is reported as
    // out of step with 8.
    document.revision = 8;
    return document;
}

RenderSnapshot matchingSnapshot() {
    RenderSnapshot snapshot;
    snapshot.documentId = "diagram_test";
    snapshot.revision = 8;
    snapshot.theme = ResolvedTheme::Dark;
    snapshot.background = "#0f172a";
    // Deliberately not in the order that expectedNodeEntryIds gives: the snapshot still has to
    // count as ready, so only the set of entries matters and not their order.
    snapshot.nodeIds = {"__group_g", "__edge_endpoint_half_target", "a", "b"};
    // The cases below reach these by position: index 0 is "ab" and index 1 is "half".
    snapshot.edgePaths = {{"ab", "M 185 45 L 295 45"}, {"half", "M 90 -5 L 500 0"}};
    return snapshot;
}

const ReadinessExpectation kExpectation{ResolvedTheme::Dark, "#0f172a"};

TEST(RenderReadiness, ExpectedEntriesMatchTheScene) {
    // Pins the order of expected entries: nodes as in the document, then group frames, then
    // anchors of free connector ends. Texts that list missing nodes follow this order.
    EXPECT_EQ(expectedNodeEntryIds(sampleDocument()),
              (std::vector<std::string>{"a", "b", "__group_g", "__edge_endpoint_half_target"}));
    const auto result = checkReadiness(sampleDocument(), kExpectation, matchingSnapshot());
    EXPECT_TRUE(result.ready);
    EXPECT_TRUE(result.problems.empty());
}

TEST(RenderReadiness, EmptyDocumentIsReadyOnceTheStampMatches) {
    Document document = makeDocument({});
    RenderSnapshot snapshot;
    snapshot.documentId = document.id;
    snapshot.revision = 0;
    snapshot.theme = ResolvedTheme::Light;
    snapshot.background = "transparent";
    // The empty braces leave the expectation at its defaults, which must amount to the light theme
    // and a transparent background for this snapshot to be ready.
    EXPECT_TRUE(checkReadiness(document, {}, snapshot).ready);
}

TEST(RenderReadiness, EachProblemText) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table can't capture anything; each works
        // only on the snapshot it is handed.
        void (*change)(RenderSnapshot&);
        const char* problem;
    };
    const Case cases[] = {
        {"other document", [](RenderSnapshot& s) { s.documentId = "diagram_other"; },
         "document is diagram_other, expected diagram_test"},
        {"no document id", [](RenderSnapshot& s) { s.documentId.reset(); }, "document is unset, expected diagram_test"},
        {"older revision", [](RenderSnapshot& s) { s.revision = 7; }, "revision is 7, expected 8"},
        {"no revision", [](RenderSnapshot& s) { s.revision.reset(); }, "revision is unset, expected 8"},
        {"wrong theme", [](RenderSnapshot& s) { s.theme = ResolvedTheme::Light; }, "theme is light, expected dark"},
        {"no theme", [](RenderSnapshot& s) { s.theme.reset(); }, "theme is unset, expected dark"},
        {"wrong background", [](RenderSnapshot& s) { s.background = "transparent"; },
         "background is transparent, expected #0f172a"},
        {"no background", [](RenderSnapshot& s) { s.background.reset(); }, "background is unset, expected #0f172a"},
        {"missing node and anchor",
         [](RenderSnapshot& s) {
             // Leaves out "a" and the free end's anchor. They are reported in expected order, node
             // before anchor, within a single problem text.
             s.nodeIds = {"__group_g", "b"};
         },
         "missing nodes: a, __edge_endpoint_half_target"},
        {"frame for an emptied group", [](RenderSnapshot& s) { s.nodeIds.push_back("__group_empty"); },
         "unexpected nodes: __group_empty"},
        {"unexpected nodes listed once, drawing order",
         [](RenderSnapshot& s) {
             // Puts z, y, z ahead of the valid entries. The text names z once, at its first place,
             // and keeps z before y, so the list is neither sorted nor repeated.
             s.nodeIds.insert(s.nodeIds.begin(), {"z", "y", "z"});
         },
         "unexpected nodes: z, y"},
        {"connector not drawn", [](RenderSnapshot& s) { s.edgePaths.erase(s.edgePaths.begin()); }, "missing edges: ab"},
        {"stale connector",
         [](RenderSnapshot& s) {
             s.edgePaths.push_back({"old", "M 0 0 L 1 1"});
         },
         "unexpected edges: old"},
        {"null path", [](RenderSnapshot& s) { s.edgePaths[1].path.reset(); }, "edges without valid paths: half"},
        {"NaN between a space and a comma", [](RenderSnapshot& s) { s.edgePaths[0].path = "M 0 0 L NaN,4"; },
         "edges without valid paths: ab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new snapshot for each case keeps one case's change from showing up in the next.
        RenderSnapshot snapshot = matchingSnapshot();
        c.change(snapshot);
        const auto result = checkReadiness(sampleDocument(), kExpectation, snapshot);
        EXPECT_FALSE(result.ready);
        // Compares the whole list, so a change must cause its own problem and no other. An edge
        // with a null path, for example, must not be reported as missing as well.
        EXPECT_EQ(result.problems, (std::vector<std::string>{c.problem}));
    }
}

TEST(RenderReadiness, ProblemsComeInAFixedOrder) {
    RenderSnapshot snapshot;  // nothing published, nothing drawn
    snapshot.nodeIds = {"stray"};
    // "ghost" has no path and is not in the document, yet it is reported only as unexpected: path
    // validity is judged for the document's own edges. "ab" is present with an unusable path, so
    // it is invalid rather than missing, which leaves "half" as the missing one.
    snapshot.edgePaths = {{"ghost", std::nullopt}, {"ab", "M Infinity 0"}};
    const auto result = checkReadiness(sampleDocument(), kExpectation, snapshot);
    // The stamp's fields come first, then nodes, then edges; within nodes and edges, missing comes
    // before unexpected, and bad paths close the list.
    EXPECT_EQ(result.problems, (std::vector<std::string>{
                                   "document is unset, expected diagram_test",
                                   "revision is unset, expected 8",
                                   "theme is unset, expected dark",
                                   "background is unset, expected #0f172a",
                                   "missing nodes: a, b, __group_g, __edge_endpoint_half_target",
                                   "unexpected nodes: stray",
                                   "missing edges: half",
                                   "unexpected edges: ghost",
                                   "edges without valid paths: ab",
                               }));
    EXPECT_EQ(readinessFailureMessage({"theme is unset, expected dark", "missing edges: half"}),
              "Canonical renderer did not become ready: theme is unset, expected dark; missing edges: half");
    EXPECT_EQ(readinessFailureMessage({std::string(kCanvasNotMountedProblem)}),
              "Canonical renderer did not become ready: the canonical canvas is not mounted");
}

TEST(RenderReadiness, PathWordRule) {
    struct Case {
        const char* path;
        bool valid;
    };
    // NaN or Infinity in any letter case spoils a path unless a letter touches it. NaNa, xInfinity
    // and Infinityx therefore pass, while 1NaN2 fails because digits do not join the word, and
    // neither do a sign or a comma.
    const Case cases[] = {
        {"M 0 0 L 10 10", true},
        {"M 0 0 L NaN,4", false},
        {"M -Infinity 0", false},
        {"M nan 0", false},
        {"M 0 0 L iNfInItY 1", false},
        {"M NaNa 0", true},
        {"M xInfinity 0", true},
        {"M 1NaN2 0", false},
        {"NaN", false},
        {"M 0 0 L Infinityx 1", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(isValidPathText(std::string(c.path)), c.valid);
    }
    EXPECT_FALSE(isValidPathText(std::nullopt));
}

TEST(RenderReadiness, SnapshotFromTheStamp) {
    // Without a stamp its four fields stay unset, but the node ids and edges are still taken over.
    // Path text is trimmed at both ends, and a path of blanks alone ends up unset, just like one
    // that was absent.
    const auto unset = readRenderSnapshot(std::nullopt, {"a"}, {{"e", "  M 0 0 L 1 1 \n"}, {"f", "   "}, {"g", {}}});
    EXPECT_FALSE(unset.documentId);
    EXPECT_FALSE(unset.revision);
    EXPECT_FALSE(unset.theme);
    EXPECT_FALSE(unset.background);
    EXPECT_EQ(unset.nodeIds, (std::vector<std::string>{"a"}));
    // Has to stop the test on failure, because the lines after it index into the list.
    ASSERT_EQ(unset.edgePaths.size(), 3u);
    EXPECT_EQ(unset.edgePaths[0].path, "M 0 0 L 1 1");
    EXPECT_FALSE(unset.edgePaths[1].path);
    EXPECT_FALSE(unset.edgePaths[2].path);

    const auto stamped = readRenderSnapshot(RenderStampText{"d", "7", "dark", "transparent"}, {}, {});
    EXPECT_EQ(stamped.documentId, "d");
    EXPECT_EQ(stamped.revision, 7);
    EXPECT_EQ(stamped.theme, ResolvedTheme::Dark);
    EXPECT_EQ(stamped.background, "transparent");

    // The two unreadable fields are treated differently: a revision that is no number becomes NaN
    // and counts as present, while an unknown theme is left unset.
    const auto odd = readRenderSnapshot(RenderStampText{"d", "seven", "sepia", "#fff"}, {}, {});
    ASSERT_TRUE(odd.revision);
    // NaN equals nothing, itself included, so an ordinary equality check could not confirm it.
    EXPECT_TRUE(std::isnan(*odd.revision));
    EXPECT_FALSE(odd.theme);
    Document document = makeDocument({});
    document.id = "d";
    // The id and the background agree, so only two problems remain. NaN differs from revision 0
    // and is named as such in the text, which tells a garbled revision from an unset one.
    EXPECT_EQ(checkReadiness(document, {ResolvedTheme::Light, "#fff"}, odd).problems,
              (std::vector<std::string>{"revision is NaN, expected 0", "theme is unset, expected light"}));
}

}  // namespace
}  // namespace quillory
