#pragma once

// The part of the canvas an exported image shows.

#include <vector>

#include "document/Document.h"
#include "export/RenderedGeometry.h"

namespace quillory {

inline constexpr double kExportMargin = 72;

struct ExportBounds {
    double x = 0;  // canvas point that lands at (margin, margin)
    double y = 0;
    double width = 0;  // image size in canvas units, margins included, whole
    double height = 0;
    double margin = kExportMargin;
    friend bool operator==(const ExportBounds&, const ExportBounds&) = default;
};

// Node boxes, connector control points and the `drawn` boxes, with `margin`
// on every side for everything else (frames, arrowheads, stroke widths);
// 800 × 500 at the origin for a document without nodes. The drawn boxes are
// what nodes' boxes and control points leave out but an image must not cut
// off: labels that run past their nodes, free connector ends and connector
// labels. Boxes that are not finite are skipped.
ExportBounds computeExportBounds(const Document& document, double margin = kExportMargin,
                                 const std::vector<Box>& drawn = {});

}  // namespace quillory
