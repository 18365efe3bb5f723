#pragma once

// Documents that show every node shape: with labels long enough to wrap,
// with connectors arriving at each of its sides at a new node's size, and
// see-through connectors with their arrowheads. The canvas goldens and the
// export goldens draw the same ones.

#include <string>
#include <utility>
#include <vector>

#include "support/DocumentBuilder.h"

namespace quillory::testing {

struct ShowcaseShape {
    NodeType type;
    const char* label;
    // The size its label fits at, as a person would make it: the shapes
    // narrower than their box need more room than a new node's.
    double width, height;
};

inline const std::vector<ShowcaseShape>& showcaseShapes() {
    static const std::vector<ShowcaseShape> shapes = {
        {NodeType::Rectangle, "Rectangle with a label long enough to wrap", 180, 90},
        {NodeType::RoundedRectangle, "Rounded corners and a label that wraps", 180, 90},
        {NodeType::Ellipse, "An ellipse keeps its long label inside", 210, 110},
        {NodeType::Diamond, "Is the diamond's long label inside?", 260, 150},
        {NodeType::Database, "Orders database with a long name", 180, 90},
        {NodeType::Client, "Customer web browser client", 180, 90},
        {NodeType::Server, "Application server for the checkout", 180, 90},
        {NodeType::Cloud, "Content delivery network", 240, 140},
        {NodeType::Note, "A note with its folded corner and a long label", 180, 120},
    };
    return shapes;
}

// Each shape with its long label, three to a row.
inline Document showcaseLabels() {
    std::vector<DiagramNode> nodes;
    const auto& shapes = showcaseShapes();
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        DiagramNode node =
            makeNode("n" + std::to_string(i), static_cast<double>(i % 3) * 300, static_cast<double>(i / 3) * 190,
                     shapes[i].width, shapes[i].height, shapes[i].type);
        node.label = shapes[i].label;
        nodes.push_back(std::move(node));
    }
    return makeDocument(nodes);
}

// Each shape with an arrow arriving at each side from a free end 50 units
// out, so every end and arrowhead shows against the outline it meets.
inline Document showcaseEnds() {
    std::vector<DiagramNode> nodes;
    std::vector<DiagramEdge> edges;
    const auto& shapes = showcaseShapes();
    const std::pair<const char*, Point> sides[] = {
        {"top", {90, -50}}, {"right", {230, 45}}, {"bottom", {90, 140}}, {"left", {-50, 45}}};
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const double x = static_cast<double>(i % 3) * 320;
        const double y = static_cast<double>(i / 3) * 230;
        const std::string id = "n" + std::to_string(i);
        DiagramNode node = makeNode(id, x, y, 180, 90, shapes[i].type);
        nodes.push_back(std::move(node));
        for (const auto& [side, from] : sides) {
            DiagramEdge edge = makeEdge(id + "-" + side, std::nullopt, id);
            edge.sourcePoint = Point{x + from.x, y + from.y};
            edge.targetHandle = side;
            edge.lineType = LineType::Straight;
            edge.direction = EdgeDirection::Forward;
            edges.push_back(std::move(edge));
        }
    }
    return makeDocument(nodes, edges);
}

// Half-transparent connectors of each kind: one line type each, heads at
// one or both ends, dashed, thick and bent.
inline Document showcaseSeeThrough() {
    std::vector<DiagramNode> nodes;
    std::vector<DiagramEdge> edges;
    const struct {
        LineType lineType;
        EdgeDirection direction;
        bool dashed;
        double width;
        bool bent;
    } rows[] = {
        {LineType::Straight, EdgeDirection::Forward, false, 2, false},
        {LineType::SmoothStep, EdgeDirection::Both, false, 4, false},
        {LineType::Bezier, EdgeDirection::Backward, true, 3, false},
        {LineType::Straight, EdgeDirection::Both, false, 6, true},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const double y = static_cast<double>(i) * 130;
        const std::string key = std::to_string(i);
        nodes.push_back(makeNode("s" + key, 0, y, 120, 60));
        nodes.push_back(makeNode("t" + key, 360, y + 40, 120, 60, NodeType::Ellipse));
        DiagramEdge edge = makeEdge("e" + key, "s" + key, "t" + key);
        edge.sourceHandle = "right";
        edge.targetHandle = "left";
        edge.lineType = rows[i].lineType;
        edge.direction = rows[i].direction;
        edge.style.dashed = rows[i].dashed;
        edge.style.strokeWidth = rows[i].width;
        edge.style.stroke = "rgba(37, 99, 235, 0.5)";
        if (rows[i].bent) edge.controlPoints = std::vector<Point>{{240, y + 110}};
        edges.push_back(std::move(edge));
    }
    return makeDocument(nodes, edges);
}

}  // namespace quillory::testing
