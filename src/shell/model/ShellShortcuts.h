#pragma once

// The window-wide keyboard shortcuts as a pure rule: a key press, the kind of
// control that has the focus and the connect mode go in; the one action to
// take (or none) comes out. The widget translates its toolkit's key events
// into these small records and suppresses a key's default action only when
// an action comes back.

#include <string_view>

namespace quillory {

// The keys the shortcuts name; every other key is Other.
enum class ShortcutKey { Letter, Escape, Delete, Backspace, Other };

// The physical modifier keys held. `command` is the Command key of macOS;
// other systems never report it. (Qt reports Command as ControlModifier and
// Control as MetaModifier on macOS; the widget undoes that swap here.)
struct KeyModifiers {
    bool control = false;
    bool command = false;
    bool shift = false;
    bool alt = false;
};

struct KeyPress {
    ShortcutKey key = ShortcutKey::Other;
    // The letter typed, in either case; only read for Letter.
    char letter = 0;
    KeyModifiers modifiers;
};

// Which modifier is "Mod": Control, or Command on macOS.
enum class ShortcutPlatform { Standard, MacOs };

// What kind of control the key goes to. TextInput is any single-line input
// control a person types into (line edits, spin boxes, an editable
// drop-down's field); TextArea a multi-line text field. A plain drop-down
// list is not a text field.
enum class FocusKind { None, Canvas, TextInput, TextArea, DropDown, OtherControl };

struct ShortcutContext {
    FocusKind focus = FocusKind::None;
    bool connectMode = false;
    ShortcutPlatform platform = ShortcutPlatform::Standard;
};

enum class ShortcutAction { None, Undo, Redo, Save, SaveAs, Open, LeaveConnectMode, DeleteSelection };

// "none", "undo", "redo", "save", "saveAs", "open", "leaveConnectMode",
// "deleteSelection".
std::string_view toString(ShortcutAction action);

// The action for `press`, tested in a fixed order and the first match wins:
// Mod+Z (redo with Shift), Mod+Y, Mod+S (save as with Shift), Mod+O, Escape
// in connect mode, then Delete or Backspace unless typed into a text input or
// text area. The Mod shortcuts act wherever the focus is, so Mod+Z in a text
// field undoes the last document change rather than the field's typing; the
// widget claims a matched key before a focused field handles it itself.
ShortcutAction shortcutAction(const KeyPress& press, const ShortcutContext& context);

}  // namespace quillory
