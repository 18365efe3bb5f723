#pragma once

// Typed records ↔ JSON values.
//
// toJson writes members in the order of the record tables, optional fields
// only when present. The fromJson functions read a value that has already
// passed the record's field rules (see DocumentSchema.h): they read only the
// named fields, trim the texts the rules call trimmed and use the defaults,
// so they also accept a value that is valid but not yet normalised. Values
// that break the rules are not their concern: validate first.

#include "document/Document.h"

namespace quillory {

Json toJson(const Point& point);
Json toJson(const Size& size);
Json toJson(const NodeStyle& style);
Json toJson(const NodeData& data);  // cornerRadius, stackCount, then the other keys
Json toJson(const EdgeStyle& style);
Json toJson(const GroupStyle& style);
Json toJson(const Background& background);
Json toJson(const Appearance& appearance);
Json toJson(const Viewport& viewport);
Json toJson(const DiagramNode& node);
Json toJson(const DiagramEdge& edge);
Json toJson(const DiagramGroup& group);
Json toJson(const Document& document);

Point pointFromJson(const Json& value);
Size sizeFromJson(const Json& value);
NodeStyle nodeStyleFromJson(const Json& value);
NodeData nodeDataFromJson(const Json& value);
EdgeStyle edgeStyleFromJson(const Json& value);
GroupStyle groupStyleFromJson(const Json& value);
Background backgroundFromJson(const Json& value);
Appearance appearanceFromJson(const Json& value);
Viewport viewportFromJson(const Json& value);
DiagramNode nodeFromJson(const Json& value);
DiagramEdge edgeFromJson(const Json& value);
DiagramGroup groupFromJson(const Json& value);
Document documentFromJson(const Json& value);

}  // namespace quillory
