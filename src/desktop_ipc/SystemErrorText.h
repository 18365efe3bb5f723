#pragma once

// Operating-system failures as the program reports them: the system's own
// description followed by " (os error {code})".

#include <string>
#include <system_error>

namespace quillory {

std::string systemErrorText(const std::error_code& error);
std::string systemErrorText(int errnoValue);

}  // namespace quillory
