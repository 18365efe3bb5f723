#pragma once

// What changed between two revisions of a document: the nodes, edges and
// groups added, removed or changed, a changed one field by field. Records
// shared between the revisions are the same record and cost nothing.

#include <string>
#include <vector>

#include "document/Document.h"

namespace quillory {

struct ElementDiff {
    std::vector<std::string> added;    // in the later document's order
    std::vector<std::string> removed;  // in the earlier document's order
    // {"id", "fields": {name: {"before", "after"}}}, a field absent on one
    // side written as null; in the later document's order.
    Json changed = Json::array();

    bool empty() const { return added.empty() && removed.empty() && changed.empty(); }
    // Added, changed, then removed ids.
    std::vector<std::string> ids() const;
};

struct DocumentDiff {
    ElementDiff nodes;
    ElementDiff edges;
    ElementDiff groups;
};

DocumentDiff diffDocuments(const Document& before, const Document& after);

// {"nodes": {"added", "removed", "changed"}, "edges": …, "groups": …}
Json toJson(const DocumentDiff& diff);

}  // namespace quillory
