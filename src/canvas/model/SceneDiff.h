#pragma once

// What changed between two builds of the Canvas scene, so that the canvas
// view touches only the drawing elements of entries that changed.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "canvas/model/CanvasScene.h"

namespace quillory {

// Entries compared by what they draw.
bool sameEntry(const CanvasNodeEntry& a, const CanvasNodeEntry& b);
bool sameEntry(const ConnectorEntry& a, const ConnectorEntry& b);

// The key a drawn node entry is known by: its kind and its id (a document
// node may carry an id that looks like a frame's or an anchor's).
struct NodeEntryKey {
    NodeEntryKind kind = NodeEntryKind::DiagramNode;
    std::string id;
    friend bool operator==(const NodeEntryKey&, const NodeEntryKey&) = default;
};

struct NodeEntryKeyHash {
    std::size_t operator()(const NodeEntryKey& key) const {
        return std::hash<std::string>()(key.id) * 31 + static_cast<std::size_t>(key.kind);
    }
};

inline NodeEntryKey nodeEntryKey(const CanvasNodeEntry& entry) { return {kindOf(entry), entry.id}; }

struct SceneDiff {
    std::vector<NodeEntryKey> removedNodeKeys;     // entries gone
    std::vector<std::size_t> changedNodes;         // indices into the new node list: new or changed
    std::vector<std::string> removedConnectorIds;  // connectors gone
    // Indices into the new connector list: new, changed, or with an end
    // entry that moved, was resized, appeared or went away.
    std::vector<std::size_t> changedConnectors;
    bool nodeOrderChanged = false;       // the node list's keys are not in the same order
    bool connectorOrderChanged = false;  // the connector ids are not in the same order
    // What stacks the nodes moved: their order, an entry came or went, or a
    // node's parent changed.
    bool stackingChanged = false;

    bool empty() const {
        return removedNodeKeys.empty() && changedNodes.empty() && removedConnectorIds.empty() &&
               changedConnectors.empty() && !nodeOrderChanged && !connectorOrderChanged && !stackingChanged;
    }
};

// Compares the scene drawn last with the one just built. Entries are
// matched by key (connectors by id); a later duplicate key counts as its own
// entry only through the first match, so a diff never loses an entry.
SceneDiff diffCanvasScenes(const CanvasScene& before, const CanvasScene& after);

// Brings `scene`, built from `before` with `options`, up to date with
// `after` in place, and says what changed, when the change is the usual
// shape of an edit: nodes moved, resized or restyled, with the same nodes
// in the same order and the very same edge and group records. The result
// equals building the scene anew and diffing it. Any other change gives
// nothing and leaves `scene` as it was.
std::optional<SceneDiff> updateCanvasSceneNodes(CanvasScene& scene, const Document& before, const Document& after,
                                                const CanvasSceneOptions& options);

}  // namespace quillory
