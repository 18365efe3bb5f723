#pragma once

// What the inspector shows: which panel a selection gets, and every field's
// value on it, read from the document with the palette's defaults where a
// colour is unset. The panel widgets only copy these records into controls.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "canvas/model/ThemePalette.h"
#include "document/Document.h"
#include "shell/inspector/model/InspectorFields.h"

namespace quillory {

// The eight types a person can give a node, in the order the inspector's
// Type field and the shell's shape palette offer them, with their captions.
struct ShapeType {
    NodeType type;
    std::string_view caption;
};
const std::vector<ShapeType>& shapeTypes();

// "Rectangle" ... "Note"; the legacy roundedRectangle has the rectangle's.
std::string_view shapeCaption(NodeType type);

// What the inspector edits of the shell's selection: its nodes, or, when
// no node is selected, its connectors.
struct InspectorSelection {
    // The node when exactly one node is selected.
    std::optional<std::string> nodeId;
    // The connector when no node and exactly one connector are selected.
    std::optional<std::string> edgeId;
    // Every selected node when there are several, in selection order.
    std::vector<std::string> nodeIds;
    // Every selected connector when there are several and no node.
    std::vector<std::string> edgeIds;
    friend bool operator==(const InspectorSelection&, const InspectorSelection&) = default;

    // The nodes the node panel edits: the one, or the several.
    std::vector<std::string> nodes() const { return nodeId ? std::vector<std::string>{*nodeId} : nodeIds; }
    std::vector<std::string> edges() const { return edgeId ? std::vector<std::string>{*edgeId} : edgeIds; }
};

InspectorSelection inspectorSelection(const std::vector<std::string>& selectedNodeIds,
                                      const std::vector<std::string>& selectedEdgeIds);

// Group is the group panel's, which the inspector picks before these when
// the selection is one group alone (inspectedGroup).
enum class InspectorPanel { Node, Connector, Document, Group };

// The node panel when a selected node is in `document`; else the connector
// panel when a selected connector is; else the document panel (so deleted
// elements show the document).
InspectorPanel choosePanel(const Document& document, const InspectorSelection& selection);

const DiagramNode* findNode(const Document& document, std::string_view id);
const DiagramEdge* findEdge(const Document& document, std::string_view id);
// The elements of `document` with the given ids, in the ids' order; ids it
// does not hold are left out. One pass over the document however many ids.
std::vector<const DiagramNode*> findNodes(const Document& document, const std::vector<std::string>& ids);
std::vector<const DiagramEdge*> findEdges(const Document& document, const std::vector<std::string>& ids);

// Below: numbers are shown as the field's value; fields that only some node
// types have are absent for the others.

struct NodePanelValues {
    std::string id;
    std::string label;
    std::string description;
    ChoiceField type;
    std::optional<NumberField> cornerRadius;      // rectangle, roundedRectangle, diamond
    std::optional<NumberField> stackedDatabases;  // database
    NumberField width;
    NumberField height;
    ColorField fill;
    ColorField stroke;
    ColorField textColor;
    NumberField fontSize;
    friend bool operator==(const NodePanelValues&, const NodePanelValues&) = default;
};

struct ConnectorPanelValues {
    std::string id;
    std::string label;
    ChoiceField source;
    ChoiceField target;
    ChoiceField direction;
    ChoiceField lineType;
    ColorField stroke;
    NumberField strokeWidth;
    bool dashed = false;
    friend bool operator==(const ConnectorPanelValues&, const ConnectorPanelValues&) = default;
};

struct DocumentPanelValues {
    std::string revisionBadge;  // "r" and the revision
    std::string title;
    std::string description;
    std::size_t nodeCount = 0;
    std::size_t edgeCount = 0;
    std::size_t groupCount = 0;
    friend bool operator==(const DocumentPanelValues&, const DocumentPanelValues&) = default;
};

// Headings, captions and the hint, as the panels print them.
inline constexpr std::string_view kNodeHeading = "Node";
inline constexpr std::string_view kConnectorHeading = "Connection";
inline constexpr std::string_view kDocumentHeading = "Document";
inline constexpr std::string_view kFreeEndCaption = "Free";
inline constexpr std::string_view kDocumentHint = "Select a node or connection to edit its properties.";

// What the Direction and Line type choices show for a stored value: words a
// person reads ("Curved"), while the value stored stays the document's
// ("bezier").
std::string_view choiceCaption(EdgeDirection direction);
std::string_view choiceCaption(LineType lineType);

// The largest corner radius the field steps to: half the shorter side, a
// quarter for a diamond, whole units.
double maximumCornerRadius(const DiagramNode& node);

NodePanelValues nodePanelValues(const DiagramNode& node, ResolvedTheme theme);

// The Source and Target choices: "Free" (empty value), then every node in
// document order by its label, or by its id when the label is empty.
std::vector<ChoiceOption> endpointOptions(const Document& document);

ConnectorPanelValues connectorPanelValues(const Document& document, const DiagramEdge& edge, ResolvedTheme theme);

DocumentPanelValues documentPanelValues(const Document& document);

}  // namespace quillory
