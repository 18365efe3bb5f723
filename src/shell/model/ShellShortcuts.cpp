/*
 * Maps a key press and its context to one action, and an action back to its key text and nudge
 * distance. The mapping runs as a chain of tests whose order is the rule: document commands come
 * first, then Escape and the delete keys, and only then does focus in a text field stop the
 * search. What remains goes to the editing keys when Mod is held, or to the arrow keys when it is
 * not. The key text is a separate table, so a changed shortcut has to be changed in both places.
 */
#include "shell/model/ShellShortcuts.h"

namespace quillory {

namespace {

// On macOS Control is not Mod, so Control+C there finds no action.
bool modHeld(const KeyModifiers& modifiers, ShortcutPlatform platform) {
    return platform == ShortcutPlatform::MacOs ? modifiers.command : modifiers.control;
}

// Letters may arrive in either case, for instance as a capital while Shift is held, so the
// switches compare the folded letter and read Shift separately.
char lowerLetter(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool takesTypedText(FocusKind focus) { return focus == FocusKind::TextInput || focus == FocusKind::TextArea; }

// The editing and view keys with Mod held, away from text fields.
ShortcutAction editingAction(const KeyPress& press) {
    // Z, Y, S and O with Mod never get here, because shortcutAction has already returned for them.
    const bool shift = press.modifiers.shift;
    switch (press.key) {
        case ShortcutKey::Letter:
            switch (lowerLetter(press.letter)) {
                // Shift makes these five letters a different chord, which is left unclaimed, so
                // Mod+Shift+C does nothing here.
                case 'c': return shift ? ShortcutAction::None : ShortcutAction::Copy;
                case 'x': return shift ? ShortcutAction::None : ShortcutAction::Cut;
                case 'v': return shift ? ShortcutAction::None : ShortcutAction::Paste;
                case 'd': return shift ? ShortcutAction::None : ShortcutAction::Duplicate;
                case 'a': return shift ? ShortcutAction::None : ShortcutAction::SelectAll;
                case 'g': return shift ? ShortcutAction::Ungroup : ShortcutAction::Group;
                // Shift is not looked at for W and Q, so they act with or without it.
                case 'w': return ShortcutAction::CloseWindow;
                case 'q': return ShortcutAction::Quit;
                default: return ShortcutAction::None;
            }
        // Both keys zoom in, so it works whether or not Shift was needed to type the plus.
        case ShortcutKey::Plus:
        case ShortcutKey::Equal: return ShortcutAction::ZoomIn;
        case ShortcutKey::Minus: return ShortcutAction::ZoomOut;
        case ShortcutKey::Digit:
            // For a Digit press, `letter` holds the character '0' to '9', not the number.
            if (press.letter == '0') return ShortcutAction::FitView;
            if (press.letter == '1') return ShortcutAction::ActualSize;
            return ShortcutAction::None;
        // Arrow keys with Mod end here as None, which is why Mod plus an arrow never nudges.
        default: return ShortcutAction::None;
    }
}

// Returns None for every other key, so the caller can pass any key left over at the end of its
// chain.
ShortcutAction arrowAction(ShortcutKey key) {
    switch (key) {
        case ShortcutKey::Left: return ShortcutAction::NudgeLeft;
        case ShortcutKey::Right: return ShortcutAction::NudgeRight;
        case ShortcutKey::Up: return ShortcutAction::NudgeUp;
        case ShortcutKey::Down: return ShortcutAction::NudgeDown;
        default: return ShortcutAction::None;
    }
}

}  // namespace

std::string_view toString(ShortcutAction action) {
    // There is no default case, so a compiler can warn when a new action lacks a name; the return
    // after the switch covers values outside the enum.
    switch (action) {
        case ShortcutAction::None: return "none";
        case ShortcutAction::Undo: return "undo";
        case ShortcutAction::Redo: return "redo";
        case ShortcutAction::Save: return "save";
        case ShortcutAction::SaveAs: return "saveAs";
        case ShortcutAction::Open: return "open";
        case ShortcutAction::LeaveConnectMode: return "leaveConnectMode";
        case ShortcutAction::DeleteSelection: return "deleteSelection";
        case ShortcutAction::Copy: return "copy";
        case ShortcutAction::Cut: return "cut";
        case ShortcutAction::Paste: return "paste";
        case ShortcutAction::Duplicate: return "duplicate";
        case ShortcutAction::SelectAll: return "selectAll";
        case ShortcutAction::Group: return "group";
        case ShortcutAction::Ungroup: return "ungroup";
        case ShortcutAction::NudgeLeft: return "nudgeLeft";
        case ShortcutAction::NudgeRight: return "nudgeRight";
        case ShortcutAction::NudgeUp: return "nudgeUp";
        case ShortcutAction::NudgeDown: return "nudgeDown";
        case ShortcutAction::ZoomIn: return "zoomIn";
        case ShortcutAction::ZoomOut: return "zoomOut";
        case ShortcutAction::FitView: return "fitView";
        case ShortcutAction::ActualSize: return "actualSize";
        case ShortcutAction::CloseWindow: return "closeWindow";
        case ShortcutAction::Quit: return "quit";
    }
    return "none";
}

std::string shortcutText(ShortcutAction action, ShortcutPlatform platform) {
    std::string_view keys;
    // Each entry holds the keys without Mod, with "Shift+" in front where needed; the platform's
    // form of Mod is added after the switch. An action with several chords shows just one: Redo
    // gives Shift+Z although Mod+Y works too.
    switch (action) {
        case ShortcutAction::Undo: keys = "Z"; break;
        case ShortcutAction::Redo: keys = "Shift+Z"; break;
        case ShortcutAction::Save: keys = "S"; break;
        case ShortcutAction::SaveAs: keys = "Shift+S"; break;
        case ShortcutAction::Open: keys = "O"; break;
        case ShortcutAction::Copy: keys = "C"; break;
        case ShortcutAction::Cut: keys = "X"; break;
        case ShortcutAction::Paste: keys = "V"; break;
        case ShortcutAction::Duplicate: keys = "D"; break;
        case ShortcutAction::SelectAll: keys = "A"; break;
        case ShortcutAction::Group: keys = "G"; break;
        case ShortcutAction::Ungroup: keys = "Shift+G"; break;
        case ShortcutAction::ZoomIn: keys = "="; break;
        case ShortcutAction::ZoomOut: keys = "-"; break;
        case ShortcutAction::FitView: keys = "0"; break;
        case ShortcutAction::ActualSize: keys = "1"; break;
        case ShortcutAction::CloseWindow: keys = "W"; break;
        case ShortcutAction::Quit: keys = "Q"; break;
        // These two return at once because their keys take no Mod, so neither platform's prefix
        // may be added.
        case ShortcutAction::LeaveConnectMode: return "Esc";
        case ShortcutAction::DeleteSelection: return "Del";
        default: return {};
    }
    if (platform == ShortcutPlatform::MacOs) {
        std::string text = "\u2318";
        // macOS writes Shift as a symbol before Command, so "Shift+Z" loses its first six
        // characters and becomes "⇧⌘Z". Other platforms keep the word and show "Ctrl+Shift+Z".
        if (keys.starts_with("Shift+")) {
            text = "\u21e7\u2318";
            keys.remove_prefix(6);
        }
        return text + std::string(keys);
    }
    return "Ctrl+" + std::string(keys);
}

std::string shortcutTooltip(std::string_view label, ShortcutAction action, ShortcutPlatform platform) {
    const std::string keys = shortcutText(action, platform);
    // An action without key text gives the bare label, which avoids empty brackets.
    if (keys.empty()) return std::string(label);
    return std::string(label) + " (" + keys + ")";
}

NudgeOffset nudgeOffset(ShortcutAction action, bool byGrid) {
    // The caller passes the state of Shift as `byGrid`, since the action alone does not carry it:
    // NudgeLeft gives (-1, 0), or (-10, 0) by grid.
    const double step = byGrid ? kNudgeGridStep : kNudgeStep;
    switch (action) {
        case ShortcutAction::NudgeLeft: return {-step, 0};
        case ShortcutAction::NudgeRight: return {step, 0};
        // Up is negative because y grows downwards on the canvas.
        case ShortcutAction::NudgeUp: return {0, -step};
        case ShortcutAction::NudgeDown: return {0, step};
        default: return {};
    }
}

ShortcutAction shortcutAction(const KeyPress& press, const ShortcutContext& context) {
    const bool shift = press.modifiers.shift;
    // Tested before any look at the focus, so these commands also act from a text field. Other
    // letters fall out of the switch and go on down the chain.
    if (press.key == ShortcutKey::Letter && modHeld(press.modifiers, context.platform)) {
        switch (lowerLetter(press.letter)) {
            case 'z': return shift ? ShortcutAction::Redo : ShortcutAction::Undo;
            case 'y': return ShortcutAction::Redo;
            case 's': return shift ? ShortcutAction::SaveAs : ShortcutAction::Save;
            case 'o': return ShortcutAction::Open;
            default: break;
        }
    }
    // Also comes before the text field test, so Escape leaves connect mode even while a field has
    // the focus. Outside connect mode it matches nothing further down.
    if (press.key == ShortcutKey::Escape && context.connectMode) return ShortcutAction::LeaveConnectMode;
    // Modifiers are not looked at, and a drop-down or button does not block deletion; only the two
    // text kinds do.
    if ((press.key == ShortcutKey::Delete || press.key == ShortcutKey::Backspace) && !takesTypedText(context.focus)) {
        return ShortcutAction::DeleteSelection;
    }
    // From here on the focus is never a text field. Mod+C in a text area passes the first switch
    // unmatched and stops here, so the field does its own copying.
    if (takesTypedText(context.focus)) return ShortcutAction::None;
    const bool mod = modHeld(press.modifiers, context.platform);
    if (mod) {
        const ShortcutAction action = editingAction(press);
        // A drop-down keeps Mod+A and the clipboard keys to itself.
        const bool dropDownKey = action == ShortcutAction::SelectAll || action == ShortcutAction::Copy ||
                                 action == ShortcutAction::Cut || action == ShortcutAction::Paste;
        // Only those four are withheld from a drop-down; Mod+D, Mod+G and the zoom keys still act
        // there.
        return context.focus == FocusKind::DropDown && dropDownKey ? ShortcutAction::None : action;
    }
    const bool onCanvas = context.focus == FocusKind::Canvas || context.focus == FocusKind::None;
    // Shift is left out on purpose, so that Shift with an arrow still nudges, by the grid step.
    // Control matters here on macOS, where it is not Mod and would otherwise pass as a plain
    // arrow.
    const bool otherModifier = press.modifiers.alt || press.modifiers.control || press.modifiers.command;
    // With the focus on a drop-down or another control the arrow is not claimed, so the control
    // can move its own selection.
    if (onCanvas && !otherModifier) return arrowAction(press.key);
    return ShortcutAction::None;
}

}  // namespace quillory
