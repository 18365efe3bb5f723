#include "shell/model/ShellShortcuts.h"

namespace quillory {

namespace {

bool modHeld(const KeyModifiers& modifiers, ShortcutPlatform platform) {
    return platform == ShortcutPlatform::MacOs ? modifiers.command : modifiers.control;
}

char lowerLetter(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool takesTypedText(FocusKind focus) { return focus == FocusKind::TextInput || focus == FocusKind::TextArea; }

}  // namespace

std::string_view toString(ShortcutAction action) {
    switch (action) {
        case ShortcutAction::None: return "none";
        case ShortcutAction::Undo: return "undo";
        case ShortcutAction::Redo: return "redo";
        case ShortcutAction::Save: return "save";
        case ShortcutAction::SaveAs: return "saveAs";
        case ShortcutAction::Open: return "open";
        case ShortcutAction::LeaveConnectMode: return "leaveConnectMode";
        case ShortcutAction::DeleteSelection: return "deleteSelection";
    }
    return "none";
}

ShortcutAction shortcutAction(const KeyPress& press, const ShortcutContext& context) {
    const bool shift = press.modifiers.shift;
    if (press.key == ShortcutKey::Letter && modHeld(press.modifiers, context.platform)) {
        switch (lowerLetter(press.letter)) {
            case 'z': return shift ? ShortcutAction::Redo : ShortcutAction::Undo;
            case 'y': return ShortcutAction::Redo;
            case 's': return shift ? ShortcutAction::SaveAs : ShortcutAction::Save;
            case 'o': return ShortcutAction::Open;
            default: break;
        }
    }
    if (press.key == ShortcutKey::Escape && context.connectMode) return ShortcutAction::LeaveConnectMode;
    if ((press.key == ShortcutKey::Delete || press.key == ShortcutKey::Backspace) && !takesTypedText(context.focus)) {
        return ShortcutAction::DeleteSelection;
    }
    return ShortcutAction::None;
}

}  // namespace quillory
