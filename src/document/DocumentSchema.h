#pragma once

// The field rules of the Diagram document as reusable schemas.
//
// Operations and agent commands compose their own schemas from these pieces
// (for example "any node fields, each under its rule, only `label`
// required": object(allOptional(nodeFields(), {"label"}))), so a rule is
// written once and reports the same issue everywhere.

#include <vector>

#include "document/Schema.h"

namespace quillory {

// Messages the document's own rules carry.
inline constexpr std::string_view kIdEmptyMessage = "ID cannot be empty";
inline constexpr std::string_view kTitleEmptyMessage = "Title cannot be empty";
inline constexpr std::string_view kSchemaVersionMessage =
    "Unsupported schema version. This build supports schemaVersion 1.";

// Limits.
inline constexpr double kMaxIdLength = 200;
inline constexpr double kMaxColorLength = 100;
inline constexpr double kMaxTitleLength = 1000;
inline constexpr double kMaxLabelLength = 1000;
inline constexpr double kMaxDescriptionLength = 10000;
inline constexpr double kMaxStrokeWidth = 100;
inline constexpr double kMaxFontSize = 300;
inline constexpr double kMaxNodeExtent = 10000;
inline constexpr double kMaxControlPoints = 100;
inline constexpr double kMinStackCount = 1;
inline constexpr double kMaxStackCount = 5;

// Trimmed text of 1 to 200 code units; empty gives "ID cannot be empty".
const Schema& idTextSchema();
// Trimmed text of 1 to 100 code units.
const Schema& colorTextSchema();
// Trimmed text of 1 to 1000 code units; empty gives "Title cannot be empty".
const Schema& titleSchema();
// Untrimmed text of at most 1000 / 10000 code units.
const Schema& labelSchema();
const Schema& descriptionSchema();
const Schema& timestampSchema();
// Integer 0 to 2^53 − 1.
const Schema& revisionSchema();
const Schema& schemaVersionSchema();

const Schema& nodeTypeSchema();
const Schema& edgeDirectionSchema();
const Schema& lineTypeSchema();
const Schema& themeSchema();

const Schema& pointSchema();
const Schema& sizeSchema();
const Schema& nodeStyleSchema();
const Schema& nodeDataSchema();
const Schema& edgeStyleSchema();
const Schema& groupStyleSchema();
const Schema& backgroundSchema();
const Schema& appearanceSchema();
const Schema& viewportSchema();

// The fields of each record, in table order, with their presence.
const std::vector<Field>& nodeFields();
const std::vector<Field>& edgeFields();
const std::vector<Field>& groupFields();
const std::vector<Field>& documentFields();

// The sides a connector end may name when an edge is made or changed:
// "top", "right", "bottom", "left", each also with "-source" or "-target"
// after it. A stored file may hold any text there (drawn at the default
// side), so edgeFields() keeps it open.
const Schema& handleSchema();
// edgeFields() with the handles held to handleSchema(): edges as they come in.
const std::vector<Field>& edgeInputFields();

const Schema& nodeSchema();
const Schema& edgeSchema();
const Schema& groupSchema();
const Schema& documentSchema();

}  // namespace quillory
