#pragma once

#include <string>
#include <string_view>

namespace quillory {

// True when `text` is well-formed UTF-8: no overlong forms, no surrogates,
// nothing above U+10FFFF, no truncated sequences.
bool isValidUtf8(std::string_view text);

// `text` with every byte that does not belong to a well-formed character
// replaced by U+FFFD, for texts made from untrusted bytes (a reader's
// message quoting part of its input).
std::string toValidUtf8(std::string_view text);

// `text` (valid UTF-8) without leading and trailing characters of the Unicode
// White_Space property.
std::string_view trimWhiteSpace(std::string_view text);

}  // namespace quillory
