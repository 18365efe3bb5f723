/*
 * Turns Mermaid flowchart text into a DiagramGraph in one pass over its statements, followed by a
 * styling step. The text is first cut into statements that remember their line and offset, so an
 * error raised anywhere can name a line and a column. A cursor-based reader then takes the
 * statements in order: optional front matter, one header, then subgraphs, style statements and
 * chains of nodes and links. Nodes, edges and groups go straight into the graph, while class and
 * style uses are only collected. They are resolved once the whole text is read, because they may
 * name nodes or classes that are defined further down.
 */
#include "interchange/MermaidReader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <set>
#include <unordered_map>
#include <utility>

namespace quillory {

namespace {

// The kinds Mermaid has besides flowcharts, refused by name.
constexpr std::array kOtherDiagrams = {
    "sequenceDiagram",    "classDiagram", "classDiagram-v2", "stateDiagram", "stateDiagram-v2",
    "erDiagram",          "journey",      "gantt",           "pie",          "quadrantChart",
    "requirementDiagram", "gitGraph",     "C4Context",       "C4Container",  "C4Component",
    "C4Dynamic",          "C4Deployment", "mindmap",         "timeline",     "zenuml",
    "sankey-beta",        "xychart-beta", "block-beta",      "packet-beta",  "kanban",
    "architecture-beta",  "radar-beta",
};

// A thick link's stroke width: twice the usual.
constexpr double kThickStrokeWidth = 4;

// A newline is not in the set because statements() has already split on it. The carriage return
// is, so text with CRLF line ends reads the same as text with LF.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Every byte from 0x80 up counts, so UTF-8 letters outside ASCII stay whole inside an id. The
// hyphen is left out because it also starts links; readId() decides about it from its neighbours.
bool isIdChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || u >= 0x80;
}

// The result is a view into the same characters, so it lives no longer than they do. Text of
// spaces alone becomes empty.
std::string_view trim(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

// Writes a code point as one to four UTF-8 bytes: the lead byte carries the top bits and each
// further byte the next six. For example 8364 (0x20AC) takes the third branch and gives E2 82 AC.
// The caller keeps the code at or below 0x10FFFF, which four bytes can hold.
void appendCodePoint(std::string& out, unsigned long code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// <br>, <br/> and <br /> as line breaks; #quot; and #NNN; as characters.
std::string labelText(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size();) {
        // "<br>" is four characters, so the length test also makes the reads at i + 1 and i + 2
        // stay in range. A "<br" that turns out not to end in ">" falls through and is copied as
        // written.
        if (raw[i] == '<' && raw.size() - i >= 4 && (raw[i + 1] == 'b' || raw[i + 1] == 'B') &&
            (raw[i + 2] == 'r' || raw[i + 2] == 'R')) {
            std::size_t j = i + 3;
            while (j < raw.size() && raw[j] == ' ') ++j;
            if (j < raw.size() && raw[j] == '/') ++j;
            if (j < raw.size() && raw[j] == '>') {
                out += '\n';
                i = j + 1;
                continue;
            }
        }
        if (raw[i] == '#') {
            const std::size_t end = raw.find(';', i);
            // The limit leaves room for seven characters between "#" and ";", enough for the
            // largest code point, 1114111. A "#" with no ";" that near is ordinary text.
            if (end != std::string_view::npos && end - i <= 8) {
                const std::string_view name = raw.substr(i + 1, end - i - 1);
                unsigned long code = 0;
                const auto [stop, error] = std::from_chars(name.data(), name.data() + name.size(), code);
                if (name == "quot") {
                    out += '"';
                    i = end + 1;
                    continue;
                }
                // The number must fill the whole name, so "#12a;" stays literal text. Zero is left
                // out to keep NUL characters from entering a label.
                if (!name.empty() && error == std::errc() && stop == name.data() + name.size() && code > 0 &&
                    code <= 0x10FFFF) {
                    appendCodePoint(out, code);
                    i = end + 1;
                    continue;
                }
            }
        }
        out += raw[i++];
    }
    return out;
}

// One piece of a line between semicolons. Both views point into the text given to readMermaid(),
// which must outlive them.
struct Statement {
    std::string_view text;
    std::string_view line;   // the whole line, for columns
    std::size_t offset = 0;  // of text in line, in bytes
    std::size_t lineNumber = 1;
};

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so a two-byte letter moves a
// column by one and not by two.
std::size_t codePoints(std::string_view text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Lines split at ";" outside double quotes, each without its "%%" comment.
std::vector<Statement> statements(std::string_view text) {
    std::vector<Statement> out;
    std::size_t lineNumber = 1;
    std::size_t start = 0;
    // With "<=" an empty text still gives one empty statement. The loop ends because the last line
    // sets start to one past the size.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        // The comment is looked for first, with the quotes tracked, so a "%%" inside a quoted
        // label is kept. The flag starts afresh on each line, so an unclosed quote can't affect
        // the next one.
        bool quoted = false;
        std::size_t from = 0;
        std::size_t stop = line.size();
        for (std::size_t i = 0; i + 1 < line.size(); ++i) {
            if (line[i] == '"') quoted = !quoted;
            if (!quoted && line[i] == '%' && line[i + 1] == '%') {
                stop = i;
                break;
            }
        }
        // The first pass may have stopped with a quote still open, so the flag is reset before the
        // line is walked again.
        quoted = false;
        for (std::size_t i = 0; i <= stop; ++i) {
            if (i < stop && line[i] == '"') quoted = !quoted;
            // Reaching stop acts as a last semicolon and flushes the remainder. "A-->B; C %% x"
            // gives "A-->B" at offset 0 and " C " at offset 6; empty pieces are pushed too and
            // skipped later by read().
            if (i == stop || (line[i] == ';' && !quoted)) {
                out.push_back(Statement{line.substr(from, i - from), line, from, lineNumber});
                from = i + 1;
            }
        }
        ++lineNumber;
        start = end + 1;
    }
    return out;
}

enum class LinkStroke { Solid, Dotted, Thick };

// What readLink() learned about one link. It holds no ends, because a single link may join several
// nodes on both sides and readChain() makes an edge for each pair.
struct Link {
    EdgeDirection direction = EdgeDirection::Forward;
    LinkStroke stroke = LinkStroke::Solid;
    std::optional<std::string> label;
    SourceLocation where;
};

using StyleProps = std::vector<std::pair<std::string, std::string>>;

// A "style" statement kept for later. The target may be a node or a subgraph, which is only
// decided in applyStyles().
struct StyleUse {
    std::string target;
    StyleProps props;
    SourceLocation where;
};

// Comes from a "class" statement, one entry for each node it lists, or from ":::" after a node.
// Both kinds share one list, so they take effect in the order written.
struct ClassUse {
    std::string nodeId;
    std::string className;
    SourceLocation where;
};

// Reads one text and is then spent, since read() moves the graph out. The parsing methods share a
// cursor, and each starts where the one before it stopped.
class Reader {
public:
    DiagramGraph read(std::string_view text) {
        const std::vector<Statement> all = statements(text);
        std::size_t index = 0;
        skipFrontMatter(all, index);
        bool header = false;
        for (; index < all.size(); ++index) {
            begin(all[index]);
            skipSpace();
            // Blank lines and the empty pieces around semicolons are dropped before the header
            // test, so they may stand above the header. "graph TD; A-->B" on one line works as
            // well, as the header is a statement of its own.
            if (atEnd() || startsWith("%%")) continue;
            if (!header) {
                readHeader();
                header = true;
                continue;
            }
            readStatement();
        }
        if (!header) throw DiagramSyntaxError(SourceLocation{}, "The text holds no Mermaid flowchart");
        // Only the innermost open subgraph is reported, at the place where it was opened.
        if (!open_.empty()) {
            const GraphGroup& group = graph_.groups[open_.back()];
            throw DiagramSyntaxError(group.where, "subgraph " + group.id + " has no \"end\"");
        }
        applyStyles();
        return std::move(graph_);
    }

private:
    // --- Cursor over one statement ------------------------------------------

    void begin(const Statement& statement) {
        // The copy is kept whole, since at() needs the full line and the offset to work out
        // columns after s_ has been narrowed to the statement.
        statement_ = statement;
        s_ = statement.text;
        pos_ = 0;
    }
    bool atEnd() const { return pos_ >= s_.size(); }
    // Past the end this gives NUL, which matches none of the punctuation the callers compare with,
    // so they can look ahead without checking bounds.
    char peek(std::size_t ahead = 0) const { return pos_ + ahead < s_.size() ? s_[pos_ + ahead] : '\0'; }
    bool startsWith(std::string_view prefix) const { return s_.substr(pos_).starts_with(prefix); }
    void skipSpace() {
        while (!atEnd() && isSpace(s_[pos_])) ++pos_;
    }
    // The position is in bytes within the statement; the column is in code points within the whole
    // line and starts at 1. For the " C " at offset 6 in "A-->B; C", position 1 covers seven
    // characters before it and gives column 8.
    SourceLocation at(std::size_t position) const {
        return SourceLocation{statement_.lineNumber,
                              codePoints(statement_.line.substr(0, statement_.offset + position)) + 1};
    }
    [[noreturn]] void fail(std::size_t position, const std::string& message) const {
        throw DiagramSyntaxError(at(position), message);
    }
    // Describes what stands at the cursor for an error message, so callers must move the cursor to
    // the offending place before they call it. At most 12 bytes are quoted, with dots when more
    // follows.
    std::string found() const {
        if (atEnd()) return "the end of the statement";
        std::string_view rest = s_.substr(pos_, 12);
        std::string quoted(1, '\'');
        quoted.append(rest).append(s_.size() - pos_ > 12 ? "...'" : "'");
        return quoted;
    }
    // Takes everything up to a space, unlike readId(), so that header errors can quote the word in
    // full, whatever characters it has.
    std::string readWord() {
        const std::size_t start = pos_;
        while (!atEnd() && !isSpace(s_[pos_])) ++pos_;
        return std::string(s_.substr(start, pos_ - start));
    }
    std::string readId() {
        const std::size_t start = pos_;
        while (!atEnd()) {
            if (isIdChar(s_[pos_])) {
                // Any id character is taken, so an id may start with a digit.
                ++pos_;
            } else if (s_[pos_] == '-' && pos_ > start && isIdChar(peek(1))) {
                // A hyphen belongs to the id only between id characters. "a-b-->c" therefore gives
                // "a-b": the hyphen after "b" is followed by another hyphen and starts the link.
                // An empty result means no id was found, and the callers turn that into an error
                // where one is needed.
                ++pos_;
            } else {
                break;
            }
        }
        return std::string(s_.substr(start, pos_ - start));
    }

    // --- Statements ------------------------------------------------------------

    void skipFrontMatter(const std::vector<Statement>& all, std::size_t& index) {
        // Front matter counts only when "---" is the first text that isn't blank. Otherwise index
        // is left alone and reading starts at the same statement.
        std::size_t first = index;
        while (first < all.size() && trim(all[first].text).empty()) ++first;
        if (first >= all.size() || trim(all[first].text) != "---") return;
        for (std::size_t i = first + 1; i < all.size(); ++i) {
            if (trim(all[i].text) == "---") {
                // Reading goes on after the closing line; nothing between the two markers is
                // looked at.
                index = i + 1;
                return;
            }
        }
        throw DiagramSyntaxError(SourceLocation{all[first].lineNumber, 1}, "The front matter has no closing \"---\"");
    }

    void readHeader() {
        const std::size_t start = pos_;
        const std::string word = readWord();
        // Known kinds are tested before the general check, so that the user learns the diagram
        // type is the problem and not the spelling of the header.
        for (const char* other : kOtherDiagrams) {
            if (word == other) {
                fail(start, "Only Mermaid flowcharts can be imported, not " + word +
                                " (the text must start with \"flowchart\" or \"graph\")");
            }
        }
        if (word != "flowchart" && word != "graph") {
            fail(start, "Expected \"flowchart\" or \"graph\" and a direction, found '" + word + "'");
        }
        skipSpace();
        // The direction is optional; without it the graph keeps its default one.
        if (atEnd()) return;
        const std::size_t directionAt = pos_;
        const std::string direction = readWord();
        if (direction == "TD" || direction == "TB") {
            graph_.direction = FlowDirection::Down;
        } else if (direction == "BT") {
            graph_.direction = FlowDirection::Up;
        } else if (direction == "LR") {
            graph_.direction = FlowDirection::Right;
        } else if (direction == "RL") {
            graph_.direction = FlowDirection::Left;
        } else {
            fail(directionAt, "Unknown direction '" + direction + "': use TD, TB, BT, LR or RL");
        }
        skipSpace();
        if (!atEnd()) fail(pos_, "Expected the end of the header line, found " + found());
    }

    void readStatement() {
        const std::size_t start = pos_;
        const std::string keyword = readId();
        // A keyword counts only when a space or the end follows it. "end[Done]" and "style-->B"
        // are thus read as chains with nodes called "end" and "style", while "end --> B" is taken
        // as the keyword and refused.
        const bool alone = atEnd() || isSpace(peek());
        if (alone && keyword == "subgraph") return readSubgraph(start);
        if (alone && keyword == "end") {
            skipSpace();
            if (!atEnd()) fail(pos_, "Expected the end of the statement after \"end\", found " + found());
            if (open_.empty()) fail(start, "\"end\" without a subgraph to close");
            // Closes the innermost subgraph. The group itself stays in the graph; only its place
            // on the stack goes.
            open_.pop_back();
            return;
        }
        // These statements are accepted and dropped with the rest of their text unread, so a
        // flowchart that uses them still imports.
        if (alone && (keyword == "direction" || keyword == "linkStyle" || keyword == "click")) return;
        if (alone && keyword == "classDef") return readClassDef();
        if (alone && keyword == "class") return readClassStatement();
        if (alone && keyword == "style") return readStyle();
        // The word was no keyword, so the cursor goes back and the chain reads it again as its
        // first node id.
        pos_ = start;
        readChain();
    }

    void readSubgraph(std::size_t start) {
        skipSpace();
        GraphGroup group;
        group.where = at(start);
        if (atEnd()) fail(pos_, "A subgraph needs an id or a title");
        if (peek() == '"') {
            group.label = readQuoted();
            // Titles without an id get one from the group's position: the first group in the text
            // would be "subgraph1", the third "subgraph3".
            group.id = "subgraph" + std::to_string(graph_.groups.size() + 1);
        } else {
            const std::size_t idAt = pos_;
            group.id = readId();
            skipSpace();
            if (group.id.empty()) fail(idAt, "Expected a subgraph id, found " + found());
            // Here the written id is kept and the brackets give the title, as in "subgraph api
            // [Public API]".
            if (peek() == '[') {
                ++pos_;
                skipSpace();
                if (peek() == '"') {
                    group.label = readQuoted();
                    skipSpace();
                    if (peek() != ']') fail(pos_, "Expected ']' after the subgraph title, found " + found());
                    ++pos_;
                } else {
                    const std::size_t close = s_.find(']', pos_);
                    if (close == std::string_view::npos) fail(pos_, "Unclosed '[': expected ']'");
                    group.label = labelText(trim(s_.substr(pos_, close - pos_)));
                    pos_ = close + 1;
                }
            } else if (atEnd()) {
                group.label = group.id;
            } else {
                // A title of several words: the words are the title and the id.
                group.label = labelText(trim(s_.substr(idAt)));
                // "subgraph My big title" gets here because "big" follows the first word. The
                // label is the full text, but the id is generated, and the cursor jumps to the end
                // because all the words are used up.
                group.id = "subgraph" + std::to_string(graph_.groups.size() + 1);
                pos_ = s_.size();
            }
            skipSpace();
            if (!atEnd()) fail(pos_, "Expected the end of the subgraph line, found " + found());
        }
        // The set holds generated ids too, so a subgraph written with the id "subgraph1" clashes
        // with an earlier one that was given that name.
        if (!groupIds_.insert(group.id).second) fail(start, "subgraph " + group.id + " is defined twice");
        if (open_.size() >= kMaxSubgraphDepth) {
            fail(start, "Subgraphs are nested deeper than " + std::to_string(kMaxSubgraphDepth) + " levels");
        }
        // The size is taken before the group is added, so it is the new group's index. members_
        // grows in the same step, which keeps members_[i] paired with groups[i]; mention() relies
        // on that.
        open_.push_back(graph_.groups.size());
        members_.emplace_back();
        graph_.groups.push_back(std::move(group));
    }

    StyleProps readProps() {
        skipSpace();
        const std::size_t start = pos_;
        StyleProps props;
        int depth = 0;
        std::size_t from = pos_;
        for (std::size_t i = pos_; i <= s_.size(); ++i) {
            // The position past the end reads as a comma, which flushes the last item without a
            // separate step.
            const char c = i < s_.size() ? s_[i] : ',';
            if (c == '(') ++depth;
            if (c == ')') --depth;
            // Commas inside brackets don't split, so "fill:rgb(1,2,3),stroke:#333" gives two items
            // and not four.
            if (c != ',' || depth > 0) continue;
            const std::string_view item = trim(s_.substr(from, i - from));
            from = i + 1;
            if (item.empty()) continue;
            const auto colon = item.find(':');
            if (colon == std::string_view::npos)
                fail(start, "Expected key:value styles, found '" + std::string(item) + "'");
            props.emplace_back(std::string(trim(item.substr(0, colon))), std::string(trim(item.substr(colon + 1))));
        }
        pos_ = s_.size();
        if (props.empty()) fail(start, "Expected styles such as fill:#f9f");
        return props;
    }

    // Reads ids joined by commas and stops at the first other character after an id, which is left
    // for the caller. The result always has at least one id, as a missing one is an error.
    std::vector<std::string> readIdList() {
        skipSpace();
        std::vector<std::string> ids;
        for (;;) {
            const std::size_t start = pos_;
            std::string id = readId();
            if (id.empty()) fail(start, "Expected an id, found " + found());
            ids.push_back(std::move(id));
            if (peek() != ',') break;
            ++pos_;
        }
        return ids;
    }

    void readClassDef() {
        const std::vector<std::string> names = readIdList();
        const StyleProps props = readProps();
        // A later definition replaces an earlier one of the same name as a whole; the two are not
        // merged.
        for (const std::string& name : names) classDefs_[name] = props;
    }

    void readClassStatement() {
        const std::vector<std::string> ids = readIdList();
        skipSpace();
        const std::size_t nameAt = pos_;
        const std::string name = readId();
        if (name.empty()) fail(nameAt, "Expected a class name, found " + found());
        // Neither the nodes nor the class has to exist yet, so the place of the name is stored for
        // an error that may come up later.
        for (const std::string& id : ids) classUses_.push_back(ClassUse{id, name, at(nameAt)});
    }

    void readStyle() {
        skipSpace();
        const std::size_t idAt = pos_;
        std::string id = readId();
        if (id.empty()) fail(idAt, "Expected a node or subgraph id, found " + found());
        // Braced initialisers are evaluated left to right, so readProps() moves the cursor before
        // at() runs. The location is still right because it uses the saved idAt.
        styles_.push_back(StyleUse{std::move(id), readProps(), at(idAt)});
    }

    // --- Nodes and links ----------------------------------------------------

    void readChain() {
        // A node or a group of nodes without any link is a complete statement, since the loop
        // below simply doesn't run.
        std::vector<std::string> from = readNodeGroup();
        skipSpace();
        while (!atEnd()) {
            const Link link = readLink();
            skipSpace();
            std::vector<std::string> to = readNodeGroup();
            // The whole product is checked before any edge is added. Since this check keeps the
            // edge count at or below the limit, the unsigned subtraction can't wrap.
            if (from.size() * to.size() > kMaxImportedEdges - graph_.edges.size()) {
                throw DiagramSyntaxError(link.where,
                                         "The flowchart has more than " + std::to_string(kMaxImportedEdges) + " links");
            }
            // Each source is joined to each target: "A & B --> C & D" gives A-C, A-D, B-C and B-D,
            // in that order and all with the same label and style.
            for (const std::string& source : from) {
                for (const std::string& target : to) {
                    GraphEdge edge;
                    edge.source = source;
                    edge.target = target;
                    edge.label = link.label;
                    edge.direction = link.direction;
                    if (link.stroke == LinkStroke::Dotted) edge.style.dashed = true;
                    if (link.stroke == LinkStroke::Thick) edge.style.strokeWidth = kThickStrokeWidth;
                    edge.where = link.where;
                    graph_.edges.push_back(std::move(edge));
                }
            }
            // The targets become the sources of the next link, so "A --> B --> C" gives A-B and
            // then B-C.
            from = std::move(to);
            skipSpace();
        }
    }

    // Leaves the cursor after any trailing spaces, at a link or at the end, which is what the loop
    // in readChain() tests for.
    std::vector<std::string> readNodeGroup() {
        std::vector<std::string> ids{readNode()};
        skipSpace();
        while (peek() == '&') {
            ++pos_;
            skipSpace();
            ids.push_back(readNode());
            skipSpace();
        }
        return ids;
    }

    // The cursor must be on the opening quote and ends up after the closing one. There is no
    // escape, so the next quote closes the text; a label that needs one writes #quot; instead.
    // Unlike bare labels, quoted ones keep their outer spaces.
    std::string readQuoted() {
        const std::size_t start = pos_;
        const std::size_t close = s_.find('"', pos_ + 1);
        if (close == std::string_view::npos) fail(start, "Unclosed '\"'");
        pos_ = close + 1;
        return labelText(s_.substr(start + 1, close - start - 1));
    }

    struct Shape {
        std::string_view open;
        std::string_view close;
        NodeType type;
    };

    std::string readNode() {
        const std::size_t start = pos_;
        std::string id = readId();
        if (id.empty()) {
            fail(start, atEnd() ? "Expected a node after the link" : "Expected a node id, found " + found());
        }
        // The node is registered before its shape is read. That keeps nodes in order of first
        // mention and makes sure the id is in nodeIndex_ when the label is stored below.
        mention(id, at(start));
        const std::size_t before = pos_;
        skipSpace();
        // Longer openings first: "([" before "(".
        static constexpr std::array<Shape, 9> kShapes = {{
            {"([", "])", NodeType::RoundedRectangle},
            {"[(", ")]", NodeType::Database},
            {"((", "))", NodeType::Ellipse},
            {"{{", "}}", NodeType::Diamond},
            {"[[", "]]", NodeType::Rectangle},
            {"[", "]", NodeType::Rectangle},
            {"(", ")", NodeType::RoundedRectangle},
            {"{", "}", NodeType::Diamond},
            {">", "]", NodeType::Note},
        }};
        // The first match wins, which is why the order of the table matters. "A([Go])" has to meet
        // "([" first; matched by "(" it would get "[Go]" as its label.
        const Shape* shape = nullptr;
        for (const Shape& candidate : kShapes) {
            if (startsWith(candidate.open)) {
                shape = &candidate;
                break;
            }
        }
        if (!shape) {
            // Without a shape the spaces are given back, so ":::" is recognised only directly
            // after the id or the closing bracket.
            pos_ = before;
        } else {
            const std::size_t openAt = pos_;
            pos_ += shape->open.size();
            // Slanted shapes such as "[/text/]" would otherwise pass as rectangles with slashes in
            // the label. Only the character right after the opening is tested, so a quoted label
            // may start with a slash.
            if (peek() == '/' || peek() == '\\')
                fail(pos_, "Unsupported node shape '" + std::string(shape->open) + peek() + "'");
            std::string label;
            skipSpace();
            if (peek() == '"') {
                label = readQuoted();
                skipSpace();
                if (!startsWith(shape->close)) {
                    fail(pos_, "Expected '" + std::string(shape->close) + "' after the label, found " + found());
                }
            } else {
                // A bare label ends at the first closing mark, so text that contains the mark
                // itself has to be quoted.
                const std::size_t close = s_.find(shape->close, pos_);
                if (close == std::string_view::npos) {
                    fail(openAt,
                         "Unclosed '" + std::string(shape->open) + "': expected '" + std::string(shape->close) + "'");
                }
                label = labelText(trim(s_.substr(pos_, close - pos_)));
                pos_ = close;
            }
            pos_ += shape->close.size();
            // A later shape replaces the type and label of an earlier one: "A[One]" followed by
            // "A[Two]" ends as "Two". A plain mention of A changes neither.
            GraphNode& node = graph_.nodes[nodeIndex_.at(id)];
            node.type = shape->type;
            node.label = std::move(label);
        }
        if (startsWith(":::")) {
            pos_ += 3;
            const std::size_t nameAt = pos_;
            const std::string name = readId();
            if (name.empty()) fail(nameAt, "Expected a class name after ':::'");
            classUses_.push_back(ClassUse{id, name, at(nameAt)});
        }
        return id;
    }

    void mention(const std::string& id, SourceLocation where) {
        if (!nodeIndex_.contains(id)) {
            // Only a new id counts against the limit, so a full graph may still link the nodes it
            // has.
            if (graph_.nodes.size() >= kMaxImportedNodes) {
                throw DiagramSyntaxError(where,
                                         "The flowchart has more than " + std::to_string(kMaxImportedNodes) + " nodes");
            }
            nodeIndex_.emplace(id, graph_.nodes.size());
            // The id doubles as the label, and the type is a rectangle, until a shape says
            // otherwise.
            graph_.nodes.push_back(GraphNode{id, id, NodeType::Rectangle, {}, where});
        }
        // The node joins every open subgraph and not just the innermost, so an outer group also
        // lists the nodes of the groups inside it. The set stops repeats, while nodeIds keeps the
        // order of first mention.
        for (const std::size_t group : open_) {
            if (members_[group].insert(id).second) graph_.groups[group].nodeIds.push_back(id);
        }
    }

    std::size_t count(char c) {
        std::size_t n = 0;
        while (peek() == c) {
            ++pos_;
            ++n;
        }
        return n;
    }

    // The labelled forms "-- text -->", "== text ==>" and "-. text .->":
    // the text up to the closing arrow, which sets the head.
    void readInlineLabel(Link& link, bool& head, std::string_view closeSolid, std::string_view closeHead,
                         std::size_t linkAt) {
        const std::size_t textAt = pos_;
        std::size_t best = std::string_view::npos;
        std::size_t length = 0;
        // The earliest closing wins. The form with a head goes first because ".-" and ".->" can
        // match at the same position; with the strict comparison the longer one is then kept, and
        // its arrowhead isn't left behind as text.
        for (const std::string_view close : {closeHead, closeSolid}) {
            const std::size_t found = s_.find(close, pos_);
            if (found != std::string_view::npos && found < best) {
                best = found;
                length = close.size();
            }
        }
        if (best == std::string_view::npos) fail(linkAt, "The link's text has no closing arrow such as -->");
        link.label = labelText(trim(s_.substr(textAt, best - textAt)));
        pos_ = best + length;
        // In "-- text --->" the earliest match is "---", so no head is seen yet. The lines below
        // take any further strokes and then the ">", which sets it.
        head = s_[pos_ - 1] == '>';
        // Longer closings, "--->" or "===>", go on.
        while (!head && (peek() == closeSolid.back())) ++pos_;
        if (!head && peek() == '>') {
            ++pos_;
            head = true;
        }
    }

    Link readLink() {
        Link link;
        const std::size_t start = pos_;
        link.where = at(start);
        bool tail = false;
        bool head = false;
        if (peek() == '<') {
            tail = true;
            ++pos_;
        }
        if (peek() == '-' && peek(1) == '.') {
            link.stroke = LinkStroke::Dotted;
            ++pos_;
            // The number of dots has no effect on the edge, so "-..->" reads like "-.->".
            count('.');
            if (peek() == '-') {
                ++pos_;
                if (peek() == '>') {
                    ++pos_;
                    head = true;
                }
            } else if (isSpace(peek())) {
                readInlineLabel(link, head, ".-", ".->", start);
            } else {
                fail(start, "Expected a dotted link such as -.->, found " + found());
            }
        } else if (peek() == '-' || peek() == '=') {
            const char c = peek();
            link.stroke = c == '=' ? LinkStroke::Thick : LinkStroke::Solid;
            // The length is only used to tell the forms apart; "-->" and "---->" give the same
            // edge.
            const std::size_t n = count(c);
            if (n < 2) fail(start, "Expected a link such as --> , found " + found());
            if (peek() == '>') {
                ++pos_;
                // Exactly two strokes and a space start a text, as in "-- yes --> B". Three or
                // more are already a complete link, so "A --- B" has no label.
                head = true;
            } else if (n == 2 && isSpace(peek())) {
                readInlineLabel(link, head, c == '=' ? "===" : "---", c == '=' ? "==>" : "-->", start);
            } else if (n < 3) {
                fail(start, "Expected a link such as --> or ---, found " + found());
            }
        } else {
            fail(start, "Expected a link such as --> or the end of the statement, found " + found());
        }
        skipSpace();
        if (peek() == '|') {
            // A quoted text may hold "|" itself.
            std::size_t from = pos_ + 1;
            while (from < s_.size() && isSpace(s_[from])) ++from;
            // The search for the closing bar starts at the closing quote, so |"a|b"| gives the
            // label "a|b" and doesn't end at the inner bar.
            if (from < s_.size() && s_[from] == '"') {
                const std::size_t quote = s_.find('"', from + 1);
                if (quote != std::string_view::npos) from = quote;
            }
            const std::size_t close = s_.find('|', from);
            if (close == std::string_view::npos) fail(pos_, "Unclosed '|' around the link's text");
            std::string_view text = trim(s_.substr(pos_ + 1, close - pos_ - 1));
            if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
            // Text between bars replaces a label already read from the inline form.
            link.label = labelText(text);
            pos_ = close + 1;
        }
        // A text that is empty, as in "-->||", counts as no label at all.
        if (link.label && link.label->empty()) link.label.reset();
        // The two ends combine freely: "<-->" is Both, "-->" Forward, "<---" Backward and "---"
        // None.
        link.direction = tail && head ? EdgeDirection::Both
                         : head       ? EdgeDirection::Forward
                         : tail       ? EdgeDirection::Backward
                                      : EdgeDirection::None;
        return link;
    }

    // --- Styles ---------------------------------------------------------------

    static double strokeWidth(const std::string& value, SourceLocation where) {
        // "2" and "2px" both give 2. The rest must be a number to its last character, so "2em" is
        // refused, and so are "inf" and "nan", which from_chars itself accepts.
        std::string_view number = value;
        if (number.ends_with("px")) number.remove_suffix(2);
        double width = 0;
        const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), width);
        if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(width)) {
            throw DiagramSyntaxError(where, "stroke-width must be a number of pixels, not '" + value + "'");
        }
        return width;
    }

    // Lays the given styles over those already there. Keys that aren't known are ignored, and
    // fields that aren't named keep their value, so the order of the calls decides which style
    // wins.
    static void apply(NodeStyle& style, const StyleProps& props, SourceLocation where) {
        for (const auto& [key, value] : props) {
            if (key == "fill") style.fill = value;
            if (key == "stroke") style.stroke = value;
            if (key == "color") style.textColor = value;
            if (key == "stroke-width") style.strokeWidth = strokeWidth(value, where);
        }
    }

    void applyStyles() {
        // The styles go from general to specific: the "default" class for all nodes, then classes
        // in the order written, then "style" statements. With a fill in all three, the one from
        // "style" remains.
        if (const auto found = classDefs_.find("default"); found != classDefs_.end()) {
            for (GraphNode& node : graph_.nodes) apply(node.style, found->second, node.where);
        }
        for (const ClassUse& use : classUses_) {
            const auto found = classDefs_.find(use.className);
            if (found == classDefs_.end()) throw DiagramSyntaxError(use.where, "Unknown class '" + use.className + "'");
            const auto node = nodeIndex_.find(use.nodeId);
            if (node == nodeIndex_.end())
                throw DiagramSyntaxError(use.where, "class names no node '" + use.nodeId + "'");
            apply(graph_.nodes[node->second].style, found->second, use.where);
        }
        for (const StyleUse& use : styles_) {
            // An id shared by a node and a subgraph means the node.
            if (const auto node = nodeIndex_.find(use.target); node != nodeIndex_.end()) {
                apply(graph_.nodes[node->second].style, use.props, use.where);
                continue;
            }
            const auto group = std::find_if(graph_.groups.begin(), graph_.groups.end(),
                                            [&](const GraphGroup& g) { return g.id == use.target; });
            if (group == graph_.groups.end()) {
                throw DiagramSyntaxError(use.where, "style names no node or subgraph '" + use.target + "'");
            }
            // Subgraphs take only these two keys; the others are skipped without being checked.
            for (const auto& [key, value] : use.props) {
                if (key == "fill") group->style.fill = value;
                if (key == "stroke") group->style.stroke = value;
            }
        }
    }

    DiagramGraph graph_;
    // From node id to its index in graph_.nodes. Indices are used because the vector may move its
    // elements as it grows, and they stay valid since no node is ever removed.
    std::unordered_map<std::string, std::size_t> nodeIndex_;
    std::vector<std::size_t> open_;  // indices of the open subgraphs, outermost first
    // For each group the ids it already lists, kept beside nodeIds so that a repeat is found
    // without searching that list.
    std::vector<std::set<std::string>> members_;
    std::set<std::string> groupIds_;
    std::unordered_map<std::string, StyleProps> classDefs_;
    std::vector<ClassUse> classUses_;
    std::vector<StyleUse> styles_;

    // The statement under the cursor: s_ is its text and pos_ a byte offset into s_, set together
    // by begin().
    Statement statement_;
    std::string_view s_;
    std::size_t pos_ = 0;
};

}  // namespace

// Each call gets its own Reader, so nothing carries over from one text to the next. Text that
// can't be read leaves as a DiagramSyntaxError, never as a partial graph.
DiagramGraph readMermaid(std::string_view text) { return Reader().read(text); }

}  // namespace quillory
