/*
 * Checks what a command does about unsaved changes it would drop, and which kind of save runs when
 * the file was changed from outside. The rules take plain values and answer with the next step.
 */
#include "shell/model/UnsavedRules.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillory {
namespace {

TEST(UnsavedRulesTest, WhatACommandThatWouldDropChangesDoesNext) {
    struct Case {
        const char* name;
        bool dirty;
        // For a dirty document no answer has the same effect as Cancel, so changes are not dropped
        // by default.
        std::optional<UnsavedAnswer> answer;
        UnsavedStep expected;
    };
    const std::vector<Case> cases = {
        {"clean, nobody asked", false, std::nullopt, UnsavedStep::CarryOn},
        {"clean, an answer is not read", false, UnsavedAnswer::Cancel, UnsavedStep::CarryOn},
        {"dirty, save", true, UnsavedAnswer::Save, UnsavedStep::SaveFirst},
        {"dirty, discard", true, UnsavedAnswer::Discard, UnsavedStep::CarryOn},
        {"dirty, cancel", true, UnsavedAnswer::Cancel, UnsavedStep::Stop},
        {"dirty, never answered", true, std::nullopt, UnsavedStep::Stop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(unsavedStep(c.dirty, c.answer), c.expected);
    }
    EXPECT_TRUE(carriesOnAfterSave(true));
    EXPECT_FALSE(carriesOnAfterSave(false));
}

// SaveAs does not ask, even with a conflict. Cancel yields no command at all, hence the comparison
// with nullopt.
TEST(UnsavedRulesTest, OnlyReplaceWritesOverAnOutsideChange) {
    EXPECT_TRUE(saveAsksAboutConflict(SaveCommand::Save, true));
    EXPECT_FALSE(saveAsksAboutConflict(SaveCommand::Save, false));
    EXPECT_FALSE(saveAsksAboutConflict(SaveCommand::SaveAs, true));
    EXPECT_EQ(saveAfterConflictAnswer(ConflictSaveAnswer::Replace), SaveCommand::Save);
    EXPECT_EQ(saveAfterConflictAnswer(ConflictSaveAnswer::SaveAs), SaveCommand::SaveAs);
    EXPECT_EQ(saveAfterConflictAnswer(ConflictSaveAnswer::Cancel), std::nullopt);
}

}  // namespace
}  // namespace quillory
