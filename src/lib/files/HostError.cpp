/*
 * Joins the system's description and the number, so code 2 ends in "(os error 2)".
 */
#include "lib/files/HostError.h"

#include <system_error>

namespace quillory {

std::string osErrorText(int code) {
    return std::system_category().message(code) + " (os error " + std::to_string(code) + ")";
}

}  // namespace quillory
