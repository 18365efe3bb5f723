#pragma once

// Dropping a dragged connector end: the drop-target highlight while it moves
// and the patch committed when it is released.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "canvas/model/CanvasScene.h"
#include "canvas/model/DropTarget.h"
#include "document/Document.h"
#include "operations/Operation.h"

namespace quillory {

enum class ConnectorEndName { Source, Target };

// "source" or "target".
std::string_view toString(ConnectorEndName end);
std::optional<ConnectorEndName> parseConnectorEndName(std::string_view text);

// The node and side to highlight while an end is dragged to `pointer`; none
// over empty canvas (or with no pointer, when the drag has ended).
struct DropHighlight {
    std::string nodeId;
    HandleSide side = HandleSide::Top;
    friend bool operator==(const DropHighlight&, const DropHighlight&) = default;
};
std::optional<DropHighlight> dropHighlight(const Document& document, const std::optional<Point>& pointer);

// Marks the receiving side on the diagram node entries: `endpointDropHandle`
// set to the side's name on the highlighted node and cleared on every other
// one; group frames and anchors are left alone.
void showDropHighlight(std::vector<CanvasNodeEntry>& entries, const std::optional<DropHighlight>& highlight);

// The batch a dropped end commits: one `updateEdge` for `edgeId` whose patch
// sets that end's node and handle from the drop target of `point` (both
// cleared when it lies on no node) and its point to `point` itself, exactly
// where the pointer let go: ends are not snapped to the grid. A drop back
// where the end started commits the same patch. An edge id the document
// lacks is still committed, so the store's own message reaches the status
// line; a point that is not finite commits nothing.
std::vector<Operation> connectorEndOperations(const Document& document, std::string_view edgeId, ConnectorEndName end,
                                              Point point);

}  // namespace quillory
