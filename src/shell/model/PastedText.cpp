/*
 * Sorts pasted text into Mermaid, DOT or plain by its first line that is neither blank nor a
 * comment, and separately cleans text up for use as a label. Both paths split the text with
 * lines() and trim each piece. The helpers pass views into the caller's text, so nothing is copied
 * until the label is built.
 */
#include "shell/model/PastedText.h"

#include <array>
#include <cctype>
#include <vector>

namespace quillory {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
// The cast matters: isalnum is undefined for negative values, which bytes of non-ASCII text can be
// where char is signed.
bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

// Empty text gives one empty line, and a newline at the end gives an empty last one.
std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> out;
    while (true) {
        const std::size_t end = text.find('\n');
        out.push_back(text.substr(0, end));
        // Must come before remove_prefix: npos + 1 wraps to 0, so the loop would never end.
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return out;
}

// The word at the start of `text` (letters, digits, underscore, hyphen
// for the Mermaid kinds that have one), and what follows it.
std::string_view leadingWord(std::string_view text) {
    std::size_t length = 0;
    while (length < text.size() && (isWordChar(text[length]) || text[length] == '-')) ++length;
    return text.substr(0, length);
}

// Compares the whole word, so "LR;" matches but "LRx" does not.
bool startsWithDirection(std::string_view rest) {
    static constexpr std::array<std::string_view, 5> kDirections{"TD", "TB", "BT", "LR", "RL"};
    const std::string_view word = leadingWord(rest);
    for (std::string_view direction : kDirections) {
        if (word == direction) return true;
    }
    return false;
}

bool isMermaidStart(std::string_view line) {
    const std::string_view word = leadingWord(line);
    const std::string_view rest = trimmed(line.substr(word.size()));
    if (word == "graph" || word == "flowchart") {
        // Both languages use "graph", so what follows decides: "graph TD" is accepted, "graph G {"
        // is left for isDotStart.
        return rest.empty() || rest.front() == ';' || startsWithDirection(rest);
    }
    // The other kinds are read only to be refused by name.
    static constexpr std::array<std::string_view, 14> kOtherKinds{
        "sequenceDiagram",    "classDiagram", "stateDiagram", "stateDiagram-v2",
        "erDiagram",          "journey",      "gantt",        "pie",
        "gitGraph",           "mindmap",      "timeline",     "quadrantChart",
        "requirementDiagram", "C4Context"};
    for (std::string_view kind : kOtherKinds) {
        // A following word rules the line out, so "journey home" stays plain text.
        if (word == kind && (rest.empty() || !isWordChar(rest.front()))) return true;
    }
    return false;
}

// Accepts an optional "strict", the keyword, an optional name, quoted or bare, and then requires
// the opening brace on the same line.
bool isDotStart(std::string_view line) {
    std::string_view rest = line;
    std::string_view word = leadingWord(rest);
    if (word == "strict") {
        rest = trimmed(rest.substr(word.size()));
        word = leadingWord(rest);
    }
    if (word != "graph" && word != "digraph") return false;
    rest = trimmed(rest.substr(word.size()));
    if (!rest.empty() && rest.front() == '"') {
        const std::size_t close = rest.find('"', 1);
        if (close == std::string_view::npos) return false;
        rest = trimmed(rest.substr(close + 1));
    } else {
        // With no name the leading word is empty and nothing is removed, so "digraph {" passes
        // too.
        rest = trimmed(rest.substr(leadingWord(rest).size()));
    }
    return !rest.empty() && rest.front() == '{';
}

bool isComment(std::string_view line) {
    return line.starts_with("%%") || line.starts_with("//") || line.starts_with("#") || line.starts_with("/*");
}

}  // namespace

std::string_view toString(PastedTextKind kind) {
    switch (kind) {
        case PastedTextKind::Plain: return "plain";
        case PastedTextKind::Mermaid: return "mermaid";
        case PastedTextKind::Dot: return "dot";
    }
    return "plain";
}

PastedTextKind classifyPastedText(std::string_view text) {
    bool inBlockComment = false;
    for (std::string_view raw : lines(text)) {
        std::string_view line = trimmed(raw);
        if (inBlockComment) {
            const std::size_t end = line.find("*/");
            if (end == std::string_view::npos) continue;
            inBlockComment = false;
            // Text after the end of the comment still goes through the checks below.
            line = trimmed(line.substr(end + 2));
        }
        if (line.starts_with("/*")) {
            const std::size_t end = line.find("*/", 2);
            if (end == std::string_view::npos) {
                inBlockComment = true;
                continue;
            }
            line = trimmed(line.substr(end + 2));
        }
        if (line.empty() || isComment(line)) continue;
        // Tested before DOT, so a "graph" line with a direction after it counts as Mermaid.
        if (isMermaidStart(line)) return PastedTextKind::Mermaid;
        if (isDotStart(line)) return PastedTextKind::Dot;
        // The first line that counts settles the answer; later lines are not looked at.
        return PastedTextKind::Plain;
    }
    return PastedTextKind::Plain;
}

// Blank lines are dropped at both ends but kept inside: "\n  A \n\n B\n" becomes "A\n\nB". Text of
// blank lines only leaves first equal to last and gives an empty label.
std::string pastedLabel(std::string_view text) {
    std::vector<std::string_view> kept;
    for (std::string_view line : lines(text)) kept.push_back(trimmed(line));
    std::size_t first = 0;
    while (first < kept.size() && kept[first].empty()) ++first;
    std::size_t last = kept.size();
    while (last > first && kept[last - 1].empty()) --last;
    std::string label;
    for (std::size_t index = first; index < last; ++index) {
        if (index > first) label += '\n';
        label += kept[index];
    }
    return label;
}

}  // namespace quillory
