/*
 * Checks which group the inspector's group panel picks, which values it shows, and what a commit
 * from one of its fields does to the document. The tests start from the two-group document built
 * by grouped(), with the unstyled group at index 0 and the one with a stored fill at index 1.
 * Commits are run through applyOperationBatch, so the comparison is made on the resulting groups
 * rather than on the operations.
 */
#include "shell/inspector/model/GroupPanelModel.h"

#include <gtest/gtest.h>

#include "operations/OperationBatch.h"
#include "support/DocumentBuilder.h"

namespace quillory {
namespace {

using testing::makeDocument;
using testing::makeGroup;
using testing::makeNode;
using Ids = std::vector<std::string>;

// Only one of the two groups stores a colour, so a stored fill can be told from a theme default.
Document grouped() {
    DiagramGroup styled = makeGroup("styled", {"a"});
    styled.style.fill = "#fef3c7";
    return makeDocument({makeNode("a", 0, 0), makeNode("b", 300, 0)}, {}, {makeGroup("plain", {"a", "b"}), styled});
}

TEST(GroupPanelModelTest, OneGroupAloneIsInspected) {
    struct Case {
        const char* name;
        Ids nodes, edges, groups;
        const char* group;  // null: none
    };
    // A group is returned only when its id is the whole selection and the document has it: styled
    // alone yields styled, while plain together with node a, or the unknown id gone, yields null.
    const Case cases[] = {
        {"OneGroup", {}, {}, {"styled"}, "styled"},        {"TwoGroups", {}, {}, {"plain", "styled"}, nullptr},
        {"AGroupAndANode", {"a"}, {}, {"plain"}, nullptr}, {"AGroupAndAConnector", {}, {"e"}, {"plain"}, nullptr},
        {"AGroupThatIsGone", {}, {}, {"gone"}, nullptr},   {"Nothing", {}, {}, {}, nullptr},
    };
    const Document document = grouped();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DiagramGroup* group = inspectedGroup(document, c.nodes, c.edges, c.groups);
        if (!c.group) {
            EXPECT_EQ(group, nullptr);
        } else {
            ASSERT_NE(group, nullptr);
            EXPECT_EQ(group->id, c.group);
        }
    }
}

TEST(GroupPanelModelTest, ValuesShowTheThemesDefaultsForColoursNotStored) {
    const Document document = grouped();
    const GroupPanelValues plain = groupPanelValues(*document.groups[0], ResolvedTheme::Dark);
    EXPECT_EQ(plain.label, "Group plain");
    EXPECT_EQ(plain.fill, colorField(std::nullopt, themePalette(ResolvedTheme::Dark).groupFill));
    EXPECT_EQ(plain.stroke, colorField(std::nullopt, themePalette(ResolvedTheme::Dark).groupStroke));
    EXPECT_EQ(plain.memberCount, 2U);
    const GroupPanelValues styled = groupPanelValues(*document.groups[1], ResolvedTheme::Light);
    EXPECT_EQ(styled.fill, colorField(std::string("#fef3c7"), themePalette(ResolvedTheme::Light).groupFill));
}

TEST(GroupPanelModelTest, EachFieldCommitsOneUpdateThatKeepsTheRest) {
    const Document document = grouped();
    const DiagramGroup& styled = *document.groups[1];
    struct Case {
        const char* name;
        FieldCommit change;
        DiagramGroup expected;
    };
    // The expected groups are copies of the stored one with a single field altered, so outlined
    // still has the fill #fef3c7 and a stroke commit that lost it would fail.
    DiagramGroup relabelled = styled;
    relabelled.label = "Checkout";
    DiagramGroup outlined = styled;
    outlined.style.stroke = "#ef4444";
    DiagramGroup refilled = styled;
    refilled.style.fill = "#e0f2fe";
    const Case cases[] = {
        {"Label", groupLabelChange(styled, "Checkout"), relabelled},
        {"StrokeKeepsTheFill", groupStrokeChange(styled, "#ef4444"), outlined},
        {"Fill", groupFillChange(styled, "#e0f2fe"), refilled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.change.operation);
        // Each case is applied to the same starting document, so no case sees the change of
        // another.
        const Document after = applyOperationBatch(document, {*c.change.operation}).document;
        EXPECT_EQ(*after.groups[1], c.expected);
        EXPECT_EQ(*after.groups[0], *document.groups[0]);
    }
    EXPECT_TRUE(groupLabelChange(styled, styled.label).commitsNothing());
    EXPECT_TRUE(groupFillChange(styled, "#fef3c7").commitsNothing());
}

}  // namespace
}  // namespace quillory
