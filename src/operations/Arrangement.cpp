/*
 * Turns an arrangement operation into plain element steps without changing the document it reads.
 * expandArrangement picks the handler from the record's type. The handler resolves the node IDs
 * first, so a bad selection throws before a step is built, then works on node boxes and emits one
 * MoveNode step per node it places; the layout case emits a single AutoLayout step instead.
 * Coordinates are read from the working document as it stands at the call, so steps of earlier
 * operations must be applied before this one is expanded.
 */
#include "operations/Arrangement.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <variant>

#include "operations/OperationError.h"

namespace quillory {

namespace {

// A node's rectangle, where x and y are the corner with the smallest coordinates. The y axis grows
// downwards: the bottom edge is y + h, and a box above another has the smaller y.
struct Box {
    double x, y, w, h;
};

Box boxOf(const DiagramNode& node) { return {node.position.x, node.position.y, node.size.width, node.size.height}; }

// Returns the stored record itself, not a copy, so two lookups of the same ID give the same
// address; the check for a node placed relative to itself relies on that.
const DiagramNode& lookUpNode(const Document& working, const std::string& id) {
    for (const NodePtr& node : working.nodes) {
        if (node->id == id) return *node;
    }
    throw OperationError::notFound("node", id);
}

// Repeats are rejected before any lookup, so ["a", "b", "a"] fails the same
// way whether or not a exists.
std::vector<const DiagramNode*> resolveSelection(const Document& working, const std::vector<std::string>& nodeIds) {
    // The set holds views into nodeIds, which outlives it, so no ID is copied.
    std::unordered_set<std::string_view> seen;
    for (const std::string& id : nodeIds) {
        if (!seen.insert(id).second) throw OperationError::selectionNotUnique();
    }
    // Keeps the order of nodeIds, because the default anchor is the first of them. The pointers
    // are not owning and stay good only while the working document keeps these records.
    std::vector<const DiagramNode*> selection;
    selection.reserve(nodeIds.size());
    for (const std::string& id : nodeIds) selection.push_back(&lookUpNode(working, id));
    return selection;
}

// The anchor is searched for in the selection, not in the document: with nodes a and b selected,
// the anchor "c" is reported as not found even if the document has a node c. Without an anchor ID
// the selection must not be empty.
const DiagramNode& anchorOf(const std::vector<const DiagramNode*>& selection,
                            const std::optional<std::string>& anchorNodeId) {
    if (!anchorNodeId) return *selection.front();
    for (const DiagramNode* node : selection) {
        if (node->id == *anchorNodeId) return *node;
    }
    throw OperationError::notFound("node", *anchorNodeId);
}

// The step carries no expected revision, as it stands for part of an operation and not for a
// request of its own.
Operation moveTo(const DiagramNode& node, double x, double y) { return op::MoveNode{node.id, Point{x, y}}; }

std::vector<Operation> expand(const Document& working, const op::PlaceRelative& op) {
    const DiagramNode& moved = lookUpNode(working, op.nodeId);
    const DiagramNode& reference = lookUpNode(working, op.relativeTo);
    // Compares addresses, which is enough because both references point at records stored in the
    // document.
    if (&moved == &reference) throw OperationError::placedRelativeToItself();

    const Box n = boxOf(moved);
    const Box r = boxOf(reference);
    using Position = op::PlaceRelative::Position;
    using Alignment = op::PlaceRelative::Alignment;
    // Above and below fix y by the gap and leave x to the alignment; left and right do the
    // reverse.
    const bool vertical = op.position == Position::Above || op.position == Position::Below;

    // Cross axis: where the moved box lines up along the reference's side.
    double cross = 0;
    // With a reference at x 100 of width 200 and a moved box of width 100, Start gives 100, End
    // gives 100 + 200 - 100 = 200 and Center gives 100 + 50 = 150. A moved box wider than the
    // reference overhangs it evenly on both sides when centred.
    if (vertical) {
        cross = op.alignment == Alignment::Start ? r.x
                : op.alignment == Alignment::End ? r.x + r.w - n.w
                                                 : r.x + (r.w - n.w) / 2;
    } else {
        cross = op.alignment == Alignment::Start ? r.y
                : op.alignment == Alignment::End ? r.y + r.h - n.h
                                                 : r.y + (r.h - n.h) / 2;
    }

    // The gap lies between facing edges, so the moved box's own size is subtracted only above and
    // left. With a reference at x 100 of width 200 and a gap of 80, RightOf puts the box at x 380.
    switch (op.position) {
        case Position::Above: return {moveTo(moved, cross, r.y - n.h - op.gap)};
        case Position::Below: return {moveTo(moved, cross, r.y + r.h + op.gap)};
        case Position::LeftOf: return {moveTo(moved, r.x - n.w - op.gap, cross)};
        case Position::RightOf: return {moveTo(moved, r.x + r.w + op.gap, cross)};
    }
    // Reached only by an enum value outside the four positions.
    throw std::logic_error("unknown relative position");
}

// Computes one y line from the anchor and brings the matching edge or middle of each box onto it,
// leaving x alone. An anchor at y 100 of height 50 gives a Center line of 125, so a box of height
// 30 moves to y 110. The anchor gets a step too, to the place it already has.
std::vector<Operation> expand(const Document& working, const op::AlignHorizontal& op) {
    const auto selection = resolveSelection(working, op.nodeIds);
    const Box anchor = boxOf(anchorOf(selection, op.anchorNodeId));
    using Alignment = op::AlignHorizontal::Alignment;
    const double line = op.alignment == Alignment::Top      ? anchor.y
                        : op.alignment == Alignment::Bottom ? anchor.y + anchor.h
                                                            : anchor.y + anchor.h / 2;
    std::vector<Operation> steps;
    for (const DiagramNode* node : selection) {
        const double h = node->size.height;
        const double y = op.alignment == Alignment::Top      ? line
                         : op.alignment == Alignment::Bottom ? line - h
                                                             : line - h / 2;
        steps.push_back(moveTo(*node, node->position.x, y));
    }
    return steps;
}

// The same scheme as horizontal alignment with the axes swapped: the line is an x coordinate,
// widths replace heights and y is kept.
std::vector<Operation> expand(const Document& working, const op::AlignVertical& op) {
    const auto selection = resolveSelection(working, op.nodeIds);
    const Box anchor = boxOf(anchorOf(selection, op.anchorNodeId));
    using Alignment = op::AlignVertical::Alignment;
    const double line = op.alignment == Alignment::Left    ? anchor.x
                        : op.alignment == Alignment::Right ? anchor.x + anchor.w
                                                           : anchor.x + anchor.w / 2;
    std::vector<Operation> steps;
    for (const DiagramNode* node : selection) {
        const double w = node->size.width;
        const double x = op.alignment == Alignment::Left    ? line
                         : op.alignment == Alignment::Right ? line - w
                                                            : line - w / 2;
        steps.push_back(moveTo(*node, x, node->position.y));
    }
    return steps;
}

// Spreads the selection along one axis. Nodes at the same coordinate are
// ordered by ID in Unicode code point order (byte order of the UTF-8 text):
// a fixed, locale-independent collation, so the same batch gives the same
// result on every machine whatever its language settings.
std::vector<Operation> distribute(const Document& working, const std::vector<std::string>& nodeIds,
                                  const std::optional<double>& gap, bool horizontal) {
    auto selection = resolveSelection(working, nodeIds);
    auto start = [horizontal](const DiagramNode* node) { return horizontal ? node->position.x : node->position.y; };
    auto extent = [horizontal](const DiagramNode* node) { return horizontal ? node->size.width : node->size.height; };
    // IDs in a resolved selection are distinct, so this order has no ties and the result does not
    // depend on the order in which the nodes were selected.
    std::sort(selection.begin(), selection.end(), [&](const DiagramNode* a, const DiagramNode* b) {
        if (start(a) != start(b)) return start(a) < start(b);
        return a->id < b->id;
    });

    const double first = start(selection.front());
    double end = first;
    double total = 0;
    for (const DiagramNode* node : selection) {
        // The furthest edge need not belong to the last node: a long box that starts early can
        // reach beyond it.
        end = std::max(end, start(node) + extent(node));
        total += extent(node);
    }
    const auto count = static_cast<double>(selection.size());
    // There is one gap fewer than there are nodes. Boxes of width 100 at x 0, 150 and 500 span 600
    // and fill 300, so the spacing is 300 / 2 = 150 and they land at 0, 250 and 500. If the boxes
    // need more room than the span, the spacing is 0 and the row grows past its old end. A given
    // gap is used as it is.
    const double spacing = gap ? *gap : std::max(0.0, (end - first - total) / (count - 1));

    std::vector<Operation> steps;
    // The first node keeps its coordinate; the others follow from the sizes before them.
    double cursor = first;
    for (const DiagramNode* node : selection) {
        steps.push_back(horizontal ? moveTo(*node, cursor, node->position.y) : moveTo(*node, node->position.x, cursor));
        cursor += extent(node) + spacing;
    }
    return steps;
}

struct Bounds {
    double minX, minY, maxX, maxY;
    Point center() const { return {(minX + maxX) / 2, (minY + maxY) / 2}; }
};

// `project` turns a range element into a node, so one loop serves both the raw pointers of a
// selection and the shared pointers of the document. An empty range gives a box of zeros, whose
// centre is the origin.
template <typename Range, typename Project>
Bounds boundsOf(const Range& nodes, Project project) {
    Bounds bounds{0, 0, 0, 0};
    bool first = true;
    for (const auto& entry : nodes) {
        const Box b = boxOf(project(entry));
        // The first box seeds the bounds. Starting from the zeros would pull the origin in: a lone
        // box from 100 to 200 would seem to start at 0.
        if (first) {
            bounds = {b.x, b.y, b.x + b.w, b.y + b.h};
            first = false;
            continue;
        }
        bounds.minX = std::min(bounds.minX, b.x);
        bounds.minY = std::min(bounds.minY, b.y);
        bounds.maxX = std::max(bounds.maxX, b.x + b.w);
        bounds.maxY = std::max(bounds.maxY, b.y + b.h);
    }
    return bounds;
}

// Moves the selection as one block: the nodes share a single offset, so the distances between them
// stay the same.
std::vector<Operation> expand(const Document& working, const op::CenterSelection& op) {
    const auto selection = resolveSelection(working, op.nodeIds);
    const Point from =
        boundsOf(selection, [](const DiagramNode* node) -> const DiagramNode& { return *node; }).center();
    // The default target is the centre of all nodes, the selected ones included, at their
    // positions before the move.
    const Point to =
        op.center ? *op.center
                  : boundsOf(working.nodes, [](const NodePtr& node) -> const DiagramNode& { return *node; }).center();
    const double dx = to.x - from.x;
    const double dy = to.y - from.y;
    std::vector<Operation> steps;
    for (const DiagramNode* node : selection)
        steps.push_back(moveTo(*node, node->position.x + dx, node->position.y + dy));
    return steps;
}

std::vector<Operation> expand(const Document& working, const op::LayoutSelection& op) {
    // The selection is resolved only for its checks: the layout does the rest.
    resolveSelection(working, op.nodeIds);
    LayoutOptions options;
    options.direction = op.direction;
    options.nodeSpacing = op.nodeSpacing;
    options.layerSpacing = op.layerSpacing;
    options.nodeIds = op.nodeIds;
    return {op::AutoLayout{std::move(options)}};
}

}  // namespace

// The two distribute records are matched first because they share one function that takes the axis
// as a flag; the other arrangements go to their `expand` overload.
std::vector<Operation> expandArrangement(const Document& working, const Operation& operation) {
    return std::visit(
        [&](const auto& record) -> std::vector<Operation> {
            using T = std::decay_t<decltype(record)>;
            if constexpr (std::is_same_v<T, op::DistributeHorizontally>) {
                return distribute(working, record.nodeIds, record.gap, true);
            } else if constexpr (std::is_same_v<T, op::DistributeVertically>) {
                return distribute(working, record.nodeIds, record.gap, false);
            } else if constexpr (std::is_same_v<T, op::PlaceRelative> || std::is_same_v<T, op::AlignHorizontal> ||
                                 std::is_same_v<T, op::AlignVertical> || std::is_same_v<T, op::CenterSelection> ||
                                 std::is_same_v<T, op::LayoutSelection>) {
                return expand(working, record);
            } else {
                // An element operation ends here, so callers must sort those out first, for which
                // isElementOperation serves.
                throw std::logic_error("not an arrangement operation");
            }
        },
        operation.body);
}

}  // namespace quillory
