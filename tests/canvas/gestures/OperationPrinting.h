#pragma once

// Prints operations as their JSON form in failure messages. Cleared patch
// fields do not show in that form; tests compare the typed records, which do.

#include <ostream>

#include "operations/Operation.h"
#include "operations/OperationJson.h"

namespace quillory {

inline void PrintTo(const Operation& operation, std::ostream* out) { *out << toJson(operation).dump(); }

}  // namespace quillory
