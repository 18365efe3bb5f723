/*
 * Builds the snapshot from the stamp's texts and the drawn connectors' path texts. Without a stamp
 * its four fields stay unset, while node ids and paths are still taken over.
 */
#include "canvas/model/RenderSnapshot.h"

#include <cctype>
#include <cstdlib>
#include <limits>
#include <string_view>

namespace quillory {

namespace {

std::string_view trimmed(std::string_view text) {
    // The cast is needed because std::isspace is undefined for negative char values.
    const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

double readNumber(std::string_view text) {
    const std::string value(trimmed(text));
    // Without this check an empty text would pass the test below and read as 0.
    if (value.empty()) return std::numeric_limits<double>::quiet_NaN();
    char* end = nullptr;
    const double number = std::strtod(value.c_str(), &end);
    // The whole text has to be used up: "12" gives 12, "12px" gives NaN.
    return end == value.c_str() + value.size() ? number : std::numeric_limits<double>::quiet_NaN();
}

}  // namespace

RenderSnapshot readRenderSnapshot(const std::optional<RenderStampText>& stamp, std::vector<std::string> nodeIds,
                                  const std::vector<std::pair<std::string, std::optional<std::string>>>& edgePaths) {
    RenderSnapshot snapshot;
    if (stamp) {
        snapshot.documentId = stamp->documentId;
        // An unreadable revision is set but NaN, which compares unequal to every number.
        snapshot.revision = readNumber(stamp->documentRevision);
        snapshot.theme = parseResolvedTheme(stamp->diagramTheme);
        snapshot.background = stamp->diagramBackground;
    }
    snapshot.nodeIds = std::move(nodeIds);
    snapshot.edgePaths.reserve(edgePaths.size());
    for (const auto& [id, path] : edgePaths) {
        std::optional<std::string> text;
        if (path) {
            const std::string_view t = trimmed(*path);
            if (!t.empty()) text = std::string(t);
        }
        snapshot.edgePaths.push_back({id, std::move(text)});
    }
    return snapshot;
}

}  // namespace quillory
