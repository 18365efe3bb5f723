/*
 * Holds the toolbar's fixed table of buttons and the two rules looked up per button: which
 * shortcut it shares and whether it can be used now. The functions keep no state between calls;
 * what can be enabled depends only on the inputs passed in.
 */
#include "shell/model/Toolbar.h"

namespace quillory {

const std::array<ToolbarButton, 11>& toolbarButtons() {
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid. The order here is the order on the bar.
    static const std::array<ToolbarButton, 11> buttons{{
        {ToolbarAction::New, "New", "\uff0b", false},
        {ToolbarAction::Open, "Open", "\u2197", false},
        {ToolbarAction::Save, "Save", "\u2193", false},
        {ToolbarAction::SaveAs, "Save As", "\u21e9", false},
        {ToolbarAction::Undo, "Undo", "\u21b6", true},
        {ToolbarAction::Redo, "Redo", "\u21b7", false},
        {ToolbarAction::Delete, "Delete", "\u232b", false},
        {ToolbarAction::AutoLayout, "Auto layout", "\u2318", true},
        {ToolbarAction::FitView, "Fit view", "\u22a1", false},
        {ToolbarAction::ExportSvg, "Export SVG", "SVG", false},
        {ToolbarAction::ExportPng, "Export PNG", "PNG", false},
    }};
    return buttons;
}

ShortcutAction toolbarShortcut(ToolbarAction action) {
    switch (action) {
        case ToolbarAction::Open: return ShortcutAction::Open;
        case ToolbarAction::Save: return ShortcutAction::Save;
        case ToolbarAction::SaveAs: return ShortcutAction::SaveAs;
        case ToolbarAction::Undo: return ShortcutAction::Undo;
        case ToolbarAction::Redo: return ShortcutAction::Redo;
        case ToolbarAction::Delete: return ShortcutAction::DeleteSelection;
        case ToolbarAction::FitView: return ShortcutAction::FitView;
        // New, Auto layout and both exports end here, having no shortcut to name.
        default: return ShortcutAction::None;
    }
}

bool toolbarActionEnabled(ToolbarAction action, const ToolbarInputs& inputs) {
    switch (action) {
        case ToolbarAction::Undo: return inputs.canUndo;
        case ToolbarAction::Redo: return inputs.canRedo;
        // Either kind of selection is enough: one connector and no nodes still enables Delete.
        case ToolbarAction::Delete: return inputs.selectedNodeCount > 0 || inputs.selectedEdgeCount > 0;
        case ToolbarAction::AutoLayout: return inputs.nodeCount > 0;
        default: return true;
    }
}

}  // namespace quillory
