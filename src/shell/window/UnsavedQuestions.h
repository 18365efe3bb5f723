#pragma once

// The modal questions that guard unsaved work. Thin: each asks and returns
// the answer; what follows is UnsavedRules'.

#include <string_view>

#include "shell/model/UnsavedRules.h"

class QString;
class QWidget;

namespace quillory {

// A question with "Save", "OK" and "Cancel" (the default); closing it is
// Cancel. `objectName` names the box for tests.
UnsavedAnswer askAboutUnsavedChanges(QWidget* parent, std::string_view text, const QString& objectName);

// kSaveOverConflictQuestion with "Replace", "Save As…" and "Cancel" (the
// default); closing it is Cancel. The box is named "saveOverConflictQuestion".
ConflictSaveAnswer askAboutSavingOverConflict(QWidget* parent);

}  // namespace quillory
