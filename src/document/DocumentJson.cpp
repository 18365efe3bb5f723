/*
 * Converts the typed diagram records to JSON values and back. On the way out, toJson overloads
 * build ordered objects member by member, and the document overload nests those of nodes, edges
 * and groups. On the way in, a reader typically looks up its members in one pass with
 * internal::members, gets an array of pointers in the order of its kNames table, and hands each
 * pointer to a small helper that trims, copies or converts it. A missing required member or an
 * unknown enum name ends in an exception, not in a list of issues.
 */
#include "document/DocumentJson.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "document/JsonMembers.h"
#include "document/RecordReaders.h"
#include "document/Schema.h"

namespace quillory {

namespace {

using internal::integerValue;
using internal::numberValue;

std::string trimmedString(const Json& value) { return std::string(trimText(value.get_ref<const std::string&>())); }

// A present member gives an engaged optional even if nothing is left after trimming; only an
// absent one gives nullopt.
std::optional<std::string> optionalTrimmed(const Json* value) {
    if (value) return std::optional<std::string>(std::in_place, trimText(value->get_ref<const std::string&>()));
    return std::nullopt;
}

std::optional<std::string> optionalText(const Json* value) {
    if (value) return value->get<std::string>();
    return std::nullopt;
}

std::optional<double> optionalNumber(const Json* value) {
    if (value) return numberValue(*value);
    return std::nullopt;
}

// Turns the null pointer that internal::members leaves for an absent name into an exception naming
// it. The returned reference points into the caller's JSON value and lives only as long as that
// does.
const Json& required(const Json* value, std::string_view name) {
    if (value) return *value;
    throw std::invalid_argument("missing member: " + std::string(name));
}

// An unset optional leaves the member out altogether instead of writing null. Assigning through a
// new key appends it to the ordered object, so the order of the calls in each toJson is the order
// of the members in the file.
void putOptional(Json& out, const char* name, const std::optional<std::string>& value) {
    if (value) out[name] = *value;
}

void putOptional(Json& out, const char* name, const std::optional<double>& value) {
    if (value) out[name] = *value;
}

// Enum is deduced from the parse function passed in. Its nullopt for a name it does not know
// becomes an exception here, so callers get a plain enum value.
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
            // emplace_back appends without looking for an existing key, so the two typed names are
            // filtered out or the object could hold them twice. With cornerRadius 8, stackCount
            // unset and extra {"icon": "db", "stackCount": 2} the result is {"cornerRadius": 8,
            // "icon": "db"}: the typed field decides even when it is unset.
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
    // The color goes out only for Custom, in step with backgroundSchema, which lists a color field
    // for that type alone. A color still held under another type is dropped on writing.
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
    // An engaged but empty list is written as [] and read back as such, which keeps it distinct
    // from an edge without controlPoints.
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
    // The version comes from the constant, not from the document, so writing stamps the version
    // this code knows. readDocumentHeader does not read it back; checking it is left to
    // schemaVersionSchema.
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
    // A null record pointer becomes JSON null, so the entries after it keep their index. Reading
    // does not accept such an entry: internal::members finds nothing in a non-object and required
    // throws for id.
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

// The index into m is the position in kNames, so the two must be changed together, here and in the
// other readers with such a table. A value that is not an object counts as one without members and
// ends in the exception for x.
Point pointFromJson(const Json& value) {
    static constexpr std::array<std::string_view, 2> kNames{"x", "y"};
    const auto m = internal::members(value, kNames);
    return Point{numberValue(required(m[0], "x")), numberValue(required(m[1], "y"))};
}

Size sizeFromJson(const Json& value) {
    static constexpr std::array<std::string_view, 2> kNames{"width", "height"};
    const auto m = internal::members(value, kNames);
    return Size{numberValue(required(m[0], "width")), numberValue(required(m[1], "height"))};
}

NodeStyle nodeStyleFromJson(const Json& value) {
    static constexpr std::array<std::string_view, 5> kNames{"fill", "stroke", "strokeWidth", "textColor", "fontSize"};
    const auto m = internal::members(value, kNames);
    NodeStyle style;
    style.fill = optionalTrimmed(m[0]);
    style.stroke = optionalTrimmed(m[1]);
    style.strokeWidth = optionalNumber(m[2]);
    style.textColor = optionalTrimmed(m[3]);
    style.fontSize = optionalNumber(m[4]);
    return style;
}

// Walks all members itself instead of using a name table, because keys other than the two typed
// ones must survive. {"stackCount": 3, "icon": "db"} gives stackCount 3 and an extra with only
// icon, and toJson joins them again.
NodeData nodeDataFromJson(const Json& value) {
    NodeData data;
    // The loop appends to extra through get_ref, which throws unless a new NodeData already holds
    // an object there.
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
    static constexpr std::array<std::string_view, 3> kNames{"stroke", "strokeWidth", "dashed"};
    const auto m = internal::members(value, kNames);
    EdgeStyle style;
    style.stroke = optionalTrimmed(m[0]);
    style.strokeWidth = optionalNumber(m[1]);
    if (m[2]) style.dashed = m[2]->get<bool>();
    return style;
}

GroupStyle groupStyleFromJson(const Json& value) {
    static constexpr std::array<std::string_view, 2> kNames{"fill", "stroke"};
    const auto m = internal::members(value, kNames);
    GroupStyle style;
    style.fill = optionalTrimmed(m[0]);
    style.stroke = optionalTrimmed(m[1]);
    return style;
}

// A color beside a type other than Custom is ignored, and background.color keeps its initial
// value.
Background backgroundFromJson(const Json& value) {
    static constexpr std::array<std::string_view, 2> kNames{"type", "color"};
    const auto m = internal::members(value, kNames);
    Background background;
    background.type = parseRequired(parseBackgroundType, required(m[0], "type"));
    if (background.type == BackgroundType::Custom) background.color = trimmedString(required(m[1], "color"));
    return background;
}

// Both members may be absent, and then the initial values of Appearance stand. Those have to agree
// with the defaults in appearanceSchema, or a value would read differently before and after
// normalising.
Appearance appearanceFromJson(const Json& value) {
    static constexpr std::array<std::string_view, 2> kNames{"theme", "background"};
    const auto m = internal::members(value, kNames);
    Appearance appearance;
    if (m[0]) appearance.theme = parseRequired(parseTheme, *m[0]);
    if (m[1]) appearance.background = backgroundFromJson(*m[1]);
    return appearance;
}

Viewport viewportFromJson(const Json& value) {
    static constexpr std::array<std::string_view, 3> kNames{"x", "y", "zoom"};
    const auto m = internal::members(value, kNames);
    return Viewport{numberValue(required(m[0], "x")), numberValue(required(m[1], "y")),
                    numberValue(required(m[2], "zoom"))};
}

namespace internal {

// Fills a record the caller owns, so documentFromJson can read straight into the shared record it
// stores. An exception part way leaves the node half filled, so the caller has to discard it.
void readNode(DiagramNode& node, const Json& value) {
    // The names stand in the order toJson writes them. matchMembers continues after its last
    // match, so in a written file it finds a member at the first comparison unless optional ones
    // just before it are absent.
    static constexpr std::array<std::string_view, 9> kNames{"id",   "type",     "label", "description", "position",
                                                            "size", "parentId", "style", "data"};
    const auto m = internal::members(value, kNames);
    node.id = trimmedString(required(m[0], "id"));
    node.type = parseRequired(parseNodeType, required(m[1], "type"));
    // The label keeps its outer spaces, unlike id and parentId, which are trimmed alike so that a
    // reference still equals the id it names.
    node.label = required(m[2], "label").get<std::string>();
    node.description = optionalText(m[3]);
    node.position = pointFromJson(required(m[4], "position"));
    node.size = sizeFromJson(required(m[5], "size"));
    node.parentId = optionalTrimmed(m[6]);
    node.style = nodeStyleFromJson(required(m[7], "style"));
    node.data = nodeDataFromJson(required(m[8], "data"));
}

// Expects a newly made edge: the two points, controlPoints and data are assigned only when the
// JSON has something for them, so old contents of a reused record would remain.
void readEdge(DiagramEdge& edge, const Json& value) {
    static constexpr std::array<std::string_view, 13> kNames{
        "id",    "sourceNodeId", "targetNodeId", "sourceHandle",  "targetHandle", "sourcePoint", "targetPoint",
        "label", "direction",    "lineType",     "controlPoints", "style",        "data"};
    const auto m = internal::members(value, kNames);
    edge.id = trimmedString(required(m[0], "id"));
    edge.sourceNodeId = optionalTrimmed(m[1]);
    edge.targetNodeId = optionalTrimmed(m[2]);
    edge.sourceHandle = optionalText(m[3]);
    edge.targetHandle = optionalText(m[4]);
    if (m[5]) edge.sourcePoint = pointFromJson(*m[5]);
    if (m[6]) edge.targetPoint = pointFromJson(*m[6]);
    edge.label = optionalText(m[7]);
    edge.direction = parseRequired(parseEdgeDirection, required(m[8], "direction"));
    edge.lineType = parseRequired(parseLineType, required(m[9], "lineType"));
    if (m[10]) {
        std::vector<Point> list;
        list.reserve(m[10]->size());
        for (const auto& point : *m[10]) list.push_back(pointFromJson(point));
        edge.controlPoints = std::move(list);
    }
    edge.style = edgeStyleFromJson(required(m[11], "style"));
    // The record starts with an empty map; most edges keep it.
    if (!required(m[12], "data").empty()) edge.data = *m[12];
}

// Reads the document's own members but not its three record lists, which documentFromJson adds
// afterwards. Expects a fresh document, since an absent appearance or viewport and an empty
// metadata leave the current value in place.
void readDocumentHeader(Document& document, const Json& value) {
    static constexpr std::array<std::string_view, 9> kNames{
        "id", "title", "description", "createdAt", "updatedAt", "revision", "appearance", "viewport", "metadata"};
    const auto m = internal::members(value, kNames);
    document.id = trimmedString(required(m[0], "id"));
    document.title = trimmedString(required(m[1], "title"));
    document.description = optionalText(m[2]);
    document.createdAt = required(m[3], "createdAt").get<std::string>();
    document.updatedAt = required(m[4], "updatedAt").get<std::string>();
    document.revision = integerValue(required(m[5], "revision"));
    if (m[6]) document.appearance = appearanceFromJson(*m[6]);
    if (m[7]) document.viewport = viewportFromJson(*m[7]);
    if (!required(m[8], "metadata").empty()) document.metadata = *m[8];
}

}  // namespace internal

DiagramNode nodeFromJson(const Json& value) {
    DiagramNode node;
    internal::readNode(node, value);
    return node;
}

DiagramEdge edgeFromJson(const Json& value) {
    DiagramEdge edge;
    internal::readEdge(edge, value);
    return edge;
}

DiagramGroup groupFromJson(const Json& value) {
    static constexpr std::array<std::string_view, 4> kNames{"id", "label", "nodeIds", "style"};
    const auto m = internal::members(value, kNames);
    DiagramGroup group;
    group.id = trimmedString(required(m[0], "id"));
    group.label = required(m[1], "label").get<std::string>();
    const auto& ids = required(m[2], "nodeIds").get_ref<const Json::array_t&>();
    group.nodeIds.reserve(ids.size());
    // Each id is trimmed like the node ids themselves; order and repeated ids are kept.
    for (const auto& id : ids) group.nodeIds.push_back(trimmedString(id));
    group.style = groupStyleFromJson(required(m[3], "style"));
    return group;
}

// Looks up members twice: here for the three lists and in readDocumentHeader for the rest. An
// exception in one record discards the whole local document, so a caller gets all of it or
// nothing.
Document documentFromJson(const Json& value) {
    static constexpr std::array<std::string_view, 3> kNames{"nodes", "edges", "groups"};
    const auto m = internal::members(value, kNames);
    Document document;
    internal::readDocumentHeader(document, value);
    const auto& nodes = required(m[0], "nodes").get_ref<const Json::array_t&>();
    document.nodes.reserve(nodes.size());
    for (const auto& node : nodes) {
        // The record is created non-const so that readNode can fill it, then its pointer moves
        // into the list without copying the node.
        auto record = std::make_shared<DiagramNode>();
        internal::readNode(*record, node);
        document.nodes.push_back(std::move(record));
    }
    const auto& edges = required(m[1], "edges").get_ref<const Json::array_t&>();
    document.edges.reserve(edges.size());
    for (const auto& edge : edges) {
        auto record = std::make_shared<DiagramEdge>();
        internal::readEdge(*record, edge);
        document.edges.push_back(std::move(record));
    }
    const auto& groups = required(m[2], "groups").get_ref<const Json::array_t&>();
    document.groups.reserve(groups.size());
    for (const auto& group : groups)
        document.groups.push_back(std::make_shared<const DiagramGroup>(groupFromJson(group)));
    return document;
}

}  // namespace quillory
