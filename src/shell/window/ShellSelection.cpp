/*
 * Updates both id lists before emitting, so listeners see a matching pair and get one signal for
 * both; clearing an empty selection stays silent.
 */
#include "shell/window/ShellSelection.h"

#include <utility>

namespace quillory {

void ShellSelection::setSelection(std::vector<std::string> nodeIds, std::vector<std::string> edgeIds) {
    bool changed = false;
    if (nodeIds != nodeIds_) {
        nodeIds_ = std::move(nodeIds);
        changed = true;
    }
    if (edgeIds != edgeIds_) {
        edgeIds_ = std::move(edgeIds);
        changed = true;
    }
    if (changed) Q_EMIT selectionChanged();
}

void ShellSelection::clear() { setSelection({}, {}); }

}  // namespace quillory
