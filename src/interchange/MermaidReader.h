#pragma once

// Mermaid flowcharts ("graph" or "flowchart" with TD, TB, BT, LR or RL) read
// into a diagram graph.
//
//   Nodes    id, id[text] rectangle, id(text) rounded rectangle, id([text])
//            stadium: rounded rectangle, id[(text)] database, id((text))
//            ellipse, id{text} diamond, id{{text}} hexagon: diamond, id>text]
//            note; text plain or in double quotes, <br/> a line break,
//            #quot; and #NNN; entities; id:::class.
//   Edges    --> forward, --- none, -.-> dashed, ==> thick, <--> both (and
//            -.- === <-.-> <==>, longer forms), labels -->|text| and
//            -- text -->; chains A --> B --> C, groups A & B --> C.
//   Groups   subgraph id [title] ... end, nested; the nodes mentioned inside.
//   Styles   classDef (with "default"), class, :::, style for nodes and
//            subgraphs: fill, stroke, stroke-width and color.
//   Ignored  %% comments and directives, direction, linkStyle, click.
//
// Every other diagram kind is refused by name, and every syntax error names
// its line and column.

#include <string_view>

#include "interchange/DiagramGraph.h"

namespace quillory {

// Throws DiagramSyntaxError.
DiagramGraph readMermaid(std::string_view text);

}  // namespace quillory
