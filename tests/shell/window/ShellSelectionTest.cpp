// The shell's selection reports a change only when the ids changed.

#include "shell/window/ShellSelection.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace quillory {
namespace {

// Walks one ShellSelection through a table of steps and checks after each both the number of
// selectionChanged signals and the ids held. The steps share that object, so what a row expects
// depends on the rows before it and their order matters.
TEST(ShellSelectionTest, ReportsOnlyRealChanges) {
    struct Step {
        std::vector<std::string> nodes;
        std::vector<std::string> edges;
        bool reported;
    };
    const std::vector<Step> steps = {
        {{}, {}, false},           {{"a"}, {}, true},          {{"a"}, {}, false},
        {{"a", "b"}, {}, true},    {{"b", "a"}, {}, true},  // the same ids in another order
        {{"b", "a"}, {"e"}, true}, {{"b", "a"}, {"e"}, false}, {{}, {}, true},
    };
    ShellSelection selection;
    int reports = 0;
    QObject::connect(&selection, &ShellSelection::selectionChanged, [&] { ++reports; });
    for (std::size_t index = 0; index < steps.size(); ++index) {
        SCOPED_TRACE(index);
        const int before = reports;
        selection.setSelection(steps[index].nodes, steps[index].edges);
        // Comparing with the count taken before the call makes a doubled signal fail as well as a
        // missing one.
        EXPECT_EQ(reports - before, steps[index].reported ? 1 : 0);
        EXPECT_EQ(selection.nodeIds(), steps[index].nodes);
        EXPECT_EQ(selection.edgeIds(), steps[index].edges);
    }
}

}  // namespace
}  // namespace quillory
