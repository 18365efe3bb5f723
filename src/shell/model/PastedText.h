#pragma once

// What a text pasted onto the canvas is: diagram-as-code to import, or
// plain text for one node.

#include <string>
#include <string_view>

namespace quillory {

enum class PastedTextKind { Plain, Mermaid, Dot };

// "plain", "mermaid", "dot".
std::string_view toString(PastedTextKind kind);

// Decided by the first line that is neither blank nor a comment. Mermaid:
// it starts with a Mermaid diagram keyword ("graph" or "flowchart" followed
// by a direction, the end of the line or ";", or another diagram kind's
// keyword, so its refusal names it). DOT: "strict"?, then "graph" or
// "digraph", an optional name, and "{". Everything else is plain text, so
// a sentence that starts with the word "graph" stays a label.
PastedTextKind classifyPastedText(std::string_view text);

// The label a plain text becomes: its lines without the spaces around them,
// blank lines at either end dropped, Windows line ends made plain.
std::string pastedLabel(std::string_view text);

}  // namespace quillory
