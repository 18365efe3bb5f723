#pragma once

// What the canvas actually drew, measured from its scene layer: sampled
// connector routes, connector label boxes and nodes whose labels break out
// of their shapes. Carried in the export result and read by the geometry
// report.

#include <optional>
#include <string>
#include <vector>

#include "document/Document.h"

namespace quillory {

// An axis-aligned box in canvas units.
struct Box {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    friend bool operator==(const Box&, const Box&) = default;
};

struct RenderedEdge {
    std::string id;
    std::vector<Point> points;       // sampled from the source end to the target end
    std::optional<Box> labelBounds;  // the label chip, when one is drawn and measurable
};

struct RenderedGeometry {
    std::vector<RenderedEdge> edges;  // drawing order
    std::vector<std::string> nodeContentIssueIds;
};

// {"edges": [{"id", "points": [{"x", "y"}], "labelBounds"?}], "nodeContentIssueIds": [...]}
Json toJson(const RenderedGeometry& geometry);

// The label breaks out of its node when its box extends beyond the node's
// box by more than 1 pixel on any side (both as drawn on screen).
bool labelBreaksOut(const Box& label, const Box& node);

// A server node's label collides with its decoration when it overlaps the
// band between the two lines (at 18 % and 82 % of the height) horizontally
// and either line lies within the label's extent widened by 1 pixel.
bool labelCrossesServerLines(const Box& label, const Box& node);

// The label leaves its shape when some part of its box lies outside the
// shape's outline (taken with square corners) by more than 1 pixel: a
// label inside a diamond's box but across its slanted edges. For
// rectangles this is the same as breaking out.
bool labelLeavesShape(NodeType nodeType, const Box& label, const Box& node);

// Any of the conditions, the server lines only for server nodes.
bool hasNodeContentIssue(NodeType nodeType, const Box& label, const Box& node);

}  // namespace quillory
