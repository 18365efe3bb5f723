// The seeded graphs the layout is measured and tested on: the same on every
// machine, and of the kind they claim to be.

#include "bench/operations/layout/SampleGraphs.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace quillory::bench {
namespace {

// Values Python's random module gives for the same seeds and calls; the
// reference graphs match the files written with it only while these do.
TEST(SampleGraphs, DrawsAsPythonsRandomModuleDoes) {
    PythonRandom hundred(100);
    EXPECT_EQ(hundred.uniform(), 0.1456692551041303);
    std::vector<int> drawn;
    for (int i = 0; i < 5; ++i) drawn.push_back(hundred.below(1000));
    EXPECT_EQ(drawn, (std::vector<int>{465, 974, 789, 178, 722}));
    EXPECT_EQ(hundred.below(7), 3);
    EXPECT_EQ(hundred.below(5), 2);  // random.choice of five items

    PythonRandom five(5000);
    EXPECT_EQ((std::vector<int>{five.below(1000), five.below(1000), five.below(1000)}),
              (std::vector<int>{238, 374, 801}));

    std::vector<int> items{0, 1, 2, 3, 4, 5, 6, 7};
    PythonRandom three(3);
    three.shuffle(items);
    EXPECT_EQ(items, (std::vector<int>{0, 5, 7, 2, 1, 6, 4, 3}));
}

TEST(SampleGraphs, ForestsHaveOneParentAtMostAndNoCycle) {
    for (const int rootEvery : {2, 40, 1'000'000}) {
        SCOPED_TRACE(rootEvery);
        const auto graph = forestGraph(300, 4, rootEvery);
        std::map<std::string, std::string> parent;
        for (const auto& edge : graph.edges) ASSERT_TRUE(parent.emplace(edge.target, edge.source).second) << edge.id;
        for (const auto& node : graph.nodes) {
            // Climbing from any node reaches a root within as many steps as there are nodes.
            std::string at = node.id;
            std::size_t steps = 0;
            for (; parent.contains(at) && steps <= graph.nodes.size(); ++steps) at = parent.at(at);
            ASSERT_LE(steps, graph.nodes.size()) << node.id << " lies on a cycle";
        }
    }
}

TEST(SampleGraphs, EveryEdgeJoinsListedNodesAndIdsAreUnique) {
    std::vector<SampleGraph> graphs = referenceGraphs();
    graphs.push_back(forestGraph(200, 1));
    graphs.push_back(flowchartGraph(120, 1));
    graphs.push_back(stateMachineGraph(60, 1));
    for (const auto& graph : graphs) {
        SCOPED_TRACE(graph.name);
        std::map<std::string, int> nodes;
        for (const auto& node : graph.nodes) EXPECT_EQ(++nodes[node.id], 1) << node.id;
        std::map<std::string, int> edges;
        for (const auto& edge : graph.edges) {
            EXPECT_EQ(++edges[edge.id], 1) << edge.id;
            EXPECT_TRUE(nodes.contains(edge.source) && nodes.contains(edge.target)) << edge.id;
        }
    }
}

}  // namespace
}  // namespace quillory::bench
