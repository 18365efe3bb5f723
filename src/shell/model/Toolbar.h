#pragma once

// The toolbar's buttons, left to right, and when each one can be used.

#include <array>
#include <cstddef>
#include <string_view>

namespace quillory {

enum class ToolbarAction { New, Open, Save, SaveAs, Undo, Redo, Delete, AutoLayout, FitView, ExportSvg, ExportPng };

struct ToolbarButton {
    ToolbarAction action;
    // Also the tooltip and the accessible name.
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

// Undo and Redo need a history step, Delete a selection, Auto layout a node;
// the others are always enabled.
bool toolbarActionEnabled(ToolbarAction action, const ToolbarInputs& inputs);

}  // namespace quillory
