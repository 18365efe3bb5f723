/*
 * Formats an error code as text, adding its number when the category is the system or the generic
 * one.
 */
#include "desktop_ipc/SystemErrorText.h"

namespace quillory {

std::string systemErrorText(const std::error_code& error) {
    // Numbers of other categories are not operating-system codes, so they are left out. On Linux,
    // errno 2 gives "No such file or directory (os error 2)".
    if (error.category() == std::system_category() || error.category() == std::generic_category()) {
        return error.message() + " (os error " + std::to_string(error.value()) + ")";
    }
    return error.message();
}

std::string systemErrorText(int errnoValue) {
    return systemErrorText(std::error_code(errnoValue, std::system_category()));
}

}  // namespace quillory
