/*
 * Maps operation types to their JSON names and back through one table indexed by enum value.
 */
#include "operations/Operation.h"

#include <array>

namespace quillory {

namespace {

// Must follow the order of OperationType, as the position is the only link between name and type.
constexpr std::array<std::string_view, kOperationTypeCount> kOperationTypeNames{
    "addNode",
    "updateNode",
    "moveNode",
    "resizeNode",
    "deleteNode",
    "addEdge",
    "updateEdge",
    "deleteEdge",
    "addGroup",
    "updateGroup",
    "deleteGroup",
    "setDocumentMetadata",
    "autoLayout",
    "placeRelative",
    "alignHorizontal",
    "alignVertical",
    "distributeHorizontally",
    "distributeVertically",
    "centerSelection",
    "layoutSelection",
};

}  // namespace

std::string_view toString(OperationType type) { return kOperationTypeNames[static_cast<std::size_t>(type)]; }

// Matches exactly, including case; unknown text gives nullopt.
std::optional<OperationType> parseOperationType(std::string_view text) {
    for (std::size_t i = 0; i < kOperationTypeNames.size(); ++i) {
        if (kOperationTypeNames[i] == text) return static_cast<OperationType>(i);
    }
    return std::nullopt;
}

// Relies on AutoLayout being the last element type in the enum.
bool isElementOperation(OperationType type) { return type <= OperationType::AutoLayout; }

}  // namespace quillory
