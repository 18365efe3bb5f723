#pragma once

#include <stdexcept>
#include <string>

namespace quillory {

// A failed image export: bad options, an image that cannot be made or
// written, or a canvas that never showed the document. Agents receive it
// as a plain failure.
class ExportError : public std::runtime_error {
public:
    explicit ExportError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace quillory
