/*
 * Answers membership by a linear scan over three id lists, and swaps all three in before
 * notifying, so an observer that reads the model sees the new selection.
 */
#include "session/SelectionModel.h"

#include <algorithm>
#include <utility>

namespace quillory {

bool SelectionModel::containsNode(std::string_view id) const {
    return std::find(nodeIds_.begin(), nodeIds_.end(), id) != nodeIds_.end();
}

bool SelectionModel::containsEdge(std::string_view id) const {
    return std::find(edgeIds_.begin(), edgeIds_.end(), id) != edgeIds_.end();
}

bool SelectionModel::containsGroup(std::string_view id) const {
    return std::find(groupIds_.begin(), groupIds_.end(), id) != groupIds_.end();
}

bool SelectionModel::set(std::vector<std::string> nodeIds, std::vector<std::string> edgeIds,
                         std::vector<std::string> groupIds) {
    // Order counts: {a, b} replaced by {b, a} notifies, while setting {a, b} again returns false.
    if (nodeIds == nodeIds_ && edgeIds == edgeIds_ && groupIds == groupIds_) return false;
    nodeIds_ = std::move(nodeIds);
    edgeIds_ = std::move(edgeIds);
    groupIds_ = std::move(groupIds);
    observers_.notify();
    return true;
}

}  // namespace quillory
