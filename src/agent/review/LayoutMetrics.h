#pragma once

// The geometry report's measurements: node boxes from the document,
// connector routes and label boxes from what the canvas actually drew.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document/Document.h"
#include "export/RenderedGeometry.h"

namespace quillory {

// round(v × 100) / 100 with halves towards positive infinity, in double
// arithmetic: 0.125 gives 0.13, −0.125 gives −0.12.
double round2(double value);

// The nearest whole number, halves towards positive infinity, exact for
// every double (unlike adding 0.5 and rounding down); named apart from the
// canvas grid's rounding, which links into the same programs.
double roundWholeHalfUp(double value);

struct OverlappingNodePair {
    std::array<std::string, 2> nodeIds;
    double overlapArea = 0;
    friend bool operator==(const OverlappingNodePair&, const OverlappingNodePair&) = default;
};

struct LongestEdge {
    std::string edgeId;
    double length = 0;
    friend bool operator==(const LongestEdge&, const LongestEdge&) = default;
};

struct LayoutMetrics {
    std::int64_t nodeCount = 0;
    std::int64_t edgeCount = 0;
    std::int64_t groupCount = 0;
    std::int64_t crossingsEstimate = 0;
    double averageEdgeLength = 0;
    std::int64_t disconnectedComponents = 0;
    Box boundingBox;
    double canvasUtilization = 0;
    double emptyAreaRatio = 0;
    std::vector<OverlappingNodePair> overlappingNodes;
    double totalOverlapArea = 0;
    std::optional<LongestEdge> longestEdge;
    double averageNodeDegree = 0;
    std::vector<std::string> isolatedNodeIds;
    std::vector<std::string> crowdedEdgeLabelIds;
    std::vector<std::string> edgeNodeIntersectionIds;
    std::vector<std::array<std::string, 2>> overlappingEdgePairs;
    std::vector<std::string> excessiveDetourEdgeIds;
    std::vector<std::string> nodeContentIssueIds;
    double aspectRatio = 0;
    friend bool operator==(const LayoutMetrics&, const LayoutMetrics&) = default;
};

// Measures a document (which the caller has validated) together with the
// geometry drawn for it. Pure; accepts any geometry, including connectors
// that are not in the document, too few points and non-finite values.
LayoutMetrics computeLayoutMetrics(const Document& document, const RenderedGeometry& geometry);

// The record with members in the order of the fields above.
Json toJson(const LayoutMetrics& metrics);

// The connector-pair metrics alone, for checking them against a literal
// pairwise count. `crossings` counts pairs i < j that cross;
// `overlappingEdgePairs` lists [i, j] index pairs in i, then j order.
// Large geometries are measured on several threads; `workers` 0 lets the
// size of the input and the machine decide how many.
struct ConnectorPairMetrics {
    std::int64_t crossings = 0;
    std::vector<std::array<std::size_t, 2>> overlappingEdgePairs;
    friend bool operator==(const ConnectorPairMetrics&, const ConnectorPairMetrics&) = default;
};
ConnectorPairMetrics computeConnectorPairMetrics(const RenderedGeometry& geometry, unsigned workers = 0);

}  // namespace quillory
