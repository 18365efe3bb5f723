#pragma once

// In-place readers of validated record values, for the validation fast
// path. Internal to the document library.

#include "document/Document.h"

namespace quillory::internal {

// Fill a default-constructed record from a value that passed its field
// rules, so records go straight into their shared allocation.
void readNode(DiagramNode& node, const Json& value);
void readEdge(DiagramEdge& edge, const Json& value);
// Every field of the document except its three record lists.
void readDocumentHeader(Document& document, const Json& value);

}  // namespace quillory::internal
