#include "document/DocumentJson.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <string_view>

#include "document/JsonMembers.h"
#include "document/Schema.h"

namespace quillory {

namespace {

using internal::integerValue;
using internal::member;
using internal::numberValue;

std::string trimmedString(const Json& value) { return std::string(trimText(value.get_ref<const std::string&>())); }

std::optional<std::string> optionalTrimmed(const Json& object, std::string_view name) {
    if (const Json* value = member(object, name)) return trimmedString(*value);
    return std::nullopt;
}

std::optional<std::string> optionalText(const Json& object, std::string_view name) {
    if (const Json* value = member(object, name)) return value->get<std::string>();
    return std::nullopt;
}

std::optional<double> optionalNumber(const Json& object, std::string_view name) {
    if (const Json* value = member(object, name)) return numberValue(*value);
    return std::nullopt;
}

const Json& required(const Json& object, std::string_view name) {
    if (const Json* value = member(object, name)) return *value;
    throw std::invalid_argument("missing member: " + std::string(name));
}

void putOptional(Json& out, const char* name, const std::optional<std::string>& value) {
    if (value) out[name] = *value;
}

void putOptional(Json& out, const char* name, const std::optional<double>& value) {
    if (value) out[name] = *value;
}

template <typename Enum>
Enum parseRequired(std::optional<Enum> (*parse)(std::string_view), const Json& value) {
    if (const auto parsed = parse(value.get_ref<const std::string&>())) return *parsed;
    throw std::invalid_argument("unknown name: " + value.get<std::string>());
}

}  // namespace

Json toJson(const Point& point) { return Json{{"x", point.x}, {"y", point.y}}; }

Json toJson(const Size& size) { return Json{{"width", size.width}, {"height", size.height}}; }

Json toJson(const NodeStyle& style) {
    Json out = Json::object();
    putOptional(out, "fill", style.fill);
    putOptional(out, "stroke", style.stroke);
    putOptional(out, "strokeWidth", style.strokeWidth);
    putOptional(out, "textColor", style.textColor);
    putOptional(out, "fontSize", style.fontSize);
    return out;
}

Json toJson(const NodeData& data) {
    Json out = Json::object();
    putOptional(out, "cornerRadius", data.cornerRadius);
    if (data.stackCount) out["stackCount"] = *data.stackCount;
    if (data.extra.is_object()) {
        for (const auto& [key, value] : data.extra.items()) {
            if (key != "cornerRadius" && key != "stackCount") out.get_ref<Json::object_t&>().emplace_back(key, value);
        }
    }
    return out;
}

Json toJson(const EdgeStyle& style) {
    Json out = Json::object();
    putOptional(out, "stroke", style.stroke);
    putOptional(out, "strokeWidth", style.strokeWidth);
    if (style.dashed) out["dashed"] = *style.dashed;
    return out;
}

Json toJson(const GroupStyle& style) {
    Json out = Json::object();
    putOptional(out, "fill", style.fill);
    putOptional(out, "stroke", style.stroke);
    return out;
}

Json toJson(const Background& background) {
    Json out = Json::object();
    out["type"] = toString(background.type);
    if (background.type == BackgroundType::Custom) out["color"] = background.color;
    return out;
}

Json toJson(const Appearance& appearance) {
    return Json{{"theme", toString(appearance.theme)}, {"background", toJson(appearance.background)}};
}

Json toJson(const Viewport& viewport) { return Json{{"x", viewport.x}, {"y", viewport.y}, {"zoom", viewport.zoom}}; }

Json toJson(const DiagramNode& node) {
    Json out = Json::object();
    out["id"] = node.id;
    out["type"] = toString(node.type);
    out["label"] = node.label;
    putOptional(out, "description", node.description);
    out["position"] = toJson(node.position);
    out["size"] = toJson(node.size);
    putOptional(out, "parentId", node.parentId);
    out["style"] = toJson(node.style);
    out["data"] = toJson(node.data);
    return out;
}

Json toJson(const DiagramEdge& edge) {
    Json out = Json::object();
    out["id"] = edge.id;
    putOptional(out, "sourceNodeId", edge.sourceNodeId);
    putOptional(out, "targetNodeId", edge.targetNodeId);
    putOptional(out, "sourceHandle", edge.sourceHandle);
    putOptional(out, "targetHandle", edge.targetHandle);
    if (edge.sourcePoint) out["sourcePoint"] = toJson(*edge.sourcePoint);
    if (edge.targetPoint) out["targetPoint"] = toJson(*edge.targetPoint);
    putOptional(out, "label", edge.label);
    out["direction"] = toString(edge.direction);
    out["lineType"] = toString(edge.lineType);
    if (edge.controlPoints) {
        Json points = Json::array();
        for (const auto& point : *edge.controlPoints) points.push_back(toJson(point));
        out["controlPoints"] = std::move(points);
    }
    out["style"] = toJson(edge.style);
    out["data"] = edge.data;
    return out;
}

Json toJson(const DiagramGroup& group) {
    Json out = Json::object();
    out["id"] = group.id;
    out["label"] = group.label;
    out["nodeIds"] = group.nodeIds;
    out["style"] = toJson(group.style);
    return out;
}

Json toJson(const Document& document) {
    Json out = Json::object();
    out["schemaVersion"] = Document::kSchemaVersion;
    out["id"] = document.id;
    out["title"] = document.title;
    putOptional(out, "description", document.description);
    out["createdAt"] = document.createdAt;
    out["updatedAt"] = document.updatedAt;
    out["revision"] = document.revision;
    out["appearance"] = toJson(document.appearance);
    if (document.viewport) out["viewport"] = toJson(*document.viewport);
    Json nodes = Json::array();
    for (const auto& node : document.nodes) nodes.push_back(node ? toJson(*node) : Json());
    out["nodes"] = std::move(nodes);
    Json edges = Json::array();
    for (const auto& edge : document.edges) edges.push_back(edge ? toJson(*edge) : Json());
    out["edges"] = std::move(edges);
    Json groups = Json::array();
    for (const auto& group : document.groups) groups.push_back(group ? toJson(*group) : Json());
    out["groups"] = std::move(groups);
    out["metadata"] = document.metadata;
    return out;
}

Point pointFromJson(const Json& value) {
    return Point{numberValue(required(value, "x")), numberValue(required(value, "y"))};
}

Size sizeFromJson(const Json& value) {
    return Size{numberValue(required(value, "width")), numberValue(required(value, "height"))};
}

NodeStyle nodeStyleFromJson(const Json& value) {
    NodeStyle style;
    style.fill = optionalTrimmed(value, "fill");
    style.stroke = optionalTrimmed(value, "stroke");
    style.strokeWidth = optionalNumber(value, "strokeWidth");
    style.textColor = optionalTrimmed(value, "textColor");
    style.fontSize = optionalNumber(value, "fontSize");
    return style;
}

NodeData nodeDataFromJson(const Json& value) {
    NodeData data;
    for (const auto& [key, entry] : value.get_ref<const Json::object_t&>()) {
        if (key == "cornerRadius")
            data.cornerRadius = numberValue(entry);
        else if (key == "stackCount")
            data.stackCount = integerValue(entry);
        else
            data.extra.get_ref<Json::object_t&>().emplace_back(key, entry);
    }
    return data;
}

EdgeStyle edgeStyleFromJson(const Json& value) {
    EdgeStyle style;
    style.stroke = optionalTrimmed(value, "stroke");
    style.strokeWidth = optionalNumber(value, "strokeWidth");
    if (const Json* dashed = member(value, "dashed")) style.dashed = dashed->get<bool>();
    return style;
}

GroupStyle groupStyleFromJson(const Json& value) {
    GroupStyle style;
    style.fill = optionalTrimmed(value, "fill");
    style.stroke = optionalTrimmed(value, "stroke");
    return style;
}

Background backgroundFromJson(const Json& value) {
    Background background;
    background.type = parseRequired(parseBackgroundType, required(value, "type"));
    if (background.type == BackgroundType::Custom) background.color = trimmedString(required(value, "color"));
    return background;
}

Appearance appearanceFromJson(const Json& value) {
    Appearance appearance;
    if (const Json* theme = member(value, "theme")) appearance.theme = parseRequired(parseTheme, *theme);
    if (const Json* background = member(value, "background")) appearance.background = backgroundFromJson(*background);
    return appearance;
}

Viewport viewportFromJson(const Json& value) {
    return Viewport{numberValue(required(value, "x")), numberValue(required(value, "y")),
                    numberValue(required(value, "zoom"))};
}

DiagramNode nodeFromJson(const Json& value) {
    DiagramNode node;
    node.id = trimmedString(required(value, "id"));
    node.type = parseRequired(parseNodeType, required(value, "type"));
    node.label = required(value, "label").get<std::string>();
    node.description = optionalText(value, "description");
    node.position = pointFromJson(required(value, "position"));
    node.size = sizeFromJson(required(value, "size"));
    node.parentId = optionalTrimmed(value, "parentId");
    node.style = nodeStyleFromJson(required(value, "style"));
    node.data = nodeDataFromJson(required(value, "data"));
    return node;
}

DiagramEdge edgeFromJson(const Json& value) {
    DiagramEdge edge;
    edge.id = trimmedString(required(value, "id"));
    edge.sourceNodeId = optionalTrimmed(value, "sourceNodeId");
    edge.targetNodeId = optionalTrimmed(value, "targetNodeId");
    edge.sourceHandle = optionalText(value, "sourceHandle");
    edge.targetHandle = optionalText(value, "targetHandle");
    if (const Json* point = member(value, "sourcePoint")) edge.sourcePoint = pointFromJson(*point);
    if (const Json* point = member(value, "targetPoint")) edge.targetPoint = pointFromJson(*point);
    edge.label = optionalText(value, "label");
    edge.direction = parseRequired(parseEdgeDirection, required(value, "direction"));
    edge.lineType = parseRequired(parseLineType, required(value, "lineType"));
    if (const Json* points = member(value, "controlPoints")) {
        std::vector<Point> list;
        list.reserve(points->size());
        for (const auto& point : *points) list.push_back(pointFromJson(point));
        edge.controlPoints = std::move(list);
    }
    edge.style = edgeStyleFromJson(required(value, "style"));
    edge.data = required(value, "data");
    return edge;
}

DiagramGroup groupFromJson(const Json& value) {
    DiagramGroup group;
    group.id = trimmedString(required(value, "id"));
    group.label = required(value, "label").get<std::string>();
    const auto& ids = required(value, "nodeIds").get_ref<const Json::array_t&>();
    group.nodeIds.reserve(ids.size());
    for (const auto& id : ids) group.nodeIds.push_back(trimmedString(id));
    group.style = groupStyleFromJson(required(value, "style"));
    return group;
}

Document documentFromJson(const Json& value) {
    Document document;
    document.id = trimmedString(required(value, "id"));
    document.title = trimmedString(required(value, "title"));
    document.description = optionalText(value, "description");
    document.createdAt = required(value, "createdAt").get<std::string>();
    document.updatedAt = required(value, "updatedAt").get<std::string>();
    document.revision = integerValue(required(value, "revision"));
    if (const Json* appearance = member(value, "appearance")) document.appearance = appearanceFromJson(*appearance);
    if (const Json* viewport = member(value, "viewport")) document.viewport = viewportFromJson(*viewport);
    const auto& nodes = required(value, "nodes").get_ref<const Json::array_t&>();
    document.nodes.reserve(nodes.size());
    for (const auto& node : nodes) document.nodes.push_back(std::make_shared<const DiagramNode>(nodeFromJson(node)));
    const auto& edges = required(value, "edges").get_ref<const Json::array_t&>();
    document.edges.reserve(edges.size());
    for (const auto& edge : edges) document.edges.push_back(std::make_shared<const DiagramEdge>(edgeFromJson(edge)));
    const auto& groups = required(value, "groups").get_ref<const Json::array_t&>();
    document.groups.reserve(groups.size());
    for (const auto& group : groups)
        document.groups.push_back(std::make_shared<const DiagramGroup>(groupFromJson(group)));
    document.metadata = required(value, "metadata");
    return document;
}

}  // namespace quillory
