#pragma once

// The two documents the save child alternates between, built the same way
// in the child and in the test that checks what it left on disk.

#include "document/DocumentJson.h"
#include "document/Validation.h"
#include "document/testing/SampleDocument.h"

namespace quillory::testing {

// Large enough that a save takes a while, so kills land inside writes.
inline Document largeSaveChildDocument() { return validateDocument(toJson(makeSampleDocument({1000, 5000, 20, 7}))); }

inline Document smallSaveChildDocument() { return validateDocument(toJson(makeSampleDocument({10, 20, 2, 8}))); }

}  // namespace quillory::testing
