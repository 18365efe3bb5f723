#pragma once

// The batch engine: the one function through which every change to a
// Diagram document passes. Pure: it takes a document and a batch and either
// returns the next revision with what changed, or throws and changes nothing.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "document/Document.h"
#include "operations/Operation.h"
#include "operations/OperationError.h"

namespace quillory {

// IDs in the order they were first added, each once.
class ChangeSet {
public:
    void add(const std::string& id);
    bool contains(const std::string& id) const { return seen_.contains(id); }
    const std::vector<std::string>& ids() const { return ids_; }

private:
    std::vector<std::string> ids_;
    std::unordered_set<std::string> seen_;
};

struct ChangeSets {
    ChangeSet nodes;
    ChangeSet edges;
    ChangeSet groups;
};

// The outcome of a successful batch.
struct BatchResult {
    Document document;  // normalised, one revision further
    std::int64_t previousRevision = 0;
    std::int64_t newRevision = 0;
    std::vector<std::string> warnings;  // always empty: no operation warns
    // Added, changed or deleted elements, each once, in the order first
    // touched; deleting a node also lists its edges and the groups it left.
    std::vector<std::string> changedNodeIds;
    std::vector<std::string> changedEdgeIds;
    std::vector<std::string> changedGroupIds;
};

// Applies a batch of operations as sent by agents: `operations` is the raw
// JSON list, validated here. All or nothing: `document` (assumed valid) is
// never modified. Throws OperationError, or passes on LayoutError from an
// autoLayout step. Failures are detected in a fixed order: the batch's
// expected revision, emptiness, each operation's validation and expected
// revision in batch order, each operation's application in batch order,
// then the validation of the resulting document.
BatchResult applyOperationBatch(const Document& document, const Json& operations,
                                std::optional<std::int64_t> expectedRevision = std::nullopt);

// The same for operations built by editor code, which may carry cleared
// patch fields. Each operation still passes the same field rules as its JSON
// form (trimmed IDs, defaults, limits) before anything is applied.
BatchResult applyOperationBatch(const Document& document, const std::vector<Operation>& operations,
                                std::optional<std::int64_t> expectedRevision = std::nullopt);

// The element operations `operation` (already validated) stands for on the
// working document: an element operation itself, or the moveNode steps or the
// one autoLayout step of an arrangement operation. Throws OperationError
// without index.
std::vector<Operation> expandOperation(const Document& working, const Operation& operation);

// Applies one element operation to `working` in place and records what it
// touched in `changes`. Throws OperationError without index (or LayoutError),
// in which case `working` and `changes` are left as they were.
void applyElementOperation(Document& working, const Operation& operation, ChangeSets& changes);

}  // namespace quillory
