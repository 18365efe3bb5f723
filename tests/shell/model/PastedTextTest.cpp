/*
 * Checks how pasted text is sorted into Mermaid, DOT or plain text, and how plain text becomes a
 * label. classifyPastedText goes by the first line that is neither blank nor a comment, so a
 * keyword further down does not count. pastedLabel trims the text but keeps its line structure.
 */
#include "shell/model/PastedText.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace quillory {

// Makes a failed comparison show the kind's name instead of its number.
void PrintTo(PastedTextKind kind, std::ostream* os) { *os << toString(kind); }

namespace {

TEST(PastedTextTest, TellsMermaidAndDotFromPlainText) {
    struct Case {
        const char* name;
        const char* text;
        PastedTextKind expected;
    };
    const Case cases[] = {
        {"flowchart with a direction", "flowchart LR\n  A --> B", PastedTextKind::Mermaid},
        {"graph with a direction", "graph TD;\nA-->B", PastedTextKind::Mermaid},
        {"graph alone on its line", "graph\nA-->B", PastedTextKind::Mermaid},
        {"graph with a semicolon", "graph;A-->B", PastedTextKind::Mermaid},
        {"after blank lines and comments", "\n\n  %% a note\n%%{init: {}}%%\nflowchart TB\nA", PastedTextKind::Mermaid},
        {"Windows line ends", "flowchart RL\r\nA --> B\r\n", PastedTextKind::Mermaid},
        {"another Mermaid kind, to be refused by name", "sequenceDiagram\nAlice->>Bob: Hi", PastedTextKind::Mermaid},
        {"a kind with a hyphen", "stateDiagram-v2\n[*] --> S", PastedTextKind::Mermaid},
        {"digraph", "digraph G {\n a -> b\n}", PastedTextKind::Dot},
        {"undirected graph without a name", "graph { a -- b }", PastedTextKind::Dot},
        {"strict digraph", "strict digraph deps { a -> b }", PastedTextKind::Dot},
        {"quoted name", "digraph \"my graph\" {\n}", PastedTextKind::Dot},
        {"after C and C++ comments", "// deps\n/* made by\n hand */\ndigraph { a -> b }", PastedTextKind::Dot},
        {"brace on the next line is plain", "digraph G\n{ a -> b }", PastedTextKind::Plain},
        {"a sentence starting with graph", "graph theory is fun", PastedTextKind::Plain},
        {"a word that starts like a keyword", "flowcharts are nice", PastedTextKind::Plain},
        {"pie as a word", "pie chart", PastedTextKind::Plain},
        {"ordinary label", "Order service", PastedTextKind::Plain},
        {"empty", "", PastedTextKind::Plain},
        {"only blanks and comments", "  \n%% nothing\n", PastedTextKind::Plain},
        {"keyword later in the text", "Notes:\nflowchart LR\nA-->B", PastedTextKind::Plain},
    };
    // Both languages use the word graph, so what follows decides. A direction, a semicolon or the
    // line's end means Mermaid, and an opening brace on the same line means DOT. Anything else, as
    // in "graph theory is fun", stays plain, so that ordinary sentences are not taken for
    // diagrams.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(classifyPastedText(c.text), c.expected);
    }
}

TEST(PastedTextTest, LabelKeepsTheLinesWithoutSurroundingBlanks) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"Order service", "Order service"},
        {"  padded  ", "padded"},
        {"\n\nfirst\r\n  second \r\n\n", "first\nsecond"},
        {"a\n\nb", "a\n\nb"},
        {"   \n\t", ""},
    };
    // Each line loses its outer blanks and its carriage return, and empty lines go only at the
    // start and end: "a\n\nb" keeps its gap. Text of blanks alone gives an empty label.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(pastedLabel(c.text), c.expected);
    }
}

}  // namespace
}  // namespace quillory
