#pragma once

// What the clipboard carries of a diagram, as pure rules: the part of a
// document a copy takes, and the batch a paste adds, with fresh ids,
// connectors re-linked inside the fragment and the whole moved to where it
// lands. The fragment is a complete document of its own, so what another
// process put on the clipboard is read and validated like any diagram file.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/Document.h"
#include "operations/Operation.h"

namespace quillory {

// The clipboard format the fragment travels under.
inline constexpr char kFragmentMimeType[] = "application/x-quillory-fragment+json";

// A paste without a pointer over the canvas lands this far right and down
// of the originals, further in steps of it while that place is taken.
inline constexpr double kPasteOffset = 20;

// The selection as a document: the selected nodes (internal ids and ids the
// document does not hold left out), the connectors among them (every
// connector whose two ends are selected nodes, and every selected one whose
// attached ends all are), and the groups whose members are all selected.
// Document order is kept, so the pasted copy stacks as the original did. A
// parent outside the fragment is dropped. The document's id, title, times
// and appearance are kept; revision 0, no viewport, no metadata.
Document copiedFragment(const Document& document, const std::vector<std::string>& nodeIds,
                        const std::vector<std::string>& edgeIds);

bool emptyFragment(const Document& fragment);

// The batch a cut commits after the copy: the fragment's groups, then the
// selected connectors, then the selected nodes (their other connectors go
// with them). A node that stays behind names no cut node as its parent
// any more, so the cut never leaves a dangling parent.
std::vector<Operation> cutBatch(const Document& document, const Document& fragment,
                                const std::vector<std::string>& nodeIds, const std::vector<std::string>& edgeIds);

// Makes a fresh id with the prefix ("node", "edge", "group").
using IdMaker = std::function<std::string(std::string_view prefix)>;

struct PastedFragment {
    std::vector<Operation> batch;  // addNode..., addEdge..., addGroup...
    // The new ids, to select what was pasted.
    std::vector<std::string> nodeIds;
    std::vector<std::string> edgeIds;
};

// The batch that adds `fragment` to `target`. With a pointer the middle of
// the fragment's nodes (of its connectors' points when it has no node) lands
// on it, moved by whole grid steps so the copy stays on the grid as the
// originals were. Without one it lands kPasteOffset right and down of the
// originals, or the first multiple of that at which no pasted node sits
// exactly where a node of `target` does, so repeated pastes cascade.
// Every element gets an id from `makeId` that `target` does not hold.
PastedFragment pasteFragment(const Document& fragment, const Document& target, std::optional<Point> pointer,
                             const IdMaker& makeId);

}  // namespace quillory
