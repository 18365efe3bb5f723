// Lays out every shared benchmark graph and writes the node boxes in the form
// the shared scorer reads:   layout_positions <outDir> [rounds]
// writes <outDir>/r<k>/<graph>_<dir>.json for k = 1..rounds.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/operations/layout/BenchGraph.h"
#include "operations/layout/Layout.h"

namespace {

using namespace quillory;

struct Run {
    const char* graph;
    LayoutDirection direction;
    int timedRuns;
};

// The graphs and directions of the reference table.
const Run kRuns[] = {
    {"chain3", LayoutDirection::Right, 21},      {"loops_parallel", LayoutDirection::Right, 21},
    {"components", LayoutDirection::Right, 21},  {"arch30", LayoutDirection::Right, 21},
    {"arch30", LayoutDirection::Down, 21},       {"tree127", LayoutDirection::Right, 21},
    {"tree127", LayoutDirection::Down, 21},      {"dag100_200", LayoutDirection::Right, 11},
    {"cyc200_400", LayoutDirection::Right, 11},  {"dag300_900", LayoutDirection::Right, 11},
    {"dag300_900", LayoutDirection::Down, 11},   {"dag1000_2000", LayoutDirection::Right, 5},
    {"cyc1000_5000", LayoutDirection::Right, 3},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: layout_positions <outDir> [rounds]\n";
        return 2;
    }
    const std::filesystem::path outDir = argv[1];
    const int rounds = argc > 2 ? std::max(1, std::stoi(argv[2])) : 1;
    for (int round = 1; round <= rounds; ++round) {
        const auto roundDir = outDir / ("r" + std::to_string(round));
        std::filesystem::create_directories(roundDir);
        for (const auto& run : kRuns) {
            const auto graph = bench::readNamedBenchGraph(run.graph);
            LayoutOptions options;
            options.direction = run.direction;
            const char* direction = run.direction == LayoutDirection::Right ? "RIGHT" : "DOWN";
            Document laidOut = layoutDocument(graph.document, options);  // warm-up
            std::vector<double> times;
            for (int i = 0; i < run.timedRuns; ++i) {
                const auto start = std::chrono::steady_clock::now();
                laidOut = layoutDocument(graph.document, options);
                const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
                times.push_back(took.count());
            }
            nlohmann::ordered_json out;
            out["engine"] = "quillory";
            out["graph"] = graph.name;
            out["direction"] = direction;
            out["times_ms"] = times;
            auto& positions = out["positions"] = nlohmann::ordered_json::object();
            for (const auto& node : laidOut.nodes)
                positions[node->id] = {node->position.x, node->position.y, node->size.width, node->size.height};
            std::ofstream(roundDir / (graph.name + "_" + direction + ".json")) << out.dump() << '\n';
            std::sort(times.begin(), times.end());
            std::cout << graph.name << ' ' << direction << " median " << times[times.size() / 2] << " ms\n";
        }
    }
    return 0;
}
