#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "document/Document.h"

namespace quillory {

// The error raised by the operation engine. A failed batch changes nothing;
// the caller receives only this record.
class OperationError : public std::exception {
public:
    static constexpr std::string_view kName = "OperationError";

    static constexpr std::string_view kRevisionConflict = "REVISION_CONFLICT";
    static constexpr std::string_view kInvalidOperation = "INVALID_OPERATION";
    static constexpr std::string_view kElementNotFound = "ELEMENT_NOT_FOUND";
    static constexpr std::string_view kDuplicateId = "DUPLICATE_ID";
    static constexpr std::string_view kInvalidReference = "INVALID_REFERENCE";
    static constexpr std::string_view kBatchFailed = "BATCH_FAILED";

    OperationError(std::string_view code, std::string message, std::optional<std::size_t> operationIndex = std::nullopt,
                   std::optional<Json> details = std::nullopt);

    // "OperationError".
    std::string_view name() const { return kName; }
    const std::string& code() const { return code_; }
    const std::string& message() const { return message_; }
    // Zero-based index of the failing operation; absent for failures of the
    // batch as a whole.
    const std::optional<std::size_t>& operationIndex() const { return operationIndex_; }
    // Only for "Operation validation failed": the list of validation issues,
    // each with `code`, `path` (a list of keys and indices relative to the
    // operation record), `message` and the members of its code.
    const std::optional<Json>& details() const { return details_; }

    // The same error, attributed to the operation at `index`.
    OperationError withOperationIndex(std::size_t index) const;

    const char* what() const noexcept override { return message_.c_str(); }

    // Constructors of the errors the engine raises, with their fixed texts.
    static OperationError revisionConflict(std::int64_t expected, std::int64_t current,
                                           std::optional<std::size_t> operationIndex = std::nullopt);
    static OperationError emptyBatch();
    static OperationError validationFailed(Json issues, std::optional<std::size_t> operationIndex = std::nullopt);
    static OperationError selectionNotUnique();
    static OperationError placedRelativeToItself();
    // `kind` is "node", "edge" or "group".
    static OperationError notFound(std::string_view kind, std::string_view id);
    static OperationError duplicateId(std::string_view kind, std::string_view id);
    static OperationError sourceNotFound(std::string_view id);
    static OperationError targetNotFound(std::string_view id);
    static OperationError batchFailed(std::string_view validationMessage);
    // A batch on a document at kMaxRevision, which cannot take another.
    static OperationError revisionLimitReached();

private:
    std::string code_;
    std::string message_;
    std::optional<std::size_t> operationIndex_;
    std::optional<Json> details_;
};

// "Revision 9007199254740991 is the largest a document can have": why a
// document at kMaxRevision takes no batch, undo or redo.
std::string revisionLimitMessage();

}  // namespace quillory
