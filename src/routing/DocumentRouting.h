#pragma once

// The routing input of a document as stored: node boxes at their stored
// positions, one connector per drawable edge. For tools, benchmarks and
// tests; the canvas passes what it draws instead.

#include <functional>
#include <optional>
#include <vector>

#include "document/Document.h"
#include "routing/ConnectorRouter.h"

namespace quillory::routing {

struct DocumentRouting {
    RoutingInput input;
    // The document edge of each connector. Edges with an end that names no
    // node and has no point, or with a stored side that names no side, are
    // not drawn and have no connector.
    std::vector<std::size_t> edgeIndex;
};

// `labelSize` gives the chip of an edge that shows a label (nothing for none).
DocumentRouting routingInput(const Document& document,
                             const std::function<std::optional<Size>(const DiagramEdge&)>& labelSize = {});

// The stored side, read: a trailing "-source" or "-target" is dropped.
std::optional<Side> readStoredSide(const std::string& stored);

}  // namespace quillory::routing
