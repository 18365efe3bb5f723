#pragma once

// The field rules of the twenty operation records, composed from the
// document's record schemas so that a rule reports the same issue in a
// document and in an operation.

#include "document/Schema.h"

namespace quillory {

// Objects tagged by `type`, one option per operation type; an unknown or
// missing `type` is "invalid_union" at ["type"] listing the twenty names.
const Schema& operationSchema();

// `LayoutOptions` of autoLayout: direction (default "RIGHT"), nodeSpacing 0
// to 1000, layerSpacing 0 to 2000, nodeIds.
const Schema& layoutOptionsSchema();

}  // namespace quillory
