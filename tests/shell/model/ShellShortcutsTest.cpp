#include "shell/model/ShellShortcuts.h"

#include <gtest/gtest.h>

#include <ostream>

namespace quillory {

void PrintTo(ShortcutAction action, std::ostream* os) { *os << toString(action); }

namespace {

KeyPress letter(char c, KeyModifiers modifiers = {}) { return KeyPress{ShortcutKey::Letter, c, modifiers}; }
KeyPress key(ShortcutKey k, KeyModifiers modifiers = {}) { return KeyPress{k, 0, modifiers}; }

constexpr KeyModifiers kCtrl{.control = true};
constexpr KeyModifiers kCtrlShift{.control = true, .shift = true};
constexpr KeyModifiers kCommand{.command = true};
constexpr KeyModifiers kCommandShift{.command = true, .shift = true};
constexpr KeyModifiers kShift{.shift = true};
constexpr KeyModifiers kAlt{.alt = true};

struct ShortcutCase {
    const char* name;
    KeyPress press;
    ShortcutContext context;
    ShortcutAction expected;
};

constexpr ShortcutContext kCanvas{FocusKind::Canvas, false, ShortcutPlatform::Standard};
constexpr ShortcutContext kTextInput{FocusKind::TextInput, false, ShortcutPlatform::Standard};
constexpr ShortcutContext kTextArea{FocusKind::TextArea, false, ShortcutPlatform::Standard};
constexpr ShortcutContext kDropDown{FocusKind::DropDown, false, ShortcutPlatform::Standard};
constexpr ShortcutContext kNoFocus{FocusKind::None, false, ShortcutPlatform::Standard};
constexpr ShortcutContext kMacCanvas{FocusKind::Canvas, false, ShortcutPlatform::MacOs};
constexpr ShortcutContext kConnecting{FocusKind::Canvas, true, ShortcutPlatform::Standard};
constexpr ShortcutContext kConnectingInText{FocusKind::TextInput, true, ShortcutPlatform::Standard};

void PrintTo(const ShortcutCase& c, std::ostream* os) { *os << c.name; }

class ShortcutTest : public ::testing::TestWithParam<ShortcutCase> {};

TEST_P(ShortcutTest, ChoosesTheFirstMatchingAction) {
    const ShortcutCase& c = GetParam();
    EXPECT_EQ(shortcutAction(c.press, c.context), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShortcutTest,
    ::testing::Values(
        // History, file commands and their Shift variants.
        ShortcutCase{"CtrlZUndoes", letter('z', kCtrl), kCanvas, ShortcutAction::Undo},
        ShortcutCase{"CtrlShiftZRedoes", letter('Z', kCtrlShift), kCanvas, ShortcutAction::Redo},
        ShortcutCase{"CtrlYRedoes", letter('y', kCtrl), kCanvas, ShortcutAction::Redo},
        ShortcutCase{"CtrlShiftYStillRedoes", letter('Y', kCtrlShift), kCanvas, ShortcutAction::Redo},
        ShortcutCase{"CtrlSSaves", letter('s', kCtrl), kCanvas, ShortcutAction::Save},
        ShortcutCase{"CtrlShiftSSavesAs", letter('S', kCtrlShift), kCanvas, ShortcutAction::SaveAs},
        ShortcutCase{"CtrlOOpens", letter('o', kCtrl), kCanvas, ShortcutAction::Open},
        ShortcutCase{"CtrlShiftOStillOpens", letter('O', kCtrlShift), kCanvas, ShortcutAction::Open},
        // Letters match in either case, also without Shift (Caps Lock).
        ShortcutCase{"UpperCaseZWithoutShiftUndoes", letter('Z', kCtrl), kCanvas, ShortcutAction::Undo},
        ShortcutCase{"LowerCaseSWithShiftSavesAs", letter('s', kCtrlShift), kCanvas, ShortcutAction::SaveAs},
        // Extra Alt does not hide a Mod shortcut.
        ShortcutCase{"CtrlAltZUndoes", letter('z', KeyModifiers{.control = true, .alt = true}), kCanvas,
                     ShortcutAction::Undo},
        // Without Mod a letter is just typing.
        ShortcutCase{"PlainZDoesNothing", letter('z'), kCanvas, ShortcutAction::None},
        ShortcutCase{"ShiftSDoesNothing", letter('S', kShift), kCanvas, ShortcutAction::None},
        ShortcutCase{"AltZDoesNothing", letter('z', kAlt), kCanvas, ShortcutAction::None},
        ShortcutCase{"CtrlWithAnotherLetterDoesNothing", letter('a', kCtrl), kCanvas, ShortcutAction::None},
        // Mod is Command on macOS and Control elsewhere; the other key is not Mod.
        ShortcutCase{"CommandZUndoesOnMac", letter('z', kCommand), kMacCanvas, ShortcutAction::Undo},
        ShortcutCase{"CommandShiftSSavesAsOnMac", letter('s', kCommandShift), kMacCanvas, ShortcutAction::SaveAs},
        ShortcutCase{"CtrlZDoesNothingOnMac", letter('z', kCtrl), kMacCanvas, ShortcutAction::None},
        ShortcutCase{"CommandZDoesNothingElsewhere", letter('z', kCommand), kCanvas, ShortcutAction::None},
        // The Mod shortcuts act wherever the focus is, text fields included.
        ShortcutCase{"CtrlZInTextInputUndoesTheDocument", letter('z', kCtrl), kTextInput, ShortcutAction::Undo},
        ShortcutCase{"CtrlYInTextAreaRedoes", letter('y', kCtrl), kTextArea, ShortcutAction::Redo},
        ShortcutCase{"CtrlSInDropDownSaves", letter('s', kCtrl), kDropDown, ShortcutAction::Save},
        ShortcutCase{"CtrlOWithoutFocusOpens", letter('o', kCtrl), kNoFocus, ShortcutAction::Open},
        // Escape only while connect mode is on, wherever the focus is.
        ShortcutCase{"EscapeLeavesConnectMode", key(ShortcutKey::Escape), kConnecting,
                     ShortcutAction::LeaveConnectMode},
        ShortcutCase{"EscapeInTextFieldLeavesConnectMode", key(ShortcutKey::Escape), kConnectingInText,
                     ShortcutAction::LeaveConnectMode},
        ShortcutCase{"EscapeOutsideConnectModeIsLeftAlone", key(ShortcutKey::Escape), kCanvas, ShortcutAction::None},
        // Delete and Backspace delete the selection unless they edit text.
        ShortcutCase{"DeleteOnCanvasDeletes", key(ShortcutKey::Delete), kCanvas, ShortcutAction::DeleteSelection},
        ShortcutCase{"BackspaceOnCanvasDeletes", key(ShortcutKey::Backspace), kCanvas, ShortcutAction::DeleteSelection},
        ShortcutCase{"BackspaceWithoutFocusDeletes", key(ShortcutKey::Backspace), kNoFocus,
                     ShortcutAction::DeleteSelection},
        ShortcutCase{"BackspaceOnDropDownDeletes", key(ShortcutKey::Backspace), kDropDown,
                     ShortcutAction::DeleteSelection},
        ShortcutCase{"DeleteOnButtonDeletes", key(ShortcutKey::Delete),
                     ShortcutContext{FocusKind::OtherControl, false, ShortcutPlatform::Standard},
                     ShortcutAction::DeleteSelection},
        ShortcutCase{"BackspaceInTextInputEditsText", key(ShortcutKey::Backspace), kTextInput, ShortcutAction::None},
        ShortcutCase{"DeleteInTextInputEditsText", key(ShortcutKey::Delete), kTextInput, ShortcutAction::None},
        ShortcutCase{"BackspaceInTextAreaEditsText", key(ShortcutKey::Backspace), kTextArea, ShortcutAction::None},
        ShortcutCase{"DeleteInConnectModeTextFieldEditsText", key(ShortcutKey::Delete), kConnectingInText,
                     ShortcutAction::None},
        ShortcutCase{"OtherKeysDoNothing", key(ShortcutKey::Other, kCtrl), kCanvas, ShortcutAction::None}),
    [](const ::testing::TestParamInfo<ShortcutCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillory
