/*
 * Reads DOT text into a DiagramGraph by letting Graphviz's cgraph parse it and then walking the
 * result. Parsing runs under a lock with an error function that collects messages in a shared
 * string, from which parseFailure builds a located error. After that readDot copies nodes, edges
 * and clusters in turn, translating attributes through the helpers above it. The parsed graph
 * carries no positions in the text, so firstMention searches the source again for the place to
 * report.
 */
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
// Guarded by parserMutex; holds the messages of the parse in progress.
std::string parserErrors;

// Runs only while readDot holds parserMutex. It appends because one parse can report more than one
// message.
int collectError(char* message) {
    parserErrors += message;
    return 0;
}

// Lets a unique_ptr own the graph, so it is closed on the exceptions thrown during the walk as
// well.
struct GraphCloser {
    void operator()(Agraph_t* graph) const { agclose(graph); }
};

// agget gives null when the attribute was not declared for this kind of object; here that reads
// the same as an empty value. The cast is needed because the C function takes a non-const name.
std::string attribute(void* object, const char* name) {
    char* value = agget(object, const_cast<char*>(name));
    return value ? std::string(value) : std::string();
}

std::size_t codePoints(std::string_view text) {
    // Counts the bytes that do not continue a UTF-8 character, those not of the form 10xxxxxx. A
    // two-byte letter such as C3 A9 counts once, which keeps columns in characters.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// \N is the node's name; \n, \l and \r end a line; \\ is a backslash.
std::string labelText(const std::string& raw, const std::string& name) {
    // A node without a label shows its name. Edges and clusters pass an empty name, so for them no
    // label stays empty.
    if (raw.empty()) return name;
    std::string out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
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

// Where `name` is first written as a name of its own (not inside a longer
// one: node "a" is not the a of "digraph"), for records that go wrong later.
SourceLocation firstMention(std::string_view text, const std::string& name) {
    const auto partOfName = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
               (static_cast<unsigned char>(c) & 0x80) != 0;
    };
    // An empty name would match everywhere, so it goes straight to the default location.
    std::size_t at = name.empty() ? std::string_view::npos : text.find(name);
    while (at != std::string_view::npos && ((at > 0 && partOfName(text[at - 1])) ||
                                            (at + name.size() < text.size() && partOfName(text[at + name.size()])))) {
        at = text.find(name, at + 1);
    }
    if (at == std::string_view::npos) return {};
    const std::size_t lineStart = text.rfind('\n', at) == std::string_view::npos ? 0 : text.rfind('\n', at) + 1;
    return SourceLocation{
        static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n')) + 1,
        codePoints(text.substr(lineStart, at - lineStart)) + 1};
}

bool isRecord(const std::string& shape) { return shape == "record" || shape == "Mrecord"; }

// A record's fields, one a line: "|", "{" and "}" part the fields, "<port>"
// names a field's port and is dropped; a backslash makes any of them plain.
// Empty fields draw nothing and give no line.
std::string recordText(const std::string& raw, const std::string& name) {
    if (raw.empty()) return name;
    // Splitting comes first and labelText runs on each field later, so an escaped separator does
    // not split. "{<p>id|name}" gives the fields "", "id", "name" and "", and so the lines "id"
    // and "name".
    std::vector<std::string> fields(1);
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '\\' && i + 1 < raw.size()) {
            const char next = raw[i + 1];
            if (std::string_view("{}|<> ").find(next) != std::string_view::npos) {
                fields.back() += next;
                ++i;
            } else {
                // \N and the line ends are the label's own escapes.
                fields.back() += c;
            }
        } else if (c == '|' || c == '{' || c == '}') {
            fields.emplace_back();
        } else if (c == '<') {
            const std::size_t close = raw.find('>', i);
            // The loop's own increment steps past the ">". A port that is never closed swallows
            // the rest of the label.
            i = close == std::string::npos ? raw.size() : close;
        } else {
            fields.back() += c;
        }
    }
    std::string out;
    for (const std::string& field : fields) {
        // Must be skipped before labelText, which would turn an empty field into the node's name.
        if (field.empty()) continue;
        std::string line = labelText(field, name);
        const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
        while (!line.empty() && blank(line.back())) line.pop_back();
        line.erase(line.begin(), std::find_if_not(line.begin(), line.end(), blank));
        // A field of blanks alone also gives no line.
        if (line.empty()) continue;
        if (!out.empty()) out += '\n';
        out += line;
    }
    // When no field leaves any text, the node shows its name, as with a missing label.
    return out.empty() ? name : out;
}

// A colour CSS can read a name or number of: Graphviz's colour-scheme
// indices ("3", "/rdbu5/3") mean nothing without the scheme, so they are
// left out rather than stored as colours nothing can draw.
std::optional<std::string> colour(void* object, const char* name) {
    // "red" and "#ff0000" pass, while "3" and "/rdbu5/3" give nothing. Testing for empty first
    // also keeps front() valid.
    const std::string value = attribute(object, name);
    if (value.empty() || value.front() == '/' ||
        std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    return value;
}

// HTML-like labels (label=<...>) lay out tables and fonts a node's one
// label cannot hold: such a graph is refused rather than shown as markup.
void refuseHtmlLabel(void* object, std::string_view text, const std::string& what, const std::string& name) {
    char* raw = agget(object, const_cast<char*>("label"));
    // aghtmlstr looks at a mark cgraph keeps with its own stored string, so it needs the pointer
    // from agget; a copy made by attribute() would not do.
    if (raw && *raw && aghtmlstr(raw)) {
        throw DiagramSyntaxError(firstMention(text, name),
                                 "The HTML-like label of " + what + " '" + name + "' cannot be imported");
    }
}

// An arrow shape of "none" at an end takes that end's arrow away.
EdgeDirection withoutNoneArrows(EdgeDirection direction, const std::string& head, const std::string& tail) {
    // An end shows an arrow only if the direction puts one there and its shape is not "none". Both
    // with head "none" becomes Backward, and Forward with head "none" becomes None.
    const bool atHead = direction == EdgeDirection::Forward || direction == EdgeDirection::Both;
    const bool atTail = direction == EdgeDirection::Backward || direction == EdgeDirection::Both;
    const bool headShown = atHead && head != "none";
    const bool tailShown = atTail && tail != "none";
    return headShown && tailShown ? EdgeDirection::Both
           : headShown            ? EdgeDirection::Forward
           : tailShown            ? EdgeDirection::Backward
                                  : EdgeDirection::None;
}

NodeType nodeType(const std::string& shape, const std::string& style) {
    const bool rounded = style.find("rounded") != std::string::npos;
    // Graphviz draws an ellipse when no shape is given, so an empty shape belongs here.
    if (shape.empty() || shape == "ellipse" || shape == "oval" || shape == "circle" || shape == "doublecircle" ||
        shape == "point" || shape == "egg") {
        return NodeType::Ellipse;
    }
    if (shape == "diamond" || shape == "Mdiamond") return NodeType::Diamond;
    if (shape == "cylinder") return NodeType::Database;
    if (shape == "note") return NodeType::Note;
    if (shape == "Mrecord") return NodeType::RoundedRectangle;
    // Unlisted shapes, "box" and "record" among them, become rectangles; only these look at
    // "rounded" in the style.
    return rounded ? NodeType::RoundedRectangle : NodeType::Rectangle;
}

std::optional<double> penWidth(const std::string& value) {
    double width = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), width);
    // The whole value must be one finite number: "2.5" is taken, while "2pt", "inf" and an empty
    // value leave the width unset.
    if (value.empty() || error != std::errc() || end != value.data() + value.size() || !std::isfinite(width)) {
        return std::nullopt;
    }
    return width;
}

std::optional<std::string> present(const std::string& value) {
    return value.empty() ? std::nullopt : std::optional<std::string>(value);
}

DiagramSyntaxError parseFailure(std::string_view text, const std::string& errors) {
    // "syntax error in line N near 'TEXT'"
    static constexpr std::string_view kMarker = "syntax error in line ";
    const std::size_t marker = errors.find(kMarker);
    std::size_t lineNumber = 0;
    // Without the marker this points at the start of the messages and whatever is parsed there is
    // discarded by the test below.
    const char* digits = errors.data() + (marker == std::string::npos ? 0 : marker + kMarker.size());
    const auto [afterDigits, error] = std::from_chars(digits, errors.data() + errors.size(), lineNumber);
    if (marker == std::string::npos || error != std::errc()) {
        // cgraph can also fail without reporting anything, for instance on empty text, so a
        // message is supplied. With no line number to go by, the location is the default.
        std::string message = errors.empty() ? std::string("The text holds no DOT graph") : errors;
        while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
        return DiagramSyntaxError(SourceLocation{}, message);
    }
    SourceLocation where;
    where.line = lineNumber;
    std::string near;
    const std::string_view rest(afterDigits, static_cast<std::size_t>(errors.data() + errors.size() - afterDigits));
    if (const std::size_t open = rest.find(" near '"); open != std::string_view::npos) {
        // Skips the seven characters of " near '" to reach the quoted text. If the closing quote
        // is missing, the rest of the message is taken.
        const std::size_t from = open + 7;
        near = std::string(rest.substr(from, rest.find('\'', from) - from));
    }
    std::size_t start = 0;
    // Steps to the start of the reported line. If the text has fewer lines, start becomes npos and
    // the column stays 1.
    for (std::size_t line = 1; line < where.line && start != std::string_view::npos; ++line) {
        start = text.find('\n', start);
        if (start != std::string_view::npos) ++start;
    }
    if (start != std::string_view::npos) {
        const std::string_view lineText = text.substr(start, text.find('\n', start) - start);
        // The column is that of the first match in the line; it stays 1 when the quoted text is
        // empty or does not occur there.
        const std::size_t at = near.empty() ? std::string_view::npos : lineText.find(near);
        if (at != std::string_view::npos) where.column = codePoints(lineText.substr(0, at)) + 1;
    }
    return DiagramSyntaxError(where, "DOT syntax error near '" + near + "'");
}

void collectClusters(Agraph_t* graph, std::vector<Agraph_t*>& clusters) {
    // cgraph lists only direct children, so the recursion goes into every subgraph, including
    // those that are not clusters, to find clusters nested inside them.
    for (Agraph_t* sub = agfstsubg(graph); sub; sub = agnxtsubg(sub)) {
        if (std::string_view(agnameof(sub)).starts_with("cluster")) clusters.push_back(sub);
        collectClusters(sub, clusters);
    }
}

}  // namespace

DiagramGraph readDot(std::string_view text) {
    // agmemread needs a null-terminated string, which a string_view does not promise.
    const std::string source(text);
    std::unique_ptr<Agraph_t, GraphCloser> graph;
    {
        // Covers setting the error function, parsing and reading parserErrors, all of which share
        // global state.
        std::lock_guard lock(parserMutex);
        // Messages from an earlier parse would otherwise end up in this one's error.
        parserErrors.clear();
        // Sets the reporting threshold to errors, so warnings do not reach collectError.
        agseterr(AGERR);
        const agusererrf previous = agseterrf(collectError);
        graph.reset(agmemread(source.c_str()));
        // The previous error function is put back before a failure is thrown, so it is restored on
        // both outcomes.
        agseterrf(previous);
        if (!graph) throw parseFailure(text, parserErrors);
    }
    Agraph_t* root = graph.get();
    // The limits are tested on the parsed graph before anything is copied: 10000 nodes pass, 10001
    // are refused.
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
        refuseHtmlLabel(node, text, "node", made.id);
        const std::string shape = attribute(node, "shape");
        // Record labels have a syntax of their own; through labelText alone their bars, braces and
        // ports would show up as text.
        made.label = isRecord(shape) ? recordText(attribute(node, "label"), made.id)
                                     : labelText(attribute(node, "label"), made.id);
        const std::string style = attribute(node, "style");
        made.type = nodeType(shape, style);
        if (style.find("filled") != std::string::npos) {
            made.style.fill = colour(node, "fillcolor");
            // Graphviz fills with color when fillcolor is absent, so a filled node with only
            // color=red gets red as both fill and stroke.
            if (!made.style.fill) made.style.fill = colour(node, "color");
        }
        made.style.stroke = colour(node, "color");
        made.style.strokeWidth = penWidth(attribute(node, "penwidth"));
        made.style.textColor = colour(node, "fontcolor");
        made.where = firstMention(text, made.id);
        out.nodes.push_back(std::move(made));
    }

    std::vector<Agedge_t*> edges;
    for (Agnode_t* node = agfstnode(root); node; node = agnxtnode(root, node)) {
        // Following only outgoing edges meets each edge once, at its tail.
        for (Agedge_t* edge = agfstout(root, node); edge; edge = agnxtout(root, edge)) edges.push_back(edge);
    }
    // The walk groups edges by tail, and the sequence number brings back the order of creation.
    // For "a -> b; b -> c; a -> c" the walk finds a-b, a-c, b-c, and sorting puts b-c second
    // again. The edge ids given at import follow this order.
    std::sort(edges.begin(), edges.end(), [](Agedge_t* a, Agedge_t* b) { return AGSEQ(a) < AGSEQ(b); });
    const bool directed = agisdirected(root);
    for (Agedge_t* edge : edges) {
        GraphEdge made;
        made.source = agnameof(agtail(edge));
        made.target = agnameof(aghead(edge));
        refuseHtmlLabel(edge, text, "the edge from", made.source);
        // An edge has no name to fall back on, so an absent or empty label becomes no label at
        // all.
        made.label = present(labelText(attribute(edge, "label"), ""));
        const std::string dir = attribute(edge, "dir");
        // An explicit dir wins over the kind of graph; without one, edges point forward in a
        // digraph and have no arrows in a graph. Arrow shapes of "none" are applied last.
        made.direction = withoutNoneArrows(dir == "back"                  ? EdgeDirection::Backward
                                           : dir == "both"                ? EdgeDirection::Both
                                           : dir == "none"                ? EdgeDirection::None
                                           : dir == "forward" || directed ? EdgeDirection::Forward
                                                                          : EdgeDirection::None,
                                           attribute(edge, "arrowhead"), attribute(edge, "arrowtail"));
        const std::string style = attribute(edge, "style");
        // The document has a single dashed flag, so dotted lines become dashed ones.
        if (style.find("dashed") != std::string::npos || style.find("dotted") != std::string::npos) {
            made.style.dashed = true;
        }
        made.style.stroke = colour(edge, "color");
        made.style.strokeWidth = penWidth(attribute(edge, "penwidth"));
        made.where = firstMention(text, made.source);
        out.edges.push_back(std::move(made));
    }

    std::vector<Agraph_t*> clusters;
    collectClusters(root, clusters);
    // Puts nested and top-level clusters together in order of creation, whatever the recursion met
    // first.
    std::sort(clusters.begin(), clusters.end(), [](Agraph_t* a, Agraph_t* b) { return AGSEQ(a) < AGSEQ(b); });
    for (Agraph_t* cluster : clusters) {
        GraphGroup made;
        // The prefix that makes Graphviz draw the box is not part of the id.
        made.id = agnameof(cluster);
        // The size test keeps a cluster named just "cluster_" from ending up with an empty id.
        // "cluster_db" becomes "db", and "cluster0" stays as it is.
        if (made.id.starts_with("cluster_") && made.id.size() > 8) made.id.erase(0, 8);
        // Uses the full name rather than the shortened id, because that is what the text contains.
        refuseHtmlLabel(cluster, text, "cluster", agnameof(cluster));
        made.label = labelText(attribute(cluster, "label"), "");
        // In cgraph a node of a nested subgraph also belongs to the subgraphs around it, so an
        // outer group lists the nodes of its inner clusters too.
        for (Agnode_t* node = agfstnode(cluster); node; node = agnxtnode(cluster, node)) {
            made.nodeIds.push_back(agnameof(node));
        }
        // The same fill rule as for nodes: only with "filled", and color stands in for a missing
        // fillcolor.
        if (attribute(cluster, "style").find("filled") != std::string::npos) {
            made.style.fill = colour(cluster, "fillcolor");
            if (!made.style.fill) made.style.fill = colour(cluster, "color");
        }
        made.style.stroke = colour(cluster, "color");
        made.where = firstMention(text, agnameof(cluster));
        out.groups.push_back(std::move(made));
    }
    return out;
}

}  // namespace quillory
