#pragma once

// What the interchange tests compare: a document described line by line
// (nodes, edges, groups with their styles, no positions), imported with a
// fixed id and time so that two imports can be compared whole.

#include <string>
#include <vector>

#include "interchange/DiagramText.h"

namespace quillory {

inline NewDocumentFields testFields() { return NewDocumentFields{"Imported", std::string("doc"), {}, {}}; }
inline constexpr const char* kTestTime = "2026-01-01T00:00:00.000Z";

inline Document importForTest(DiagramFormat format, std::string_view text) {
    return importDiagram(format, text, testFields(), std::nullopt, std::string(kTestTime));
}

inline std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) out += c == '\n' ? std::string("\\n") : std::string(1, c);
    return out + "\"";
}

inline std::string styleText(const NodeStyle& style) {
    std::string out;
    if (style.fill) out += " fill=" + *style.fill;
    if (style.stroke) out += " stroke=" + *style.stroke;
    if (style.strokeWidth) out += " width=" + std::to_string(static_cast<int>(*style.strokeWidth));
    if (style.textColor) out += " text=" + *style.textColor;
    return out;
}

// "node a rectangle "A"", "edge e1 a->b forward "x" dashed width=4",
// "group g "Title" a,b fill=...".
inline std::vector<std::string> describe(const Document& document) {
    std::vector<std::string> lines;
    for (const NodePtr& node : document.nodes) {
        lines.push_back("node " + node->id + " " + std::string(toString(node->type)) + " " + quoted(node->label) +
                        styleText(node->style));
    }
    for (const EdgePtr& edge : document.edges) {
        std::string line = "edge " + edge->id + " " + edge->sourceNodeId.value_or("?") + "->" +
                           edge->targetNodeId.value_or("?") + " " + std::string(toString(edge->direction));
        if (edge->label) line += " " + quoted(*edge->label);
        if (edge->style.dashed.value_or(false)) line += " dashed";
        if (edge->style.strokeWidth) line += " width=" + std::to_string(static_cast<int>(*edge->style.strokeWidth));
        if (edge->style.stroke) line += " stroke=" + *edge->style.stroke;
        lines.push_back(line);
    }
    for (const GroupPtr& group : document.groups) {
        std::string line = "group " + group->id + " " + quoted(group->label) + " ";
        for (std::size_t i = 0; i < group->nodeIds.size(); ++i) line += (i ? "," : "") + group->nodeIds[i];
        if (group->style.fill) line += " fill=" + *group->style.fill;
        if (group->style.stroke) line += " stroke=" + *group->style.stroke;
        lines.push_back(line);
    }
    return lines;
}

}  // namespace quillory
