/*
 * Turns a caught exception of any type into text that can be shown for a failed command.
 */
#include "shell/window/CommandOutcome.h"

namespace quillory {

std::string failureMessage(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "Unknown error";
    }
}

}  // namespace quillory
