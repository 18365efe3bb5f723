#include "shell/model/Toolbar.h"

#include <gtest/gtest.h>

#include <set>

namespace quillory {
namespace {

using A = ToolbarAction;

struct ToolbarCase {
    const char* name;
    ToolbarInputs inputs;
    // The buttons that are disabled; all others must be enabled.
    std::set<ToolbarAction> disabled;
};

TEST(ToolbarTest, DisablesButtonsThatHaveNothingToActOn) {
    const ToolbarCase cases[] = {
        {"EmptyNewDocument", ToolbarInputs{}, {A::Undo, A::Redo, A::Delete, A::AutoLayout}},
        {"NodesWithoutHistoryOrSelection", ToolbarInputs{false, false, 0, 0, 3}, {A::Undo, A::Redo, A::Delete}},
        {"UndoAvailable", ToolbarInputs{true, false, 0, 0, 3}, {A::Redo, A::Delete}},
        {"RedoAvailable", ToolbarInputs{false, true, 0, 0, 3}, {A::Undo, A::Delete}},
        {"OneNodeSelected", ToolbarInputs{true, true, 1, 0, 1}, {}},
        {"OnlyAConnectorSelected", ToolbarInputs{true, true, 0, 1, 2}, {}},
        // A document whose nodes were all deleted can be undone but not laid out.
        {"EverythingDeleted", ToolbarInputs{true, false, 0, 0, 0}, {A::Redo, A::Delete, A::AutoLayout}},
    };
    for (const ToolbarCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const ToolbarButton& button : toolbarButtons()) {
            SCOPED_TRACE(button.label);
            EXPECT_EQ(toolbarActionEnabled(button.action, c.inputs), !c.disabled.contains(button.action));
        }
    }
}

}  // namespace
}  // namespace quillory
