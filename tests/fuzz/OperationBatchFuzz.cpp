// Operation batches on a small document: a batch either fails and leaves
// its input as it was, or gives a valid document one revision on, again
// leaving the input alone.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "document/DocumentJson.h"
#include "document/JsonReader.h"
#include "document/Validation.h"
#include "operations/OperationBatch.h"
#include "operations/OperationError.h"
#include "operations/layout/LayoutOptions.h"

using namespace quillory;

namespace {

// Short IDs the fuzzer can find: nodes a to d (d inside c), edges e1 and e2,
// group g1.
constexpr std::string_view kDocument = R"({
  "schemaVersion": 1, "id": "doc", "title": "Fuzz", "createdAt": "2024-05-01T09:30:00.000Z",
  "updatedAt": "2024-05-01T09:30:00.000Z", "revision": 3,
  "nodes": [
    {"id": "a", "type": "rectangle", "label": "A", "position": {"x": 0, "y": 0},
     "size": {"width": 120, "height": 60}, "style": {}, "data": {}},
    {"id": "b", "type": "ellipse", "label": "B", "position": {"x": 300, "y": 0},
     "size": {"width": 120, "height": 60}, "style": {"fill": "#ffcc00"}, "data": {"k": [1, 2]}},
    {"id": "c", "type": "rectangle", "label": "C", "position": {"x": 0, "y": 200},
     "size": {"width": 400, "height": 300}, "style": {}, "data": {}},
    {"id": "d", "type": "note", "label": "D", "position": {"x": 40, "y": 260}, "parentId": "c",
     "size": {"width": 120, "height": 80}, "style": {}, "data": {}}
  ],
  "edges": [
    {"id": "e1", "sourceNodeId": "a", "targetNodeId": "b", "label": "to b", "direction": "forward",
     "lineType": "bezier", "style": {}, "data": {}},
    {"id": "e2", "sourceNodeId": "b", "targetNodeId": "d", "direction": "none", "lineType": "straight",
     "style": {}, "data": {}}
  ],
  "groups": [{"id": "g1", "label": "G", "nodeIds": ["a", "b"], "style": {}}],
  "metadata": {"project": "fuzz"}
})";

// Parsed and validated once, on the first call, then shared by all later inputs. It is handed out
// as const because a change made by one input would carry over into the next.
const Document& base() {
    static const Document document = validateDocument(parseJson(kDocument));
    return document;
}

}  // namespace

// Treats the input as the JSON text of a batch and applies it to the shared document. Refusals are
// normal outcomes; a broken property aborts.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Json operations;
    try {
        operations = parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const JsonParseError&) {
        // Text that isn't JSON never reaches the batch code, so there is nothing to check.
        return 0;
    }
    const Document& document = base();
    // Taken on the first call that gets this far, before any batch has run, so it records the
    // untouched document for every later comparison.
    static const Json before = toJson(document);
    // Only these two error types count as a proper refusal, and both carry on to the check at the
    // end. Any other exception leaves the function and ends the run as a failure.
    try {
        const BatchResult result = applyOperationBatch(document, operations);
        fuzz::check(result.previousRevision == document.revision, "the previous revision is the input's");
        // The step is one per batch, however many operations it holds: from revision 3 to 4 for
        // the sample document.
        fuzz::check(result.newRevision == document.revision + 1, "a batch adds one revision");
        const Json written = toJson(result.document);
        // Validating the written form must give back identical JSON. A result that is valid but
        // would still be altered by normalising fails here too.
        fuzz::check(toJson(validateDocument(written)) == written, "the result is a valid, normalised document");
    } catch (const OperationError&) {
    } catch (const LayoutError&) {
    }
    // Reached after success and refusal alike, so it also catches a batch that changed its input
    // before failing partway.
    fuzz::check(toJson(document) == before, "the input document is untouched");
    return 0;
}
