/*
 * Converts operations between JSON and typed records, and validates them on the way in. A JSON
 * value passes a depth check, then the schema, and the schema's normalised result is what the
 * readers turn into a typed body. A typed operation takes the same route: it is written to JSON,
 * validated like any other, and then gets back the cleared patch fields that its JSON form leaves
 * out. The readers therefore rely on the schema having run first, and the writers must produce the
 * keys that the readers look up.
 */
#include "operations/OperationJson.h"

#include <string>
#include <utility>
#include <vector>

#include "document/DocumentFactory.h"
#include "document/DocumentJson.h"
#include "document/Schema.h"
#include "operations/OperationError.h"
#include "operations/OperationSchema.h"

namespace quillory {

namespace {

// Free-form values (`data`, `metadata`) are kept as sent, and copying or
// comparing a JSON value recurses once per level. An agent's request line
// can hold hundreds of thousands of levels, enough to exhaust the stack, so
// deeper values are refused before anything copies them.
constexpr std::size_t kMaxNestingDepth = 512;

// Picks a member by position, which needs random-access iterators from the object type. The result
// is a key and value pair, and `index` must be below the object's size.
const auto& memberAt(const Json& object, std::size_t index) {
    return *(object.get_ref<const Json::object_t&>().begin() + static_cast<std::ptrdiff_t>(index));
}

// Gives arrays and objects one numbering, so that the depth walk can keep a plain counter for
// either. `value` must be structured and `index` in range, as neither is checked here.
const Json& childAt(const Json& value, std::size_t index) {
    return value.is_array() ? value.get_ref<const Json::array_t&>()[index] : memberAt(value, index).second;
}

// The path of the first value nested deeper than kMaxNestingDepth (the
// operation record itself is level 1), walked without recursion.
std::optional<IssuePath> tooDeep(const Json& root) {
    // One open container on the way down from the root, with the position of the child to visit
    // next. The frames on the stack form the chain of ancestors, so the stack's size is the level
    // of its top value.
    struct Frame {
        const Json* value;
        std::size_t next = 0;
    };
    std::vector<Frame> stack{{&root}};
    while (!stack.empty()) {
        Frame& top = stack.back();
        const Json& value = *top.value;
        // A scalar counts as having no children, so a root that is not a container is popped at
        // once and left for the schema to judge.
        const std::size_t count = value.is_structured() ? value.size() : 0;
        if (top.next >= count) {
            stack.pop_back();
            continue;
        }
        // Advancing before the descent makes the walk resume at the next sibling once the child is
        // popped. It also means that `next - 1` names the child being visited, which the path
        // below depends on.
        const std::size_t index = top.next++;
        const Json& child = childAt(value, index);
        // Scalars and empty containers are never pushed, so they are not counted as a level: an
        // empty array directly inside the 512th level is accepted.
        if (!child.is_structured() || child.empty()) continue;
        // With 512 frames open, the top value is at level 512 and this non-empty child would be
        // level 513, so the walk stops here.
        if (stack.size() >= kMaxNestingDepth) {
            // Read from the root outwards, each frame contributes the step taken from it: an index
            // for an array, a key for an object. The last frame's step leads to the offending
            // child itself.
            IssuePath path;
            for (const Frame& frame : stack) {
                const std::size_t at = frame.next - 1;
                if (frame.value->is_array()) {
                    path.emplace_back(at);
                } else {
                    path.emplace_back(memberAt(*frame.value, at).first);
                }
            }
            return path;
        }
        // The push may reallocate the vector and leave `top` dangling, so it has to stay the last
        // use of the frame in this pass.
        stack.push_back(Frame{&child});
    }
    return std::nullopt;
}

// Returns null for an absent key, while a key holding JSON null yields a pointer to that null;
// patchField needs the difference. The pointer refers into `object` and must not outlive it.
const Json* member(const Json& object, const char* name) {
    auto it = object.find(name);
    return it == object.end() ? nullptr : &*it;
}

// For keys the schema guarantees: a missing key or a value of another type makes the JSON library
// throw its own exception, not an OperationError.
std::string textOf(const Json& object, const char* name) { return object.at(name).get<std::string>(); }
double numberOf(const Json& object, const char* name) { return object.at(name).get<double>(); }

// Keeps order and duplicates as sent; a check for unique IDs has to happen elsewhere.
std::vector<std::string> textsOf(const Json& value) {
    std::vector<std::string> texts;
    texts.reserve(value.size());
    for (const Json& entry : value) texts.push_back(entry.get<std::string>());
    return texts;
}

// Absence is the one way to get an empty result. A JSON null is not treated as absent and would
// throw in the conversion, so use textPatch for fields that null may clear.
std::optional<std::string> optionalText(const Json& object, const char* name) {
    if (const Json* value = member(object, name)) return value->get<std::string>();
    return std::nullopt;
}

std::optional<double> optionalNumber(const Json& object, const char* name) {
    if (const Json* value = member(object, name)) return value->get<double>();
    return std::nullopt;
}

// JSON patches hold values only; null (allowed only where it clears) clears.
template <typename T, typename Read>
PatchField<T> patchField(const Json& patch, const char* name, Read read) {
    // Three outcomes must stay distinct: no key leaves the field unset, null marks it cleared, and
    // anything else is converted by `read`. For example, {"label": null} gives a cleared label, {}
    // an unset one.
    const Json* value = member(patch, name);
    if (value == nullptr) return {};
    if (value->is_null()) return cleared;
    return read(*value);
}

PatchField<std::string> textPatch(const Json& patch, const char* name) {
    return patchField<std::string>(patch, name, [](const Json& v) { return v.get<std::string>(); });
}

PatchField<double> numberPatch(const Json& patch, const char* name) {
    return patchField<double>(patch, name, [](const Json& v) { return v.get<double>(); });
}

PatchField<Point> pointPatch(const Json& patch, const char* name) {
    return patchField<Point>(patch, name, [](const Json& v) { return pointFromJson(v); });
}

// Each key is read on its own, so an empty style object yields a patch with all its fields unset.
NodeStylePatch nodeStylePatch(const Json& value) {
    NodeStylePatch patch;
    patch.fill = textPatch(value, "fill");
    patch.stroke = textPatch(value, "stroke");
    patch.strokeWidth = numberPatch(value, "strokeWidth");
    patch.textColor = textPatch(value, "textColor");
    patch.fontSize = numberPatch(value, "fontSize");
    return patch;
}

EdgeStylePatch edgeStylePatch(const Json& value) {
    EdgeStylePatch patch;
    patch.stroke = textPatch(value, "stroke");
    patch.strokeWidth = numberPatch(value, "strokeWidth");
    patch.dashed = patchField<bool>(value, "dashed", [](const Json& v) { return v.get<bool>(); });
    return patch;
}

GroupStylePatch groupStylePatch(const Json& value) {
    GroupStylePatch patch;
    patch.fill = textPatch(value, "fill");
    patch.stroke = textPatch(value, "stroke");
    return patch;
}

// `type` and `label` are plain optionals and can be set or left out, but not cleared;
// `description` and `parentId` can also be cleared by null.
NodePatch nodePatch(const Json& value) {
    NodePatch patch;
    if (const Json* type = member(value, "type")) patch.type = parseNodeType(type->get<std::string>());
    patch.label = optionalText(value, "label");
    patch.description = textPatch(value, "description");
    patch.parentId = textPatch(value, "parentId");
    // The style patch exists whenever the key does, even for an empty object. keepCleared
    // dereferences it on that basis.
    if (const Json* style = member(value, "style")) patch.style = nodeStylePatch(*style);
    if (const Json* data = member(value, "data")) patch.data = nodeDataFromJson(*data);
    return patch;
}

EdgePatch edgePatch(const Json& value) {
    EdgePatch patch;
    patch.sourceNodeId = textPatch(value, "sourceNodeId");
    patch.targetNodeId = textPatch(value, "targetNodeId");
    patch.sourceHandle = textPatch(value, "sourceHandle");
    patch.targetHandle = textPatch(value, "targetHandle");
    patch.sourcePoint = pointPatch(value, "sourcePoint");
    patch.targetPoint = pointPatch(value, "targetPoint");
    patch.label = textPatch(value, "label");
    if (const Json* direction = member(value, "direction")) {
        patch.direction = parseEdgeDirection(direction->get<std::string>());
    }
    if (const Json* lineType = member(value, "lineType")) {
        patch.lineType = parseLineType(lineType->get<std::string>());
    }
    // An empty list is a value of its own: it sets the control points to none listed, which is
    // distinct from both an absent key and null.
    patch.controlPoints = patchField<std::vector<Point>>(value, "controlPoints", [](const Json& v) {
        std::vector<Point> points;
        for (const Json& point : v) points.push_back(pointFromJson(point));
        return points;
    });
    if (const Json* style = member(value, "style")) patch.style = edgeStylePatch(*style);
    // Edge data is copied as raw JSON, whereas node data goes through nodeDataFromJson.
    if (const Json* data = member(value, "data")) patch.data = *data;
    return patch;
}

GroupPatch groupPatch(const Json& value) {
    GroupPatch patch;
    patch.label = optionalText(value, "label");
    if (const Json* nodeIds = member(value, "nodeIds")) patch.nodeIds = textsOf(*nodeIds);
    if (const Json* style = member(value, "style")) patch.style = groupStylePatch(*style);
    return patch;
}

DocumentMetadataPatch metadataPatch(const Json& value) {
    DocumentMetadataPatch patch;
    patch.title = optionalText(value, "title");
    patch.description = textPatch(value, "description");
    if (const Json* metadata = member(value, "metadata")) patch.metadata = *metadata;
    if (const Json* appearance = member(value, "appearance")) {
        // Built separately and assigned even if neither member is present, so an empty
        // `appearance` object still produces an engaged but empty patch.
        AppearancePatch appearancePatch;
        if (const Json* theme = member(*appearance, "theme"))
            appearancePatch.theme = parseTheme(theme->get<std::string>());
        if (const Json* background = member(*appearance, "background")) {
            appearancePatch.background = backgroundFromJson(*background);
        }
        patch.appearance = appearancePatch;
    }
    patch.viewport = patchField<Viewport>(value, "viewport", [](const Json& v) { return viewportFromJson(v); });
    return patch;
}

DiagramGroup groupOf(const Json& value) {
    DiagramGroup group;
    const auto id = optionalText(value, "id");
    // An omitted ID is filled in during validation, so the typed operation already carries its
    // group ID before anything is applied.
    group.id = id ? *id : generateId("group");
    group.label = textOf(value, "label");
    group.nodeIds = textsOf(value.at("nodeIds"));
    if (const Json* style = member(value, "style")) group.style = groupStyleFromJson(*style);
    return group;
}

// Any text other than "DOWN" becomes Right, so this depends on the schema having limited the
// values beforehand.
LayoutDirection directionOf(const Json& value) {
    return value.get<std::string>() == "DOWN" ? LayoutDirection::Down : LayoutDirection::Right;
}

// A null pointer means the operation had no `options` and yields the defaults of LayoutOptions.
// When options are present, `direction` must be too, since at() throws on a missing key.
LayoutOptions layoutOptionsOf(const Json* value) {
    LayoutOptions options;
    if (value == nullptr) return options;
    options.direction = directionOf(value->at("direction"));
    options.nodeSpacing = optionalNumber(*value, "nodeSpacing");
    options.layerSpacing = optionalNumber(*value, "layerSpacing");
    if (const Json* nodeIds = member(*value, "nodeIds")) options.nodeIds = textsOf(*nodeIds);
    return options;
}

// The position of the text in `names` becomes the enum's numeric value: "leftOf" is entry 2 of
// kRelativePositions and turns into the enumerator with value 2. A text that is not listed falls
// back to value 0, so the list has to cover what the schema accepts.
template <typename Enum, std::size_t N>
Enum enumOf(const Json& value, const char* const (&names)[N]) {
    const auto& text = value.get_ref<const std::string&>();
    for (std::size_t i = 0; i < N; ++i) {
        if (text == names[i]) return static_cast<Enum>(i);
    }
    return static_cast<Enum>(0);
}

// The order of each list must match the numeric values of its enum. enumOf turns a position into a
// value and bodyJson indexes with that value, so reordering one side alone would change the
// meaning of operations in both directions.
constexpr const char* kRelativePositions[] = {"above", "below", "leftOf", "rightOf"};
constexpr const char* kRelativeAlignments[] = {"start", "center", "end"};
constexpr const char* kHorizontalAlignments[] = {"top", "center", "bottom"};
constexpr const char* kVerticalAlignments[] = {"left", "center", "right"};

// Builds the typed record from a value that has passed operationSchema().
OperationBody bodyOf(OperationType type, const Json& v) {
    using T = OperationType;
    // Each case fills its record by position, so the arguments must follow the order of the
    // record's members. Keys read through at(), textOf or numberOf must be present in the
    // normalised value, including `gap` and `alignment` of placeRelative; those read through
    // member() or the optional readers may be missing.
    switch (type) {
        case T::AddNode: return op::AddNode{newNode(v.at("node"))};
        case T::UpdateNode: return op::UpdateNode{textOf(v, "nodeId"), nodePatch(v.at("patch"))};
        case T::MoveNode: return op::MoveNode{textOf(v, "nodeId"), pointFromJson(v.at("position"))};
        case T::ResizeNode: return op::ResizeNode{textOf(v, "nodeId"), sizeFromJson(v.at("size"))};
        case T::DeleteNode: return op::DeleteNode{textOf(v, "nodeId")};
        case T::AddEdge: return op::AddEdge{newEdge(v.at("edge"))};
        case T::UpdateEdge: return op::UpdateEdge{textOf(v, "edgeId"), edgePatch(v.at("patch"))};
        case T::DeleteEdge: return op::DeleteEdge{textOf(v, "edgeId")};
        case T::AddGroup: return op::AddGroup{groupOf(v.at("group"))};
        case T::UpdateGroup: return op::UpdateGroup{textOf(v, "groupId"), groupPatch(v.at("patch"))};
        case T::DeleteGroup: return op::DeleteGroup{textOf(v, "groupId")};
        case T::SetDocumentMetadata: return op::SetDocumentMetadata{metadataPatch(v.at("patch"))};
        case T::AutoLayout: return op::AutoLayout{layoutOptionsOf(member(v, "options"))};
        case T::PlaceRelative:
            return op::PlaceRelative{textOf(v, "nodeId"), textOf(v, "relativeTo"),
                                     enumOf<op::PlaceRelative::Position>(v.at("position"), kRelativePositions),
                                     numberOf(v, "gap"),
                                     enumOf<op::PlaceRelative::Alignment>(v.at("alignment"), kRelativeAlignments)};
        case T::AlignHorizontal:
            return op::AlignHorizontal{textsOf(v.at("nodeIds")),
                                       enumOf<op::AlignHorizontal::Alignment>(v.at("alignment"), kHorizontalAlignments),
                                       optionalText(v, "anchorNodeId")};
        case T::AlignVertical:
            return op::AlignVertical{textsOf(v.at("nodeIds")),
                                     enumOf<op::AlignVertical::Alignment>(v.at("alignment"), kVerticalAlignments),
                                     optionalText(v, "anchorNodeId")};
        case T::DistributeHorizontally:
            return op::DistributeHorizontally{textsOf(v.at("nodeIds")), optionalNumber(v, "gap")};
        case T::DistributeVertically:
            return op::DistributeVertically{textsOf(v.at("nodeIds")), optionalNumber(v, "gap")};
        case T::CenterSelection: {
            std::optional<Point> center;
            if (const Json* point = member(v, "center")) center = pointFromJson(*point);
            return op::CenterSelection{textsOf(v.at("nodeIds")), center};
        }
        case T::LayoutSelection: {
            op::LayoutSelection layout;
            layout.nodeIds = textsOf(v.at("nodeIds"));
            // Without `options` the record keeps its own member defaults. The nested JSON object
            // is flattened here, and bodyJson nests it again.
            if (const Json* options = member(v, "options")) {
                layout.direction = directionOf(options->at("direction"));
                layout.nodeSpacing = optionalNumber(*options, "nodeSpacing");
                layout.layerSpacing = optionalNumber(*options, "layerSpacing");
            }
            return layout;
        }
    }
    // Each case above returns, so this is reached only by a value outside the listed types.
    throw std::logic_error("unknown operation type");
}

// ---- Writing ----

template <typename T, typename Write>
void putPatch(Json& out, const char* name, const PatchField<T>& field, Write write, bool clearAsNull = false) {
    // A cleared field normally leaves no key, which makes it look the same as an unset one in the
    // JSON; keepCleared restores the difference after validation. With `clearAsNull` it is written
    // as null, which patchField reads back as cleared.
    if (field.hasValue()) {
        out[name] = write(field.value());
    } else if (field.isCleared() && clearAsNull) {
        out[name] = nullptr;
    }
}

// The parentheses matter: with braces, the JSON library could take the value as an initializer
// list and wrap it in an array.
const auto kAsIs = [](const auto& value) { return Json(value); };
// A lambda, because the overloaded name toJson cannot be deduced as a template argument on its
// own.
const auto kPoint = [](const Point& point) { return toJson(point); };

Json toJson(const NodeStylePatch& patch) {
    Json out = Json::object();
    putPatch(out, "fill", patch.fill, kAsIs);
    putPatch(out, "stroke", patch.stroke, kAsIs);
    putPatch(out, "strokeWidth", patch.strokeWidth, kAsIs);
    putPatch(out, "textColor", patch.textColor, kAsIs);
    putPatch(out, "fontSize", patch.fontSize, kAsIs);
    return out;
}

Json toJson(const EdgeStylePatch& patch) {
    Json out = Json::object();
    putPatch(out, "stroke", patch.stroke, kAsIs);
    putPatch(out, "strokeWidth", patch.strokeWidth, kAsIs);
    putPatch(out, "dashed", patch.dashed, kAsIs);
    return out;
}

Json toJson(const GroupStylePatch& patch) {
    Json out = Json::object();
    putPatch(out, "fill", patch.fill, kAsIs);
    putPatch(out, "stroke", patch.stroke, kAsIs);
    return out;
}

Json toJson(const NodePatch& patch) {
    Json out = Json::object();
    if (patch.type) out["type"] = toString(*patch.type);
    if (patch.label) out["label"] = *patch.label;
    putPatch(out, "description", patch.description, kAsIs);
    putPatch(out, "parentId", patch.parentId, kAsIs);
    // Written even if each style field is unset or cleared, so the key goes into validation and
    // the style patch can exist again on the other side.
    if (patch.style) out["style"] = toJson(*patch.style);
    if (patch.data) out["data"] = toJson(*patch.data);
    return out;
}

Json toJson(const EdgePatch& patch) {
    Json out = Json::object();
    putPatch(out, "sourceNodeId", patch.sourceNodeId, kAsIs);
    putPatch(out, "targetNodeId", patch.targetNodeId, kAsIs);
    putPatch(out, "sourceHandle", patch.sourceHandle, kAsIs);
    putPatch(out, "targetHandle", patch.targetHandle, kAsIs);
    putPatch(out, "sourcePoint", patch.sourcePoint, kPoint);
    putPatch(out, "targetPoint", patch.targetPoint, kPoint);
    putPatch(out, "label", patch.label, kAsIs);
    if (patch.direction) out["direction"] = toString(*patch.direction);
    if (patch.lineType) out["lineType"] = toString(*patch.lineType);
    putPatch(out, "controlPoints", patch.controlPoints, [](const std::vector<Point>& points) {
        // Starting from an explicit array makes an empty list come out as [], not as null, which
        // would be read back as a clear.
        Json list = Json::array();
        for (const Point& point : points) list.push_back(toJson(point));
        return list;
    });
    if (patch.style) out["style"] = toJson(*patch.style);
    if (patch.data) out["data"] = *patch.data;
    return out;
}

Json toJson(const GroupPatch& patch) {
    Json out = Json::object();
    if (patch.label) out["label"] = *patch.label;
    if (patch.nodeIds) out["nodeIds"] = *patch.nodeIds;
    if (patch.style) out["style"] = toJson(*patch.style);
    return out;
}

Json toJson(const DocumentMetadataPatch& patch) {
    Json out = Json::object();
    if (patch.title) out["title"] = *patch.title;
    // The metadata description and viewport below pass true, so their cleared state travels
    // through the JSON as null. This is why keepCleared has no branch for SetDocumentMetadata.
    putPatch(out, "description", patch.description, kAsIs, true);
    if (patch.metadata) out["metadata"] = *patch.metadata;
    if (patch.appearance) {
        Json appearance = Json::object();
        if (patch.appearance->theme) appearance["theme"] = toString(*patch.appearance->theme);
        if (patch.appearance->background) appearance["background"] = toJson(*patch.appearance->background);
        out["appearance"] = std::move(appearance);
    }
    putPatch(
        out, "viewport", patch.viewport, [](const Viewport& v) { return toJson(v); }, true);
    return out;
}

// The inverse of directionOf; the two must agree on the spelling.
const char* toString(LayoutDirection direction) { return direction == LayoutDirection::Down ? "DOWN" : "RIGHT"; }

Json toJson(const LayoutOptions& options) {
    Json out = Json::object();
    out["direction"] = toString(options.direction);
    if (options.nodeSpacing) out["nodeSpacing"] = *options.nodeSpacing;
    if (options.layerSpacing) out["layerSpacing"] = *options.layerSpacing;
    if (options.nodeIds) out["nodeIds"] = *options.nodeIds;
    return out;
}

Json bodyJson(const OperationBody& body) {
    Json out = Json::object();
    // The variant's index is used directly as the operation type, so the alternatives of
    // OperationBody must be declared in the same order as the values of OperationType.
    out["type"] = toString(static_cast<OperationType>(body.index()));
    // A new alternative needs a branch of its own in this chain: a record that matches none
    // compiles, but is written with nothing except its `type`. The keys must be the ones bodyOf
    // reads.
    std::visit(
        [&out](const auto& record) {
            using R = std::decay_t<decltype(record)>;
            if constexpr (std::is_same_v<R, op::AddNode>) {
                out["node"] = toJson(record.node);
            } else if constexpr (std::is_same_v<R, op::UpdateNode>) {
                out["nodeId"] = record.nodeId;
                out["patch"] = toJson(record.patch);
            } else if constexpr (std::is_same_v<R, op::MoveNode>) {
                out["nodeId"] = record.nodeId;
                out["position"] = toJson(record.position);
            } else if constexpr (std::is_same_v<R, op::ResizeNode>) {
                out["nodeId"] = record.nodeId;
                out["size"] = toJson(record.size);
            } else if constexpr (std::is_same_v<R, op::DeleteNode>) {
                out["nodeId"] = record.nodeId;
            } else if constexpr (std::is_same_v<R, op::AddEdge>) {
                out["edge"] = toJson(record.edge);
            } else if constexpr (std::is_same_v<R, op::UpdateEdge>) {
                out["edgeId"] = record.edgeId;
                out["patch"] = toJson(record.patch);
            } else if constexpr (std::is_same_v<R, op::DeleteEdge>) {
                out["edgeId"] = record.edgeId;
            } else if constexpr (std::is_same_v<R, op::AddGroup>) {
                out["group"] = toJson(record.group);
            } else if constexpr (std::is_same_v<R, op::UpdateGroup>) {
                out["groupId"] = record.groupId;
                out["patch"] = toJson(record.patch);
            } else if constexpr (std::is_same_v<R, op::DeleteGroup>) {
                out["groupId"] = record.groupId;
            } else if constexpr (std::is_same_v<R, op::SetDocumentMetadata>) {
                out["patch"] = toJson(record.patch);
            } else if constexpr (std::is_same_v<R, op::AutoLayout>) {
                out["options"] = toJson(record.options);
            } else if constexpr (std::is_same_v<R, op::PlaceRelative>) {
                out["nodeId"] = record.nodeId;
                out["relativeTo"] = record.relativeTo;
                // Indexes the list that enumOf searches, so writing and reading cannot disagree:
                // value 2 is written as "leftOf" and read back as 2.
                out["position"] = kRelativePositions[static_cast<std::size_t>(record.position)];
                out["gap"] = record.gap;
                out["alignment"] = kRelativeAlignments[static_cast<std::size_t>(record.alignment)];
            } else if constexpr (std::is_same_v<R, op::AlignHorizontal> || std::is_same_v<R, op::AlignVertical>) {
                out["nodeIds"] = record.nodeIds;
                // The two alignments share a branch and differ in their words: value 2 is written
                // as "bottom" for AlignHorizontal and as "right" for AlignVertical.
                const auto& names =
                    std::is_same_v<R, op::AlignHorizontal> ? kHorizontalAlignments : kVerticalAlignments;
                out["alignment"] = names[static_cast<std::size_t>(record.alignment)];
                if (record.anchorNodeId) out["anchorNodeId"] = *record.anchorNodeId;
            } else if constexpr (std::is_same_v<R, op::DistributeHorizontally> ||
                                 std::is_same_v<R, op::DistributeVertically>) {
                out["nodeIds"] = record.nodeIds;
                // An unset gap leaves the key out, which optionalNumber reads back as unset.
                if (record.gap) out["gap"] = *record.gap;
            } else if constexpr (std::is_same_v<R, op::CenterSelection>) {
                out["nodeIds"] = record.nodeIds;
                if (record.center) out["center"] = toJson(*record.center);
            } else if constexpr (std::is_same_v<R, op::LayoutSelection>) {
                out["nodeIds"] = record.nodeIds;
                // The record stores these settings flat, but the JSON form keeps them under
                // `options`, where bodyOf looks for them.
                Json options = Json::object();
                options["direction"] = toString(record.direction);
                if (record.nodeSpacing) options["nodeSpacing"] = *record.nodeSpacing;
                if (record.layerSpacing) options["layerSpacing"] = *record.layerSpacing;
                out["options"] = std::move(options);
            }
        },
        body);
    return out;
}

// Puts the cleared fields of `from`'s patches back into `to`, which came
// out of validating their JSON form (where they are absent).
template <typename T>
void keepCleared(const PatchField<T>& from, PatchField<T>& to) {
    // Copies the cleared state and nothing else. A set value in `to` has been normalised by the
    // schema and must not be overwritten by the raw one in `from`.
    if (from.isCleared()) to = cleared;
}

void keepCleared(const NodeStylePatch& from, NodeStylePatch& to) {
    keepCleared(from.fill, to.fill);
    keepCleared(from.stroke, to.stroke);
    keepCleared(from.strokeWidth, to.strokeWidth);
    keepCleared(from.textColor, to.textColor);
    keepCleared(from.fontSize, to.fontSize);
}

void keepCleared(const EdgeStylePatch& from, EdgeStylePatch& to) {
    keepCleared(from.stroke, to.stroke);
    keepCleared(from.strokeWidth, to.strokeWidth);
    keepCleared(from.dashed, to.dashed);
}

void keepCleared(const GroupStylePatch& from, GroupStylePatch& to) {
    keepCleared(from.fill, to.fill);
    keepCleared(from.stroke, to.stroke);
}

// Covers the patches whose cleared fields the JSON form drops; other operations fall through
// unchanged. Both bodies must hold the same alternative, since std::get throws otherwise. That
// holds here because `to` was parsed from the type name written for `from`. A new clearable patch
// field has to be added here too, or clearing it would be lost in validation.
void keepCleared(const OperationBody& from, OperationBody& to) {
    if (const auto* update = std::get_if<op::UpdateNode>(&from)) {
        auto& patch = std::get<op::UpdateNode>(to).patch;
        keepCleared(update->patch.description, patch.description);
        keepCleared(update->patch.parentId, patch.parentId);
        // The target style is dereferenced without a test: the writer emits `style` whenever the
        // source has one and nodePatch creates a patch whenever the key is present. This requires
        // the schema to keep an empty style object, as for a patch that merely clears `fill`.
        if (update->patch.style) keepCleared(*update->patch.style, *patch.style);
    } else if (const auto* update = std::get_if<op::UpdateEdge>(&from)) {
        const EdgePatch& source = update->patch;
        auto& patch = std::get<op::UpdateEdge>(to).patch;
        keepCleared(source.sourceNodeId, patch.sourceNodeId);
        keepCleared(source.targetNodeId, patch.targetNodeId);
        keepCleared(source.sourceHandle, patch.sourceHandle);
        keepCleared(source.targetHandle, patch.targetHandle);
        keepCleared(source.sourcePoint, patch.sourcePoint);
        keepCleared(source.targetPoint, patch.targetPoint);
        keepCleared(source.label, patch.label);
        keepCleared(source.controlPoints, patch.controlPoints);
        if (source.style) keepCleared(*source.style, *patch.style);
    } else if (const auto* update = std::get_if<op::UpdateGroup>(&from)) {
        // `label` and `nodeIds` of a group patch are plain optionals without a cleared state, so
        // the style is all there is to restore.
        if (update->patch.style) keepCleared(*update->patch.style, *std::get<op::UpdateGroup>(to).patch.style);
    }
}

}  // namespace

Operation validateOperation(const Json& value) {
    // Must come before the schema and any copy of the value, since those may recurse once per
    // level; tooDeep itself keeps its stack on the heap.
    if (auto path = tooDeep(value)) {
        SchemaIssue issue;
        issue.code = "too_big";
        issue.path = std::move(*path);
        issue.message = "Invalid input";
        issue.params = {{"origin", "depth"}, {"maximum", kMaxNestingDepth}, {"inclusive", true}};
        throw OperationError::validationFailed(toJson(std::vector<SchemaIssue>{std::move(issue)}));
    }
    SchemaResult result = operationSchema().validate(value);
    // The whole list of schema issues goes into the error's details. No index is set, as the
    // position in the batch is known to the caller alone.
    if (!result.ok()) throw OperationError::validationFailed(toJson(result.issues));

    // From here on the normalised result is read in place of the input, because the defaults and
    // trimmed texts exist only there.
    const Json& normalised = result.value;
    const auto type = parseOperationType(normalised.at("type").get_ref<const std::string&>());
    // A type that the schema accepts but parseOperationType does not know is a mismatch in the
    // program, not bad input. It is a logic_error, so the batch code, which catches
    // OperationError, lets it pass without adding an index.
    if (!type) throw std::logic_error("validated operation without a known type");
    std::optional<std::int64_t> expectedRevision;
    if (const Json* expected = member(normalised, "expectedRevision")) expectedRevision = expected->get<std::int64_t>();
    return Operation(bodyOf(*type, normalised), expectedRevision);
}

// Goes through the JSON form so that both kinds of input obey one set of rules. A node patch that
// clears `description` is written as an empty patch, validated as such, and has the field marked
// cleared again afterwards. The argument is left unchanged and the normalised copy returned.
Operation validateOperation(const Operation& operation) {
    Operation validated = validateOperation(toJson(operation));
    keepCleared(operation.body, validated.body);
    return validated;
}

Json toJson(const Operation& operation) {
    Json out = bodyJson(operation.body);
    // Left out when unset, so a revalidated operation also has no expected revision and the batch
    // skips that comparison.
    if (operation.expectedRevision) out["expectedRevision"] = *operation.expectedRevision;
    return out;
}

}  // namespace quillory
