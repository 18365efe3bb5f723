#pragma once

// IDs, timestamps and the factories that build new documents, nodes and
// edges with their defaults.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/Document.h"

namespace quillory {

// prefix + "_" + a random version 4 UUID in lower-case hexadecimal with
// hyphens, from the operating system's secure random source. Where that
// source is unavailable: prefix, "_", the time in milliseconds in base 36,
// "_", and up to 8 random base-36 digits.
std::string generateId(std::string_view prefix = "node");

// The current time in UTC, ISO 8601 with milliseconds and "Z"
// (2024-05-01T09:30:00.000Z).
std::string currentTimestamp();
// The same form for a time in milliseconds since 1970.
std::string formatTimestamp(std::int64_t millisecondsSinceEpoch);

struct NewDocumentFields {
    std::string title;
    std::optional<std::string> id{};
    std::optional<std::string> description{};
    std::optional<Appearance> appearance{};
};

// A validated document at revision 0 with no elements; throws
// DiagramValidationError (an empty title: "Title cannot be empty" at title).
// `timestamp` defaults to the current time.
Document newDocument(const NewDocumentFields& fields, std::optional<std::string> timestamp = std::nullopt);

struct NewNodeFields {
    std::string label;
    std::optional<std::string> id{};
    std::optional<NodeType> type{};
    std::optional<std::string> description{};
    std::optional<Point> position{};
    std::optional<Size> size{};
    std::optional<std::string> parentId{};
    std::optional<NodeStyle> style{};
    std::optional<NodeData> data{};
};

struct NewEdgeFields {
    std::optional<std::string> id{};
    std::optional<std::string> sourceNodeId{};
    std::optional<std::string> targetNodeId{};
    std::optional<std::string> sourceHandle{};
    std::optional<std::string> targetHandle{};
    std::optional<Point> sourcePoint{};
    std::optional<Point> targetPoint{};
    std::optional<std::string> label{};
    std::optional<EdgeDirection> direction{};
    std::optional<LineType> lineType{};
    std::optional<std::vector<Point>> controlPoints{};
    std::optional<EdgeStyle> style{};
    std::optional<Json> data{};
};

// A node with the defaults filled in (generated "node" ID, type rectangle,
// position (0, 0), size 180 × 90, empty style and data), normalised by the
// node's field rules. Throws DiagramValidationError, paths relative to the
// node, when a field breaks its rule.
DiagramNode newNode(const NewNodeFields& fields);
// The same from a JSON object of node fields (as an operation carries them);
// members the node does not name are ignored.
DiagramNode newNode(const Json& fields);

// An edge with the defaults filled in (generated "edge" ID, direction
// forward, line type smoothStep, empty style and data; a free source at the
// given point or (0, 0), a free target at the given point or (180, 0); a
// point given for an end that names a node is not kept). Throws
// DiagramValidationError when a field breaks its rule.
DiagramEdge newEdge(const NewEdgeFields& fields = {});
DiagramEdge newEdge(const Json& fields);

}  // namespace quillory
