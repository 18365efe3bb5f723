#pragma once

// The rules that keep a person's unsaved work when a command would replace
// or overwrite something: what the questions offer and what each answer
// does next. Pure, so they are tested as tables; the questions' widgets
// only ask and hand the answer here.

#include <optional>
#include <string_view>

#include "shell/model/SaveCommands.h"

namespace quillory {

// The questions' texts.
inline constexpr std::string_view kDiscardQuestion = "Discard unsaved changes?";
inline constexpr std::string_view kCloseQuestion = "Close Quillory without saving your changes?";
inline constexpr std::string_view kSaveOverConflictQuestion = "The file changed on disk. Replace it with your version?";

// The answers to the discard and close questions: "Save", "OK" (go on
// without saving) and "Cancel".
enum class UnsavedAnswer { Save, Discard, Cancel };

// What a command that would drop unsaved changes does next.
enum class UnsavedStep {
    CarryOn,    // nothing to lose, or the person lets it go
    SaveFirst,  // save, and carry on only once the save succeeded
    Stop,
};

// Without unsaved changes there is no question (`answer` is not read).
UnsavedStep unsavedStep(bool dirty, std::optional<UnsavedAnswer> answer);

// After SaveFirst: carry on only when the save wrote the file.
inline bool carriesOnAfterSave(bool saved) { return saved; }

// The answers to the save-over-conflict question: "Replace", "Save As…"
// and "Cancel".
enum class ConflictSaveAnswer { Replace, SaveAs, Cancel };

// Save while the conflict bar shows asks first; Save As writes a file the
// person chooses and never asks.
bool saveAsksAboutConflict(SaveCommand command, bool conflict);

// The command an answer leads to: only Replace writes over the file.
std::optional<SaveCommand> saveAfterConflictAnswer(ConflictSaveAnswer answer);

}  // namespace quillory
