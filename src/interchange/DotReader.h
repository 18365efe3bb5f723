#pragma once

// Graphviz DOT read into a diagram graph by Graphviz's own parser (cgraph):
// nodes with label (\N for the name, \n \l \r as line breaks; a record's
// fields one a line, without their ports), shape, colours (fillcolor when
// filled, color, fontcolor) and penwidth; edges with label, dir (an
// arrowhead or arrowtail of "none" takes that arrow away), style dashed or
// dotted, color and penwidth; subgraphs named cluster... as groups (without
// a "cluster_" prefix in their ids); rankdir as the direction. Nodes and
// edges keep the order they are written in. Everything else (sizes, ranks,
// fonts, arrow shapes, ports) is left to the auto-layout and the theme and
// ignored, and so are colour-scheme indices ("3", "/rdbu5/3"). HTML-like
// labels are refused.

#include <string_view>

#include "interchange/DiagramGraph.h"

namespace quillory {

// Throws DiagramSyntaxError: the parser names the line, the column is where
// the text it stopped near starts in that line.
DiagramGraph readDot(std::string_view text);

}  // namespace quillory
