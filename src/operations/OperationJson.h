#pragma once

// The JSON form of operations: validation of what agents send, and the
// writer that gives an operation back its JSON form.

#include "document/Document.h"
#include "operations/Operation.h"

namespace quillory {

// Validates one operation in its JSON form against the rules of its `type`,
// fills in defaults (generated IDs of added elements included) and returns
// the typed record. Members that the operation's table does not name are
// dropped, also inside patches. Throws OperationError "INVALID_OPERATION"
// "Operation validation failed" without index, with the issues as details.
Operation validateOperation(const Json& value);

// Applies the same rules to an operation built in code: IDs trimmed, limits
// checked, the same error on a violation. Cleared patch fields, which the
// JSON form cannot express, are kept.
Operation validateOperation(const Operation& operation);

// The JSON form of `operation`. Cleared patch fields are left out, except
// `description` and `viewport` of setDocumentMetadata, written as null.
Json toJson(const Operation& operation);

}  // namespace quillory
