/*
 * Builds the records that the inspector's panels show out of the document, the selection and the
 * theme. inspectorSelection reduces the selected ids to either nodes or edges, choosePanel decides
 * which panel fits what still exists, and the functions for each panel fill in a default wherever
 * a value is unset. Defaults, rounding and clamping affect the returned records only; the document
 * is never written. The pointers handed out by the find functions refer to elements the document
 * holds, so they must not be kept beyond those elements.
 */
#include "shell/inspector/model/InspectorPanels.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

namespace quillory {

namespace {

// A legacy roundedRectangle without a radius is drawn with this one.
constexpr double kLegacyRoundedCornerRadius = 16;
constexpr double kMinimumWidth = 80;
constexpr double kMinimumHeight = 48;
constexpr double kDefaultFontSize = 15;
constexpr double kMinimumFontSize = 8;
constexpr double kMaximumFontSize = 80;
constexpr double kDefaultStrokeWidth = 2;
constexpr double kMinimumStrokeWidth = 1;
constexpr double kMaximumStrokeWidth = 20;
constexpr std::int64_t kMinimumStackCount = 1;
constexpr std::int64_t kMaximumStackCount = 5;

// Halves round up: 2.5 shows 3, -2.5 shows -2.
double roundHalfUp(double value) { return std::floor(value + 0.5); }

bool hasCornerRadius(NodeType type) {
    return type == NodeType::Rectangle || type == NodeType::RoundedRectangle || type == NodeType::Diamond;
}

// The choice list has no entry for RoundedRectangle, so its type is mapped here before any lookup
// or display.
NodeType shownType(NodeType type) { return type == NodeType::RoundedRectangle ? NodeType::Rectangle : type; }

ChoiceField typeChoice(NodeType type) {
    ChoiceField field;
    for (const ShapeType& shape : shapeTypes()) {
        field.options.push_back({std::string(toString(shape.type)), std::string(shape.caption)});
    }
    field.value = std::string(toString(shownType(type)));
    return field;
}

// Works for any enum that has both a toString and a choiceCaption overload. The array sets the
// order of the options, and it must include the current value or no option will match the one
// shown.
template <typename Enum, std::size_t N>
ChoiceField namedChoice(const Enum (&values)[N], Enum current) {
    ChoiceField field;
    for (Enum value : values) {
        field.options.push_back({std::string(toString(value)), std::string(choiceCaption(value))});
    }
    field.value = std::string(toString(current));
    return field;
}

}  // namespace

std::string_view choiceCaption(EdgeDirection direction) {
    switch (direction) {
        case EdgeDirection::Forward: return "Arrow at end";
        case EdgeDirection::Backward: return "Arrow at start";
        case EdgeDirection::Both: return "Arrows at both ends";
        case EdgeDirection::None: return "No arrows";
    }
    // Only a value outside the enum gets here, and it reads like a forward connector.
    return "Arrow at end";
}

std::string_view choiceCaption(LineType lineType) {
    switch (lineType) {
        case LineType::Straight: return "Straight";
        case LineType::SmoothStep: return "Step";
        case LineType::Bezier: return "Curved";
    }
    return "Step";
}

const std::vector<ShapeType>& shapeTypes() {
    // Built once on the first call and shared afterwards, which lets callers keep the reference.
    // The order here is the order of the options in the type field.
    static const std::vector<ShapeType> types{
        {NodeType::Rectangle, "Rectangle"}, {NodeType::Ellipse, "Ellipse"}, {NodeType::Diamond, "Diamond"},
        {NodeType::Database, "Database"},   {NodeType::Client, "Client"},   {NodeType::Server, "Server"},
        {NodeType::Cloud, "Cloud"},         {NodeType::Note, "Note"},
    };
    return types;
}

std::string_view shapeCaption(NodeType type) {
    const NodeType shown = shownType(type);
    for (const ShapeType& shape : shapeTypes()) {
        if (shape.type == shown) return shape.caption;
    }
    return "Rectangle";
}

InspectorSelection inspectorSelection(const std::vector<std::string>& selectedNodeIds,
                                      const std::vector<std::string>& selectedEdgeIds) {
    InspectorSelection selection;
    if (selectedNodeIds.size() == 1) selection.nodeId = selectedNodeIds.front();
    if (selectedNodeIds.size() > 1) selection.nodeIds = selectedNodeIds;
    // Nodes win over edges: as soon as one node is selected, the edge ids are left out of the
    // result.
    if (!selectedNodeIds.empty()) return selection;
    if (selectedEdgeIds.size() == 1) selection.edgeId = selectedEdgeIds.front();
    if (selectedEdgeIds.size() > 1) selection.edgeIds = selectedEdgeIds;
    return selection;
}

const DiagramNode* findNode(const Document& document, std::string_view id) {
    for (const auto& node : document.nodes) {
        if (node->id == id) return node.get();
    }
    return nullptr;
}

const DiagramEdge* findEdge(const Document& document, std::string_view id) {
    for (const auto& edge : document.edges) {
        if (edge->id == id) return edge.get();
    }
    return nullptr;
}

namespace {

template <typename Element>
std::vector<const Element*> findAll(const std::vector<std::shared_ptr<const Element>>& elements,
                                    const std::vector<std::string>& ids) {
    std::vector<const Element*> found;
    // A single id is looked up with a plain scan, which spares building a map of the whole
    // document for the most common selection.
    if (ids.size() == 1) {
        for (const auto& element : elements) {
            if (element->id == ids.front()) found.push_back(element.get());
        }
        return found;
    }
    // The keys are views into the elements' own ids, so the map may only live as long as the
    // elements do; it ends with this call.
    std::unordered_map<std::string_view, const Element*> byId;
    byId.reserve(elements.size());
    for (const auto& element : elements) byId.emplace(element->id, element.get());
    found.reserve(ids.size());
    for (const std::string& id : ids) {
        // Results follow the order of the ids, not that of the document. Ids that match nothing
        // are skipped, so the result can be shorter than the request or empty.
        if (const auto hit = byId.find(id); hit != byId.end()) found.push_back(hit->second);
    }
    return found;
}

}  // namespace

std::vector<const DiagramNode*> findNodes(const Document& document, const std::vector<std::string>& ids) {
    return findAll(document.nodes, ids);
}

std::vector<const DiagramEdge*> findEdges(const Document& document, const std::vector<std::string>& ids) {
    return findAll(document.edges, ids);
}

InspectorPanel choosePanel(const Document& document, const InspectorSelection& selection) {
    // The test is on nodes that exist, not on ids selected, so a selection whose nodes have all
    // been deleted moves on to the edges and finally to the document panel.
    if (!findNodes(document, selection.nodes()).empty()) return InspectorPanel::Node;
    if (!findEdges(document, selection.edges()).empty()) return InspectorPanel::Connector;
    return InspectorPanel::Document;
}

double maximumCornerRadius(const DiagramNode& node) {
    const double shorter = std::min(node.size.width, node.size.height);
    // For a node of 100 by 60 the limit is 60 / 2 = 30, or 60 / 4 = 15 for a diamond. Rounding
    // down keeps the limit whole without exceeding the shape.
    return std::floor(shorter / (node.type == NodeType::Diamond ? 4 : 2));
}

NodePanelValues nodePanelValues(const DiagramNode& node, ResolvedTheme theme) {
    const ThemePalette& palette = themePalette(theme);
    NodePanelValues values;
    values.id = node.id;
    values.label = node.label;
    values.description = node.description.value_or("");
    values.type = typeChoice(node.type);
    // For other types the field is left unset.
    if (hasCornerRadius(node.type)) {
        double radius = 0;
        if (node.data.cornerRadius) {
            radius = *node.data.cornerRadius;
        } else if (node.type == NodeType::RoundedRectangle) {
            radius = kLegacyRoundedCornerRadius;
        }
        // The maximum limits stepping only, so a stored radius above it is still shown as it is,
        // rounded.
        values.cornerRadius = NumberField{roundHalfUp(radius), 0.0, maximumCornerRadius(node)};
    }
    if (node.type == NodeType::Database) {
        // The stored count is forced into the range for display: none shows 1, and 9 shows 5.
        const std::int64_t count =
            std::clamp(node.data.stackCount.value_or(kMinimumStackCount), kMinimumStackCount, kMaximumStackCount);
        values.stackedDatabases = NumberField{static_cast<double>(count), static_cast<double>(kMinimumStackCount),
                                              static_cast<double>(kMaximumStackCount)};
    }
    // Sizes are rounded for display, so 120.4 shows 120 while the node keeps its fraction. There
    // is no upper bound.
    values.width = NumberField{roundHalfUp(node.size.width), kMinimumWidth, std::nullopt};
    values.height = NumberField{roundHalfUp(node.size.height), kMinimumHeight, std::nullopt};
    values.fill = colorField(node.style.fill, node.type == NodeType::Note ? palette.noteFill : palette.nodeFill);
    values.stroke = colorField(node.style.stroke, palette.nodeStroke);
    values.textColor = colorField(node.style.textColor, palette.text);
    // Unlike the sizes above, the font size is shown unrounded.
    values.fontSize = NumberField{node.style.fontSize.value_or(kDefaultFontSize), kMinimumFontSize, kMaximumFontSize};
    return values;
}

std::vector<ChoiceOption> endpointOptions(const Document& document) {
    std::vector<ChoiceOption> options;
    options.reserve(document.nodes.size() + 1);
    // The free end comes first with an empty value, the same value edgeEndChange takes as a
    // request to detach.
    options.push_back({"", std::string(kFreeEndCaption)});
    for (const auto& node : document.nodes) {
        // A node without a label is listed by its id, so its option is not blank.
        options.push_back({node->id, node->label.empty() ? node->id : node->label});
    }
    return options;
}

ConnectorPanelValues connectorPanelValues(const Document& document, const DiagramEdge& edge, ResolvedTheme theme) {
    static constexpr EdgeDirection kDirections[] = {EdgeDirection::Forward, EdgeDirection::Backward,
                                                    EdgeDirection::Both, EdgeDirection::None};
    static constexpr LineType kLineTypes[] = {LineType::Straight, LineType::SmoothStep, LineType::Bezier};

    ConnectorPanelValues values;
    values.id = edge.id;
    values.label = edge.label.value_or("");
    const std::vector<ChoiceOption> ends = endpointOptions(document);
    // An end with no node gets the empty value, which selects the free option. Both ends offer the
    // same list, so it is built once and copied.
    values.source = ChoiceField{ends, edge.sourceNodeId.value_or("")};
    values.target = ChoiceField{ends, edge.targetNodeId.value_or("")};
    values.direction = namedChoice(kDirections, edge.direction);
    values.lineType = namedChoice(kLineTypes, edge.lineType);
    values.stroke = colorField(edge.style.stroke, themePalette(theme).edge);
    values.strokeWidth =
        NumberField{edge.style.strokeWidth.value_or(kDefaultStrokeWidth), kMinimumStrokeWidth, kMaximumStrokeWidth};
    values.dashed = edge.style.dashed.value_or(false);
    return values;
}

DocumentPanelValues documentPanelValues(const Document& document) {
    DocumentPanelValues values;
    // Revision 12, for example, reads "r12".
    values.revisionBadge = "r" + std::to_string(document.revision);
    values.title = document.title;
    values.description = document.description.value_or("");
    values.nodeCount = document.nodes.size();
    values.edgeCount = document.edges.size();
    values.groupCount = document.groups.size();
    return values;
}

}  // namespace quillory
