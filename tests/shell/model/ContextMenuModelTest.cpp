/*
 * Checks which commands a context menu offers for what was clicked, and which of them are enabled
 * by the counts of selected items and by two flags. contextMenuEntries takes plain values, so no
 * window is needed; describe() flattens its result into one string, and a single comparison then
 * covers order, separators, submenu and enabled state. The remaining tests cover the choice of
 * menu for the keyboard and the command names.
 */
#include "shell/model/ContextMenuModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillory {
namespace {

// The menu written as text: each entry's label, "-" before a separator,
// "(off)" after a disabled entry and "> " before one in the arrange submenu.
std::string describe(const std::vector<MenuEntry>& entries) {
    std::string text;
    for (const MenuEntry& entry : entries) {
        // The separator mark goes before the submenu mark, so the first align entry reads "- >
        // Align left".
        if (entry.separatorBefore) text += "- ";
        if (entry.inArrangeSubmenu) text += "> ";
        text += editCommandLabel(entry.command);
        if (!entry.enabled) text += " (off)";
        text += "; ";
    }
    return text;
}

// The inputs are given by position: the target, four counts, two flags. In these rows the first
// flag goes with Paste and the second with Select all. Grouping and aligning need two nodes,
// distributing three, and Edit label exactly one item, so three nodes and a connector have it off.
// Commands that do not suit the target are left out rather than disabled: a connector has no align
// entries, and a node no line type.
TEST(ContextMenuModelTest, EachTargetOffersWhatAppliesEnabledByTheSelectionAndClipboard) {
    struct Case {
        const char* name;
        MenuInputs inputs;
        const char* menu;
    };
    const Case cases[] = {
        {"EmptyCanvasOfAnEmptyDocument",
         {MenuTarget::Canvas, 0, 0, 0, 0, false, false},
         "Paste (off); - Select all (off); "},
        {"CanvasWithAClipboard", {MenuTarget::Canvas, 2, 0, 0, 0, true, true}, "Paste; - Select all; "},
        {"OneNode",
         {MenuTarget::Node, 1, 0, 0, 0, false, true},
         "Cut; Copy; Paste (off); Duplicate; Delete; - Edit label; - Bring to front; Send to back; - Group (off); "
         "Ungroup (off); - > Align left (off); > Align centre (off); > Align right (off); > Align top (off); "
         "> Align middle (off); > Align bottom (off); > Distribute horizontally (off); "
         "> Distribute vertically (off); - Select all; "},
        {"TwoNodesInAGroup",
         {MenuTarget::Node, 2, 0, 0, 1, true, true},
         "Cut; Copy; Paste; Duplicate; Delete; - Edit label (off); - Bring to front; Send to back; - Group; "
         "Ungroup; - > Align left; > Align centre; > Align right; > Align top; > Align middle; > Align bottom; "
         "> Distribute horizontally (off); > Distribute vertically (off); - Select all; "},
        {"ThreeNodesAndAConnector",
         {MenuTarget::Node, 3, 1, 0, 0, false, true},
         "Cut; Copy; Paste (off); Duplicate; Delete; - Edit label (off); - Bring to front; Send to back; - Group; "
         "Ungroup (off); - > Align left; > Align centre; > Align right; > Align top; > Align middle; "
         "> Align bottom; > Distribute horizontally; > Distribute vertically; - Select all; "},
        {"OneConnector",
         {MenuTarget::Connector, 0, 1, 0, 0, false, true},
         "Cut; Copy; Paste (off); Duplicate; Delete; - Edit label; - Line type; Direction; - Select all; "},
        {"TwoConnectors",
         {MenuTarget::Connector, 0, 2, 0, 0, true, true},
         "Cut; Copy; Paste; Duplicate; Delete; - Edit label (off); - Line type; Direction; - Select all; "},
        {"AGroupFrame",
         {MenuTarget::Group, 0, 0, 1, 1, false, true},
         "Cut; Copy; Paste (off); Duplicate; Delete; - Bring to front; Send to back; - Ungroup; - Select all; "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(contextMenuEntries(c.inputs)), c.menu);
    }
}

// A selected group decides first, then nodes, then connectors, and with nothing selected the
// canvas menu is used. So two nodes with a connector get the node menu, and one of each kind gets
// the group menu.
TEST(ContextMenuModelTest, TheKeyboardMenuIsForTheSelectionsKind) {
    struct Case {
        std::size_t nodes, edges, groups;
        MenuTarget target;
    };
    const Case cases[] = {
        {0, 0, 0, MenuTarget::Canvas}, {1, 0, 0, MenuTarget::Node},  {0, 3, 0, MenuTarget::Connector},
        {2, 1, 0, MenuTarget::Node},   {0, 0, 1, MenuTarget::Group}, {1, 1, 1, MenuTarget::Group},
    };
    for (const Case& c : cases) {
        // The rows have no names, so the counts identify a failing one.
        SCOPED_TRACE(::testing::Message() << c.nodes << " nodes, " << c.edges << " edges, " << c.groups << " groups");
        EXPECT_EQ(keyboardMenuTarget(c.nodes, c.edges, c.groups), c.target);
    }
}

TEST(ContextMenuModelTest, EveryCommandHasItsOwnLabelAndObjectName) {
    std::vector<std::string> labels;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < kEditCommandCount; ++i) {
        // The cast needs the commands to be numbered from 0 without gaps up to kEditCommandCount.
        const auto command = static_cast<EditCommand>(i);
        labels.emplace_back(editCommandLabel(command));
        names.emplace_back(editCommandObjectName(command));
        EXPECT_FALSE(labels.back().empty());
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix test.
        EXPECT_EQ(names.back().rfind("action", 0), 0U) << names.back();
    }
    // adjacent_find compares neighbours only, so equal strings have to be brought together by
    // sorting first.
    std::sort(labels.begin(), labels.end());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::adjacent_find(labels.begin(), labels.end()), labels.end());
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
    // The names the clipboard's actions are found by.
    EXPECT_EQ(editCommandObjectName(EditCommand::Cut), "actionCut");
    EXPECT_EQ(editCommandObjectName(EditCommand::Copy), "actionCopy");
    EXPECT_EQ(editCommandObjectName(EditCommand::Paste), "actionPaste");
    EXPECT_EQ(editCommandObjectName(EditCommand::Duplicate), "actionDuplicate");
    EXPECT_EQ(editCommandObjectName(EditCommand::SelectAll), "actionSelectAll");
}

}  // namespace
}  // namespace quillory
