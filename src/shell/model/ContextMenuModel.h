#pragma once

// Which commands a context menu offers and which of them can be used: a
// pure function of what was right-clicked (or the selection's kind, from
// the keyboard), the selection and the clipboard, so the menu widget only
// draws what comes back and carries out the chosen command.

#include <cstddef>
#include <string_view>
#include <vector>

namespace quillory {

// The editing commands the canvas's menus offer. The window supplies one
// action for each (see EditCommandActions), so a menu, a shortcut and a
// toolbar button run the same code.
enum class EditCommand {
    Cut,
    Copy,
    Paste,
    Duplicate,
    Delete,
    EditLabel,
    BringToFront,
    SendToBack,
    Group,
    Ungroup,
    AlignLeft,
    AlignCentre,
    AlignRight,
    AlignTop,
    AlignMiddle,
    AlignBottom,
    DistributeHorizontally,
    DistributeVertically,
    // Submenus of choices for the selected connectors.
    LineType,
    Direction,
    SelectAll,
};

inline constexpr std::size_t kEditCommandCount = static_cast<std::size_t>(EditCommand::SelectAll) + 1;

// The menu's text, e.g. "Bring to front".
std::string_view editCommandLabel(EditCommand command);
// The action's object name, e.g. "actionBringToFront".
std::string_view editCommandObjectName(EditCommand command);

enum class MenuTarget { Node, Connector, Group, Canvas };

struct MenuInputs {
    MenuTarget target = MenuTarget::Canvas;
    std::size_t selectedNodes = 0;
    std::size_t selectedEdges = 0;
    std::size_t selectedGroups = 0;
    // Groups an ungroup would remove: the selected ones and those holding a
    // selected node.
    std::size_t ungroupableGroups = 0;
    // The clipboard holds something paste can use (the paste command is
    // enabled).
    bool clipboardHasContent = false;
    // The document has a node or a connector to select.
    bool documentHasElements = false;
};

struct MenuEntry {
    EditCommand command;
    bool enabled;
    // A separator line stands before this entry.
    bool separatorBefore;
    // Shown in the "Arrange" submenu instead of the menu itself.
    bool inArrangeSubmenu;
    friend bool operator==(const MenuEntry&, const MenuEntry&) = default;
};

// The entries, top to bottom:
// - node: cut, copy, paste, duplicate, delete | edit label | bring to front,
//   send to back | group, ungroup | the arrange submenu (align ×6,
//   distribute ×2) | select all;
// - connector: cut, copy, paste, duplicate, delete | edit label | line
//   type, direction | select all;
// - group frame: cut, copy, paste, duplicate, delete | bring to front, send
//   to back | ungroup | select all;
// - empty canvas: paste | select all.
// Cut, copy, duplicate and delete need a selection; paste a clipboard with
// content; edit label exactly one selected node or connector; the order
// commands a node or a group; group kMinGroupNodes nodes; ungroup a group to
// remove; align kMinAlignNodes nodes, distribute kMinDistributeNodes; line
// type and direction a connector; select all an element in the document.
std::vector<MenuEntry> contextMenuEntries(const MenuInputs& inputs);

// The target a menu opened from the keyboard is for: a selected group
// first, then nodes, then connectors, else the canvas.
MenuTarget keyboardMenuTarget(std::size_t selectedNodes, std::size_t selectedEdges, std::size_t selectedGroups);

}  // namespace quillory
