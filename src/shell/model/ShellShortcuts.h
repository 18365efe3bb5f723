#pragma once

// The window-wide keyboard shortcuts as a pure rule: a key press, the kind of
// control that has the focus and the connect mode go in; the one action to
// take (or none) comes out. The widget translates its toolkit's key events
// into these small records and suppresses a key's default action only when
// an action comes back.

#include <string>
#include <string_view>

namespace quillory {

// The keys the shortcuts name; every other key is Other. Plus and Equal
// are told apart because Control+= on most layouts reports Equal, while the
// keypad's plus and Shift+= report Plus.
enum class ShortcutKey { Letter, Digit, Escape, Delete, Backspace, Left, Right, Up, Down, Plus, Equal, Minus, Other };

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
    // The letter typed, in either case, for Letter; '0' to '9' for Digit.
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

enum class ShortcutAction {
    None,
    Undo,
    Redo,
    Save,
    SaveAs,
    Open,
    LeaveConnectMode,
    DeleteSelection,
    Copy,
    Cut,
    Paste,
    Duplicate,
    SelectAll,
    Group,
    Ungroup,
    NudgeLeft,
    NudgeRight,
    NudgeUp,
    NudgeDown,
    ZoomIn,
    ZoomOut,
    FitView,
    ActualSize,
    CloseWindow,
    Quit,
};

// "none", "undo", "redo", "save", "saveAs", "open", "leaveConnectMode",
// "deleteSelection", "copy", "cut", "paste", "duplicate", "selectAll",
// "group", "ungroup", "nudgeLeft", "nudgeRight", "nudgeUp", "nudgeDown", "zoomIn", "zoomOut",
// "fitView", "actualSize", "closeWindow", "quit".
std::string_view toString(ShortcutAction action);

// The keys of `action` as a person reads them in a tooltip or menu, for the
// platform ("Ctrl+C", "⌘C"); empty for None and the nudges, which have four.
std::string shortcutText(ShortcutAction action, ShortcutPlatform platform);

// A control's tooltip: its label, then its keys in brackets when it has
// any ("Copy (Ctrl+C)").
std::string shortcutTooltip(std::string_view label, ShortcutAction action, ShortcutPlatform platform);

// A nudge moves the selection one unit, with Shift one grid step.
inline constexpr double kNudgeStep = 1;
inline constexpr double kNudgeGridStep = 10;

struct NudgeOffset {
    double dx = 0;
    double dy = 0;
    friend bool operator==(const NudgeOffset&, const NudgeOffset&) = default;
};

// How far a nudge action moves the selection; (0, 0) for other actions.
NudgeOffset nudgeOffset(ShortcutAction action, bool byGrid);

// The action for `press`, tested in a fixed order and the first match wins:
// Mod+Z (redo with Shift), Mod+Y, Mod+S (save as with Shift), Mod+O, Escape
// in connect mode, then Delete or Backspace unless typed into a text input or
// text area. The Mod shortcuts act wherever the focus is, so Mod+Z in a text
// field undoes the last document change rather than the field's typing; the
// widget claims a matched key before a focused field handles it itself.
//
// The editing and view keys never act in a text input or text area, where
// the field's own copy, paste, select-all and cursor keys must work on what
// is typed: Mod+C, Mod+X, Mod+V, Mod+D, Mod+A (not in a drop-down either),
// Mod+G group (ungroup with Shift), Mod+= or Mod++ zoom in, Mod+- zoom out, Mod+0 fit, Mod+1 actual size,
// Mod+W close, Mod+Q quit, and the arrow keys without Mod or Alt (Shift for
// the grid step), which act only on the canvas or with no focus at all, so
// a focused drop-down or button keeps its own arrow keys.
ShortcutAction shortcutAction(const KeyPress& press, const ShortcutContext& context);

}  // namespace quillory
