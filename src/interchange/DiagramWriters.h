#pragma once

// A diagram graph written as a Mermaid flowchart or as a Graphviz DOT
// digraph: every node declared with its label and shape, in order, then the
// groups with their members, then the edges, then the styles. Reading the
// text back gives the same graph, except for what the language has no
// word for: the client, server and cloud shapes become rectangles, a
// backward edge in Mermaid becomes a forward edge the other way.

#include <string>

#include "interchange/DiagramGraph.h"

namespace quillory {

std::string writeMermaid(const DiagramGraph& graph);
std::string writeDot(const DiagramGraph& graph, const std::string& title);

}  // namespace quillory
