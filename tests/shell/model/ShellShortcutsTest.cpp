/*
 * Checks which action a key press leads to, given where the focus is, whether connect mode is on
 * and which platform applies, and then how an action is written as text or turned into a nudge
 * distance. Two parameterised tests feed shortcutAction from tables: one pairs a press with a
 * single context, the other puts each press through five contexts. Two plain tests loop over local
 * tables for shortcutText and nudgeOffset. The tables share the small builders and the constexpr
 * contexts, so changing one of those constants changes many cases at once.
 */
#include "shell/model/ShellShortcuts.h"

#include <gtest/gtest.h>

#include <ostream>

namespace quillory {

// Makes a failed comparison print the action's name. GoogleTest finds this function through the
// namespace of ShortcutAction, and that lookup does not see into the unnamed namespace below, so
// it has to stay out here.
void PrintTo(ShortcutAction action, std::ostream* os) { *os << toString(action); }

namespace {

// The character goes in exactly as given, so a case can pair an upper-case letter with no Shift or
// a lower-case one with it, as Caps Lock produces.
KeyPress letter(char c, KeyModifiers modifiers = {}) { return KeyPress{ShortcutKey::Letter, c, modifiers}; }
// For keys told apart by their ShortcutKey alone; the character is 0. Digits need their character
// to tell 0 from 1, so those cases build the KeyPress themselves.
KeyPress key(ShortcutKey k, KeyModifiers modifiers = {}) { return KeyPress{k, 0, modifiers}; }

// Modifiers not named keep their defaults. Designated initialisers must follow the order in which
// the members are declared, so control comes before shift.
constexpr KeyModifiers kCtrl{.control = true};
constexpr KeyModifiers kCtrlShift{.control = true, .shift = true};
constexpr KeyModifiers kCommand{.command = true};
constexpr KeyModifiers kCommandShift{.command = true, .shift = true};
constexpr KeyModifiers kShift{.shift = true};
constexpr KeyModifiers kAlt{.alt = true};

struct ShortcutCase {
    // Becomes the last part of the test's name, so it must be unique in the table and use letters
    // and digits only.
    const char* name;
    KeyPress press;
    ShortcutContext context;
    // None means that no shortcut claims the press, as for a plain z on the canvas.
    ShortcutAction expected;
};

// In each context the second value says whether connect mode is on and the third decides which
// modifier counts as Mod. The first five differ in the focus alone, so two cases with the same
// press and different results point at the focus rule.
constexpr ShortcutContext kCanvas{FocusKind::Canvas, false, ShortcutPlatform::Standard};
constexpr ShortcutContext kTextInput{FocusKind::TextInput, false, ShortcutPlatform::Standard};
constexpr ShortcutContext kTextArea{FocusKind::TextArea, false, ShortcutPlatform::Standard};
constexpr ShortcutContext kDropDown{FocusKind::DropDown, false, ShortcutPlatform::Standard};
constexpr ShortcutContext kNoFocus{FocusKind::None, false, ShortcutPlatform::Standard};
// Same focus as kCanvas, so a press tried in both shows the platform's effect alone: Ctrl+Z undoes
// in kCanvas and does nothing here, Command+Z the reverse.
constexpr ShortcutContext kMacCanvas{FocusKind::Canvas, false, ShortcutPlatform::MacOs};
// Connect mode with the focus on the canvas and, next, in a field. Escape gives LeaveConnectMode
// in both, while Delete in the field still gives None.
constexpr ShortcutContext kConnecting{FocusKind::Canvas, true, ShortcutPlatform::Standard};
constexpr ShortcutContext kConnectingInText{FocusKind::TextInput, true, ShortcutPlatform::Standard};

// Sits in the same unnamed namespace as ShortcutCase, because GoogleTest's lookup searches for it
// there. Without it a failure would show the raw bytes of the struct.
void PrintTo(const ShortcutCase& c, std::ostream* os) { *os << c.name; }

class ShortcutTest : public ::testing::TestWithParam<ShortcutCase> {};

// Runs once per row of the table below, each as a test of its own, so one failing row does not
// hide the others.
TEST_P(ShortcutTest, ChoosesTheFirstMatchingAction) {
    const ShortcutCase& c = GetParam();
    EXPECT_EQ(shortcutAction(c.press, c.context), c.expected);
}

// The rows are grouped by rule, and neighbours often differ in one thing to mark a boundary. Shift
// is one such: Ctrl+Shift+S turns Save into SaveAs, Ctrl+Shift+Y remains Redo, and Ctrl+Shift+V
// gives None. Focus is another: Ctrl+D duplicates on a drop-down but gives None in a text area,
// while Ctrl+Z undoes in a text input too. A changed rule needs rows on both sides of its
// boundary. The function at the end supplies each test's suffix, as in
// Cases/ShortcutTest.ChoosesTheFirstMatchingAction/CtrlZUndoes.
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
        ShortcutCase{"CtrlWithAnotherLetterDoesNothing", letter('k', kCtrl), kCanvas, ShortcutAction::None},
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
        ShortcutCase{"OtherKeysDoNothing", key(ShortcutKey::Other, kCtrl), kCanvas, ShortcutAction::None},
        // The clipboard, duplicate and select-all keys on the canvas.
        ShortcutCase{"CtrlCCopies", letter('c', kCtrl), kCanvas, ShortcutAction::Copy},
        ShortcutCase{"CtrlXCuts", letter('x', kCtrl), kCanvas, ShortcutAction::Cut},
        ShortcutCase{"CtrlVPastes", letter('V', kCtrl), kCanvas, ShortcutAction::Paste},
        ShortcutCase{"CtrlDDuplicates", letter('d', kCtrl), kCanvas, ShortcutAction::Duplicate},
        ShortcutCase{"CtrlASelectsAll", letter('a', kCtrl), kCanvas, ShortcutAction::SelectAll},
        ShortcutCase{"CtrlGGroups", letter('g', kCtrl), kCanvas, ShortcutAction::Group},
        ShortcutCase{"CtrlShiftGUngroups", letter('G', kCtrlShift), kCanvas, ShortcutAction::Ungroup},
        ShortcutCase{"CtrlGInDropDownGroups", letter('g', kCtrl), kDropDown, ShortcutAction::Group},
        ShortcutCase{"CommandGGroupsOnMac", letter('g', kCommand), kMacCanvas, ShortcutAction::Group},
        ShortcutCase{"PlainGIsTyping", letter('g'), kCanvas, ShortcutAction::None},
        ShortcutCase{"CommandCCopiesOnMac", letter('c', kCommand), kMacCanvas, ShortcutAction::Copy},
        ShortcutCase{"CtrlCDoesNothingOnMac", letter('c', kCtrl), kMacCanvas, ShortcutAction::None},
        ShortcutCase{"CtrlShiftVIsNotPaste", letter('v', kCtrlShift), kCanvas, ShortcutAction::None},
        ShortcutCase{"PlainCIsTyping", letter('c'), kCanvas, ShortcutAction::None},
        ShortcutCase{"CtrlCWithoutFocusCopies", letter('c', kCtrl), kNoFocus, ShortcutAction::Copy},
        ShortcutCase{"CtrlCOnButtonCopies", letter('c', kCtrl),
                     ShortcutContext{FocusKind::OtherControl, false, ShortcutPlatform::Standard}, ShortcutAction::Copy},
        // A text field keeps its own copy, paste, select-all and every other editing key.
        ShortcutCase{"CtrlCInTextInputStaysWithTheField", letter('c', kCtrl), kTextInput, ShortcutAction::None},
        ShortcutCase{"CtrlVInTextAreaStaysWithTheField", letter('v', kCtrl), kTextArea, ShortcutAction::None},
        ShortcutCase{"CtrlAInTextInputStaysWithTheField", letter('a', kCtrl), kTextInput, ShortcutAction::None},
        ShortcutCase{"CtrlDInTextAreaStaysWithTheField", letter('d', kCtrl), kTextArea, ShortcutAction::None},
        ShortcutCase{"CtrlQInTextInputStaysWithTheField", letter('q', kCtrl), kTextInput, ShortcutAction::None},
        ShortcutCase{"CtrlEqualInTextAreaStaysWithTheField", key(ShortcutKey::Equal, kCtrl), kTextArea,
                     ShortcutAction::None},
        ShortcutCase{"LeftInTextInputMovesTheCursor", key(ShortcutKey::Left), kTextInput, ShortcutAction::None},
        ShortcutCase{"ShiftRightInTextAreaSelectsText", key(ShortcutKey::Right, kShift), kTextArea,
                     ShortcutAction::None},
        // A drop-down keeps its select-all and clipboard keys, and its arrows.
        ShortcutCase{"CtrlAInDropDownStaysWithTheDropDown", letter('a', kCtrl), kDropDown, ShortcutAction::None},
        ShortcutCase{"CtrlVInDropDownStaysWithTheDropDown", letter('v', kCtrl), kDropDown, ShortcutAction::None},
        ShortcutCase{"CtrlDInDropDownDuplicates", letter('d', kCtrl), kDropDown, ShortcutAction::Duplicate},
        ShortcutCase{"DownInDropDownPicksTheNextChoice", key(ShortcutKey::Down), kDropDown, ShortcutAction::None},
        // Arrows nudge on the canvas or without focus, with or without Shift.
        ShortcutCase{"LeftNudges", key(ShortcutKey::Left), kCanvas, ShortcutAction::NudgeLeft},
        ShortcutCase{"RightNudges", key(ShortcutKey::Right), kCanvas, ShortcutAction::NudgeRight},
        ShortcutCase{"UpNudges", key(ShortcutKey::Up), kNoFocus, ShortcutAction::NudgeUp},
        ShortcutCase{"ShiftDownNudgesByTheGrid", key(ShortcutKey::Down, kShift), kCanvas, ShortcutAction::NudgeDown},
        ShortcutCase{"ArrowsNudgeInConnectMode", key(ShortcutKey::Left), kConnecting, ShortcutAction::NudgeLeft},
        ShortcutCase{"CtrlLeftDoesNothing", key(ShortcutKey::Left, kCtrl), kCanvas, ShortcutAction::None},
        ShortcutCase{"AltUpDoesNothing", key(ShortcutKey::Up, kAlt), kCanvas, ShortcutAction::None},
        ShortcutCase{"ArrowOnButtonMovesTheFocus", key(ShortcutKey::Right),
                     ShortcutContext{FocusKind::OtherControl, false, ShortcutPlatform::Standard}, ShortcutAction::None},
        // The view keys: Equal or Plus zoom in, Minus out, 0 fits, 1 is 100 %.
        ShortcutCase{"CtrlEqualZoomsIn", key(ShortcutKey::Equal, kCtrl), kCanvas, ShortcutAction::ZoomIn},
        ShortcutCase{"CtrlShiftPlusZoomsIn", key(ShortcutKey::Plus, kCtrlShift), kCanvas, ShortcutAction::ZoomIn},
        ShortcutCase{"CtrlMinusZoomsOut", key(ShortcutKey::Minus, kCtrl), kNoFocus, ShortcutAction::ZoomOut},
        ShortcutCase{"CtrlZeroFits", KeyPress{ShortcutKey::Digit, '0', kCtrl}, kCanvas, ShortcutAction::FitView},
        ShortcutCase{"CtrlOneIsActualSize", KeyPress{ShortcutKey::Digit, '1', kCtrl}, kCanvas,
                     ShortcutAction::ActualSize},
        ShortcutCase{"CtrlTwoDoesNothing", KeyPress{ShortcutKey::Digit, '2', kCtrl}, kCanvas, ShortcutAction::None},
        ShortcutCase{"PlainMinusDoesNothing", key(ShortcutKey::Minus), kCanvas, ShortcutAction::None},
        ShortcutCase{"CommandEqualZoomsInOnMac", key(ShortcutKey::Equal, kCommand), kMacCanvas, ShortcutAction::ZoomIn},
        // Closing: the window and the program, both through the discard question.
        ShortcutCase{"CtrlWCloses", letter('w', kCtrl), kCanvas, ShortcutAction::CloseWindow},
        ShortcutCase{"CtrlQQuits", letter('q', kCtrl), kDropDown, ShortcutAction::Quit},
        ShortcutCase{"CommandQQuitsOnMac", letter('q', kCommand), kMacCanvas, ShortcutAction::Quit}),
    [](const ::testing::TestParamInfo<ShortcutCase>& info) { return std::string(info.param.name); });

// Every key that acts on the canvas, with the action it takes there. None of
// them may act while a person types into a field, whichever kind it is: the
// label editor on the canvas is a text area, the inspector's fields inputs.
struct CanvasKeyCase {
    // Test name suffix, unique within this table; the other table could use the same word, since
    // it belongs to another suite.
    const char* name;
    KeyPress press;
    // Expected on the canvas and also with no focus at all. A None here would make the row
    // pointless, as it could not show that typing blocks the key.
    ShortcutAction onCanvas;
};

void PrintTo(const CanvasKeyCase& c, std::ostream* os) { *os << c.name; }

// A separate fixture, because a parameterised suite takes one row type and this one carries no
// context.
class CanvasKeyWhileTypingTest : public ::testing::TestWithParam<CanvasKeyCase> {};

// Puts one press through five contexts, so a row proves both that the key works and that a field
// suppresses it. Ctrl+Z and Ctrl+Y cannot be rows here: the table above has them act in text
// fields as well.
TEST_P(CanvasKeyWhileTypingTest, ActsOnTheCanvasAndNeverInATextField) {
    const CanvasKeyCase& c = GetParam();
    // EXPECT rather than ASSERT lets all five checks run, so a failing row shows the full pattern
    // of contexts that went wrong.
    EXPECT_EQ(shortcutAction(c.press, kCanvas), c.onCanvas);
    // With nothing focused there is no field or control to take the key, so the canvas action
    // applies.
    EXPECT_EQ(shortcutAction(c.press, kNoFocus), c.onCanvas);
    EXPECT_EQ(shortcutAction(c.press, kTextInput), ShortcutAction::None) << "in a line edit";
    EXPECT_EQ(shortcutAction(c.press, kTextArea), ShortcutAction::None) << "in the label editor";
    // Connect mode opens no way round the field: Escape is answered there, yet Ctrl+C still gives
    // None.
    EXPECT_EQ(shortcutAction(c.press, kConnectingInText), ShortcutAction::None) << "in a field in connect mode";
}

// Each press must carry the modifiers it needs on the canvas: Ungroup has kCtrlShift, because
// Ctrl+G alone gives Group.
INSTANTIATE_TEST_SUITE_P(
    Cases, CanvasKeyWhileTypingTest,
    ::testing::Values(CanvasKeyCase{"Copy", letter('c', kCtrl), ShortcutAction::Copy},
                      CanvasKeyCase{"Cut", letter('x', kCtrl), ShortcutAction::Cut},
                      CanvasKeyCase{"Paste", letter('v', kCtrl), ShortcutAction::Paste},
                      CanvasKeyCase{"Duplicate", letter('d', kCtrl), ShortcutAction::Duplicate},
                      CanvasKeyCase{"SelectAll", letter('a', kCtrl), ShortcutAction::SelectAll},
                      CanvasKeyCase{"Group", letter('g', kCtrl), ShortcutAction::Group},
                      CanvasKeyCase{"Ungroup", letter('G', kCtrlShift), ShortcutAction::Ungroup},
                      CanvasKeyCase{"Delete", key(ShortcutKey::Delete), ShortcutAction::DeleteSelection},
                      CanvasKeyCase{"Backspace", key(ShortcutKey::Backspace), ShortcutAction::DeleteSelection},
                      CanvasKeyCase{"NudgeLeft", key(ShortcutKey::Left), ShortcutAction::NudgeLeft},
                      CanvasKeyCase{"NudgeRight", key(ShortcutKey::Right), ShortcutAction::NudgeRight},
                      CanvasKeyCase{"NudgeUpByTheGrid", key(ShortcutKey::Up, kShift), ShortcutAction::NudgeUp},
                      CanvasKeyCase{"NudgeDown", key(ShortcutKey::Down), ShortcutAction::NudgeDown},
                      CanvasKeyCase{"ZoomInWithEqual", key(ShortcutKey::Equal, kCtrl), ShortcutAction::ZoomIn},
                      CanvasKeyCase{"ZoomInWithPlus", key(ShortcutKey::Plus, kCtrlShift), ShortcutAction::ZoomIn},
                      CanvasKeyCase{"ZoomOut", key(ShortcutKey::Minus, kCtrl), ShortcutAction::ZoomOut},
                      CanvasKeyCase{"FitView", KeyPress{ShortcutKey::Digit, '0', kCtrl}, ShortcutAction::FitView},
                      CanvasKeyCase{"ActualSize", KeyPress{ShortcutKey::Digit, '1', kCtrl},
                                    ShortcutAction::ActualSize}),
    [](const ::testing::TestParamInfo<CanvasKeyCase>& info) { return std::string(info.param.name); });

// The text names one key combination per action, even where several lead to it: Redo reads
// Ctrl+Shift+Z although Ctrl+Y also redoes, and DeleteSelection reads Del although Backspace
// deletes too. The macOS rows use key signs with no plus between them and put Shift before
// Command.
TEST(ShortcutTextTest, NamesTheKeysForThePlatform) {
    struct Case {
        ShortcutAction action;
        ShortcutPlatform platform;
        // Empty where there is no text to show: for None, but also for NudgeLeft, although the
        // left arrow triggers it.
        const char* expected;
    };
    const Case cases[] = {
        {ShortcutAction::Copy, ShortcutPlatform::Standard, "Ctrl+C"},
        {ShortcutAction::Redo, ShortcutPlatform::Standard, "Ctrl+Shift+Z"},
        {ShortcutAction::ZoomIn, ShortcutPlatform::Standard, "Ctrl+="},
        {ShortcutAction::FitView, ShortcutPlatform::Standard, "Ctrl+0"},
        {ShortcutAction::DeleteSelection, ShortcutPlatform::Standard, "Del"},
        {ShortcutAction::Paste, ShortcutPlatform::MacOs, "\u2318V"},
        {ShortcutAction::SaveAs, ShortcutPlatform::MacOs, "\u21e7\u2318S"},
        {ShortcutAction::NudgeLeft, ShortcutPlatform::Standard, ""},
        {ShortcutAction::None, ShortcutPlatform::Standard, ""},
    };
    for (const Case& c : cases) {
        // Names the row on failure. The action alone is enough, because no action appears twice in
        // this table.
        SCOPED_TRACE(std::string(toString(c.action)));
        EXPECT_EQ(shortcutText(c.action, c.platform), c.expected);
    }
}

// shortcutAction answers NudgeDown with or without Shift, so the step size comes in as a separate
// flag: 1 unit without it, 10 with it.
TEST(NudgeOffsetTest, OneUnitOrOneGridStepInTheArrowsDirection) {
    struct Case {
        // Need not be a nudge: Copy is in the table and must give no movement, even with the grid
        // flag set.
        ShortcutAction action;
        bool byGrid;
        // Horizontal part first, then vertical. The vertical axis grows downwards, so NudgeUp is
        // {0, -1} and NudgeDown {0, 1}.
        NudgeOffset expected;
    };
    const Case cases[] = {
        {ShortcutAction::NudgeLeft, false, {-1, 0}}, {ShortcutAction::NudgeRight, false, {1, 0}},
        {ShortcutAction::NudgeUp, false, {0, -1}},   {ShortcutAction::NudgeDown, false, {0, 1}},
        {ShortcutAction::NudgeLeft, true, {-10, 0}}, {ShortcutAction::NudgeDown, true, {0, 10}},
        {ShortcutAction::Copy, true, {0, 0}},
    };
    for (const Case& c : cases) {
        // NudgeLeft and NudgeDown each appear with both step sizes, so the action's name alone
        // would not tell their rows apart.
        SCOPED_TRACE(std::string(toString(c.action)) + (c.byGrid ? " by grid" : ""));
        EXPECT_EQ(nudgeOffset(c.action, c.byGrid), c.expected);
    }
}

}  // namespace
}  // namespace quillory
