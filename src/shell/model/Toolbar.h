#pragma once

// The toolbar's buttons, left to right, and when each one can be used.

#include <array>
#include <cstddef>
#include <string_view>

#include "shell/model/ShellShortcuts.h"

namespace quillory {

enum class ToolbarAction { New, Open, Save, SaveAs, Undo, Redo, Delete, AutoLayout, FitView, ExportSvg, ExportPng };

struct ToolbarButton {
    ToolbarAction action;
    // Also the accessible name, and the tooltip with the button's keys.
    std::string_view label;
    std::string_view icon;
    // A separator line stands before this button.
    bool separatorBefore;
};

const std::array<ToolbarButton, 11>& toolbarButtons();

// The store and shell state the buttons depend on.
struct ToolbarInputs {
    bool canUndo = false;  // the history's past is not empty
    bool canRedo = false;  // its future is not empty
    std::size_t selectedNodeCount = 0;
    std::size_t selectedEdgeCount = 0;
    std::size_t nodeCount = 0;  // nodes in the document
};

// The key that does what the button does (None for those without one).
ShortcutAction toolbarShortcut(ToolbarAction action);

// Undo and Redo need a history step, Delete a selection, Auto layout a node;
// the others are always enabled.
bool toolbarActionEnabled(ToolbarAction action, const ToolbarInputs& inputs);

}  // namespace quillory
