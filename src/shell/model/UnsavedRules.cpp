/*
 * Turns the answers to the unsaved-work and save-conflict questions into the next step, with no
 * state of its own.
 */
#include "shell/model/UnsavedRules.h"

namespace quillory {

UnsavedStep unsavedStep(bool dirty, std::optional<UnsavedAnswer> answer) {
    if (!dirty) return UnsavedStep::CarryOn;
    // Dirty but not answered counts as Cancel, so nothing is dropped without a choice.
    if (!answer) return UnsavedStep::Stop;
    switch (*answer) {
        case UnsavedAnswer::Save: return UnsavedStep::SaveFirst;
        case UnsavedAnswer::Discard: return UnsavedStep::CarryOn;
        case UnsavedAnswer::Cancel: return UnsavedStep::Stop;
    }
    return UnsavedStep::Stop;
}

bool saveAsksAboutConflict(SaveCommand command, bool conflict) { return conflict && command == SaveCommand::Save; }

std::optional<SaveCommand> saveAfterConflictAnswer(ConflictSaveAnswer answer) {
    switch (answer) {
        case ConflictSaveAnswer::Replace: return SaveCommand::Save;
        case ConflictSaveAnswer::SaveAs: return SaveCommand::SaveAs;
        case ConflictSaveAnswer::Cancel: return std::nullopt;
    }
    // Reached only by a value outside the enum; it saves nothing.
    return std::nullopt;
}

}  // namespace quillory
