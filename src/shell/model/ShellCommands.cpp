/*
 * Turns the shell's editing commands into document operations, without applying them. The palette
 * table supplies the type, label and size from which a new node is built, so a change to a row
 * affects every shape added from it afterwards. Deletion and layout need no document either, only
 * the selected IDs or the chosen direction.
 */
#include "shell/model/ShellCommands.h"

#include <utility>

#include "document/DocumentFactory.h"

namespace quillory {

const std::array<PaletteShape, 8>& paletteShapes() {
    // Built once on the first call, so references to its entries stay valid while the program
    // runs.
    static const std::array<PaletteShape, 8> shapes{{
        {NodeType::Rectangle, "Rectangle", "\u25ad", {180, 90}},
        {NodeType::Ellipse, "Ellipse", "\u25ef", {180, 90}},
        {NodeType::Diamond, "Diamond", "\u25c7", {180, 90}},
        {NodeType::Database, "Database", "\u26c1", {180, 90}},
        {NodeType::Client, "Client", "\u25a3", {180, 90}},
        {NodeType::Server, "Server", "\u25a4", {180, 90}},
        {NodeType::Cloud, "Cloud", "\u2601", {180, 90}},
        {NodeType::Note, "Note", "\u25e9", {180, 120}},
    }};
    return shapes;
}

Operation addShapeOperation(const PaletteShape& shape, std::optional<Point> canvasCenter) {
    const Point center = canvasCenter.value_or(kDefaultCanvasCenter);
    NewNodeFields fields{std::string(shape.label)};
    fields.type = shape.type;
    fields.size = shape.size;
    // A node's position is its top left corner: a 180 by 90 shape centred on (400, 300) is placed
    // at (310, 255).
    fields.position = Point{center.x - shape.size.width / 2, center.y - shape.size.height / 2};
    return Operation(op::AddNode{newNode(fields)});
}

std::vector<Operation> deleteSelectionBatch(const std::vector<std::string>& nodeIds,
                                            const std::vector<std::string>& edgeIds) {
    std::vector<Operation> batch;
    batch.reserve(nodeIds.size() + edgeIds.size());
    // Connectors go first, so no deleteEdge in the batch comes after the removal of a node it may
    // be attached to.
    for (const std::string& id : edgeIds) batch.emplace_back(op::DeleteEdge{id});
    for (const std::string& id : nodeIds) batch.emplace_back(op::DeleteNode{id});
    return batch;
}

Operation autoLayoutOperation() {
    LayoutOptions options;
    // Only the direction is set; the other options keep the defaults of LayoutOptions.
    options.direction = LayoutDirection::Right;
    return Operation(op::AutoLayout{std::move(options)});
}

}  // namespace quillory
