/*
 * Resolves a graph name to a JSON file in the shared folder, parses it and copies ids, box sizes
 * and edge endpoints into a Document in file order, with any failure thrown so that no half-filled
 * graph is returned.
 */
#pragma once

// Reads the shared benchmark graphs ({"name", "nodes": [{"id", "width",
// "height"}], "edges": [{"id", "source", "target"}]}) into Diagram documents.

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "document/Document.h"

namespace quillory::bench {

struct BenchGraph {
    std::string name;
    Document document;
};

inline std::filesystem::path benchGraphFolder() {
    return std::filesystem::path(QUILLORY_SHARED_DIR) / "bench" / "layout" / "graphs";
}

inline BenchGraph readBenchGraph(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    const auto json = nlohmann::json::parse(in);
    BenchGraph graph;
    graph.name = json.at("name").get<std::string>();
    // at() throws on a missing key, whereas operator[] on a const json requires the key to exist.
    for (const auto& n : json.at("nodes")) {
        auto node = std::make_shared<DiagramNode>();
        node->id = n.at("id").get<std::string>();
        node->size = {n.at("width").get<double>(), n.at("height").get<double>()};
        graph.document.nodes.push_back(std::move(node));
    }
    for (const auto& e : json.at("edges")) {
        auto edge = std::make_shared<DiagramEdge>();
        edge->id = e.at("id").get<std::string>();
        // Endpoints are taken as written and not looked up among the nodes read above.
        edge->sourceNodeId = e.at("source").get<std::string>();
        edge->targetNodeId = e.at("target").get<std::string>();
        graph.document.edges.push_back(std::move(edge));
    }
    return graph;
}

// The name comes without its extension: "arch30" opens arch30.json in that folder.
inline BenchGraph readNamedBenchGraph(const std::string& name) {
    return readBenchGraph(benchGraphFolder() / (name + ".json"));
}

}  // namespace quillory::bench
