/*
 * Builds the geometry of a drawn connector as absolute path commands plus the point its label is
 * centred on, and converts between step geometry and path text. connectorRoute makes the choice:
 * bends win, then routed points for a smoothStep connector, then the line type's own path. Corners
 * are rounded in two ways, by orthogonalPath for axis-aligned points and by roundedPolyline for
 * segments at any angle. In the other direction, stepCorners turns path text into a point list,
 * and shiftSegment moves one segment of such a list. The functions share no mutable state, so no
 * order of calls is required.
 */
#include "canvas/model/ConnectorPath.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "document/JsonText.h"
#include "routing/RouteGeometry.h"

namespace quillory {

namespace {

constexpr double kBezierCurvature = 0.25;
constexpr double kStepOffset = 20;

double distance(Point a, Point b) { return std::hypot(b.x - a.x, b.y - a.y); }

RouteCommand moveTo(Point to) { return {PathCommandType::Move, {}, {}, to}; }
RouteCommand lineTo(Point to) { return {PathCommandType::Line, {}, {}, to}; }
RouteCommand quadTo(Point control, Point to) { return {PathCommandType::Quadratic, control, {}, to}; }
RouteCommand cubicTo(Point c1, Point c2, Point to) { return {PathCommandType::Cubic, c1, c2, to}; }

// Each number brings its own leading space, so the caller writes just the command letter first:
// "M" becomes "M 10 20".
void appendPoint(std::string& out, Point p) {
    out += ' ';
    appendNumber(out, p.x);
    out += ' ';
    appendNumber(out, p.y);
}

// How far the bezier control point sits out along a side: half the distance
// to the other end, or a root-shaped reach when that end lies behind the side.
double bezierReach(double d) { return d >= 0 ? 0.5 * d : kBezierCurvature * 25 * std::sqrt(-d); }

// Only the coordinate along the side's axis moves. The distance passed to bezierReach is signed,
// positive when the other end lies in front of the side. For a Right end at x = 0, another end at
// x = 100 puts the control at 50; at x = -100 it is 6.25 * sqrt(100) = 62.5, so the curve still
// leaves outwards.
Point bezierControl(const ConnectorEnd& end, Point other) {
    const Point e = end.point;
    switch (end.side) {
        case HandleSide::Left: return {e.x - bezierReach(e.x - other.x), e.y};
        case HandleSide::Right: return {e.x + bezierReach(other.x - e.x), e.y};
        case HandleSide::Top: return {e.x, e.y - bezierReach(e.y - other.y)};
        case HandleSide::Bottom: return {e.x, e.y + bezierReach(other.y - e.y)};
    }
    return e;
}

double& axis(Point& p, bool xAxis) { return xAxis ? p.x : p.y; }
double axis(const Point& p, bool xAxis) { return xAxis ? p.x : p.y; }

// The comparison is exact, so a run that is off by a rounding error counts as a corner.
bool sameX3(Point a, Point b, Point c) { return a.x == b.x && b.x == c.x; }
bool sameY3(Point a, Point b, Point c) { return a.y == b.y && b.y == c.y; }

// The step rule lives with the router, which keeps it wherever it touches
// no other node: one rule for both.
routing::StepRoute stepRoute(const ConnectorEnd& sourceEnd, const ConnectorEnd& targetEnd) {
    return routing::stepRoute(sourceEnd.point, toRoutingSide(sourceEnd.side), targetEnd.point,
                              toRoutingSide(targetEnd.side));
}

}  // namespace

ConnectorPath orthogonalPath(const std::vector<Point>& points) {
    ConnectorPath path;
    if (points.size() < 2) return path;
    path.commands.push_back(moveTo(points.front()));
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
        const Point a = points[i - 1];
        const Point b = points[i];
        const Point c = points[i + 1];
        // Half of each neighbouring segment is the limit, so the two corners sharing a segment
        // cannot overlap: a segment of length 6 gives at most 3 to either end.
        const double bend = std::min({distance(a, b) / 2, distance(b, c) / 2, kStepCornerRadius});
        // This must be tested before the turns: a straight horizontal run would also pass the a.y
        // == b.y test below and get a curve bulging off the line.
        if (sameX3(a, b, c) || sameY3(a, b, c)) {
            path.commands.push_back(lineTo(b));
        } else if (a.y == b.y) {
            // Arriving horizontally, leaving vertically.
            const double dirIn = a.x < c.x ? -1 : 1;
            const double dirOut = a.y < c.y ? 1 : -1;
            // With a = (0,0), b = (10,0), c = (10,20) the bend is 5: a line to (5,0), then a curve
            // with control (10,0) to (10,5). Comparing a with c gives the direction of both legs,
            // since b shares one coordinate with each of them.
            path.commands.push_back(lineTo({b.x + bend * dirIn, b.y}));
            path.commands.push_back(quadTo(b, {b.x, b.y + bend * dirOut}));
        } else {
            // An arrival that is not horizontal is taken as vertical, so the points must be
            // axis-aligned for the curve to start and end on the segments.
            const double dirIn = a.y < c.y ? -1 : 1;
            const double dirOut = a.x < c.x ? 1 : -1;
            path.commands.push_back(lineTo({b.x, b.y + bend * dirIn}));
            path.commands.push_back(quadTo(b, {b.x + bend * dirOut, b.y}));
        }
    }
    path.commands.push_back(lineTo(points.back()));
    return path;
}

namespace {

// Number form the step-corner reader accepts: optional minus, digits with an
// optional decimal point, optional exponent. Returns the length read, 0 when
// no number starts at `i`.
std::size_t scanNumber(std::string_view text, std::size_t i, double& value) {
    std::size_t j = i;
    if (j < text.size() && text[j] == '-') ++j;
    bool digits = false;
    while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j, digits = true;
    if (j < text.size() && text[j] == '.') {
        ++j;
        while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j, digits = true;
    }
    // A lone "-" or "." is no number, and `value` is left untouched.
    if (!digits) return 0;
    if (j < text.size() && (text[j] == 'e' || text[j] == 'E')) {
        // The exponent is taken only when a digit follows, so "5e" reads as 5 with length 1 and
        // the letter stays in the text.
        std::size_t k = j + 1;
        if (k < text.size() && (text[k] == '+' || text[k] == '-')) ++k;
        const std::size_t expStart = k;
        while (k < text.size() && std::isdigit(static_cast<unsigned char>(text[k]))) ++k;
        if (k > expStart) j = k;
    }
    // strtod reads the same forms; the text is copied because it need not be
    // terminated.
    const std::string number(text.substr(i, j - i));
    value = std::strtod(number.c_str(), nullptr);
    return j - i;
}

// The separator may be missing altogether, which lets "10-5" read as the two numbers 10 and -5.
std::size_t skipSeparators(std::string_view text, std::size_t i) {
    while (i < text.size() && (text[i] == ',' || std::isspace(static_cast<unsigned char>(text[i])))) ++i;
    return i;
}

// Reads up to `count` numbers after a command letter; returns how many were
// read and where reading stopped.
std::size_t scanNumbers(std::string_view text, std::size_t& i, double* values, std::size_t count) {
    std::size_t read = 0;
    std::size_t pos = i;
    while (read < count) {
        const std::size_t start = skipSeparators(text, pos);
        const std::size_t length = scanNumber(text, start, values[read]);
        if (length == 0) break;
        pos = start + length;
        ++read;
        // An odd number is counted in the result, but `i` stays behind the last whole pair. For "1
        // 2 3" with a count of 4 the result is 3 and `i` stops after the 2.
        if (read % 2 == 0) i = pos;  // only whole pairs are taken
    }
    return read;
}

}  // namespace

std::string pathText(const ConnectorPath& path) {
    std::string out;
    for (const auto& command : path.commands) {
        if (!out.empty()) out += ' ';
        switch (command.type) {
            case PathCommandType::Move: out += 'M'; break;
            case PathCommandType::Line: out += 'L'; break;
            case PathCommandType::Quadratic:
                out += 'Q';
                appendPoint(out, command.control1);
                break;
            case PathCommandType::Cubic:
                out += 'C';
                appendPoint(out, command.control1);
                appendPoint(out, command.control2);
                break;
        }
        // The end point follows the control points for every command type, as SVG path syntax
        // orders them.
        appendPoint(out, command.to);
    }
    return out;
}

RoutedPath straightPath(Point source, Point target) {
    RoutedPath routed;
    routed.path.commands = {moveTo(source), lineTo(target)};
    routed.labelPoint = {(source.x + target.x) / 2, (source.y + target.y) / 2};
    return routed;
}

// Each control point depends on its own end's side and the other end's position. The label weights
// 1/8, 3/8, 3/8, 1/8 are the cubic's at t = 0.5: from (0,0) Right to (100,40) Left the controls
// are (50,0) and (50,40), and the label lands on (50,20).
RoutedPath bezierPath(const ConnectorEnd& source, const ConnectorEnd& target) {
    const Point c1 = bezierControl(source, target.point);
    const Point c2 = bezierControl(target, source.point);
    const Point s = source.point;
    const Point t = target.point;
    RoutedPath routed;
    routed.path.commands = {moveTo(s), cubicTo(c1, c2, t)};
    // The curve at its parameter midpoint.
    routed.labelPoint = {s.x * 0.125 + c1.x * 0.375 + c2.x * 0.375 + t.x * 0.125,
                         s.y * 0.125 + c1.y * 0.375 + c2.y * 0.375 + t.y * 0.125};
    return routed;
}

// The label point comes from the route itself, whereas connectorRoute measures the half-length
// point for routed points.
RoutedPath stepPath(const ConnectorEnd& source, const ConnectorEnd& target) {
    const routing::StepRoute route = stepRoute(source, target);
    return {orthogonalPath(route.points), route.label};
}

ConnectorPath roundedPolyline(const std::vector<Point>& points, double radius) {
    ConnectorPath path;
    if (points.size() < 2) return path;
    path.commands.push_back(moveTo(points.front()));
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
        const Point a = points[i - 1];
        const Point b = points[i];
        const Point c = points[i + 1];
        const double s = distance(a, b);
        const double e = distance(b, c);
        // The trim is capped at half of each leg so neighbouring corners cannot cross: legs of 100
        // and 10 with radius 12 give 5.
        const double l = std::min({radius, s / 2, e / 2});
        // Coincident points would divide by zero; their corner collapses onto B.
        const double sDiv = s == 0 ? 1 : s;
        const double eDiv = e == 0 ? 1 : e;
        // The curve starts `l` units from B towards A and ends `l` units from B towards C. With A
        // = (0,0), B = (30,0), C = (30,40) and radius 12 these are (18,0) and (30,12).
        const Point before{b.x + (a.x - b.x) * l / sDiv, b.y + (a.y - b.y) * l / sDiv};
        const Point after{b.x + (c.x - b.x) * l / eDiv, b.y + (c.y - b.y) * l / eDiv};
        path.commands.push_back(lineTo(before));
        path.commands.push_back(quadTo(b, after));
    }
    path.commands.push_back(lineTo(points.back()));
    return path;
}

// One pass sums the length, a second walks half of it. For (0,0), (30,0), (30,10) the total is 40,
// so the result is (20,0).
Point halfLengthPoint(const std::vector<Point>& points) {
    if (points.empty()) return {};
    if (points.size() == 1) return points.front();
    double total = 0;
    for (std::size_t i = 1; i < points.size(); ++i) total += distance(points[i - 1], points[i]);
    double remainder = total / 2;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const Point a = points[i - 1];
        const Point b = points[i];
        const double len = distance(a, b);
        // The last segment is accepted regardless, because repeated subtraction can leave a
        // remainder slightly above its length.
        if (remainder <= len || i + 1 == points.size()) {
            const double t = len == 0 ? 0 : remainder / len;
            return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
        }
        remainder -= len;
    }
    return points.back();
}

// Curve controls and plain end points are collected separately. Once there is a curve, only the
// first plain point, the controls and the last position count: "M 0 0 L 5 0 Q 10 0 10 5 L 10 20"
// gives (0,0), (10,0), (10,20). Without curves the plain points are the result.
std::vector<Point> stepCorners(std::string_view text) {
    std::optional<Point> first;
    std::optional<Point> last;
    std::vector<Point> corners;
    std::vector<Point> plain;
    std::size_t i = 0;
    while (i < text.size()) {
        const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
        if (letter != 'M' && letter != 'L' && letter != 'Q') {
            ++i;
            continue;
        }
        std::size_t pos = i + 1;
        double values[4] = {0, 0, 0, 0};
        const std::size_t read = scanNumbers(text, pos, values, letter == 'Q' ? 4 : 2);
        if (read < 2) {
            ++i;
            continue;
        }
        // A Q with fewer than four numbers falls to the other branch and counts as a plain point
        // at its first pair.
        if (letter == 'Q' && read == 4) {
            corners.push_back({values[0], values[1]});
            last = Point{values[2], values[3]};
        } else {
            const Point point{values[0], values[1]};
            last = point;
            plain.push_back(point);
            if (!first) first = point;
        }
        // Further pairs after the same letter hold no command letter and are skipped, so "L 1 2 3
        // 4" yields only (1,2).
        i = pos;
    }
    std::vector<Point> result;
    if (!corners.empty()) {
        if (first) result.push_back(*first);
        result.insert(result.end(), corners.begin(), corners.end());
        if (last) result.push_back(*last);
    } else {
        result = std::move(plain);
    }
    // Only adjacent duplicates go; a route that returns to an earlier point keeps both visits.
    result.erase(std::unique(result.begin(), result.end()), result.end());
    return result;
}

std::vector<Point> shiftSegment(const std::vector<Point>& points, std::size_t index, SegmentOrientation orientation,
                                double offset) {
    const std::size_t n = points.size();
    if (n < 2 || index + 1 >= n) return points;
    Point a = points[index];
    Point b = points[index + 1];
    if (orientation == SegmentOrientation::Horizontal) {
        a.y += offset;
        b.y += offset;
    } else {
        a.x += offset;
        b.x += offset;
    }
    std::vector<Point> result;
    result.reserve(n + 2);
    // Two points must be handled first, since their single segment is both the first and the last.
    // (0,0), (100,0) moved by 20 becomes (0,0), (0,20), (100,20), (100,0).
    if (n == 2) {
        result = {points[0], a, b, points[1]};
    } else if (index == 0) {
        result = {points[0], a, b};
        result.insert(result.end(), points.begin() + 1, points.end());
    } else if (index == n - 2) {
        result.assign(points.begin(), points.end() - 1);
        result.push_back(a);
        result.push_back(b);
        result.push_back(points.back());
    } else {
        // An inner segment moves in place: the point count stays, and the segments on both sides
        // stretch or shrink to follow.
        result = points;
        result[index] = a;
        result[index + 1] = b;
    }
    return result;
}

RoutedPath connectorRoute(const ConnectorEnd& source, const ConnectorEnd& target, LineType lineType,
                          const std::vector<Point>& bends, const RouterPlacement& placed) {
    if (!bends.empty()) {
        std::vector<Point> polyline;
        polyline.reserve(bends.size() + 2);
        polyline.push_back(source.point);
        polyline.insert(polyline.end(), bends.begin(), bends.end());
        polyline.push_back(target.point);
        // The label is measured on the unrounded polyline, and `placed` is ignored entirely when
        // there are bends.
        return {roundedPolyline(polyline), halfLengthPoint(polyline)};
    }
    RoutedPath routed;
    if (lineType == LineType::SmoothStep && placed.points.size() >= 2) {
        routed = {orthogonalPath(placed.points), halfLengthPoint(placed.points)};
    } else if (lineType == LineType::SmoothStep) {
        routed = stepPath(source, target);
    } else if (lineType == LineType::Bezier) {
        routed = bezierPath(source, target);
    } else {
        routed = straightPath(source.point, target.point);
    }
    // This runs after the path is chosen, so a given centre replaces the label point of every line
    // type.
    if (placed.labelCentre) routed.labelPoint = *placed.labelCentre;
    return routed;
}

}  // namespace quillory
