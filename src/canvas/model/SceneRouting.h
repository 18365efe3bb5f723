#pragma once

// The scene's connector routes: the routing input read off what the scene
// draws (diagram nodes as drawn, connectors between drawn ends with their
// label chips), the routes found for it, and how a route shows in a
// connector entry. Kept with the scene, so that a change reroutes only the
// connectors it touches.

#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "document/Document.h"
#include "routing/ConnectorRouter.h"

namespace quillory {

struct CanvasNodeEntry;
struct CanvasScene;
struct ConnectorEntry;

// The size of a connector's label chip (text plus padding) for its text and
// font size.
using LabelChipMeasure = std::function<Size(std::string_view text, double fontSize)>;

// A measure without fonts, for scenes built where no font is at hand: about
// the width of the canvas's sans-serif letters, one line per line break.
Size estimatedLabelChip(std::string_view text, double fontSize);

inline constexpr std::size_t kNotRouted = std::numeric_limits<std::size_t>::max();

struct SceneRouting {
    routing::RoutingInput input;
    routing::RoutingResult result;
    // The routing connector of every scene connector (kNotRouted for one
    // whose ends the scene does not draw); routing nodes are the document's
    // nodes, in document order.
    std::vector<std::size_t> connectorOf;
    // Routing connectors drawn by their plain step paths for now (a draft,
    // made while a gesture moves nodes): the next routing from this one
    // routes them again. Ascending.
    std::vector<std::size_t> drafted;
};

// The routes of the connectors of `scene`, built from `document` (entries
// with their plain sides, not yet placed). Routes depend on the routes
// before them, since a node move reroutes only the connectors near it and
// keeps the rest: so that every view of a drawing (the canvas, exports, the
// review) draws the same routes, they all take them from one memo of the
// latest routings. A document routed before gets those routes again; one
// whose nodes changed in place from `previous` (the routing of a document
// with the same edge records and node ids in the same order), or else from
// one routed before, reroutes from it only the connectors near the nodes
// that moved; any other is routed afresh. `remember` false keeps the
// routes out of the memo (a drawing only tried, never shown). `draft` true
// (with `previous`): the connectors a move reroutes are drawn by their plain
// step paths instead of being routed, and the routing stays out of the memo.
// Safe to call from any thread.
std::shared_ptr<const SceneRouting> sceneRouting(const Document& document, const CanvasScene& scene,
                                                 const LabelChipMeasure& measure,
                                                 std::shared_ptr<const SceneRouting> previous = nullptr,
                                                 bool remember = true, bool draft = false);

// The scene connectors whose routes differ between two routings of the
// same connectors, ascending; every routed one when `before` is null.
std::vector<std::size_t> changedRoutes(const SceneRouting* before, const SceneRouting& after);

// Shows `route` in `entry`, built with its plain sides: a routed connector
// takes the route's points and sides, its ends at the nodes `source` and
// `target` (the scene entries of its end nodes, null for a free end) moved
// from their ports onto the nodes' drawn outlines; a step one keeps its
// sides and path, its label at the route's label centre; a fixed one is
// drawn by its own line type and bends.
void placeRoute(ConnectorEntry& entry, const routing::ConnectorRoute& route, const CanvasNodeEntry* source,
                const CanvasNodeEntry* target);

}  // namespace quillory
