#pragma once

// The part of the canvas an exported image shows.

#include "document/Document.h"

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

// Node boxes and connector control points, with `margin` on every side for
// everything else (free ends, frames, labels, arrowheads); 800 × 500 at the
// origin for a document without nodes.
ExportBounds computeExportBounds(const Document& document, double margin = kExportMargin);

}  // namespace quillory
