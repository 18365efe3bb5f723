/*
 * Builds the errors the operation engine throws, pairing one of the class's code constants with a
 * fixed text for each case. Several cases share a code, so the message is what tells an empty
 * batch from a repeated selection ID. Apart from a revision conflict or failed validation, which
 * can take an index at once, errors start without one and get it through a copy.
 */
#include "operations/OperationError.h"

#include <utility>

namespace quillory {

// The code is copied from its view into an owned string, so the error can outlive the caller's
// text.
OperationError::OperationError(std::string_view code, std::string message, std::optional<std::size_t> operationIndex,
                               std::optional<Json> details)
    : code_(code), message_(std::move(message)), operationIndex_(operationIndex), details_(std::move(details)) {}

// Code, message and details carry over, and an index already set is replaced.
OperationError OperationError::withOperationIndex(std::size_t index) const {
    OperationError copy = *this;
    copy.operationIndex_ = index;
    return copy;
}

OperationError OperationError::revisionConflict(std::int64_t expected, std::int64_t current,
                                                std::optional<std::size_t> operationIndex) {
    return OperationError(
        kRevisionConflict,
        "Expected revision " + std::to_string(expected) + ", current revision is " + std::to_string(current),
        operationIndex);
}

OperationError OperationError::emptyBatch() {
    return OperationError(kInvalidOperation, "At least one operation is required");
}

// The text is the same for every violation; what went wrong is only in `issues`, which become the
// details.
OperationError OperationError::validationFailed(Json issues, std::optional<std::size_t> operationIndex) {
    return OperationError(kInvalidOperation, "Operation validation failed", operationIndex, std::move(issues));
}

OperationError OperationError::selectionNotUnique() {
    return OperationError(kInvalidOperation, "Selection node IDs must be unique");
}

OperationError OperationError::placedRelativeToItself() {
    return OperationError(kInvalidOperation, "A node cannot be placed relative to itself");
}

OperationError OperationError::notFound(std::string_view kind, std::string_view id) {
    std::string message(kind);
    message += " not found: ";
    message += id;
    return OperationError(kElementNotFound, std::move(message));
}

OperationError OperationError::duplicateId(std::string_view kind, std::string_view id) {
    std::string message(kind);
    message += " ID already exists: ";
    message += id;
    return OperationError(kDuplicateId, std::move(message));
}

OperationError OperationError::sourceNotFound(std::string_view id) {
    return OperationError(kInvalidReference, "Source node not found: " + std::string(id));
}

OperationError OperationError::targetNotFound(std::string_view id) {
    return OperationError(kInvalidReference, "Target node not found: " + std::string(id));
}

OperationError OperationError::batchFailed(std::string_view validationMessage) {
    return OperationError(kBatchFailed, "Batch would produce an invalid document: " + std::string(validationMessage));
}

// Going through batchFailed gives BATCH_FAILED and the text "Batch would produce an invalid
// document: revision: Revision 9007199254740991 is the largest a document can have".
OperationError OperationError::revisionLimitReached() { return batchFailed("revision: " + revisionLimitMessage()); }

std::string revisionLimitMessage() {
    return "Revision " + std::to_string(kMaxRevision) + " is the largest a document can have";
}

}  // namespace quillory
