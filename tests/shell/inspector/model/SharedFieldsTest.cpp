/*
 * Checks how the values of several selected nodes or connectors are merged into one panel, and how
 * one edit to all of them becomes a single batch. Panel values are first built for each element
 * and then merged: the result shows one set of values and names the fields in which the elements
 * differ. For edits, the change to each element is made separately, and selectionCommit joins them
 * or gives back a rejection.
 */
#include "shell/inspector/model/SharedFields.h"

#include <gtest/gtest.h>

#include "InspectorTestDocument.h"

namespace quillory {
namespace {

using testsupport::edgeOf;
using testsupport::inspectorDocument;
using testsupport::nodeOf;
using Ids = std::vector<std::string>;

TEST(SharedFields, AValueIsSharedOnlyWhenAllAgree) {
    struct Case {
        const char* name;
        Ids values;
        std::optional<std::string> expected;
    };
    // An empty string that all share is a real result and differs from no result, which stands for
    // a mix or for an empty list. The comparison is by exact text, so two spellings of the same
    // colour count as different.
    const Case cases[] = {
        {"none", {}, std::nullopt},
        {"one", {"a"}, "a"},
        {"all the same", {"#fff", "#fff", "#fff"}, "#fff"},
        {"all empty", {"", ""}, ""},
        {"one differs", {"#fff", "#fff", "#000"}, std::nullopt},
        {"letter case counts", {"#ABCDEF", "#abcdef"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sharedValue(c.values), c.expected);
    }
}

TEST(SharedFields, SeveralNodesShowWhatTheyShareAndMixWhatDiffers) {
    const Document document = inspectorDocument();
    struct Case {
        const char* name;
        Ids nodes;
        std::string heading;
        MixedFields mixed;
        bool cornerRadius;
        bool stackedDatabases;
    };
    // Differences are judged on what the panel shows, not on what is stored. "far" and "db" have
    // heights 90 and 89.5, but both show 90, so just the width (180 against 181) is mixed. Unset
    // colours take part with their defaults: the fill of "rect" differs from the white that "far"
    // shows. A radius or stack field that one of the nodes lacks is dropped and not listed as
    // mixed.
    const Case cases[] = {
        {"one node: its own values, nothing mixed", {"rect"}, "rect", {}, true, false},
        {"two rectangles: label, fill, stroke and font size differ",
         {"rect", "far"},
         "2 nodes",
         {"Label", "Fill", "Stroke", "Font size"},
         true,
         false},
        // The legacy rounded one shows as a rectangle with radius 16.
        {"a rectangle and a legacy rounded one: the type is shared",
         {"far", "round"},
         "2 nodes",
         {"Label", "Corner radius"},
         true,
         false},
        {"a rectangle and a database: neither's own field is offered",
         {"far", "db"},
         "2 nodes",
         {"Label", "Type", "Width", "Text"},
         false,
         false},
        {"an ellipse and a note: description, fill and height differ too",
         {"ellipse", "note"},
         "2 nodes",
         {"Label", "Description", "Type", "Height", "Fill"},
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<NodePanelValues> each;
        for (const std::string& id : c.nodes)
            each.push_back(nodePanelValues(nodeOf(document, id), ResolvedTheme::Light));
        const NodeSelectionValues values = nodeSelectionValues(each);
        EXPECT_EQ(values.shown.id, c.heading);
        EXPECT_EQ(values.mixed, c.mixed);
        EXPECT_EQ(values.shown.cornerRadius.has_value(), c.cornerRadius);
        EXPECT_EQ(values.shown.stackedDatabases.has_value(), c.stackedDatabases);
        // What is shared is the first node's value.
        EXPECT_EQ(values.shown.type, each.front().type);
        // This holds for a mixed width too: "far" with "db" shows 180, the width of "far".
        EXPECT_EQ(values.shown.width, each.front().width);
    }
}

TEST(SharedFields, SeveralConnectorsShowWhatTheyShareAndMixWhatDiffers) {
    const Document document = inspectorDocument();
    struct Case {
        const char* name;
        Ids edges;
        std::string heading;
        MixedFields mixed;
    };
    // Where a connector meets the side of a node plays no part: "stored" names its sides and
    // "auto2" does not, yet with "loop" just the target differs, since "loop" ends at "rect".
    const Case cases[] = {
        {"one connector", {"auto1"}, "auto1", {}},
        {"the pair between rect and far: style and shape differ",
         {"auto1", "auto2"},
         "2 connections",
         {"Direction", "Line type", "Stroke", "Stroke width"}},
        {"three with other ends", {"stored", "auto2", "loop"}, "3 connections", {"Target"}},
        {"a free one and another",
         {"free", "stored"},
         "2 connections",
         {"Label", "Source", "Target", "Direction", "Line type", "Dashed line"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ConnectorPanelValues> each;
        for (const std::string& id : c.edges) {
            each.push_back(connectorPanelValues(document, edgeOf(document, id), ResolvedTheme::Light));
        }
        const ConnectorSelectionValues values = connectorSelectionValues(each);
        EXPECT_EQ(values.shown.id, c.heading);
        EXPECT_EQ(values.mixed, c.mixed);
    }
}

TEST(SharedFields, OneChangeForAllIsOneBatchOrTheFirstRejection) {
    const Document document = inspectorDocument();
    const DiagramNode& rect = nodeOf(document, "rect");
    const DiagramNode& far = nodeOf(document, "far");
    const DiagramNode& db = nodeOf(document, "db");
    struct Case {
        const char* name;
        std::vector<FieldCommit> each;
        std::size_t operations;
        bool rejected;
    };
    // "rect" already has the fill "#ABCDEF", so its change carries no operation and the batch
    // holds the one for "far". In the last row 2.5 is refused for the stack count, and the valid
    // fill change of "rect" is dropped with it: a rejected batch has no operations.
    const Case cases[] = {
        {"every node changes", {nodeFillChange(rect, "#000000"), nodeFillChange(far, "#000000")}, 2, false},
        {"a node that already has the value adds nothing",
         {nodeFillChange(rect, "#ABCDEF"), nodeFillChange(far, "#ABCDEF")},
         1,
         false},
        {"nothing changes", {nodeLabelChange(rect, "Rect")}, 0, false},
        {"one rejection stops the batch", {nodeFillChange(rect, "#000000"), stackCountChange(db, 2.5)}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SelectionCommit batch = selectionCommit(c.each);
        EXPECT_EQ(batch.operations.size(), c.operations);
        EXPECT_EQ(batch.rejection.has_value(), c.rejected);
        // A rejected batch is empty as well but must not pass for one that commits nothing, or the
        // rejection would go unnoticed.
        EXPECT_EQ(batch.commitsNothing(), c.operations == 0 && !c.rejected);
        for (const FieldCommit& one : c.each) {
            if (!c.rejected && one.operation) {
                // Together with the size check above, this shows that the batch carries the
                // operations of the single changes themselves.
                EXPECT_NE(std::find(batch.operations.begin(), batch.operations.end(), *one.operation),
                          batch.operations.end());
            }
        }
    }
}

}  // namespace
}  // namespace quillory
