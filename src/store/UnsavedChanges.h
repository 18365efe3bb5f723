#pragma once

// The refusal that keeps a person's unsaved work: nothing that would put
// another document in place of a dirty one runs while it is dirty.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quillory {

// The code agents receive for the refusal.
inline constexpr std::string_view kUnsavedChangesCode = "UNSAVED_CHANGES";

// "The open document has unsaved changes: {path}", with "Untitled" for a
// document that has no path yet.
inline std::string unsavedChangesMessage(const std::optional<std::string>& openPath) {
    return "The open document has unsaved changes: " + (openPath ? *openPath : std::string("Untitled"));
}

class UnsavedChangesError : public std::runtime_error {
public:
    explicit UnsavedChangesError(const std::optional<std::string>& openPath)
        : std::runtime_error(unsavedChangesMessage(openPath)) {}
};

}  // namespace quillory
