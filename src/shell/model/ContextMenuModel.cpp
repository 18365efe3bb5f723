/*
 * Turns the counts and flags of a MenuInputs into an ordered list of entries, and gives a command
 * its menu text and object name. The target alone fixes which entries appear and in what order;
 * the counts and flags only decide which of them are enabled, so an unusable command stays in the
 * list, disabled. Entries are appended through two lambdas that share one pending separator flag,
 * so the order of the calls is the order of the menu.
 */
#include "shell/model/ContextMenuModel.h"

#include "shell/model/ArrangeCommands.h"

namespace quillory {

// The align texts come from alignLabel, so a change of wording there reaches this menu too. The
// switch has no default, which lets a compiler that checks enum switches point out a command added
// without a label.
std::string_view editCommandLabel(EditCommand command) {
    switch (command) {
        case EditCommand::Cut: return "Cut";
        case EditCommand::Copy: return "Copy";
        case EditCommand::Paste: return "Paste";
        case EditCommand::Duplicate: return "Duplicate";
        case EditCommand::Delete: return "Delete";
        case EditCommand::EditLabel: return "Edit label";
        case EditCommand::BringToFront: return "Bring to front";
        case EditCommand::SendToBack: return "Send to back";
        case EditCommand::Group: return "Group";
        case EditCommand::Ungroup: return "Ungroup";
        case EditCommand::AlignLeft: return alignLabel(AlignEdge::Left);
        case EditCommand::AlignCentre: return alignLabel(AlignEdge::Centre);
        case EditCommand::AlignRight: return alignLabel(AlignEdge::Right);
        case EditCommand::AlignTop: return alignLabel(AlignEdge::Top);
        case EditCommand::AlignMiddle: return alignLabel(AlignEdge::Middle);
        case EditCommand::AlignBottom: return alignLabel(AlignEdge::Bottom);
        case EditCommand::DistributeHorizontally: return "Distribute horizontally";
        case EditCommand::DistributeVertically: return "Distribute vertically";
        case EditCommand::LineType: return "Line type";
        case EditCommand::Direction: return "Direction";
        case EditCommand::SelectAll: return "Select all";
    }
    // Reached only with a value outside the enumerators, for instance one cast from a number.
    return "";
}

// The names are spelled out rather than built from the labels, so rewording a label leaves them
// unchanged.
std::string_view editCommandObjectName(EditCommand command) {
    switch (command) {
        case EditCommand::Cut: return "actionCut";
        case EditCommand::Copy: return "actionCopy";
        case EditCommand::Paste: return "actionPaste";
        case EditCommand::Duplicate: return "actionDuplicate";
        case EditCommand::Delete: return "actionDelete";
        case EditCommand::EditLabel: return "actionEditLabel";
        case EditCommand::BringToFront: return "actionBringToFront";
        case EditCommand::SendToBack: return "actionSendToBack";
        case EditCommand::Group: return "actionGroup";
        case EditCommand::Ungroup: return "actionUngroup";
        case EditCommand::AlignLeft: return "actionAlignLeft";
        case EditCommand::AlignCentre: return "actionAlignCentre";
        case EditCommand::AlignRight: return "actionAlignRight";
        case EditCommand::AlignTop: return "actionAlignTop";
        case EditCommand::AlignMiddle: return "actionAlignMiddle";
        case EditCommand::AlignBottom: return "actionAlignBottom";
        case EditCommand::DistributeHorizontally: return "actionDistributeHorizontally";
        case EditCommand::DistributeVertically: return "actionDistributeVertically";
        case EditCommand::LineType: return "actionLineType";
        case EditCommand::Direction: return "actionDirection";
        case EditCommand::SelectAll: return "actionSelectAll";
    }
    return "";
}

std::vector<MenuEntry> contextMenuEntries(const MenuInputs& in) {
    const std::size_t selected = in.selectedNodes + in.selectedEdges + in.selectedGroups;
    const bool anySelected = selected > 0;
    std::vector<MenuEntry> entries;
    // Set by section() and used up by the next add().
    bool separate = false;
    // Clearing the flag after the push leaves the separator on the first entry of a section only.
    auto add = [&](EditCommand command, bool enabled, bool arrange = false) {
        entries.push_back({command, enabled, separate, arrange});
        separate = false;
    };
    // With no entry yet there is nothing to divide, so a menu cannot begin with a separator.
    auto section = [&] { separate = !entries.empty(); };

    // Returns before the shared entries, so whatever is still selected has no effect on the canvas
    // menu.
    if (in.target == MenuTarget::Canvas) {
        add(EditCommand::Paste, in.clipboardHasContent);
        section();
        add(EditCommand::SelectAll, in.documentHasElements);
        return entries;
    }

    add(EditCommand::Cut, anySelected);
    add(EditCommand::Copy, anySelected);
    add(EditCommand::Paste, in.clipboardHasContent);
    add(EditCommand::Duplicate, anySelected);
    add(EditCommand::Delete, anySelected);
    // One node gives 1 and passes; a node with a connector gives 2 and fails, as does a node with
    // a selected group. The cases below also check that the single element is of the target's
    // kind.
    const bool oneLabel = in.selectedGroups == 0 && in.selectedNodes + in.selectedEdges == 1;
    const bool orderable = in.selectedNodes > 0 || in.selectedGroups > 0;
    switch (in.target) {
        case MenuTarget::Node: {
            section();
            add(EditCommand::EditLabel, oneLabel && in.selectedNodes == 1);
            section();
            add(EditCommand::BringToFront, orderable);
            add(EditCommand::SendToBack, orderable);
            section();
            // Only selected nodes count towards the minimum here; a selected group adds nothing to
            // it.
            add(EditCommand::Group, in.selectedNodes >= kMinGroupNodes);
            add(EditCommand::Ungroup, in.ungroupableGroups > 0);
            const bool align = in.selectedNodes >= kMinAlignNodes;
            const bool distribute = in.selectedNodes >= kMinDistributeNodes;
            // The separator lands on AlignLeft, the first entry marked for the submenu, so that
            // entry carries the line that divides the submenu from the group commands.
            section();
            for (EditCommand command : {EditCommand::AlignLeft, EditCommand::AlignCentre, EditCommand::AlignRight,
                                        EditCommand::AlignTop, EditCommand::AlignMiddle, EditCommand::AlignBottom}) {
                add(command, align, true);
            }
            add(EditCommand::DistributeHorizontally, distribute, true);
            add(EditCommand::DistributeVertically, distribute, true);
            break;
        }
        case MenuTarget::Connector:
            section();
            add(EditCommand::EditLabel, oneLabel && in.selectedEdges == 1);
            section();
            add(EditCommand::LineType, in.selectedEdges > 0);
            add(EditCommand::Direction, in.selectedEdges > 0);
            break;
        case MenuTarget::Group:
            section();
            add(EditCommand::BringToFront, orderable);
            add(EditCommand::SendToBack, orderable);
            section();
            add(EditCommand::Ungroup, in.ungroupableGroups > 0);
            break;
        // Already returned above; listed so that the switch names every target.
        case MenuTarget::Canvas: break;
    }
    section();
    add(EditCommand::SelectAll, in.documentHasElements);
    return entries;
}

// The order of the tests is the precedence: one group with three nodes gives Group, whose menu
// offers no label editing or aligning.
MenuTarget keyboardMenuTarget(std::size_t selectedNodes, std::size_t selectedEdges, std::size_t selectedGroups) {
    if (selectedGroups > 0) return MenuTarget::Group;
    if (selectedNodes > 0) return MenuTarget::Node;
    if (selectedEdges > 0) return MenuTarget::Connector;
    return MenuTarget::Canvas;
}

}  // namespace quillory
