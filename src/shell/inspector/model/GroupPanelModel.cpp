/*
 * Reads one selected group into the values its panel shows and turns an edited field into an
 * UpdateGroup operation. Each change function first compares the new value with the stored one,
 * then builds a patch with just that field set. The document is only read here, and the pointer
 * inspectedGroup returns stays owned by it, so it must not outlive the group.
 */
#include "shell/inspector/model/GroupPanelModel.h"

namespace quillory {

namespace {

FieldCommit updateGroup(const DiagramGroup& group, GroupPatch patch) {
    return {op::UpdateGroup{group.id, std::move(patch)}, std::nullopt};
}

// The group's other colour is kept as it is: a style patch merges key by key.
FieldCommit styleChange(const DiagramGroup& group, const std::optional<std::string>& stored,
                        PatchField<std::string> GroupStylePatch::*key, const std::string& color) {
    // An unset colour equals no string, so choosing the very default on display still stores it,
    // and the group then stops following the theme for that colour.
    if (stored == color) return {};
    GroupStylePatch style;
    style.*key = color;
    GroupPatch patch;
    patch.style = std::move(style);
    return updateGroup(group, std::move(patch));
}

}  // namespace

GroupPanelValues groupPanelValues(const DiagramGroup& group, ResolvedTheme theme) {
    const ThemePalette& palette = themePalette(theme);
    return {group.id, group.label, colorField(group.style.fill, palette.groupFill),
            colorField(group.style.stroke, palette.groupStroke), group.nodeIds.size()};
}

const DiagramGroup* inspectedGroup(const Document& document, const std::vector<std::string>& nodeIds,
                                   const std::vector<std::string>& edgeIds, const std::vector<std::string>& groupIds) {
    // A selected node or edge takes precedence, and two or more groups give no single one to show.
    if (!nodeIds.empty() || !edgeIds.empty() || groupIds.size() != 1) return nullptr;
    for (const GroupPtr& group : document.groups) {
        if (group->id == groupIds.front()) return group.get();
    }
    return nullptr;
}

FieldCommit groupLabelChange(const DiagramGroup& group, const std::string& text) {
    if (text == group.label) return {};
    GroupPatch patch;
    patch.label = text;
    return updateGroup(group, std::move(patch));
}

FieldCommit groupFillChange(const DiagramGroup& group, const std::string& color) {
    return styleChange(group, group.style.fill, &GroupStylePatch::fill, color);
}

FieldCommit groupStrokeChange(const DiagramGroup& group, const std::string& color) {
    return styleChange(group, group.style.stroke, &GroupStylePatch::stroke, color);
}

}  // namespace quillory
