#pragma once

// The Diagram document: the one record every subsystem exchanges.
//
// Records are plain values. Nodes, edges and groups are held through shared
// pointers to immutable records so that a new revision copies only what it
// changes and shares everything else with the revision it came from; that is
// what keeps an edit of a large document and a long undo history cheap while
// every revision still behaves as a complete, independent document.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace quillory {

// JSON values whose objects keep their members in the order read. Free-form
// maps (`data`, `metadata`) must round-trip with their key order intact.
using Json = nlohmann::ordered_json;

struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width = 0;
    double height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

enum class Theme { Light, Dark, App };

// A theme as drawn: a document's "app" theme has already been resolved
// against the app's own.
enum class ResolvedTheme { Light, Dark };

enum class BackgroundType { Transparent, Theme, Custom };

struct Background {
    BackgroundType type = BackgroundType::Transparent;
    std::string color;  // only meaningful for Custom
    friend bool operator==(const Background&, const Background&) = default;
};

struct Appearance {
    Theme theme = Theme::Light;
    Background background;
    friend bool operator==(const Appearance&, const Appearance&) = default;
};

struct Viewport {
    double x = 0;
    double y = 0;
    double zoom = 1;
    friend bool operator==(const Viewport&, const Viewport&) = default;
};

// In the order the editor offers them; RoundedRectangle is a legacy type
// that is still accepted when read.
enum class NodeType { Rectangle, RoundedRectangle, Ellipse, Diamond, Database, Client, Server, Cloud, Note };

struct NodeStyle {
    std::optional<std::string> fill;
    std::optional<std::string> stroke;
    std::optional<double> strokeWidth;
    std::optional<std::string> textColor;
    std::optional<double> fontSize;
    friend bool operator==(const NodeStyle&, const NodeStyle&) = default;
};

struct NodeData {
    std::optional<double> cornerRadius;
    std::optional<std::int64_t> stackCount;
    // Every other key, with any JSON value, in the order read. Always an
    // object (possibly empty); never holds cornerRadius or stackCount.
    Json extra = Json::object();
    friend bool operator==(const NodeData&, const NodeData&) = default;
};

struct DiagramNode {
    std::string id;
    NodeType type = NodeType::Rectangle;
    std::string label;
    std::optional<std::string> description;
    Point position;
    Size size{180, 90};
    std::optional<std::string> parentId;
    NodeStyle style;
    NodeData data;
    friend bool operator==(const DiagramNode&, const DiagramNode&) = default;
};

enum class EdgeDirection { Forward, Backward, Both, None };

enum class LineType { Straight, SmoothStep, Bezier };

struct EdgeStyle {
    std::optional<std::string> stroke;
    std::optional<double> strokeWidth;
    std::optional<bool> dashed;
    friend bool operator==(const EdgeStyle&, const EdgeStyle&) = default;
};

struct DiagramEdge {
    std::string id;
    std::optional<std::string> sourceNodeId;
    std::optional<std::string> targetNodeId;
    std::optional<std::string> sourceHandle;
    std::optional<std::string> targetHandle;
    std::optional<Point> sourcePoint;
    std::optional<Point> targetPoint;
    std::optional<std::string> label;
    EdgeDirection direction = EdgeDirection::Forward;
    LineType lineType = LineType::SmoothStep;
    std::optional<std::vector<Point>> controlPoints;
    EdgeStyle style;
    Json data = Json::object();  // free-form, always an object
    friend bool operator==(const DiagramEdge&, const DiagramEdge&) = default;
};

struct GroupStyle {
    std::optional<std::string> fill;
    std::optional<std::string> stroke;
    friend bool operator==(const GroupStyle&, const GroupStyle&) = default;
};

struct DiagramGroup {
    std::string id;
    std::string label;
    std::vector<std::string> nodeIds;
    GroupStyle style;
    friend bool operator==(const DiagramGroup&, const DiagramGroup&) = default;
};

// Immutable records shared between revisions. To change one, copy it, change
// the copy and put a new pointer in its place.
using NodePtr = std::shared_ptr<const DiagramNode>;
using EdgePtr = std::shared_ptr<const DiagramEdge>;
using GroupPtr = std::shared_ptr<const DiagramGroup>;

// The largest revision a document can have: every integer up to it has
// an exact double, so agents reading the revision as a number see it whole.
inline constexpr std::int64_t kMaxRevision = 9007199254740991;  // 2^53 - 1

struct Document {
    static constexpr int kSchemaVersion = 1;

    std::string id;
    std::string title;
    std::optional<std::string> description;
    std::string createdAt;
    std::string updatedAt;
    std::int64_t revision = 0;  // 0 to kMaxRevision
    Appearance appearance;
    std::optional<Viewport> viewport;
    std::vector<NodePtr> nodes;
    std::vector<EdgePtr> edges;
    std::vector<GroupPtr> groups;
    Json metadata = Json::object();  // free-form, always an object
};

// Compares documents by value (records, not pointers).
bool sameContent(const Document& a, const Document& b);

// Names as they appear in files and on the wire.
std::string_view toString(NodeType type);
std::string_view toString(EdgeDirection direction);
std::string_view toString(LineType lineType);
std::string_view toString(Theme theme);
std::string_view toString(BackgroundType type);
std::optional<NodeType> parseNodeType(std::string_view text);
std::optional<EdgeDirection> parseEdgeDirection(std::string_view text);
std::optional<LineType> parseLineType(std::string_view text);
std::optional<Theme> parseTheme(std::string_view text);
std::optional<BackgroundType> parseBackgroundType(std::string_view text);

}  // namespace quillory
