/*
 * Compares two scenes and reports which entries are new, changed or gone. When both hold the same
 * keys in the same order, entries are compared position by position; otherwise lookup tables over
 * both scenes are built first. Either way nodes are handled before connectors or looked up by id
 * for them, because a connector also counts as changed when the entry at one of its ends moved.
 * The tables hold views and pointers into the scenes, so neither scene may be modified during a
 * comparison.
 */
#include "canvas/model/SceneDiff.h"

#include <algorithm>
#include <unordered_map>

namespace quillory {

namespace {

// Only the fields listed here count. A new field that affects drawing has to be added, or a change
// to it alone is not reported.
bool sameData(const DiagramNodeEntryData& a, const DiagramNodeEntryData& b) {
    return a.label == b.label && a.nodeType == b.nodeType && a.description == b.description &&
           a.cornerRadius == b.cornerRadius && a.databaseStackCount == b.databaseStackCount &&
           a.style.fill == b.style.fill && a.style.stroke == b.style.stroke && a.style.textColor == b.style.textColor &&
           a.style.strokeWidth == b.style.strokeWidth && a.style.fontSize == b.style.fontSize &&
           a.endpointDropHandle == b.endpointDropHandle;
}

bool sameData(const GroupFrameEntryData& a, const GroupFrameEntryData& b) {
    return a.label == b.label && a.fill == b.fill && a.stroke == b.stroke;
}

bool sameData(const FreeEndpointEntryData& a, const FreeEndpointEntryData& b) { return a.endpoint == b.endpoint; }

bool sameData(const NodeEntryData& a, const NodeEntryData& b) {
    // This has to come first: std::get below throws when `b` holds another alternative than `a`.
    if (a.index() != b.index()) return false;
    return std::visit(
        [&b](const auto& left) {
            using Data = std::decay_t<decltype(left)>;
            // The overload is picked by the type `a` holds, so each alternative of the variant
            // needs a sameData of its own.
            return sameData(left, std::get<Data>(b));
        },
        a);
}

bool sameMarker(const std::optional<ArrowMarker>& a, const std::optional<ArrowMarker>& b) {
    // Two missing markers are equal, and one missing marker differs from a set one. Once both
    // sides agree on has_value, a set `a` means `b` can be read too.
    return a.has_value() == b.has_value() && (!a || a->color == b->color);
}

// Where a node entry lies: what a connector attached to it depends on.
bool sameBox(const CanvasNodeEntry& a, const CanvasNodeEntry& b) {
    return a.position == b.position && a.width == b.width && a.height == b.height;
}

// A node entry's key without building the string.
struct EntryKey {
    // The views borrow the entry's text, so a key must not outlive the scene it was taken from.
    std::string_view type;
    std::string_view id;
    friend bool operator==(const EntryKey&, const EntryKey&) = default;
};

struct EntryKeyHash {
    std::size_t operator()(const EntryKey& key) const {
        const std::hash<std::string_view> hash;
        // Mixing in the type usually keeps entries that share an id but differ in kind apart;
        // equality still decides when hashes collide.
        return hash(key.id) * 31 + hash(key.type);
    }
};

EntryKey keyOf(const CanvasNodeEntry& entry) { return {entry.type, entry.id}; }

}  // namespace

// The box is part of the comparison, so a node that merely moved is a changed entry.
bool sameEntry(const CanvasNodeEntry& a, const CanvasNodeEntry& b) {
    return a.id == b.id && a.type == b.type && sameBox(a, b) && a.style.width == b.style.width &&
           a.style.height == b.style.height && a.style.pointerEventsNone == b.style.pointerEventsNone &&
           a.style.zIndex == b.style.zIndex && a.draggable == b.draggable && a.selectable == b.selectable &&
           a.connectable == b.connectable && a.deletable == b.deletable && a.zIndex == b.zIndex &&
           a.parentId == b.parentId && a.selected == b.selected && sameData(a.data, b.data);
}

// Looks at the connector's own fields alone. A moved end node does not show here, which is why
// both diff paths check the ends separately.
bool sameEntry(const ConnectorEntry& a, const ConnectorEntry& b) {
    return a.id == b.id && a.source == b.source && a.target == b.target && a.sourceHandle == b.sourceHandle &&
           a.targetHandle == b.targetHandle && a.label == b.label && a.type == b.type &&
           a.data.lineType == b.data.lineType && a.data.controlPoints == b.data.controlPoints &&
           a.data.editable == b.data.editable && a.data.placed == b.data.placed && a.reconnectable == b.reconnectable &&
           sameMarker(a.markerStart, b.markerStart) && sameMarker(a.markerEnd, b.markerEnd) &&
           a.style.stroke == b.style.stroke && a.style.strokeWidth == b.style.strokeWidth &&
           a.style.strokeDasharray == b.style.strokeDasharray && a.labelStyle.fill == b.labelStyle.fill &&
           a.labelStyle.fontSize == b.labelStyle.fontSize && a.labelBgStyle.fill == b.labelBgStyle.fill &&
           a.labelBgStyle.fillOpacity == b.labelBgStyle.fillOpacity && a.labelBgPadding == b.labelBgPadding &&
           a.labelBgBorderRadius == b.labelBgBorderRadius && a.selected == b.selected;
}

namespace {

bool sameKeys(const CanvasScene& before, const CanvasScene& after) {
    // Equal counts are what let the loops below index both lists with the same `i`.
    if (before.nodes.size() != after.nodes.size() || before.connectors.size() != after.connectors.size()) {
        return false;
    }
    for (std::size_t i = 0; i < after.nodes.size(); ++i) {
        if (keyOf(before.nodes[i]) != keyOf(after.nodes[i])) return false;
    }
    for (std::size_t i = 0; i < after.connectors.size(); ++i) {
        if (before.connectors[i].id != after.connectors[i].id) return false;
    }
    return true;
}

// The common case of an edit: the same entries in the same order, a few of
// them changed. Entries are compared in place and only the ends that moved
// are looked up, so no table of the whole scene is built.
SceneDiff diffAligned(const CanvasScene& before, const CanvasScene& after) {
    SceneDiff diff;
    std::vector<std::string_view> movedEnds;
    for (std::size_t i = 0; i < after.nodes.size(); ++i) {
        const CanvasNodeEntry& old = before.nodes[i];
        const CanvasNodeEntry& entry = after.nodes[i];
        if (sameEntry(old, entry)) continue;
        diff.changedNodes.push_back(i);
        // Keys and order already match on this path, so a new parent is the one thing left here
        // that sets the stacking flag.
        if (old.parentId != entry.parentId) diff.stackingChanged = true;
        // A node that was only restyled is not added, so connectors attached to it are not listed
        // on its account.
        if (!sameBox(old, entry)) movedEnds.push_back(entry.id);
    }
    // binary_search needs the ids sorted. Entries of different types may share an id, and unique
    // drops such repeats.
    std::sort(movedEnds.begin(), movedEnds.end());
    movedEnds.erase(std::unique(movedEnds.begin(), movedEnds.end()), movedEnds.end());
    const auto moved = [&movedEnds](const std::string& id) {
        return std::binary_search(movedEnds.begin(), movedEnds.end(), std::string_view(id));
    };
    for (std::size_t i = 0; i < after.connectors.size(); ++i) {
        const ConnectorEntry& entry = after.connectors[i];
        // If connector A to B is unchanged but B moved, its index is still listed, since its route
        // depends on where B lies.
        if (!sameEntry(before.connectors[i], entry) ||
            (!movedEnds.empty() && (moved(entry.source) || moved(entry.target)))) {
            diff.changedConnectors.push_back(i);
        }
    }
    return diff;
}

}  // namespace

SceneDiff diffCanvasScenes(const CanvasScene& before, const CanvasScene& after) {
    if (sameKeys(before, after)) return diffAligned(before, after);
    SceneDiff diff;

    std::unordered_map<EntryKey, const CanvasNodeEntry*, EntryKeyHash> oldNodes;
    oldNodes.reserve(before.nodes.size());
    // emplace keeps the first entry when a key occurs twice, so later duplicates are compared with
    // that first one.
    for (const auto& entry : before.nodes) oldNodes.emplace(keyOf(entry), &entry);

    // Ends are looked up by id alone, the way connectors name them; the first
    // entry with the id wins, in both scenes alike.
    std::unordered_map<std::string_view, const CanvasNodeEntry*> oldEnds;
    std::unordered_map<std::string_view, const CanvasNodeEntry*> newEnds;
    oldEnds.reserve(before.nodes.size());
    newEnds.reserve(after.nodes.size());
    for (const auto& entry : before.nodes) oldEnds.emplace(entry.id, &entry);
    for (const auto& entry : after.nodes) newEnds.emplace(entry.id, &entry);

    std::unordered_map<EntryKey, bool, EntryKeyHash> seen;
    seen.reserve(after.nodes.size());
    for (std::size_t i = 0; i < after.nodes.size(); ++i) {
        const CanvasNodeEntry& entry = after.nodes[i];
        const EntryKey key = keyOf(entry);
        // The bound is tested before before.nodes[i] is read. Going from [A, B] to [A, C, B],
        // index 1 holds C where B was, so the flag is set there.
        if (!diff.nodeOrderChanged && (i >= before.nodes.size() || keyOf(before.nodes[i]) != key)) {
            diff.nodeOrderChanged = true;
        }
        const auto it = oldNodes.find(key);
        if (it == oldNodes.end()) {
            diff.changedNodes.push_back(i);
            diff.stackingChanged = true;
        } else if (!sameEntry(*it->second, entry)) {
            diff.changedNodes.push_back(i);
            if (it->second->parentId != entry.parentId) diff.stackingChanged = true;
        }
        seen.emplace(key, true);
    }
    // Catches entries cut from the tail: from [A, B, C] to [A, B] the loop above sees no
    // difference in order.
    if (before.nodes.size() != after.nodes.size()) diff.nodeOrderChanged = true;
    for (const auto& entry : before.nodes) {
        if (!seen.contains(keyOf(entry))) diff.removedNodeKeys.push_back(nodeEntryKey(entry));
    }
    if (diff.nodeOrderChanged || !diff.removedNodeKeys.empty()) diff.stackingChanged = true;

    std::unordered_map<std::string_view, const ConnectorEntry*> oldConnectors;
    oldConnectors.reserve(before.connectors.size());
    for (const auto& entry : before.connectors) oldConnectors.emplace(entry.id, &entry);
    const auto endMoved = [&](const std::string& endId) {
        const auto oldEnd = oldEnds.find(endId);
        const auto newEnd = newEnds.find(endId);
        // An end present in just one of the scenes counts as moved. Past this line it is found in
        // both or in neither, so checking oldEnd is enough before both are dereferenced.
        if ((oldEnd == oldEnds.end()) != (newEnd == newEnds.end())) return true;
        return oldEnd != oldEnds.end() && !sameBox(*oldEnd->second, *newEnd->second);
    };
    std::unordered_map<std::string_view, bool> seenConnectors;
    seenConnectors.reserve(after.connectors.size());
    for (std::size_t i = 0; i < after.connectors.size(); ++i) {
        const ConnectorEntry& entry = after.connectors[i];
        if (!diff.connectorOrderChanged && (i >= before.connectors.size() || before.connectors[i].id != entry.id)) {
            diff.connectorOrderChanged = true;
        }
        const auto it = oldConnectors.find(entry.id);
        // The find result is tested first because the next operand dereferences it. A connector
        // that is new is listed without its ends being looked up.
        if (it == oldConnectors.end() || !sameEntry(*it->second, entry) || endMoved(entry.source) ||
            endMoved(entry.target)) {
            diff.changedConnectors.push_back(i);
        }
        seenConnectors.emplace(entry.id, true);
    }
    if (before.connectors.size() != after.connectors.size()) diff.connectorOrderChanged = true;
    // Walks the old list, so removed ids come out in the old drawing order.
    for (const auto& entry : before.connectors) {
        if (!seenConnectors.contains(entry.id)) diff.removedConnectorIds.push_back(entry.id);
    }
    return diff;
}

}  // namespace quillory
