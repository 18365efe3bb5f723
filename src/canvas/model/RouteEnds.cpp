#include "canvas/model/RouteEnds.h"

#include <cmath>

namespace quillory {

namespace {

Point lerp(Point a, Point b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

double distance(Point a, Point b) { return std::hypot(b.x - a.x, b.y - a.y); }

bool wanted(double cut) { return std::isfinite(cut) && cut > 0; }

// The piece from `from` along `command` as its control points, from first
// to last.
struct Piece {
    PathCommandType type;
    Point p[4];
    int count;  // 2, 3 or 4 points
};

Piece pieceOf(Point from, const RouteCommand& command) {
    switch (command.type) {
        case PathCommandType::Quadratic: return {command.type, {from, command.control1, command.to, {}}, 3};
        case PathCommandType::Cubic: return {command.type, {from, command.control1, command.control2, command.to}, 4};
        case PathCommandType::Move:
        case PathCommandType::Line: break;
    }
    return {PathCommandType::Line, {from, command.to, {}, {}}, 2};
}

// De Casteljau: the piece's points at `t`, and the two halves it splits into.
void split(const Piece& piece, double t, Piece& before, Piece& after) {
    Point rows[4][4];
    for (int i = 0; i < piece.count; ++i) rows[0][i] = piece.p[i];
    for (int r = 1; r < piece.count; ++r) {
        for (int i = 0; i + r < piece.count; ++i) rows[r][i] = lerp(rows[r - 1][i], rows[r - 1][i + 1], t);
    }
    before = after = piece;
    for (int i = 0; i < piece.count; ++i) {
        before.p[i] = rows[i][0];
        after.p[i] = rows[piece.count - 1 - i][i];
    }
}

Point pointAt(const Piece& piece, double t) {
    Piece before, after;
    split(piece, t, before, after);
    return after.p[0];
}

// The parameter where the piece lies `cut` from `end` (its first or last
// point), found by halving: the distance grows steadily from that end over
// the short reach of an arrowhead.
double parameterAtCut(const Piece& piece, double cut, bool fromLast) {
    const Point end = fromLast ? piece.p[piece.count - 1] : piece.p[0];
    double near = fromLast ? 1 : 0, far = fromLast ? 0 : 1;
    if (distance(pointAt(piece, far), end) <= cut) return far;
    // A line's distance grows with its parameter at once.
    if (piece.count == 2) {
        const double share = cut / distance(piece.p[0], piece.p[1]);
        return fromLast ? 1 - share : share;
    }
    for (int i = 0; i < 60; ++i) {
        const double mid = (near + far) / 2;
        (distance(pointAt(piece, mid), end) < cut ? near : far) = mid;
    }
    return (near + far) / 2;
}

RouteCommand commandOf(const Piece& piece) {
    RouteCommand command{piece.type, {}, {}, piece.p[piece.count - 1]};
    if (piece.count >= 3) command.control1 = piece.p[1];
    if (piece.count == 4) command.control2 = piece.p[2];
    return command;
}

}  // namespace

ConnectorPath trimRouteEnds(const ConnectorPath& path, double startCut, double endCut) {
    ConnectorPath trimmed = path;
    auto& commands = trimmed.commands;
    if (commands.size() < 2 || commands.front().type != PathCommandType::Move) return trimmed;
    if (wanted(endCut)) {
        const Point from = commands[commands.size() - 2].to;
        const Piece piece = pieceOf(from, commands.back());
        Piece before, after;
        split(piece, parameterAtCut(piece, endCut, true), before, after);
        commands.back() = commandOf(before);
    }
    if (wanted(startCut)) {
        const Piece piece = pieceOf(commands[0].to, commands[1]);
        Piece before, after;
        split(piece, parameterAtCut(piece, startCut, false), before, after);
        commands[0].to = after.p[0];
        commands[1] = commandOf(after);
    }
    return trimmed;
}

}  // namespace quillory
