/*
 * Converts the document's enums to and from the names used in files, and compares two documents by
 * value. Each enum has one table of names, indexed by the enumerator's number, and both directions
 * read that same table, so a name written by toString is accepted again by its parse function.
 */
#include "document/Document.h"

#include <algorithm>
#include <array>

namespace quillory {

namespace {

// Returns the position of the matching name as the enum value: "both" sits at index 2 of
// kDirections and so gives EdgeDirection::Both. The match is exact, including case, and an unknown
// name gives nullopt.
template <typename Enum, std::size_t N>
std::optional<Enum> parseName(const std::array<std::string_view, N>& names, std::string_view text) {
    for (std::size_t i = 0; i < N; ++i) {
        if (names[i] == text) return static_cast<Enum>(i);
    }
    return std::nullopt;
}

// The order must follow the declaration of NodeType. A name moved here alone would silently change
// what existing files mean.
constexpr std::array<std::string_view, 9> kNodeTypes{"rectangle", "roundedRectangle", "ellipse", "diamond", "database",
                                                     "client",    "server",           "cloud",   "note"};
constexpr std::array<std::string_view, 4> kDirections{"forward", "backward", "both", "none"};
constexpr std::array<std::string_view, 3> kLineTypes{"straight", "smoothStep", "bezier"};
constexpr std::array<std::string_view, 3> kThemes{"light", "dark", "app"};
constexpr std::array<std::string_view, 3> kBackgroundTypes{"transparent", "theme", "custom"};

// Lists match only with equal length and order. Records shared between revisions match by pointer
// without a deep comparison, and a null entry equals only another null.
template <typename Ptr>
bool sameRecords(const std::vector<Ptr>& a, const std::vector<Ptr>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const Ptr& x, const Ptr& y) { return x == y || (x && y && *x == *y); });
}

}  // namespace

std::string_view toString(NodeType type) { return kNodeTypes[static_cast<std::size_t>(type)]; }
std::string_view toString(EdgeDirection direction) { return kDirections[static_cast<std::size_t>(direction)]; }
std::string_view toString(LineType lineType) { return kLineTypes[static_cast<std::size_t>(lineType)]; }
std::string_view toString(Theme theme) { return kThemes[static_cast<std::size_t>(theme)]; }
std::string_view toString(BackgroundType type) { return kBackgroundTypes[static_cast<std::size_t>(type)]; }

std::optional<NodeType> parseNodeType(std::string_view text) { return parseName<NodeType>(kNodeTypes, text); }
std::optional<EdgeDirection> parseEdgeDirection(std::string_view text) {
    return parseName<EdgeDirection>(kDirections, text);
}
std::optional<LineType> parseLineType(std::string_view text) { return parseName<LineType>(kLineTypes, text); }
std::optional<Theme> parseTheme(std::string_view text) { return parseName<Theme>(kThemes, text); }
std::optional<BackgroundType> parseBackgroundType(std::string_view text) {
    return parseName<BackgroundType>(kBackgroundTypes, text);
}

// Revision and timestamps count too, so an otherwise identical drawing at a later revision is
// different.
bool sameContent(const Document& a, const Document& b) {
    return a.id == b.id && a.title == b.title && a.description == b.description && a.createdAt == b.createdAt &&
           a.updatedAt == b.updatedAt && a.revision == b.revision && a.appearance == b.appearance &&
           a.viewport == b.viewport && a.metadata == b.metadata && sameRecords(a.nodes, b.nodes) &&
           sameRecords(a.edges, b.edges) && sameRecords(a.groups, b.groups);
}

}  // namespace quillory
