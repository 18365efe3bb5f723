#pragma once

// Fitting a diagram into the canvas's viewport when a corner of it is
// covered (the mini-map sits over the bottom-right corner). The content is
// fitted into the whole viewport when it stays clear of the corner there;
// otherwise into the larger of the two bands beside the corner (the part
// left of it, or the part above it), so nothing fitted lies under it.

#include "document/Document.h"

namespace quillory {

// An axis-aligned box: canvas units for content, pixels for the viewport.
struct ViewBox {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    friend bool operator==(const ViewBox&, const ViewBox&) = default;
};

struct ViewFit {
    double zoom = 1;
    // The canvas point at the viewport's centre.
    Point centre;
    friend bool operator==(const ViewFit&, const ViewFit&) = default;
};

struct ViewFitRequest {
    ViewBox content;
    Size viewport;
    // Room around the content, a fraction of its size.
    double padding = 0;
    // The covered corner at the viewport's bottom right, in pixels; empty
    // when nothing covers it.
    Size coveredCorner;
    double minZoom = 0;
    double maxZoom = 1;
};

// The zoom and centre that show all of the content, as large as the
// viewport's uncovered part allows, within the zoom limits. Content or a
// viewport without area counts as 1 unit wide or high.
ViewFit fitContent(const ViewFitRequest& request);

}  // namespace quillory
