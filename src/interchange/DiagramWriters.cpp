/*
 * Writes a DiagramGraph as Mermaid or DOT text by appending to one string, in an order where nodes
 * are declared before anything refers to them. The Mermaid half must rewrite ids, so each call
 * keeps its own MermaidIds tables and passes every mention of an id through them. The DOT half can
 * quote any id and needs no such table. Labels go through mermaidText or dotText, which escape
 * what would end or alter a quoted string.
 */
#include "interchange/DiagramWriters.h"

#include <array>
#include <charconv>
#include <set>
#include <unordered_map>

namespace quillory {

namespace {

// to_chars gives the shortest text that reads back as the same double, with a point whatever the
// locale: 2.0 becomes "2" and 1.5 stays "1.5". That form fits in 32 characters, so "1" is only a
// fallback.
std::string number(double value) {
    std::array<char, 32> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return error == std::errc() ? std::string(buffer.data(), end) : std::string("1");
}

// --- Mermaid ------------------------------------------------------------------

constexpr std::array kMermaidKeywords = {"end",   "subgraph", "graph",     "flowchart", "style",
                                         "class", "classDef", "linkStyle", "click",     "direction"};

// Bytes from 0x80 up belong to multi-byte UTF-8 characters; accepting them all keeps such
// characters whole instead of replacing each byte with "_".
bool isMermaidIdChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || u >= 0x80;
}

// Ids Mermaid can read: other characters become "_", keywords get a "_",
// and a clash with an id already given gets a number.
class MermaidIds {
public:
    // The result depends on the order of calls: the first id to reach a spelling keeps it. After
    // "a b" has become "a_b", "a.b" becomes "a_b_2". The returned reference stays valid as more
    // ids are added, because unordered_map does not move its elements.
    const std::string& operator()(const std::string& id) {
        // Asking again for the same id must give the same answer, or edges and styles would point
        // at other nodes than the declarations.
        if (const auto found = given_.find(id); found != given_.end()) return found->second;
        std::string safe;
        for (std::size_t i = 0; i < id.size(); ++i) {
            const char c = id[i];
            // A hyphen stays only between other characters and before an id character, so an id
            // cannot run into a link such as "-->". "a-b" is kept, while "a-" becomes "a_".
            const bool innerHyphen = c == '-' && i > 0 && i + 1 < id.size() && isMermaidIdChar(id[i + 1]);
            safe += isMermaidIdChar(c) || innerHyphen ? c : '_';
        }
        // An empty id would leave a declaration with no name, so it becomes "_".
        if (safe.empty()) safe.push_back('_');
        for (const char* keyword : kMermaidKeywords) {
            if (safe == keyword) safe += '_';
        }
        std::string unique = safe;
        // Checks the suffixed forms too, since an earlier id may already have been spelled "a_2".
        for (int n = 2; used_.contains(unique); ++n) unique = safe + "_" + std::to_string(n);
        used_.insert(unique);
        return given_.emplace(id, unique).first->second;
    }

private:
    std::unordered_map<std::string, std::string> given_;
    std::set<std::string> used_;
};

// Text in double quotes: quotes, "#" and "|" as entities, line breaks as <br/>.
std::string mermaidText(const std::string& text) {
    // A single pass over the input, so the "#" that starts an inserted entity is not itself
    // escaped. "#" must be escaped because it opens an entity, and "|" because it encloses edge
    // labels.
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"') {
            out += "#quot;";
        } else if (c == '#') {
            out += "#35;";
        } else if (c == '|') {
            out += "#124;";
        } else if (c == '\n') {
            out += "<br/>";
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::pair<std::string_view, std::string_view> mermaidShape(NodeType type) {
    switch (type) {
        case NodeType::RoundedRectangle: return {"(", ")"};
        case NodeType::Ellipse: return {"((", "))"};
        case NodeType::Diamond: return {"{", "}"};
        case NodeType::Database: return {"[(", ")]"};
        case NodeType::Note: return {">", "]"};
        // Plain rectangles and the types without a shape of their own here end up as "[...]".
        default: return {"[", "]"};
    }
}

std::string mermaidLink(const GraphEdge& edge) {
    const bool dotted = edge.style.dashed.value_or(false);
    // A link is either dotted or thick, and dashed wins. The width counts only from 3 up: a plain
    // forward edge of width 2 is "-->", one of width 4 is "==>".
    const bool thick = !dotted && edge.style.strokeWidth.value_or(0) >= 3;
    // Backward counts as having a head at the end, because writeMermaid swaps the two ends of such
    // an edge. Both with width 4 gives "<==>".
    const bool head = edge.direction != EdgeDirection::None;
    const bool tail = edge.direction == EdgeDirection::Both;
    std::string link = tail ? "<" : "";
    if (dotted) {
        link += head ? "-.->" : "-.-";
    } else if (thick) {
        link += head ? "==>" : "===";
    } else {
        link += head ? "-->" : "---";
    }
    return link;
}

}  // namespace

std::string writeMermaid(const DiagramGraph& graph) {
    // Indexed by the value of FlowDirection, so the entries must stay in its order: Down, Up,
    // Right, Left.
    static constexpr std::array<std::string_view, 4> kDirections = {"TD", "BT", "LR", "RL"};
    std::string out = "flowchart ";
    out += kDirections[static_cast<std::size_t>(graph.direction)];
    out += '\n';
    MermaidIds ids;
    for (const GraphNode& node : graph.nodes) {
        const auto [open, close] = mermaidShape(node.type);
        out += "    " + ids(node.id) + std::string(open) + mermaidText(node.label) + std::string(close) + '\n';
    }
    // Groups get a table of their own, so a group sharing a raw id with a node does not receive
    // the node's entry.
    MermaidIds groupIds;
    for (const GraphGroup& group : graph.groups) {
        out += "    subgraph " + groupIds(group.id) + "[" + mermaidText(group.label) + "]\n";
        // The bare id refers to the node declared above; its shape and label are not repeated.
        for (const std::string& id : group.nodeIds) out += "        " + ids(id) + '\n';
        out += "    end\n";
    }
    for (const GraphEdge& edge : graph.edges) {
        // Swapping the ends turns a backward edge from a to b into "b --> a", which shows the same
        // arrow.
        const bool backward = edge.direction == EdgeDirection::Backward;
        out += "    " + ids(backward ? edge.target : edge.source) + ' ' + mermaidLink(edge);
        // The label follows the link directly, between bars: a -->|"yes"| b.
        if (edge.label) out += '|' + mermaidText(*edge.label) + '|';
        out += ' ' + ids(backward ? edge.source : edge.target) + '\n';
    }
    for (const GraphNode& node : graph.nodes) {
        std::vector<std::string> props;
        if (node.style.fill) props.push_back("fill:" + *node.style.fill);
        if (node.style.stroke) props.push_back("stroke:" + *node.style.stroke);
        if (node.style.strokeWidth) props.push_back("stroke-width:" + number(*node.style.strokeWidth) + "px");
        if (node.style.textColor) props.push_back("color:" + *node.style.textColor);
        // A "style" line needs at least one property, so unstyled nodes get none.
        if (props.empty()) continue;
        out += "    style " + ids(node.id) + ' ';
        for (std::size_t i = 0; i < props.size(); ++i) out += (i ? "," : "") + props[i];
        out += '\n';
    }
    for (const GraphGroup& group : graph.groups) {
        std::vector<std::string> props;
        if (group.style.fill) props.push_back("fill:" + *group.style.fill);
        if (group.style.stroke) props.push_back("stroke:" + *group.style.stroke);
        if (props.empty()) continue;
        out += "    style " + groupIds(group.id) + ' ';
        for (std::size_t i = 0; i < props.size(); ++i) out += (i ? "," : "") + props[i];
        out += '\n';
    }
    return out;
}

// --- DOT --------------------------------------------------------------------------

namespace {

// A DOT string in double quotes: the reader keeps backslashes, so a
// backslash is doubled and a line break written \n.
std::string dotText(const std::string& text) {
    // The escapes match what labelText in the DOT reader undoes: a doubled backslash reads back as
    // one, and backslash-n as a line break.
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"') {
            out += "\\\"";
        } else if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string_view dotShape(NodeType type) {
    switch (type) {
        case NodeType::Ellipse: return "ellipse";
        case NodeType::Diamond: return "diamond";
        case NodeType::Database: return "cylinder";
        case NodeType::Note: return "note";
        // Also covers RoundedRectangle, which writeDot tells apart by adding "rounded" to the
        // style.
        default: return "box";
    }
}

// Values are written as given, so callers must quote them with dotText unless they are plain words
// or numbers. An empty list gives no brackets at all.
std::string attributes(const std::vector<std::pair<std::string, std::string>>& list) {
    if (list.empty()) return "";
    std::string out = " [";
    for (std::size_t i = 0; i < list.size(); ++i) out += (i ? ", " : "") + list[i].first + "=" + list[i].second;
    return out + "]";
}

}  // namespace

std::string writeDot(const DiagramGraph& graph, const std::string& title) {
    // Indexed by the value of FlowDirection, as in writeMermaid, so the order of the entries
    // matters.
    static constexpr std::array<std::string_view, 4> kRankDirections = {"TB", "BT", "LR", "RL"};
    std::string out = "digraph " + dotText(title) + " {\n";
    out += "    rankdir=";
    out += kRankDirections[static_cast<std::size_t>(graph.direction)];
    out += ";\n";
    for (const GraphNode& node : graph.nodes) {
        std::vector<std::pair<std::string, std::string>> list{{"label", dotText(node.label)},
                                                              {"shape", std::string(dotShape(node.type))}};
        // DOT takes one style attribute holding a comma-separated list, so the parts are gathered
        // first: a filled rounded rectangle gets "rounded,filled".
        std::string style = node.type == NodeType::RoundedRectangle ? "rounded" : "";
        if (node.style.fill) {
            // Graphviz ignores fillcolor without "filled", and readDot likewise takes a fill only
            // when the style has it.
            style += style.empty() ? "filled" : ",filled";
            list.emplace_back("fillcolor", dotText(*node.style.fill));
        }
        if (!style.empty()) list.emplace_back("style", dotText(style));
        if (node.style.stroke) list.emplace_back("color", dotText(*node.style.stroke));
        if (node.style.strokeWidth) list.emplace_back("penwidth", number(*node.style.strokeWidth));
        if (node.style.textColor) list.emplace_back("fontcolor", dotText(*node.style.textColor));
        out += "    " + dotText(node.id) + attributes(list) + ";\n";
    }
    for (const GraphGroup& group : graph.groups) {
        // Graphviz draws a box only around subgraphs named cluster...; the
        // reader takes "cluster_" off again.
        const std::string name = "cluster_" + group.id;
        out += "    subgraph " + dotText(name) + " {\n";
        out += "        label=" + dotText(group.label) + ";\n";
        if (group.style.fill) out += "        style=filled;\n        fillcolor=" + dotText(*group.style.fill) + ";\n";
        if (group.style.stroke) out += "        color=" + dotText(*group.style.stroke) + ";\n";
        for (const std::string& id : group.nodeIds) out += "        " + dotText(id) + ";\n";
        out += "    }\n";
    }
    for (const GraphEdge& edge : graph.edges) {
        std::vector<std::pair<std::string, std::string>> list;
        if (edge.label) list.emplace_back("label", dotText(*edge.label));
        // DOT can say "back", so unlike in Mermaid the ends keep their order. Forward is the
        // default in a digraph and gets no attribute.
        if (edge.direction == EdgeDirection::Backward) list.emplace_back("dir", "back");
        if (edge.direction == EdgeDirection::Both) list.emplace_back("dir", "both");
        if (edge.direction == EdgeDirection::None) list.emplace_back("dir", "none");
        if (edge.style.dashed.value_or(false)) list.emplace_back("style", "dashed");
        if (edge.style.stroke) list.emplace_back("color", dotText(*edge.style.stroke));
        if (edge.style.strokeWidth) list.emplace_back("penwidth", number(*edge.style.strokeWidth));
        out += "    " + dotText(edge.source) + " -> " + dotText(edge.target) + attributes(list) + ";\n";
    }
    return out + "}\n";
}

}  // namespace quillory
