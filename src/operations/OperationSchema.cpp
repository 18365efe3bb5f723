/*
 * Builds the validation rules for operation records as one union keyed by `type`. Rules for nodes,
 * edges, groups and metadata come from the document's own schemas, so a change there also changes
 * what operations accept; only references, spacings, directions and the arrangement settings are
 * defined here. Small helpers supply the shared pieces, `option` wraps them into one record per
 * operation, and the finished schemas are built on first use and then shared by reference.
 */
#include "operations/OperationSchema.h"

#include <string>
#include <utility>

#include "document/DocumentSchema.h"
#include "operations/Operation.h"

namespace quillory {

namespace {

// Reference fields name stored IDs exactly, so they are not trimmed.
const Schema& referenceSchema() {
    // An ID needs at least one character. As a function-local static, the schema is built on the
    // first call, so it does not depend on the initialisation order of other source files.
    static const Schema schema = text().min(1);
    return schema;
}

// Returned by value because the minimum differs: 1 to centre or lay out a selection, 2 to align, 3
// to distribute. Only a length is asked for here; repeated IDs have an error of their own,
// selectionNotUnique.
Schema nodeIdList(double minimum) { return list(referenceSchema()).min(minimum); }

// Carries no default itself; both layout option records add "RIGHT" where they use it.
const Schema& directionSchema() {
    static const Schema schema = oneOf({"RIGHT", "DOWN"});
    return schema;
}

// Shared by autoLayout and layoutSelection, so a changed limit applies to both.
const Schema& nodeSpacingSchema() {
    static const Schema schema = number().min(0).max(1000);
    return schema;
}

const Schema& layerSpacingSchema() {
    static const Schema schema = number().min(0).max(2000);
    return schema;
}

// One option of the union: the tag, the operation's own fields, then the
// `expectedRevision` every operation may carry.
std::pair<std::string, Schema> option(OperationType type, std::vector<Field> fields) {
    // The same string serves as the literal that `type` must equal and as the key of the option,
    // so the two cannot drift apart.
    const std::string name(toString(type));
    fields.insert(fields.begin(), field("type", literal(name)));
    // Revision 0 is accepted and -1 refused; an operation may also leave the field out.
    fields.push_back(optionalField("expectedRevision", integer().min(0)));
    return {name, object(std::move(fields))};
}

// A patch names just the fields it changes, but a field that is present still has to meet its full
// rule.
Schema patchOf(std::vector<Field> fields) { return object(allOptional(std::move(fields))); }

}  // namespace

// Only `direction` is filled in when missing; the spacings and `nodeIds` stay absent. Unlike the
// selection operations, this list sets no minimum length.
const Schema& layoutOptionsSchema() {
    static const Schema schema = object({
        defaulted("direction", directionSchema(), "RIGHT"),
        optionalField("nodeSpacing", nodeSpacingSchema()),
        optionalField("layerSpacing", layerSpacingSchema()),
        optionalField("nodeIds", list(referenceSchema())),
    });
    return schema;
}

const Schema& operationSchema() {
    // The lambda runs once, during the static's initialisation, and keeps the shared pieces below
    // local to it.
    static const Schema schema = [] {
        using T = OperationType;
        // These three fields are copied into each option that uses them, so every operation on an
        // existing element checks its ID the same way.
        const Field nodeId = field("nodeId", referenceSchema());
        const Field edgeId = field("edgeId", referenceSchema());
        const Field groupId = field("groupId", referenceSchema());

        // `description` and `viewport` accept null, which clears them, while a missing member
        // means no change. The other members cannot be null. Within `appearance`, theme and
        // background are separately optional, so one can be given without the other.
        const Schema metadataPatch = object({
            optionalField("title", titleSchema()),
            optionalField("description", descriptionSchema().nullable()),
            optionalField("metadata", freeMap()),
            optionalField("appearance", object({optionalField("theme", themeSchema()),
                                                optionalField("background", backgroundSchema())})),
            optionalField("viewport", viewportSchema().nullable()),
        });

        // Update patches are narrower than the add records: position and size of a node are left
        // to moveNode and resizeNode, and an edge patch cannot name `id`. Defaults complete short
        // records: placeRelative with only `nodeId`, `relativeTo` and `position` "below" comes out
        // with gap 80 and alignment "center". The options of layoutSelection have no `nodeIds`,
        // since the record itself carries the selection.
        return discriminatedUnion(
            "type",
            {
                option(T::AddNode, {field("node", object(allOptional(nodeFields(), {"label"})))}),
                option(T::UpdateNode,
                       {nodeId, field("patch", patchOf(onlyFields(nodeFields(), {"type", "label", "description",
                                                                                 "parentId", "style", "data"})))}),
                option(T::MoveNode, {nodeId, field("position", pointSchema())}),
                option(T::ResizeNode, {nodeId, field("size", sizeSchema())}),
                option(T::DeleteNode, {nodeId}),
                option(T::AddEdge, {field("edge", object(allOptional(edgeInputFields())))}),
                option(T::UpdateEdge, {edgeId, field("patch", patchOf(withoutFields(edgeInputFields(), {"id"})))}),
                option(T::DeleteEdge, {edgeId}),
                option(T::AddGroup, {field("group", object(allOptional(groupFields(), {"label", "nodeIds"})))}),
                option(T::UpdateGroup,
                       {groupId, field("patch", patchOf(onlyFields(groupFields(), {"label", "nodeIds", "style"})))}),
                option(T::DeleteGroup, {groupId}),
                option(T::SetDocumentMetadata, {field("patch", metadataPatch)}),
                option(T::AutoLayout, {optionalField("options", layoutOptionsSchema())}),
                option(T::PlaceRelative, {nodeId, field("relativeTo", referenceSchema()),
                                          field("position", oneOf({"above", "below", "leftOf", "rightOf"})),
                                          defaulted("gap", number().min(0), 80),
                                          defaulted("alignment", oneOf({"start", "center", "end"}), "center")}),
                option(T::AlignHorizontal, {field("nodeIds", nodeIdList(2)),
                                            defaulted("alignment", oneOf({"top", "center", "bottom"}), "center"),
                                            optionalField("anchorNodeId", referenceSchema())}),
                option(T::AlignVertical, {field("nodeIds", nodeIdList(2)),
                                          defaulted("alignment", oneOf({"left", "center", "right"}), "center"),
                                          optionalField("anchorNodeId", referenceSchema())}),
                option(T::DistributeHorizontally,
                       {field("nodeIds", nodeIdList(3)), optionalField("gap", number().min(0))}),
                option(T::DistributeVertically,
                       {field("nodeIds", nodeIdList(3)), optionalField("gap", number().min(0))}),
                option(T::CenterSelection, {field("nodeIds", nodeIdList(1)), optionalField("center", pointSchema())}),
                option(T::LayoutSelection,
                       {field("nodeIds", nodeIdList(1)),
                        optionalField("options", object({defaulted("direction", directionSchema(), "RIGHT"),
                                                         optionalField("nodeSpacing", nodeSpacingSchema()),
                                                         optionalField("layerSpacing", layerSpacingSchema())}))}),
            });
    }();
    return schema;
}

}  // namespace quillory
