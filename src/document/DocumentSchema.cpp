/*
 * Builds the field rules of the diagram document from the primitives of the schema library, small
 * rules first: texts and enums, then points and styles, then the field tables of nodes, edges and
 * groups, and last the document that lists them. Each function keeps its result in a local static,
 * made on the first call and shared by reference afterwards. Calling a function for its parts
 * therefore builds them in time, whichever rule is asked for first.
 */
#include "document/DocumentSchema.h"

#include <string>

namespace quillory {

namespace {

// Relies on the enumerators running from 0 to Count - 1 without gaps, since each index is cast
// back to the enum. Count is written by hand at each call: after adding an enumerator, raise it
// there, or the new name is refused as unknown.
template <typename Enum, std::size_t Count>
std::vector<std::string> enumNames() {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < Count; ++i) names.emplace_back(toString(static_cast<Enum>(i)));
    return names;
}

}  // namespace

const Schema& idTextSchema() {
    // Trimming comes before the length check, so a text of blanks alone counts as length 0 and
    // gets the custom message.
    static const Schema schema = trimmedText().min(1, std::string(kIdEmptyMessage)).max(kMaxIdLength);
    return schema;
}

const Schema& colorTextSchema() {
    static const Schema schema = trimmedText().min(1).max(kMaxColorLength);
    return schema;
}

const Schema& titleSchema() {
    static const Schema schema = trimmedText().min(1, std::string(kTitleEmptyMessage)).max(kMaxTitleLength);
    return schema;
}

const Schema& labelSchema() {
    static const Schema schema = text().max(kMaxLabelLength);
    return schema;
}

const Schema& descriptionSchema() {
    static const Schema schema = text().max(kMaxDescriptionLength);
    return schema;
}

const Schema& timestampSchema() {
    static const Schema schema = timestamp();
    return schema;
}

const Schema& revisionSchema() {
    static const Schema schema = integer().min(0).max(9007199254740991.0);
    return schema;
}

const Schema& schemaVersionSchema() {
    // withMessage covers every issue of the rule, so a missing version and a wrong one read the
    // same.
    static const Schema schema = literal(Document::kSchemaVersion).withMessage(std::string(kSchemaVersionMessage));
    return schema;
}

const Schema& nodeTypeSchema() {
    static const Schema schema = oneOf(enumNames<NodeType, 9>());
    return schema;
}

const Schema& edgeDirectionSchema() {
    static const Schema schema = oneOf(enumNames<EdgeDirection, 4>());
    return schema;
}

const Schema& lineTypeSchema() {
    static const Schema schema = oneOf(enumNames<LineType, 3>());
    return schema;
}

const Schema& themeSchema() {
    static const Schema schema = oneOf(enumNames<Theme, 3>());
    return schema;
}

const Schema& pointSchema() {
    static const Schema schema = object({field("x", number()), field("y", number())});
    return schema;
}

const Schema& sizeSchema() {
    // Zero is refused and 10000 itself accepted: the lower bound is exclusive, the upper
    // inclusive.
    static const Schema extent = number().greaterThan(0).max(kMaxNodeExtent);
    static const Schema schema = object({field("width", extent), field("height", extent)});
    return schema;
}

const Schema& nodeStyleSchema() {
    static const Schema schema = object({
        optionalField("fill", colorTextSchema()),
        optionalField("stroke", colorTextSchema()),
        optionalField("strokeWidth", number().min(0).max(kMaxStrokeWidth)),
        optionalField("textColor", colorTextSchema()),
        optionalField("fontSize", number().greaterThan(0).max(kMaxFontSize)),
    });
    return schema;
}

const Schema& nodeDataSchema() {
    // A loose object, so members beyond these two survive validation; a plain object would drop
    // them.
    static const Schema schema = looseObject({
        optionalField("cornerRadius", number().min(0)),
        optionalField("stackCount", integer().min(kMinStackCount).max(kMaxStackCount)),
    });
    return schema;
}

const Schema& edgeStyleSchema() {
    static const Schema schema = object({
        optionalField("stroke", colorTextSchema()),
        optionalField("strokeWidth", number().min(0).max(kMaxStrokeWidth)),
        optionalField("dashed", boolean()),
    });
    return schema;
}

const Schema& groupStyleSchema() {
    static const Schema schema = object({
        optionalField("fill", colorTextSchema()),
        optionalField("stroke", colorTextSchema()),
    });
    return schema;
}

const Schema& backgroundSchema() {
    // The `type` member picks the one option that is then run, so {"type": "custom"} without a
    // colour gives an issue at `color` alone, and a colour beside "theme" is dropped.
    static const Schema schema = discriminatedUnion(
        "type", {
                    {"transparent", object({field("type", literal("transparent"))})},
                    {"theme", object({field("type", literal("theme"))})},
                    {"custom", object({field("type", literal("custom")), field("color", colorTextSchema())})},
                });
    return schema;
}

const Schema& appearanceSchema() {
    // Defaults stand in for absent members only; an explicit null is checked against the rule and
    // refused.
    static const Schema schema = object({
        defaulted("theme", themeSchema(), "light"),
        defaulted("background", backgroundSchema(), Json{{"type", "transparent"}}),
    });
    return schema;
}

const Schema& viewportSchema() {
    static const Schema schema = object({
        field("x", number()),
        field("y", number()),
        field("zoom", number().greaterThan(0)),
    });
    return schema;
}

const std::vector<Field>& nodeFields() {
    static const std::vector<Field> fields{
        field("id", idTextSchema()),
        field("type", nodeTypeSchema()),
        field("label", labelSchema()),
        optionalField("description", descriptionSchema()),
        field("position", pointSchema()),
        field("size", sizeSchema()),
        optionalField("parentId", idTextSchema()),
        field("style", nodeStyleSchema()),
        field("data", nodeDataSchema()),
    };
    return fields;
}

const std::vector<Field>& edgeFields() {
    // Both the node ID and the free point of an end are optional on their own; that an end has one
    // of them is not checked by this table.
    static const std::vector<Field> fields{
        field("id", idTextSchema()),
        optionalField("sourceNodeId", idTextSchema()),
        optionalField("targetNodeId", idTextSchema()),
        optionalField("sourceHandle", text()),
        optionalField("targetHandle", text()),
        optionalField("sourcePoint", pointSchema()),
        optionalField("targetPoint", pointSchema()),
        optionalField("label", labelSchema()),
        field("direction", edgeDirectionSchema()),
        field("lineType", lineTypeSchema()),
        optionalField("controlPoints", list(pointSchema()).max(kMaxControlPoints)),
        field("style", edgeStyleSchema()),
        field("data", freeMap()),
    };
    return fields;
}

const Schema& handleSchema() {
    static const Schema schema = [] {
        std::vector<std::string> values;
        for (const char* side : {"top", "right", "bottom", "left"}) {
            for (const char* kind : {"", "-source", "-target"}) values.push_back(std::string(side) + kind);
        }
        return oneOf(std::move(values));
    }();
    return schema;
}

const std::vector<Field>& edgeInputFields() {
    static const std::vector<Field> fields = [] {
        std::vector<Field> out = edgeFields();
        // Replacing the two entries in place keeps the table order, on which the order of
        // validated members depends.
        for (Field& f : out) {
            if (f.name == "sourceHandle" || f.name == "targetHandle") f = optionalField(f.name, handleSchema());
        }
        return out;
    }();
    return fields;
}

const std::vector<Field>& groupFields() {
    // `nodeIds` is held to the form of each ID; repeated IDs and IDs of nodes that do not exist
    // pass this table.
    static const std::vector<Field> fields{
        field("id", idTextSchema()),
        field("label", labelSchema()),
        field("nodeIds", list(idTextSchema())),
        field("style", groupStyleSchema()),
    };
    return fields;
}

const std::vector<Field>& documentFields() {
    // The appearance default is spelled out in full because a default is inserted as it stands,
    // without running the field's rule, so the inner defaults of appearanceSchema() would not fill
    // it in. Keep the two in step.
    static const std::vector<Field> fields{
        field("schemaVersion", schemaVersionSchema()),
        field("id", idTextSchema()),
        field("title", titleSchema()),
        optionalField("description", descriptionSchema()),
        field("createdAt", timestampSchema()),
        field("updatedAt", timestampSchema()),
        field("revision", revisionSchema()),
        defaulted("appearance", appearanceSchema(),
                  Json{{"theme", "light"}, {"background", Json{{"type", "transparent"}}}}),
        optionalField("viewport", viewportSchema()),
        field("nodes", list(nodeSchema())),
        field("edges", list(edgeSchema())),
        field("groups", list(groupSchema())),
        field("metadata", freeMap()),
    };
    return fields;
}

const Schema& nodeSchema() {
    static const Schema schema = object(nodeFields());
    return schema;
}

const Schema& edgeSchema() {
    static const Schema schema = object(edgeFields());
    return schema;
}

const Schema& groupSchema() {
    static const Schema schema = object(groupFields());
    return schema;
}

const Schema& documentSchema() {
    static const Schema schema = object(documentFields());
    return schema;
}

}  // namespace quillory
