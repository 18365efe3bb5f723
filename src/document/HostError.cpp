/*
 * Formats operating system failures as text, adding the number only for the system and generic
 * categories, whose values are system or errno codes.
 */
#include "document/HostError.h"

#include <system_error>

namespace quillory {

std::string osErrorText(int code) {
    return std::system_category().message(code) + " (os error " + std::to_string(code) + ")";
}

std::string osErrorText(const std::error_code& error) {
    if (error.category() == std::system_category() || error.category() == std::generic_category()) {
        return error.message() + " (os error " + std::to_string(error.value()) + ")";
    }
    return error.message();
}

}  // namespace quillory
