/*
 * Checks how the inspector goes from selected ids to a panel and from a document to the values
 * that panel shows. The ids first become an InspectorSelection, which prefers nodes over
 * connectors, and choosePanel then tests that selection against the document, so deleted ids can
 * still lead back to the document panel. The other tests build panel values straight from a node,
 * a connector or the whole document, and compare stored values, defaults and ranges. Expected
 * values come from the shared test document, so a change to it must be matched here.
 */
#include "shell/inspector/model/InspectorPanels.h"

#include <gtest/gtest.h>

#include "InspectorTestDocument.h"

namespace quillory {
namespace {

using testsupport::edgeOf;
using testsupport::inspectorDocument;
using testsupport::nodeOf;

using Ids = std::vector<std::string>;

TEST(InspectorPanels, SelectionPicksTheOneNodeThenTheOneConnectorThenTheDocument) {
    const Document document = inspectorDocument();
    struct Case {
        const char* name;
        Ids nodes;
        Ids edges;
        InspectorPanel panel;
    };
    // Connectors are dropped as soon as a node id is selected, even when that node no longer
    // exists. With "gone" and "lost" selected beside "stored", the selection holds just the two
    // nodes, neither is found, and the result is the document panel, not the connector panel. One
    // surviving node out of two is enough for the node panel.
    const Case cases[] = {
        {"Nothing", {}, {}, InspectorPanel::Document},
        {"OneNode", {"rect"}, {}, InspectorPanel::Node},
        {"NodeAndConnector", {"rect"}, {"stored"}, InspectorPanel::Node},
        {"NodeAndTwoConnectors", {"rect"}, {"stored", "auto1"}, InspectorPanel::Node},
        {"TwoNodes", {"rect", "far"}, {}, InspectorPanel::Node},
        {"TwoNodesAndConnector", {"rect", "far"}, {"stored"}, InspectorPanel::Node},
        {"TwoNodesOneDeleted", {"gone", "far"}, {}, InspectorPanel::Node},
        {"TwoNodesBothDeleted", {"gone", "lost"}, {"stored"}, InspectorPanel::Document},
        {"OneConnector", {}, {"free"}, InspectorPanel::Connector},
        {"TwoConnectors", {}, {"stored", "auto1"}, InspectorPanel::Connector},
        {"DeletedNode", {"gone"}, {}, InspectorPanel::Document},
        {"DeletedConnector", {}, {"gone"}, InspectorPanel::Document},
        // A selected id can name an edge's id only as an edge.
        {"ConnectorIdAsNode", {"stored"}, {}, InspectorPanel::Document},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(choosePanel(document, inspectorSelection(c.nodes, c.edges)), c.panel);
    }
}

TEST(InspectorPanels, SelectionNamesTheNodesOrElseTheConnectors) {
    using Ids = std::vector<std::string>;
    // The expected braces hold the single node, the single connector, the node list and the
    // connector list, in that order. A lone id goes into its single field and leaves both lists
    // empty; two or more go into a list and leave the single fields unset. Code that reads a
    // selection therefore has to look at both forms.
    const struct {
        const char* name;
        Ids nodeIds;
        Ids edgeIds;
        InspectorSelection expected;
    } cases[] = {
        {"NothingSelected", {}, {}, {}},
        {"OneNode", {"a"}, {}, {"a", std::nullopt}},
        {"OneNodeAndConnectors", {"a"}, {"e1", "e2"}, {"a", std::nullopt}},
        {"OneConnector", {}, {"e1"}, {std::nullopt, "e1"}},
        {"TwoNodes", {"a", "b"}, {}, {std::nullopt, std::nullopt, {"a", "b"}, {}}},
        {"TwoNodesAndOneConnector", {"a", "b"}, {"e1"}, {std::nullopt, std::nullopt, {"a", "b"}, {}}},
        {"TwoConnectors", {}, {"e1", "e2"}, {std::nullopt, std::nullopt, {}, {"e1", "e2"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(inspectorSelection(c.nodeIds, c.edgeIds), c.expected);
    }
}

TEST(InspectorPanels, SelectionNamesTheConnectorOnlyWhenNoNodeIsSelected) {
    EXPECT_EQ(inspectorSelection({"a"}, {"e"}), (InspectorSelection{"a", std::nullopt}));
    EXPECT_EQ(inspectorSelection({}, {"e"}), (InspectorSelection{std::nullopt, "e"}));
    // With two nodes the connector "e" is lost altogether: it shows up neither as the single
    // connector nor in the connector list.
    EXPECT_EQ(inspectorSelection({"a", "b"}, {"e"}), (InspectorSelection{std::nullopt, std::nullopt, {"a", "b"}, {}}));
}

TEST(InspectorPanels, SelectedElementsAreFoundInSelectionOrder) {
    const Document document = inspectorDocument();
    const struct {
        const char* name;
        Ids ids;
        Ids expected;
    } cases[] = {
        {"none", {}, {}},
        {"one", {"db"}, {"db"}},
        {"several, in the order selected", {"far", "rect", "note"}, {"far", "rect", "note"}},
        {"deleted ones are left out", {"gone", "rect", "lost"}, {"rect"}},
        {"a connector's id is no node", {"stored", "rect"}, {"rect"}},
    };
    // The result follows the order of the ids, not that of the document: "far" comes back before
    // "rect" although the document stores "rect" first. Ids that match no node are skipped and
    // leave no null entry, which is why the loop below can dereference each pointer without a
    // check.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Ids found;
        for (const DiagramNode* node : findNodes(document, c.ids)) found.push_back(node->id);
        EXPECT_EQ(found, c.expected);
    }
    Ids edges;
    // "rect" is the id of a node, so the connector search passes over it and keeps the order of
    // the other two.
    for (const DiagramEdge* edge : findEdges(document, {"loop", "rect", "free"})) edges.push_back(edge->id);
    EXPECT_EQ(edges, (Ids{"loop", "free"}));
}

TEST(InspectorPanels, TypeListAndCaptions) {
    Ids names;
    Ids captions;
    // Names and captions are gathered in the same pass, so equal positions in the two lists belong
    // to the same shape.
    for (const ShapeType& shape : shapeTypes()) {
        names.emplace_back(toString(shape.type));
        captions.emplace_back(shape.caption);
    }
    EXPECT_EQ(names, (Ids{"rectangle", "ellipse", "diamond", "database", "client", "server", "cloud", "note"}));
    EXPECT_EQ(captions, (Ids{"Rectangle", "Ellipse", "Diamond", "Database", "Client", "Server", "Cloud", "Note"}));
    // The legacy rounded type is missing from the list above but still needs a caption, and it
    // borrows that of the plain rectangle.
    EXPECT_EQ(shapeCaption(NodeType::RoundedRectangle), "Rectangle");
    EXPECT_EQ(shapeCaption(NodeType::Cloud), "Cloud");
}

TEST(InspectorPanels, NodeFieldsShowStoredValuesOrTheirDefaults) {
    const Document document = inspectorDocument();
    struct Case {
        const char* nodeId;
        std::string type;
        std::string description;
        std::optional<NumberField> cornerRadius;
        std::optional<NumberField> stackedDatabases;
        double width;
        double height;
        double fontSize;
    };
    // Sizes and radii are shown rounded: "db" is stored as 180.6 × 89.5 and appears as 181 × 90,
    // and the diamond's radius 10.4 appears as 10. The largest radius is a whole number too, as 90
    // / 4 = 22.5 becomes 22. Font size 15 is the default; "rect" alone stores its own, 18. A shape
    // without a radius or a stack gets no field at all, not a field with zero.
    const Case cases[] = {
        {"rect", "rectangle", "", NumberField{0, 0.0, 45.0}, std::nullopt, 180, 90, 18},
        // A legacy roundedRectangle is drawn with radius 16 and listed as a rectangle.
        {"round", "rectangle", "", NumberField{16, 0.0, 45.0}, std::nullopt, 180, 90, 15},
        {"diamond", "diamond", "", NumberField{10, 0.0, 22.0}, std::nullopt, 180, 90, 15},
        {"db", "database", "", std::nullopt, NumberField{3, 1.0, 5.0}, 181, 90, 15},
        {"note", "note", "", std::nullopt, std::nullopt, 180, 120, 15},
        {"ellipse", "ellipse", "Oval", std::nullopt, std::nullopt, 180, 90, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nodeId);
        const NodePanelValues values = nodePanelValues(nodeOf(document, c.nodeId), ResolvedTheme::Light);
        EXPECT_EQ(values.id, c.nodeId);
        EXPECT_EQ(values.type.value, c.type);
        // The count is enough here, since TypeListAndCaptions checks the entries themselves.
        EXPECT_EQ(values.type.options.size(), shapeTypes().size());
        EXPECT_EQ(values.description, c.description);
        EXPECT_EQ(values.cornerRadius, c.cornerRadius);
        EXPECT_EQ(values.stackedDatabases, c.stackedDatabases);
        // Width and height have a minimum but no maximum, so the third member stays unset; the
        // font size below is bounded at both ends.
        EXPECT_EQ(values.width, (NumberField{c.width, 80.0, std::nullopt}));
        EXPECT_EQ(values.height, (NumberField{c.height, 48.0, std::nullopt}));
        EXPECT_EQ(values.fontSize, (NumberField{c.fontSize, 8.0, 80.0}));
    }
}

TEST(InspectorPanels, StoredRadiusAndStackCountAreShownAsWholeNumbersWithinTheirRange) {
    struct Case {
        const char* name;
        DiagramNode node;
        std::optional<double> radius;
        std::optional<double> stack;
    };
    // Builds a node without going through validateDocument, so the table can hold values such as a
    // stack count of 12 or 0. The size stays at its default; the checks below therefore compare
    // the shown values and leave out the radius range, which depends on the size.
    auto node = [](NodeType type, NodeData data) {
        DiagramNode n;
        n.id = "n";
        n.type = type;
        n.data = std::move(data);
        return n;
    };
    // In the inner braces the radius comes first and the stack count second. Halves round up, so
    // 2.5 shows as 3, and a stored 4.4 on a legacy rounded rectangle shows as 4 instead of the
    // legacy 16. Stack counts are pulled into 1 to 5: 12 shows as 5 and 0 as 1. The type decides
    // which field exists, so the 7.0 stored on a database is ignored.
    const Case cases[] = {
        {"HalfRoundsUp", node(NodeType::Rectangle, {2.5, std::nullopt}), 3, std::nullopt},
        {"StoredRadiusWinsOverLegacy", node(NodeType::RoundedRectangle, {4.4, std::nullopt}), 4, std::nullopt},
        {"StackUnsetShowsOne", node(NodeType::Database, {}), std::nullopt, 1},
        {"StackAboveRangeShowsFive", node(NodeType::Database, {std::nullopt, 12}), std::nullopt, 5},
        {"StackBelowRangeShowsOne", node(NodeType::Database, {std::nullopt, 0}), std::nullopt, 1},
        {"NoRadiusOnDatabase", node(NodeType::Database, {7.0, 2}), std::nullopt, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NodePanelValues values = nodePanelValues(c.node, ResolvedTheme::Light);
        // Reducing the field to an optional number lets one comparison cover both whether the
        // field is present and what it shows.
        EXPECT_EQ(values.cornerRadius ? std::optional(values.cornerRadius->value) : std::nullopt, c.radius);
        EXPECT_EQ(values.stackedDatabases ? std::optional(values.stackedDatabases->value) : std::nullopt, c.stack);
    }
}

TEST(InspectorPanels, UnsetColoursShowThePaletteOfTheDiagramTheme) {
    const Document document = inspectorDocument();
    struct Case {
        const char* name;
        const char* nodeId;
        ResolvedTheme theme;
        ColorField fill;
        ColorField stroke;
        ColorField textColor;
    };
    // Each colour falls back by itself: "rect" stores a fill and a stroke but no text colour, so
    // its text takes the dark palette while the other two keep their stored values. Its rgba
    // stroke can't be shown by the picker, which turns white while the text keeps the stored
    // string. A note differs from other shapes in its default fill; its stroke and text defaults
    // are the same.
    const Case cases[] = {
        {"StoredValuesWin",
         "rect",
         ResolvedTheme::Dark,
         {"#ABCDEF", "#ABCDEF"},
         {"#ffffff", "rgba(1, 2, 3, 0.5)"},
         {"#f8fafc", "#f8fafc"}},
        {"LightDefaults",
         "far",
         ResolvedTheme::Light,
         {"#ffffff", "#ffffff"},
         {"#334155", "#334155"},
         {"#0f172a", "#0f172a"}},
        {"DarkDefaults",
         "far",
         ResolvedTheme::Dark,
         {"#1e293b", "#1e293b"},
         {"#94a3b8", "#94a3b8"},
         {"#f8fafc", "#f8fafc"}},
        {"NoteFillLight",
         "note",
         ResolvedTheme::Light,
         {"#fff7c2", "#fff7c2"},
         {"#334155", "#334155"},
         {"#0f172a", "#0f172a"}},
        {"NoteFillDark",
         "note",
         ResolvedTheme::Dark,
         {"#453c16", "#453c16"},
         {"#94a3b8", "#94a3b8"},
         {"#f8fafc", "#f8fafc"}},
        {"StoredText",
         "db",
         ResolvedTheme::Dark,
         {"#1e293b", "#1e293b"},
         {"#94a3b8", "#94a3b8"},
         {"#112233", "#112233"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NodePanelValues values = nodePanelValues(nodeOf(document, c.nodeId), c.theme);
        EXPECT_EQ(values.fill, c.fill);
        EXPECT_EQ(values.stroke, c.stroke);
        EXPECT_EQ(values.textColor, c.textColor);
    }
}

TEST(InspectorPanels, EndChoicesListFreeThenEveryNodeByLabelOrId) {
    const Document document = inspectorDocument();
    // The entries follow the order of the nodes in the document, after the "Free" entry with its
    // empty value. The node "note" has an empty label and is therefore listed by its id.
    EXPECT_EQ(endpointOptions(document), (std::vector<ChoiceOption>{{"", "Free"},
                                                                    {"rect", "Rect"},
                                                                    {"round", "Round"},
                                                                    {"diamond", "Decide"},
                                                                    {"db", "Store"},
                                                                    {"note", "note"},
                                                                    {"far", "Far"},
                                                                    {"ellipse", "Round thing"}}));
}

TEST(InspectorPanels, ConnectorFieldsShowStoredValuesOrTheirDefaults) {
    const Document document = inspectorDocument();
    struct Case {
        const char* edgeId;
        ResolvedTheme theme;
        std::string label;
        std::string source;
        std::string target;
        std::string direction;
        std::string lineType;
        ColorField stroke;
        double strokeWidth;
        bool dashed;
    };
    // An unattached end has an empty value, which is the value of the "Free" entry in the end
    // choices. The two "stored" rows differ in theme alone, and just the default stroke changes
    // with it; the red stored on "auto1" stays red in the dark theme. An unset width shows as 2.
    const Case cases[] = {
        {"stored", ResolvedTheme::Light, "", "rect", "far", "forward", "smoothStep", {"#64748b", "#64748b"}, 2, false},
        {"stored", ResolvedTheme::Dark, "", "rect", "far", "forward", "smoothStep", {"#a5b4c7", "#a5b4c7"}, 2, false},
        {"auto1", ResolvedTheme::Dark, "", "rect", "far", "both", "bezier", {"#ff0000", "#ff0000"}, 3, false},
        {"free", ResolvedTheme::Light, "loose", "", "note", "none", "straight", {"#64748b", "#64748b"}, 2, true},
    };
    for (const Case& c : cases) {
        // The theme is part of the trace because "stored" appears twice and its id alone would not
        // tell which row failed.
        SCOPED_TRACE(std::string(c.edgeId) + (c.theme == ResolvedTheme::Dark ? " dark" : " light"));
        const ConnectorPanelValues values = connectorPanelValues(document, edgeOf(document, c.edgeId), c.theme);
        EXPECT_EQ(values.id, c.edgeId);
        EXPECT_EQ(values.label, c.label);
        EXPECT_EQ(values.source.value, c.source);
        EXPECT_EQ(values.target.value, c.target);
        EXPECT_EQ(values.source.options, endpointOptions(document));
        EXPECT_EQ(values.direction.value, c.direction);
        EXPECT_EQ(values.lineType.value, c.lineType);
        EXPECT_EQ(values.stroke, c.stroke);
        EXPECT_EQ(values.strokeWidth, (NumberField{c.strokeWidth, 1.0, 20.0}));
        EXPECT_EQ(values.dashed, c.dashed);
    }
    // One connector is enough to check these lists.
    const ConnectorPanelValues any = connectorPanelValues(document, edgeOf(document, "stored"), ResolvedTheme::Light);
    EXPECT_EQ(any.direction.options, (std::vector<ChoiceOption>{{"forward", "Arrow at end"},
                                                                {"backward", "Arrow at start"},
                                                                {"both", "Arrows at both ends"},
                                                                {"none", "No arrows"}}));
    EXPECT_EQ(any.lineType.options,
              (std::vector<ChoiceOption>{{"straight", "Straight"}, {"smoothStep", "Step"}, {"bezier", "Curved"}}));
}

TEST(InspectorPanels, DocumentPanelShowsRevisionTextsAndCounts) {
    Document document = inspectorDocument();
    // The last three numbers count the nodes, connectors and groups; the node count happens to
    // equal the revision.
    EXPECT_EQ(documentPanelValues(document), (DocumentPanelValues{"r7", "Plan", "Weekly", 7, 5, 1}));
    // A missing description has to read as empty text, and revision 0 still gets a badge.
    document.description.reset();
    document.revision = 0;
    EXPECT_EQ(documentPanelValues(document).description, "");
    EXPECT_EQ(documentPanelValues(document).revisionBadge, "r0");
}

}  // namespace
}  // namespace quillory
