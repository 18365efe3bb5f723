#pragma once

// A generated, valid Diagram document of any size, the same for the same
// arguments: the document the benchmarks of every subsystem measure (1000
// nodes and 5000 edges by default) and the raw material of randomised tests.
// Link quillory::document_testing.

#include <cstddef>
#include <cstdint>

#include "document/Document.h"

namespace quillory::testing {

struct SampleDocumentOptions {
    std::size_t nodeCount = 1000;
    std::size_t edgeCount = 5000;
    std::size_t groupCount = 20;
    std::uint64_t seed = 1;
};

// Nodes of every type laid out on a grid with labels, some descriptions,
// styles and data (cornerRadius, stackCount, free keys); edges between
// random nodes with labels, handles, some bends, styles and data, a few
// with a free end; groups of up to ten nodes; a little metadata. IDs have
// the length of generated ones ("node_" plus a UUID-shaped text).
Document makeSampleDocument(const SampleDocumentOptions& options = {});

}  // namespace quillory::testing
