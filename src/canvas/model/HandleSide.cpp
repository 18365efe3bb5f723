/*
 * Maps a side to and from its stored name and the router's enum, and turns it into geometry: the
 * point where a connector attaches and the direction in which it leaves. The functions share no
 * state. In each switch on a side, the return after it is reached only by a value outside the four
 * enumerators.
 */
#include "canvas/model/HandleSide.h"

namespace quillory {

std::string_view toString(HandleSide side) {
    switch (side) {
        case HandleSide::Top: return "top";
        case HandleSide::Right: return "right";
        case HandleSide::Bottom: return "bottom";
        case HandleSide::Left: return "left";
    }
    return "top";
}

std::optional<HandleSide> parseHandleSide(std::string_view text) {
    if (text == "top") return HandleSide::Top;
    if (text == "right") return HandleSide::Right;
    if (text == "bottom") return HandleSide::Bottom;
    if (text == "left") return HandleSide::Left;
    return std::nullopt;
}

std::string stripHandleSuffix(std::string_view stored) {
    // At most one suffix goes, so "left-source-target" gives "left-source".
    for (std::string_view suffix : {std::string_view("-source"), std::string_view("-target")}) {
        // The size test has to come first: on a shorter text the unsigned subtraction would wrap
        // and substr would throw.
        if (stored.size() >= suffix.size() && stored.substr(stored.size() - suffix.size()) == suffix) {
            return std::string(stored.substr(0, stored.size() - suffix.size()));
        }
    }
    return std::string(stored);
}

Point attachmentPoint(Point position, Size size, HandleSide side) {
    const double x = position.x;
    const double y = position.y;
    const double w = size.width;
    const double h = size.height;
    switch (side) {
        // For a 100 × 40 box at (10, 20) and an offset of 5, top gives (60, 15) and right gives
        // (115, 40).
        case HandleSide::Top: return {x + w / 2, y - kHandleOffset};
        case HandleSide::Right: return {x + w + kHandleOffset, y + h / 2};
        case HandleSide::Bottom: return {x + w / 2, y + h + kHandleOffset};
        case HandleSide::Left: return {x - kHandleOffset, y + h / 2};
    }
    // Without a known side the point falls back to the box's top-left corner.
    return position;
}

Point outwardDirection(HandleSide side) {
    switch (side) {
        case HandleSide::Top: return {0, -1};
        case HandleSide::Right: return {1, 0};
        case HandleSide::Bottom: return {0, 1};
        case HandleSide::Left: return {-1, 0};
    }
    return {0, -1};
}

routing::Side toRoutingSide(HandleSide side) {
    switch (side) {
        case HandleSide::Top: return routing::Side::Top;
        case HandleSide::Right: return routing::Side::Right;
        case HandleSide::Bottom: return routing::Side::Bottom;
        case HandleSide::Left: return routing::Side::Left;
    }
    return routing::Side::Top;
}

HandleSide toHandleSide(routing::Side side) {
    switch (side) {
        case routing::Side::Top: return HandleSide::Top;
        case routing::Side::Right: return HandleSide::Right;
        case routing::Side::Bottom: return HandleSide::Bottom;
        case routing::Side::Left: return HandleSide::Left;
    }
    return HandleSide::Top;
}

}  // namespace quillory
