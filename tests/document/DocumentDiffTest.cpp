/*
 * Checks what diffDocuments reports between two revisions of a document. A base document is built
 * from three or two nodes, revised() copies it and lets a case edit the copy's node list, and the
 * diff is compared by ids or by field. Records are shared between the revisions by pointer, so an
 * edit must put a new record in the list, which is what moved() supplies.
 */
#include "document/DocumentDiff.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/DocumentBuilder.h"

namespace quillory {
namespace {

using testing::makeDocument;
using testing::makeNode;

// The later revision of a document: `change` edits the node list the way a
// batch does, sharing every record it leaves alone.
Document revised(const Document& before, const std::function<void(std::vector<NodePtr>&)>& change) {
    // This copies the list of pointers, not the nodes, so the change can replace, add or erase
    // entries while the earlier revision keeps its own list.
    Document after = before;
    change(after.nodes);
    return after;
}

// Returns a new record even when x stays the same. One case relies on that: a different pointer
// with equal content must not count as changed.
NodePtr moved(const NodePtr& node, double x) {
    auto copy = std::make_shared<DiagramNode>(*node);
    copy->position.x = x;
    return copy;
}

// Lists whose ids stay in place and lists that gain, lose or reorder
// records answer alike: what was added, removed and changed, in order.
TEST(DocumentDiff, AddedRemovedAndChangedWhateverTheListsShape) {
    const Document before = makeDocument({makeNode("a", 0, 0), makeNode("b", 100, 0), makeNode("c", 200, 0)});
    struct Case {
        const char* name;
        std::function<void(std::vector<NodePtr>&)> change;
        std::vector<std::string> added, removed, changed;
    };
    const std::vector<Case> cases = {
        {"nothing", [](std::vector<NodePtr>&) {}, {}, {}, {}},
        {"one moved in place", [](std::vector<NodePtr>& nodes) { nodes[1] = moved(nodes[1], 150); }, {}, {}, {"b"}},
        {"a copy equal to the record", [](std::vector<NodePtr>& nodes) { nodes[0] = moved(nodes[0], 0); }, {}, {}, {}},
        {"two moved in place",
         [](std::vector<NodePtr>& nodes) {
             // Edited last to first on purpose; the answer must still follow the list, a before c.
             nodes[2] = moved(nodes[2], 10);
             nodes[0] = moved(nodes[0], 20);
         },
         {},
         {},
         {"a", "c"}},
        {"one added",
         [](std::vector<NodePtr>& nodes) { nodes.push_back(std::make_shared<DiagramNode>(makeNode("d", 0, 300))); },
         {"d"},
         {},
         {}},
        {"one removed", [](std::vector<NodePtr>& nodes) { nodes.erase(nodes.begin()); }, {}, {"a"}, {}},
        {"reordered and one moved",
         [](std::vector<NodePtr>& nodes) {
             // The list becomes c, b, a, so index 1 is still b. Only b is reported, because a new
             // order alone is no change.
             std::swap(nodes[0], nodes[2]);
             nodes[1] = moved(nodes[1], 5);
         },
         {},
         {},
         {"b"}},
        {"one replaced by another id, same length",
         [](std::vector<NodePtr>& nodes) { nodes[1] = std::make_shared<DiagramNode>(makeNode("e", 100, 0)); },
         {"e"},
         {"b"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DocumentDiff diff = diffDocuments(before, revised(before, c.change));
        EXPECT_EQ(diff.nodes.added, c.added);
        EXPECT_EQ(diff.nodes.removed, c.removed);
        // Changed records are JSON objects, unlike the added and removed ids, so their ids are
        // pulled out for the comparison.
        std::vector<std::string> changed;
        for (const Json& record : diff.nodes.changed) changed.push_back(record.at("id").get<std::string>());
        EXPECT_EQ(changed, c.changed);
        EXPECT_TRUE(diff.edges.empty());
        EXPECT_TRUE(diff.groups.empty());
    }
}

TEST(DocumentDiff, AChangedRecordListsItsFieldsBeforeAndAfter) {
    const Document before = makeDocument({makeNode("a", 0, 0), makeNode("b", 100, 0)});
    const Document after = revised(before, [](std::vector<NodePtr>& nodes) { nodes[0] = moved(nodes[0], 40); });
    const DocumentDiff diff = diffDocuments(before, after);
    ASSERT_EQ(diff.nodes.changed.size(), 1u);
    const Json& fields = diff.nodes.changed[0].at("fields");
    // One entry means that only the position is listed, not the fields that stayed equal. It holds
    // the whole position on both sides, with x going from 0 to 40.
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields.at("position").at("before").at("x"), 0);
    EXPECT_EQ(fields.at("position").at("after").at("x"), 40);
}

}  // namespace
}  // namespace quillory
