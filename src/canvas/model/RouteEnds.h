#pragma once

// A connector route shortened at its ends, so that the line drawn under an
// arrowhead stops at the head's back instead of running on to its tip: a
// semi-transparent connector then shows no line through its head, and no
// corner of the line's flat end pokes out beside the tip.

#include "canvas/model/ConnectorPath.h"

namespace quillory {

// `path` with its start moved `startCut` and its end `endCut` along the
// route, measured as the straight distance from the end it leaves. Only the
// first and last pieces are cut; one shorter than its cut shrinks to its
// far end. Cuts that are not finite or not above 0 leave that end as it is;
// paths without a drawn piece come back unchanged.
ConnectorPath trimRouteEnds(const ConnectorPath& path, double startCut, double endCut);

}  // namespace quillory
