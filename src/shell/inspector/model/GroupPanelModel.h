#pragma once

// The inspector's group panel as values and changes: the one selected
// group's label, fill and outline colours, and the operation each change of
// a field commits.

#include <cstddef>
#include <string>
#include <vector>

#include "canvas/model/ThemePalette.h"
#include "document/Document.h"
#include "shell/inspector/model/InspectorChanges.h"
#include "shell/inspector/model/InspectorFields.h"

namespace quillory {

inline constexpr std::string_view kGroupHeading = "Group";

struct GroupPanelValues {
    std::string id;
    std::string label;
    // The colours shown, the frame's default in `theme` when none is stored.
    ColorField fill;
    ColorField stroke;
    std::size_t memberCount = 0;
    friend bool operator==(const GroupPanelValues&, const GroupPanelValues&) = default;
};

GroupPanelValues groupPanelValues(const DiagramGroup& group, ResolvedTheme theme);

// The group the panel shows: the one selected group when nothing else is
// selected and it exists; else none.
const DiagramGroup* inspectedGroup(const Document& document, const std::vector<std::string>& nodeIds,
                                   const std::vector<std::string>& edgeIds, const std::vector<std::string>& groupIds);

// One updateGroup, or nothing when the value is the stored one.
FieldCommit groupLabelChange(const DiagramGroup& group, const std::string& text);
FieldCommit groupFillChange(const DiagramGroup& group, const std::string& color);
FieldCommit groupStrokeChange(const DiagramGroup& group, const std::string& color);

}  // namespace quillory
