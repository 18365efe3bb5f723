#include "operations/OperationBatch.h"

#include <utility>

#include "document/DocumentFactory.h"
#include "document/Validation.h"
#include "operations/Arrangement.h"
#include "operations/OperationJson.h"

namespace quillory {

namespace {

// Steps 5 to 9 of a batch, on operations that have all passed validation.
BatchResult runValidatedBatch(const Document& document, const std::vector<Operation>& operations) {
    // The working copy shares every record with `document`; operations
    // replace the records they change, so `document` stays untouched.
    Document working = document;
    ChangeSets changes;
    for (std::size_t k = 0; k < operations.size(); ++k) {
        const Operation& operation = operations[k];
        try {
            if (isElementOperation(operation.type())) {
                applyElementOperation(working, operation, changes);
            } else {
                for (const Operation& step : expandArrangement(working, operation)) {
                    applyElementOperation(working, step, changes);
                }
            }
        } catch (const OperationError& error) {
            if (error.operationIndex()) throw;
            throw error.withOperationIndex(k);
        }
    }

    // Where the final validation would find the revision out of range, but
    // with a message that names the limit.
    if (document.revision >= kMaxRevision) throw OperationError::revisionLimitReached();
    working.revision = document.revision + 1;
    working.updatedAt = currentTimestamp();

    BatchResult result;
    try {
        // Only records whose pointers differ from the valid input are
        // re-checked field by field; cross-references are checked in full.
        result.document = revalidateDocument(working, document);
    } catch (const DiagramValidationError& error) {
        throw OperationError::batchFailed(error.what());
    }
    result.previousRevision = document.revision;
    result.newRevision = result.document.revision;
    result.changedNodeIds = changes.nodes.ids();
    result.changedEdgeIds = changes.edges.ids();
    result.changedGroupIds = changes.groups.ids();
    return result;
}

void checkBatchRevision(const Document& document, std::optional<std::int64_t> expected) {
    if (expected && *expected != document.revision) {
        throw OperationError::revisionConflict(*expected, document.revision);
    }
}

// Step 4: every operation is validated, and its own expected revision
// compared, before anything is applied.
template <typename Input>
std::vector<Operation> validateAll(const Document& document, const Input& operations) {
    if (operations.empty()) throw OperationError::emptyBatch();
    std::vector<Operation> validated;
    validated.reserve(operations.size());
    for (std::size_t k = 0; k < operations.size(); ++k) {
        try {
            validated.push_back(validateOperation(operations[k]));
        } catch (const OperationError& error) {
            throw error.withOperationIndex(k);
        }
        const Operation& operation = validated.back();
        if (operation.expectedRevision && *operation.expectedRevision != document.revision) {
            throw OperationError::revisionConflict(*operation.expectedRevision, document.revision, k);
        }
    }
    return validated;
}

// What a batch that is not a list at all gets: one issue at the root.
Json notAListIssues() {
    Json issue = Json::object();
    issue["code"] = "invalid_type";
    issue["path"] = Json::array();
    issue["message"] = "Invalid input";
    issue["expected"] = "array";
    return Json::array({std::move(issue)});
}

}  // namespace

BatchResult applyOperationBatch(const Document& document, const Json& operations,
                                std::optional<std::int64_t> expectedRevision) {
    checkBatchRevision(document, expectedRevision);
    if (!operations.is_array()) throw OperationError::validationFailed(notAListIssues());
    return runValidatedBatch(document, validateAll(document, operations.get_ref<const Json::array_t&>()));
}

BatchResult applyOperationBatch(const Document& document, const std::vector<Operation>& operations,
                                std::optional<std::int64_t> expectedRevision) {
    checkBatchRevision(document, expectedRevision);
    return runValidatedBatch(document, validateAll(document, operations));
}

std::vector<Operation> expandOperation(const Document& working, const Operation& operation) {
    if (isElementOperation(operation.type())) return {operation};
    return expandArrangement(working, operation);
}

}  // namespace quillory
