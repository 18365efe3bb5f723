#include "interchange/DotReader.h"

#include <graphviz/cgraph.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace quillory {

namespace {

// cgraph's parser keeps its state in globals.
std::mutex parserMutex;
std::string parserErrors;

int collectError(char* message) {
    parserErrors += message;
    return 0;
}

struct GraphCloser {
    void operator()(Agraph_t* graph) const { agclose(graph); }
};

std::string attribute(void* object, const char* name) {
    char* value = agget(object, const_cast<char*>(name));
    return value ? std::string(value) : std::string();
}

std::size_t codePoints(std::string_view text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// \N is the node's name; \n, \l and \r end a line; \\ is a backslash.
std::string labelText(const std::string& raw, const std::string& name) {
    if (raw.empty()) return name;
    std::string out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\' || i + 1 == raw.size()) {
            out += raw[i];
            continue;
        }
        const char next = raw[++i];
        if (next == 'N') {
            out += name;
        } else if (next == 'n' || next == 'l' || next == 'r') {
            // A line ending the label draws no empty line below it.
            if (i + 1 < raw.size()) out += '\n';
        } else {
            out += next;
        }
    }
    return out;
}

NodeType nodeType(const std::string& shape, const std::string& style) {
    const bool rounded = style.find("rounded") != std::string::npos;
    if (shape.empty() || shape == "ellipse" || shape == "oval" || shape == "circle" || shape == "doublecircle" ||
        shape == "point" || shape == "egg") {
        return NodeType::Ellipse;
    }
    if (shape == "diamond" || shape == "Mdiamond") return NodeType::Diamond;
    if (shape == "cylinder") return NodeType::Database;
    if (shape == "note") return NodeType::Note;
    if (shape == "Mrecord") return NodeType::RoundedRectangle;
    return rounded ? NodeType::RoundedRectangle : NodeType::Rectangle;
}

std::optional<double> penWidth(const std::string& value) {
    double width = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), width);
    if (value.empty() || error != std::errc() || end != value.data() + value.size() || !std::isfinite(width)) {
        return std::nullopt;
    }
    return width;
}

std::optional<std::string> present(const std::string& value) {
    return value.empty() ? std::nullopt : std::optional<std::string>(value);
}

// Where `name` is first written, for records that go wrong later.
SourceLocation firstMention(std::string_view text, const std::string& name) {
    const std::size_t at = text.find(name);
    if (at == std::string_view::npos) return {};
    const std::size_t lineStart = text.rfind('\n', at) == std::string_view::npos ? 0 : text.rfind('\n', at) + 1;
    return SourceLocation{
        static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n')) + 1,
        codePoints(text.substr(lineStart, at - lineStart)) + 1};
}

DiagramSyntaxError parseFailure(std::string_view text, const std::string& errors) {
    // "syntax error in line N near 'TEXT'"
    static constexpr std::string_view kMarker = "syntax error in line ";
    const std::size_t marker = errors.find(kMarker);
    std::size_t lineNumber = 0;
    const char* digits = errors.data() + (marker == std::string::npos ? 0 : marker + kMarker.size());
    const auto [afterDigits, error] = std::from_chars(digits, errors.data() + errors.size(), lineNumber);
    if (marker == std::string::npos || error != std::errc()) {
        std::string message = errors.empty() ? std::string("The text holds no DOT graph") : errors;
        while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
        return DiagramSyntaxError(SourceLocation{}, message);
    }
    SourceLocation where;
    where.line = lineNumber;
    std::string near;
    const std::string_view rest(afterDigits, static_cast<std::size_t>(errors.data() + errors.size() - afterDigits));
    if (const std::size_t open = rest.find(" near '"); open != std::string_view::npos) {
        const std::size_t from = open + 7;
        near = std::string(rest.substr(from, rest.find('\'', from) - from));
    }
    std::size_t start = 0;
    for (std::size_t line = 1; line < where.line && start != std::string_view::npos; ++line) {
        start = text.find('\n', start);
        if (start != std::string_view::npos) ++start;
    }
    if (start != std::string_view::npos) {
        const std::string_view lineText = text.substr(start, text.find('\n', start) - start);
        const std::size_t at = near.empty() ? std::string_view::npos : lineText.find(near);
        if (at != std::string_view::npos) where.column = codePoints(lineText.substr(0, at)) + 1;
    }
    return DiagramSyntaxError(where, "DOT syntax error near '" + near + "'");
}

void collectClusters(Agraph_t* graph, std::vector<Agraph_t*>& clusters) {
    for (Agraph_t* sub = agfstsubg(graph); sub; sub = agnxtsubg(sub)) {
        if (std::string_view(agnameof(sub)).starts_with("cluster")) clusters.push_back(sub);
        collectClusters(sub, clusters);
    }
}

}  // namespace

DiagramGraph readDot(std::string_view text) {
    const std::string source(text);
    std::unique_ptr<Agraph_t, GraphCloser> graph;
    {
        std::lock_guard lock(parserMutex);
        parserErrors.clear();
        agseterr(AGERR);
        const agusererrf previous = agseterrf(collectError);
        graph.reset(agmemread(source.c_str()));
        agseterrf(previous);
        if (!graph) throw parseFailure(text, parserErrors);
    }
    Agraph_t* root = graph.get();
    if (static_cast<std::size_t>(agnnodes(root)) > kMaxImportedNodes) {
        throw DiagramSyntaxError(SourceLocation{},
                                 "The graph has more than " + std::to_string(kMaxImportedNodes) + " nodes");
    }
    if (static_cast<std::size_t>(agnedges(root)) > kMaxImportedEdges) {
        throw DiagramSyntaxError(SourceLocation{},
                                 "The graph has more than " + std::to_string(kMaxImportedEdges) + " edges");
    }

    DiagramGraph out;
    const std::string rankdir = attribute(root, "rankdir");
    out.direction = rankdir == "LR"   ? FlowDirection::Right
                    : rankdir == "RL" ? FlowDirection::Left
                    : rankdir == "BT" ? FlowDirection::Up
                                      : FlowDirection::Down;
    for (Agnode_t* node = agfstnode(root); node; node = agnxtnode(root, node)) {
        GraphNode made;
        made.id = agnameof(node);
        made.label = labelText(attribute(node, "label"), made.id);
        const std::string style = attribute(node, "style");
        made.type = nodeType(attribute(node, "shape"), style);
        if (style.find("filled") != std::string::npos) {
            made.style.fill = present(attribute(node, "fillcolor"));
            if (!made.style.fill) made.style.fill = present(attribute(node, "color"));
        }
        made.style.stroke = present(attribute(node, "color"));
        made.style.strokeWidth = penWidth(attribute(node, "penwidth"));
        made.style.textColor = present(attribute(node, "fontcolor"));
        made.where = firstMention(text, made.id);
        out.nodes.push_back(std::move(made));
    }

    std::vector<Agedge_t*> edges;
    for (Agnode_t* node = agfstnode(root); node; node = agnxtnode(root, node)) {
        for (Agedge_t* edge = agfstout(root, node); edge; edge = agnxtout(root, edge)) edges.push_back(edge);
    }
    std::sort(edges.begin(), edges.end(), [](Agedge_t* a, Agedge_t* b) { return AGSEQ(a) < AGSEQ(b); });
    const bool directed = agisdirected(root);
    for (Agedge_t* edge : edges) {
        GraphEdge made;
        made.source = agnameof(agtail(edge));
        made.target = agnameof(aghead(edge));
        made.label = present(labelText(attribute(edge, "label"), ""));
        const std::string dir = attribute(edge, "dir");
        made.direction = dir == "back"                  ? EdgeDirection::Backward
                         : dir == "both"                ? EdgeDirection::Both
                         : dir == "none"                ? EdgeDirection::None
                         : dir == "forward" || directed ? EdgeDirection::Forward
                                                        : EdgeDirection::None;
        const std::string style = attribute(edge, "style");
        if (style.find("dashed") != std::string::npos || style.find("dotted") != std::string::npos) {
            made.style.dashed = true;
        }
        made.style.stroke = present(attribute(edge, "color"));
        made.style.strokeWidth = penWidth(attribute(edge, "penwidth"));
        made.where = firstMention(text, made.source);
        out.edges.push_back(std::move(made));
    }

    std::vector<Agraph_t*> clusters;
    collectClusters(root, clusters);
    std::sort(clusters.begin(), clusters.end(), [](Agraph_t* a, Agraph_t* b) { return AGSEQ(a) < AGSEQ(b); });
    for (Agraph_t* cluster : clusters) {
        GraphGroup made;
        // The prefix that makes Graphviz draw the box is not part of the id.
        made.id = agnameof(cluster);
        if (made.id.starts_with("cluster_") && made.id.size() > 8) made.id.erase(0, 8);
        made.label = labelText(attribute(cluster, "label"), "");
        for (Agnode_t* node = agfstnode(cluster); node; node = agnxtnode(cluster, node)) {
            made.nodeIds.push_back(agnameof(node));
        }
        if (attribute(cluster, "style").find("filled") != std::string::npos) {
            made.style.fill = present(attribute(cluster, "fillcolor"));
            if (!made.style.fill) made.style.fill = present(attribute(cluster, "color"));
        }
        made.style.stroke = present(attribute(cluster, "color"));
        made.where = firstMention(text, agnameof(cluster));
        out.groups.push_back(std::move(made));
    }
    return out;
}

}  // namespace quillory
