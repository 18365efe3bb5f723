#pragma once

#include <string_view>

#include "document/Utf8.h"

namespace quillory {

// `text` (valid UTF-8) without leading and trailing characters of the Unicode
// White_Space property.
std::string_view trimWhiteSpace(std::string_view text);

}  // namespace quillory
