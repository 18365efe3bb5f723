/*
 * Checks that the selection, connect mode and app theme notify observers once for a real change
 * and stay silent otherwise. Lambdas passed as observers raise local counters, and the tests
 * compare those counters with the booleans the setters return. The first test carries one
 * SelectionModel through a table of steps, so a step's result depends on the lists the step before
 * it left behind. The others cover the replacement of groups, observers that come and go during a
 * notification, and a session whose three kinds of observer stay apart.
 */
#include "session/EditorSession.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillory {
namespace {

using Ids = std::vector<std::string>;

// Each step replaces the selection; observers are told exactly when either
// list differs in length or in any position, order included.
TEST(SelectionModel, ObserversHearOnlyOfARealChange) {
    struct Step {
        const char* name;
        Ids nodes;
        Ids edges;
        Ids groups;
        bool changed;
    };
    const Step steps[] = {
        {"EmptyToEmpty", {}, {}, {}, false},
        {"FirstNode", {"a"}, {}, {}, true},
        {"SameAgain", {"a"}, {}, {}, false},
        {"SecondNode", {"a", "b"}, {}, {}, true},
        {"SameNodesOtherOrder", {"b", "a"}, {}, {}, true},
        {"AnEdgeJoins", {"b", "a"}, {"e"}, {}, true},
        {"NodesGoEdgeStays", {}, {"e"}, {}, true},
        {"AGroupJoins", {}, {"e"}, {"g"}, true},
        {"GroupAgain", {}, {"e"}, {"g"}, false},
        {"GroupsOtherOrder", {}, {"e"}, {"h", "g"}, true},
        {"EdgeGoesGroupsStay", {}, {}, {"h", "g"}, true},
        {"Cleared", {}, {}, {}, true},
    };
    SelectionModel selection;
    int heard = 0;
    selection.observe([&] { ++heard; });
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // The counter runs on through the table, so a step's own share is the difference.
        // Comparing it with exactly 1 also catches a change that is announced twice.
        const int before = heard;
        EXPECT_EQ(selection.set(step.nodes, step.edges, step.groups), step.changed);
        EXPECT_EQ(heard - before, step.changed ? 1 : 0);
        EXPECT_EQ(selection.nodeIds(), step.nodes);
        EXPECT_EQ(selection.edgeIds(), step.edges);
        EXPECT_EQ(selection.groupIds(), step.groups);
        EXPECT_EQ(selection.empty(), step.nodes.empty() && step.edges.empty() && step.groups.empty());
    }
}

TEST(SelectionModel, ContainsAndObserversRemovedOrAddedWhileNotified) {
    SelectionModel selection;
    selection.set({"a", "b"}, {"e"});
    EXPECT_TRUE(selection.containsNode("b"));
    EXPECT_FALSE(selection.containsNode("e"));
    EXPECT_TRUE(selection.containsEdge("e"));
    // Setting nodes and connectors alone drops a selected group.
    selection.set({}, {}, {"g"});
    EXPECT_TRUE(selection.containsGroup("g"));
    EXPECT_FALSE(selection.containsNode("g"));
    selection.set({"a", "b"}, {"e"});
    EXPECT_FALSE(selection.containsGroup("g"));

    // An observer that removes itself and adds another on its first call:
    // the new one hears from the next change on.
    int first = 0;
    int second = 0;
    // Declared before the observe call because the lambda captures it by reference. The lambda
    // reads it when it first runs, and by then the assignment has stored the real id.
    Observers::Id id = 0;
    id = selection.observe([&] {
        ++first;
        selection.unobserve(id);
        selection.observe([&] { ++second; });
    });
    selection.clear();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    selection.set({"c"}, {});
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    // The first clear empties {"c"} and the second finds nothing left, so the pair is false. The
    // count going from 1 to 2 below shows that the first of them did report.
    EXPECT_FALSE(selection.clear() && selection.clear());
    EXPECT_EQ(second, 2);
}

TEST(EditorSession, ConnectModeAndThemeTellTheirObserversOfChangesOnly) {
    EditorSession session;
    int connect = 0;
    int theme = 0;
    int selection = 0;
    session.observeConnectMode([&] { ++connect; });
    session.observeAppTheme([&] { ++theme; });
    session.selection().observe([&] { ++selection; });

    // A new session has connect mode off and the light theme, so setting those values again is no
    // change.
    EXPECT_FALSE(session.setConnectMode(false));
    EXPECT_TRUE(session.setConnectMode(true));
    EXPECT_TRUE(session.connectMode());
    EXPECT_FALSE(session.setConnectMode(true));
    EXPECT_EQ(connect, 1);

    EXPECT_FALSE(session.setAppTheme(ResolvedTheme::Light));
    EXPECT_TRUE(session.setAppTheme(ResolvedTheme::Dark));
    EXPECT_EQ(session.appTheme(), ResolvedTheme::Dark);
    EXPECT_EQ(theme, 1);
    // The three are apart: neither touched the selection.
    EXPECT_EQ(selection, 0);
}

}  // namespace
}  // namespace quillory
