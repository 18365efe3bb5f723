#pragma once

// The batches behind arranging by hand: align and distribute the selected
// nodes (through the arrangement operations), bring them to the front or
// send them to the back of the drawing order, and group or ungroup them.
// Each is one batch, so each is one undo step, and agents see it as any
// other change.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/Document.h"
#include "operations/Operation.h"

namespace quillory {

enum class AlignEdge { Left, Centre, Right, Top, Middle, Bottom };

// The label the menus and the toolbar show, e.g. "Align left".
std::string_view alignLabel(AlignEdge edge);

// Fewest selected nodes each arrangement needs.
inline constexpr std::size_t kMinAlignNodes = 2;
inline constexpr std::size_t kMinDistributeNodes = 3;
inline constexpr std::size_t kMinGroupNodes = 2;

// One alignHorizontal or alignVertical of the selected nodes that exist, in
// selection order. Left, right, top and bottom line up on the outermost
// such edge of the selection (its anchor is the node that has it, the
// first selected among equals), so nothing moves past the selection's
// bounds; centre and middle line up on the first selected node. Empty
// with fewer than kMinAlignNodes.
std::vector<Operation> alignBatch(const Document& document, const std::vector<std::string>& nodeIds, AlignEdge edge);

// One distributeHorizontally or distributeVertically of the selected nodes
// that exist, with equal gaps across their span; empty with fewer than
// kMinDistributeNodes.
std::vector<Operation> distributeBatch(const Document& document, const std::vector<std::string>& nodeIds,
                                       bool horizontal);

// The drawing order is the document's node order, and no operation reorders
// it in place: the nodes that must come last are deleted and added again in
// one batch, with every connector that deletion takes along added back
// whole (in document order) and the groups that lose a member given their
// lists back. Nothing but the order changes. Bring to front moves the
// selected nodes after all others, send to back moves all the others after
// them; each keeps its relative order. Empty when the order would not
// change.
std::vector<Operation> bringToFrontBatch(const Document& document, const std::vector<std::string>& nodeIds);
std::vector<Operation> sendToBackBatch(const Document& document, const std::vector<std::string>& nodeIds);

// The default label of a group made by hand.
inline constexpr std::string_view kNewGroupLabel = "Group";

// One addGroup of the selected nodes that exist, in document order, under
// `groupId`; empty with fewer than kMinGroupNodes.
std::vector<Operation> groupBatch(const Document& document, const std::vector<std::string>& nodeIds,
                                  std::string groupId);

// The groups an ungroup removes: the selected ones, then every group a
// selected node belongs to, in document group order, each once.
std::vector<std::string> ungroupTargets(const Document& document, const std::vector<std::string>& nodeIds,
                                        const std::vector<std::string>& groupIds);

// A deleteGroup for each target; the members stay where they are.
std::vector<Operation> ungroupBatch(const std::vector<std::string>& groupIds);

// Deleting with groups selected takes each selected group with its
// members, as the peers do: a deleteGroup for every selected group that
// exists, then a deleteEdge for every selected connector, then a deleteNode
// for every selected node and member, each once, in that order.
std::vector<Operation> deleteWithGroupsBatch(const Document& document, const std::vector<std::string>& nodeIds,
                                             const std::vector<std::string>& edgeIds,
                                             const std::vector<std::string>& groupIds);

// The line type and direction choices of the connectors' menus, in order,
// with their labels.
const std::vector<std::pair<LineType, std::string_view>>& lineTypeChoices();
const std::vector<std::pair<EdgeDirection, std::string_view>>& directionChoices();

// An updateEdge for every selected connector that exists and differs, in
// selection order.
std::vector<Operation> lineTypeBatch(const Document& document, const std::vector<std::string>& edgeIds,
                                     LineType lineType);
std::vector<Operation> directionBatch(const Document& document, const std::vector<std::string>& edgeIds,
                                      EdgeDirection direction);

// The value every selected connector shares, or none when they differ or
// none exists: the menu checks that choice.
std::optional<LineType> sharedLineType(const Document& document, const std::vector<std::string>& edgeIds);
std::optional<EdgeDirection> sharedDirection(const Document& document, const std::vector<std::string>& edgeIds);

// The document's nodes among `nodeIds`, in selection order, each once.
std::vector<std::string> existingNodeIds(const Document& document, const std::vector<std::string>& nodeIds);

}  // namespace quillory
