#pragma once

// Validation schemas described for others: tools that tell an agent what
// input they take describe it with the very rules that check it.

#include "document/Document.h"
#include "document/Schema.h"

namespace quillory {

// The rules of `schema` as a JSON Schema (draft 2020-12) for tools that
// describe their input to others: types, required members, enums, bounds
// and defaults. Lengths are declared as JSON Schema counts them (code
// points), so a text of characters outside the Basic Multilingual Plane may
// pass the declared maximum and still be refused; a trimmed text that must
// not be empty is declared with the pattern \S (a character that is not
// white space). Custom messages have no counterpart and are left out.
// Defined with the schema nodes, in Schema.cpp.
Json toJsonSchema(const Schema& schema);

}  // namespace quillory
