#pragma once

// Polylines cut to an area, whole or into dashes, so a long connector
// crossing the view costs only what the view shows.

#include <vector>

#include <QPolygonF>
#include <QRectF>

namespace quillory {

// The parts of a polyline inside `area`, in order; a segment cut by the
// area's edge ends its piece there.
std::vector<QPolygonF> clipPolyline(const QPolygonF& line, const QRectF& area);

// The dashes of a polyline that lie inside `area`, in order. `dashes` holds
// dash and gap lengths in turn (an odd list is laid twice), in the
// polyline's units, starting at its first point; the pattern goes on across
// the parts outside the area, so cutting never moves a dash.
std::vector<QPolygonF> dashPolyline(const QPolygonF& line, std::vector<double> dashes, const QRectF& area);

}  // namespace quillory
