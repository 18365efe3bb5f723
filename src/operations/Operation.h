#pragma once

// The Operation record: one change to a Diagram document, as the batch engine
// applies it. Agents send operations as JSON (see OperationJson.h, which
// validates them into these records); editor code builds them directly.
//
// Thirteen element operations act on the document as they stand; seven
// arrangement operations are first expanded, against the working copy at
// their point of the batch, into moveNode steps or one autoLayout step.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "document/Document.h"
#include "operations/layout/LayoutOptions.h"

namespace quillory {

// Marker of a patch field that removes the element's field.
struct Cleared {
    friend bool operator==(Cleared, Cleared) = default;
};
inline constexpr Cleared cleared{};

// One field of a patch in one of three states: absent (the element's field
// stays), a value (the field is replaced) or cleared (the field is removed).
// JSON can express only the first two; editor code uses the third to detach
// an edge end from its node or to drop a handle.
template <typename T>
class PatchField {
public:
    PatchField() = default;
    PatchField(Cleared) : state_(Cleared{}) {}
    template <typename U>
    requires(std::is_constructible_v<T, U&&> && !std::is_same_v<std::remove_cvref_t<U>, Cleared> &&
             !std::is_same_v<std::remove_cvref_t<U>, PatchField>) PatchField(U&& value)
        : state_(std::in_place_index<1>, std::forward<U>(value)) {}

    bool isAbsent() const { return state_.index() == 0; }
    bool hasValue() const { return state_.index() == 1; }
    bool isCleared() const { return state_.index() == 2; }
    // Only valid when hasValue().
    const T& value() const { return std::get<1>(state_); }

    // Absent keeps `field`, a value replaces it, cleared removes it.
    void applyTo(std::optional<T>& field) const {
        if (hasValue()) {
            field = value();
        } else if (isCleared()) {
            field.reset();
        }
    }

    friend bool operator==(const PatchField&, const PatchField&) = default;

private:
    std::variant<std::monostate, T, Cleared> state_;
};

// Style patches are merged key by key into the element's style.
struct NodeStylePatch {
    PatchField<std::string> fill;
    PatchField<std::string> stroke;
    PatchField<double> strokeWidth;
    PatchField<std::string> textColor;
    PatchField<double> fontSize;
    friend bool operator==(const NodeStylePatch&, const NodeStylePatch&) = default;
};

struct EdgeStylePatch {
    PatchField<std::string> stroke;
    PatchField<double> strokeWidth;
    PatchField<bool> dashed;
    friend bool operator==(const EdgeStylePatch&, const EdgeStylePatch&) = default;
};

struct GroupStylePatch {
    PatchField<std::string> fill;
    PatchField<std::string> stroke;
    friend bool operator==(const GroupStylePatch&, const GroupStylePatch&) = default;
};

// Required fields of a record are std::optional (absent or a value); only
// optional fields can be cleared. `data` is replaced whole.
struct NodePatch {
    std::optional<NodeType> type;
    std::optional<std::string> label;
    PatchField<std::string> description;
    PatchField<std::string> parentId;
    std::optional<NodeStylePatch> style;
    std::optional<NodeData> data;
    friend bool operator==(const NodePatch&, const NodePatch&) = default;
};

struct EdgePatch {
    PatchField<std::string> sourceNodeId;
    PatchField<std::string> targetNodeId;
    PatchField<std::string> sourceHandle;
    PatchField<std::string> targetHandle;
    PatchField<Point> sourcePoint;
    PatchField<Point> targetPoint;
    PatchField<std::string> label;
    std::optional<EdgeDirection> direction;
    std::optional<LineType> lineType;
    PatchField<std::vector<Point>> controlPoints;
    std::optional<EdgeStylePatch> style;
    std::optional<Json> data;  // a whole map
    friend bool operator==(const EdgePatch&, const EdgePatch&) = default;
};

struct GroupPatch {
    std::optional<std::string> label;
    std::optional<std::vector<std::string>> nodeIds;
    std::optional<GroupStylePatch> style;
    friend bool operator==(const GroupPatch&, const GroupPatch&) = default;
};

struct AppearancePatch {
    std::optional<Theme> theme;
    std::optional<Background> background;
    friend bool operator==(const AppearancePatch&, const AppearancePatch&) = default;
};

struct DocumentMetadataPatch {
    std::optional<std::string> title;
    PatchField<std::string> description;
    std::optional<Json> metadata;  // keys written over the document's map
    std::optional<AppearancePatch> appearance;
    PatchField<Viewport> viewport;
    friend bool operator==(const DocumentMetadataPatch&, const DocumentMetadataPatch&) = default;
};

// The twenty operation records. Reference fields (nodeId, edgeId, groupId,
// nodeIds) are matched exactly against stored IDs: they are not trimmed.
namespace op {

// The node as added, every field filled in. Validation builds it with
// `newNode`, generating the ID when the JSON form has none; editor code
// builds it with `newNode` itself (an empty ID fails validation).
struct AddNode {
    DiagramNode node;
    friend bool operator==(const AddNode&, const AddNode&) = default;
};

struct UpdateNode {
    std::string nodeId;
    NodePatch patch;
    friend bool operator==(const UpdateNode&, const UpdateNode&) = default;
};

struct MoveNode {
    std::string nodeId;
    Point position;
    friend bool operator==(const MoveNode&, const MoveNode&) = default;
};

struct ResizeNode {
    std::string nodeId;
    Size size;
    friend bool operator==(const ResizeNode&, const ResizeNode&) = default;
};

struct DeleteNode {
    std::string nodeId;
    friend bool operator==(const DeleteNode&, const DeleteNode&) = default;
};

// The edge as added, built with `newEdge` during validation.
struct AddEdge {
    DiagramEdge edge;
    friend bool operator==(const AddEdge&, const AddEdge&) = default;
};

struct UpdateEdge {
    std::string edgeId;
    EdgePatch patch;
    friend bool operator==(const UpdateEdge&, const UpdateEdge&) = default;
};

struct DeleteEdge {
    std::string edgeId;
    friend bool operator==(const DeleteEdge&, const DeleteEdge&) = default;
};

// The group as added; validation generates "group_" plus a UUID when the
// JSON form has no ID.
struct AddGroup {
    DiagramGroup group;
    friend bool operator==(const AddGroup&, const AddGroup&) = default;
};

struct UpdateGroup {
    std::string groupId;
    GroupPatch patch;
    friend bool operator==(const UpdateGroup&, const UpdateGroup&) = default;
};

struct DeleteGroup {
    std::string groupId;
    friend bool operator==(const DeleteGroup&, const DeleteGroup&) = default;
};

struct SetDocumentMetadata {
    DocumentMetadataPatch patch;
    friend bool operator==(const SetDocumentMetadata&, const SetDocumentMetadata&) = default;
};

struct AutoLayout {
    LayoutOptions options;
    friend bool operator==(const AutoLayout& a, const AutoLayout& b) {
        return a.options.direction == b.options.direction && a.options.nodeSpacing == b.options.nodeSpacing &&
               a.options.layerSpacing == b.options.layerSpacing && a.options.nodeIds == b.options.nodeIds;
    }
};

struct PlaceRelative {
    enum class Position { Above, Below, LeftOf, RightOf };
    enum class Alignment { Start, Center, End };

    std::string nodeId;      // the node that moves
    std::string relativeTo;  // the reference node
    Position position = Position::RightOf;
    double gap = 80;
    Alignment alignment = Alignment::Center;
    friend bool operator==(const PlaceRelative&, const PlaceRelative&) = default;
};

// Puts the selected boxes on one horizontal line.
struct AlignHorizontal {
    enum class Alignment { Top, Center, Bottom };

    std::vector<std::string> nodeIds;  // at least 2
    Alignment alignment = Alignment::Center;
    std::optional<std::string> anchorNodeId;  // absent: the first of nodeIds
    friend bool operator==(const AlignHorizontal&, const AlignHorizontal&) = default;
};

// Puts the selected boxes on one vertical line.
struct AlignVertical {
    enum class Alignment { Left, Center, Right };

    std::vector<std::string> nodeIds;  // at least 2
    Alignment alignment = Alignment::Center;
    std::optional<std::string> anchorNodeId;
    friend bool operator==(const AlignVertical&, const AlignVertical&) = default;
};

struct DistributeHorizontally {
    std::vector<std::string> nodeIds;  // at least 3
    std::optional<double> gap;         // absent: computed from the span
    friend bool operator==(const DistributeHorizontally&, const DistributeHorizontally&) = default;
};

struct DistributeVertically {
    std::vector<std::string> nodeIds;  // at least 3
    std::optional<double> gap;
    friend bool operator==(const DistributeVertically&, const DistributeVertically&) = default;
};

struct CenterSelection {
    std::vector<std::string> nodeIds;  // at least 1
    std::optional<Point> center;       // absent: centre of the whole diagram
    friend bool operator==(const CenterSelection&, const CenterSelection&) = default;
};

struct LayoutSelection {
    std::vector<std::string> nodeIds;  // at least 1
    LayoutDirection direction = LayoutDirection::Right;
    std::optional<double> nodeSpacing;
    std::optional<double> layerSpacing;
    friend bool operator==(const LayoutSelection&, const LayoutSelection&) = default;
};

}  // namespace op

// In the order of the wire names below; the index of OperationBody.
enum class OperationType {
    AddNode,
    UpdateNode,
    MoveNode,
    ResizeNode,
    DeleteNode,
    AddEdge,
    UpdateEdge,
    DeleteEdge,
    AddGroup,
    UpdateGroup,
    DeleteGroup,
    SetDocumentMetadata,
    AutoLayout,
    PlaceRelative,
    AlignHorizontal,
    AlignVertical,
    DistributeHorizontally,
    DistributeVertically,
    CenterSelection,
    LayoutSelection,
};

using OperationBody =
    std::variant<op::AddNode, op::UpdateNode, op::MoveNode, op::ResizeNode, op::DeleteNode, op::AddEdge, op::UpdateEdge,
                 op::DeleteEdge, op::AddGroup, op::UpdateGroup, op::DeleteGroup, op::SetDocumentMetadata,
                 op::AutoLayout, op::PlaceRelative, op::AlignHorizontal, op::AlignVertical, op::DistributeHorizontally,
                 op::DistributeVertically, op::CenterSelection, op::LayoutSelection>;

inline constexpr std::size_t kOperationTypeCount = std::variant_size_v<OperationBody>;

// An operation: its record and the revision the sender expects the document
// to have at the start of the batch.
struct Operation {
    OperationBody body;
    std::optional<std::int64_t> expectedRevision;

    template <typename T>
    requires std::is_constructible_v<OperationBody, T&&> Operation(T&& record,
                                                                   std::optional<std::int64_t> expected = std::nullopt)
        : body(std::forward<T>(record)), expectedRevision(expected) {}

    OperationType type() const { return static_cast<OperationType>(body.index()); }

    friend bool operator==(const Operation&, const Operation&) = default;
};

// The JSON `type` names: "addNode", "updateNode", ... "layoutSelection".
std::string_view toString(OperationType type);
std::optional<OperationType> parseOperationType(std::string_view text);

// Element operations apply directly; the others are expanded first.
bool isElementOperation(OperationType type);

}  // namespace quillory
