#pragma once

// Several nodes (or connectors) in the inspector at once: each field shows
// the value they all share, or is mixed where their values differ, and a
// change of a field applies to every one of them in one batch.

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "shell/inspector/model/InspectorChanges.h"
#include "shell/inspector/model/InspectorPanels.h"

namespace quillory {

// What a mixed field shows in place of a value.
inline constexpr std::string_view kMixedPlaceholder = "Mixed";

// The value every one of `values` has, or nothing when they differ (or
// there are none).
std::optional<std::string> sharedValue(const std::vector<std::string>& values);

// The fields of several selected elements, by their captions ("Label",
// "Fill", ...), that are mixed.
using MixedFields = std::set<std::string, std::less<>>;

// What the node panel shows for the selected nodes: the first one's values,
// with its id replaced by the count ("3 nodes") when there are several, the
// corner radius and stacked databases only when every node has them, and
// the fields whose values differ.
struct NodeSelectionValues {
    NodePanelValues shown;
    MixedFields mixed;
    friend bool operator==(const NodeSelectionValues&, const NodeSelectionValues&) = default;
};
// `each` must not be empty.
NodeSelectionValues nodeSelectionValues(const std::vector<NodePanelValues>& each);

// The same for the connector panel ("2 connections").
struct ConnectorSelectionValues {
    ConnectorPanelValues shown;
    MixedFields mixed;
    friend bool operator==(const ConnectorSelectionValues&, const ConnectorSelectionValues&) = default;
};
ConnectorSelectionValues connectorSelectionValues(const std::vector<ConnectorPanelValues>& each);

// What one field change commits for all the selected elements: every
// element's operation in selection order, as one batch; the first
// rejection instead, when any element's change is rejected.
struct SelectionCommit {
    std::vector<Operation> operations;
    std::optional<std::string> rejection;

    bool commitsNothing() const { return operations.empty() && !rejection; }
    friend bool operator==(const SelectionCommit&, const SelectionCommit&) = default;
};
SelectionCommit selectionCommit(const std::vector<FieldCommit>& each);

}  // namespace quillory
