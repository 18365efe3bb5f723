// Lays out every sample graph and writes the graphs and the node boxes in the
// form the layout scorer reads:   layout_positions <outDir> [rounds] [seeds]
// writes <outDir>/graphs/<graph>.json and <outDir>/out/r<k>/<graph>_<dir>.json
// for k = 1..rounds; the common kinds come with seeds 1..seeds (default 2).

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/operations/layout/SampleGraphs.h"
#include "operations/layout/Layout.h"

namespace {

using namespace quillory;

struct Run {
    bench::SampleGraph graph;
    LayoutDirection direction;
    // Counts the measured layouts without the warm-up. The values used are odd, which makes the
    // median a single middle measurement.
    int timedRuns;
};

// The graphs and directions of the reference table, then the common kinds in
// a few sizes.
std::vector<Run> runs(std::uint32_t seeds) {
    std::vector<Run> list;
    const auto right = LayoutDirection::Right;
    const auto down = LayoutDirection::Down;
    for (auto& graph : bench::referenceGraphs()) {
        const auto n = graph.nodes.size() + graph.edges.size();
        // Larger graphs get fewer repetitions to bound the total time. For example dag300_900 has
        // n = 1200 and gets 11 runs, dag1000_2000 has exactly 3000 and still gets 5, and
        // cyc1000_5000 has 6000 and gets 3.
        const int timed = n <= 500 ? 21 : n <= 1500 ? 11 : n <= 3000 ? 5 : 3;
        const bool bothWays = graph.name == "arch30" || graph.name == "tree127" || graph.name == "dag300_900";
        list.push_back({graph, right, timed});
        if (bothWays) list.push_back({graph, down, timed});
    }
    for (const int size : {50, 200, 1000}) {
        for (std::uint32_t seed = 1; seed <= seeds; ++seed) {
            // Equal size and seed rebuild the same graph, so both directions are measured on
            // identical input. The seed is part of the graph's name, which keeps the output files
            // of different seeds apart.
            list.push_back({bench::forestGraph(size, seed), right, 5});
            list.push_back({bench::forestGraph(size, seed), down, 5});
        }
    }
    for (const int size : {30, 120, 300}) {
        for (std::uint32_t seed = 1; seed <= seeds; ++seed) {
            list.push_back({bench::flowchartGraph(size, seed), right, 5});
            list.push_back({bench::flowchartGraph(size, seed), down, 5});
        }
    }
    for (const int size : {12, 25, 60}) {
        for (std::uint32_t seed = 1; seed <= seeds; ++seed) {
            list.push_back({bench::stateMachineGraph(size, seed), right, 5});
            list.push_back({bench::stateMachineGraph(size, seed), down, 5});
        }
    }
    return list;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: layout_positions <outDir> [rounds] [seeds]\n";
        return 2;
    }
    const std::filesystem::path outDir = argv[1];
    // Zero or a negative count is raised to 1, so at least one round runs.
    const int rounds = argc > 2 ? std::max(1, std::stoi(argv[2])) : 1;
    const auto seeds = static_cast<std::uint32_t>(argc > 3 ? std::max(1, std::stoi(argv[3])) : 2);
    // Built once and shared by all rounds, so the rounds differ in timing but not in input.
    const auto list = runs(seeds);
    std::filesystem::create_directories(outDir / "graphs");
    for (const auto& run : list) {
        // A graph listed in both directions is written twice with the same content, since its file
        // name carries no direction.
        std::ofstream(outDir / "graphs" / (run.graph.name + ".json")) << bench::toJson(run.graph).dump(0) << '\n';
    }
    // Each round goes through the whole list before the next begins, which spreads the repetitions
    // of one graph over the run instead of placing them back to back.
    for (int round = 1; round <= rounds; ++round) {
        const auto roundDir = outDir / "out" / ("r" + std::to_string(round));
        std::filesystem::create_directories(roundDir);
        for (const auto& run : list) {
            const Document document = bench::toDocument(run.graph);
            LayoutOptions options;
            options.direction = run.direction;
            const char* direction = run.direction == LayoutDirection::Right ? "RIGHT" : "DOWN";
            // This result is replaced by the timed runs and its duration is not recorded.
            Document laidOut = layoutDocument(document, options);  // warm-up
            std::vector<double> times;
            for (int i = 0; i < run.timedRuns; ++i) {
                const auto start = std::chrono::steady_clock::now();
                // The assignment lies inside the measured interval, so releasing the previous
                // result is included in the time.
                laidOut = layoutDocument(document, options);
                const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
                times.push_back(took.count());
            }
            nlohmann::ordered_json out;
            out["engine"] = "quillory";
            out["graph"] = run.graph.name;
            out["direction"] = direction;
            // Copied here in the order the runs happened; the sort further down affects only the
            // printed median.
            out["times_ms"] = times;
            // ordered_json keeps its members in a vector, so adding another key to out could move
            // them and leave this reference dangling. Set any new key before this line.
            auto& positions = out["positions"] = nlohmann::ordered_json::object();
            // Each node id maps to an array of x, y, width and height.
            for (const auto& node : laidOut.nodes)
                positions[node->id] = {node->position.x, node->position.y, node->size.width, node->size.height};
            std::ofstream(roundDir / (run.graph.name + "_" + direction + ".json")) << out.dump() << '\n';
            std::sort(times.begin(), times.end());
            // With 5 runs this picks index 2, the third smallest time.
            std::cout << run.graph.name << ' ' << direction << " median " << times[times.size() / 2] << " ms\n";
        }
    }
    return 0;
}
