/*
 * Checks that the undo and redo history gives back whole documents in the right order, drops the
 * oldest past entries at its limit, and keeps entries apart although they may share nodes and
 * edges. The tests push variants of one small base document and compare them by JSON or revision.
 */
#include "store/DocumentHistory.h"

#include <gtest/gtest.h>

#include "document/DocumentFactory.h"
#include "document/DocumentJson.h"

namespace quillory {
namespace {

// Revision `revision` of a document whose nodes are shared between
// revisions except the first one, which is replaced each time.
Document revisionOf(const Document& base, std::int64_t revision) {
    Document document = base;
    document.revision = revision;
    // Nodes are held by shared pointer, so the first one is copied before its label changes;
    // editing it in place would also change the base and every revision made from it.
    auto first = std::make_shared<DiagramNode>(*document.nodes.front());
    first->label = "label " + std::to_string(revision);
    document.nodes.front() = first;
    return document;
}

Document baseDocument() {
    Document document = newDocument({"History"});
    for (int i = 0; i < 5; ++i) {
        auto node = std::make_shared<DiagramNode>();
        node->id = "n" + std::to_string(i);
        document.nodes.push_back(node);
    }
    auto edge = std::make_shared<DiagramEdge>();
    edge->id = "e";
    edge->sourceNodeId = "n0";
    edge->targetNodeId = "n1";
    document.edges.push_back(edge);
    return document;
}

TEST(DocumentHistoryTest, EntriesComeBackWholeAndInOrder) {
    const Document base = baseDocument();
    DocumentHistory history;
    for (int r = 1; r <= 3; ++r) history.pushPast(revisionOf(base, r));
    ASSERT_EQ(history.pastSize(), 3u);
    EXPECT_EQ(toJson(history.past(0)), toJson(revisionOf(base, 1)));

    const Document third = history.popPast();
    EXPECT_EQ(toJson(third), toJson(revisionOf(base, 3)));
    // Revision 3 goes in first and revision 2 second, yet future(0) is 2: the front of the future
    // is the next redo step.
    history.pushFuture(third);
    history.pushFuture(history.popPast());
    EXPECT_EQ(history.future(0).revision, 2);
    EXPECT_EQ(history.future(1).revision, 3);
    EXPECT_EQ(toJson(history.popFuture()), toJson(revisionOf(base, 2)));
    EXPECT_EQ(history.futureSize(), 1u);
    EXPECT_EQ(history.pastSize(), 1u);
}

TEST(DocumentHistoryTest, PastIsCappedAtTheLimit) {
    const Document base = baseDocument();
    DocumentHistory history;
    // Pushes five more than the limit, numbered from 0, so revisions 0 to 4 fall out and past(0)
    // is revision 5.
    for (std::int64_t r = 0; r < static_cast<std::int64_t>(DocumentHistory::kLimit) + 5; ++r) {
        history.pushPast(revisionOf(base, r));
    }
    EXPECT_EQ(history.pastSize(), DocumentHistory::kLimit);
    EXPECT_EQ(history.past(0).revision, 5);
    EXPECT_EQ(history.past(0).nodes.front()->label, "label 5");
}

TEST(DocumentHistoryTest, SharedListsDoNotLeakChangesBetweenEntries) {
    const Document base = baseDocument();
    DocumentHistory history;
    history.pushPast(revisionOf(base, 1));
    history.pushPast(revisionOf(base, 2));  // same edge list as revision 1
    Document read = history.past(0);
    read.edges.clear();
    read.nodes.pop_back();
    EXPECT_EQ(history.past(0).edges.size(), 1u);
    EXPECT_EQ(history.past(1).edges.size(), 1u);
    EXPECT_EQ(history.past(0).nodes.size(), 5u);
}

}  // namespace
}  // namespace quillory
