#pragma once

// Graphviz DOT read into a diagram graph by Graphviz's own parser (cgraph):
// nodes with label (\N for the name, \n \l \r as line breaks), shape,
// colours (fillcolor when filled, color, fontcolor) and penwidth; edges with
// label, dir, style dashed or dotted, color and penwidth; subgraphs named
// cluster... as groups (without a "cluster_" prefix in their ids); rankdir as the direction. Nodes and edges keep the
// order they are written in.

#include <string_view>

#include "interchange/DiagramGraph.h"

namespace quillory {

// Throws DiagramSyntaxError: the parser names the line, the column is where
// the text it stopped near starts in that line.
DiagramGraph readDot(std::string_view text);

}  // namespace quillory
