#pragma once

#include <stdexcept>
#include <string>

namespace quillory {

// A plain failure of the store itself, carrying only its message ("No save
// path is available", "Cannot persist agent operations before the document
// has a path").
class StoreError : public std::runtime_error {
public:
    explicit StoreError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace quillory
