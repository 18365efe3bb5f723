/*
 * Exercises applyOperationBatch, which takes a document, a list of operations as JSON or typed
 * values and optionally an expected revision, and returns a new document along with the ids it
 * changed. Two parameterised suites cover failures and the effects of patches; the other tests
 * cover revisions, shared records, change lists, typed patches and auto-layout. Failures arrive as
 * OperationError with a code, a message and, where a single operation is to blame, its index,
 * while layout errors keep their own type. Many tests rely on the ids, order and links of the
 * records in sampleDocument.
 */
#include "operations/OperationBatch.h"

#include <gtest/gtest.h>

#include "OperationTestSupport.h"
#include "document/DocumentJson.h"
#include "document/Schema.h"
#include "operations/OperationJson.h"
#include "operations/layout/LayoutOptions.h"

namespace quillory {
namespace {

using testsupport::findEdge;
using testsupport::findGroup;
using testsupport::findNode;
using testsupport::nodeJson;
using testsupport::operationErrorOf;
using testsupport::sampleDocument;

// Lets operations be written as raw JSON text. Json::parse throws on malformed text, so a typing
// error in a test does not pass as an empty batch.
Json ops(std::string_view text) { return Json::parse(text); }

struct FailureCase {
    // Becomes part of the generated test name, so it must be unique within the table and hold only
    // letters, digits and underscores.
    const char* name;
    std::int64_t documentRevision;
    // Applies to the batch as a whole; empty means that no revision is demanded. Single operations
    // can carry their own expectedRevision in the JSON.
    std::optional<std::int64_t> expectedRevision;
    Json operations;
    std::string code;
    std::string message;
    // Counts from zero. It is empty when the failure concerns the whole batch: its revision, its
    // being empty or not a list, or the validation of the finished document.
    std::optional<std::size_t> operationIndex;
};

class BatchFailureTest : public ::testing::TestWithParam<FailureCase> {};

// Runs one row: the batch must throw, each part of the error must match, and the input document
// must still have its old content.
TEST_P(BatchFailureTest, ReportsTheFirstFailureInTheFixedOrderAndChangesNothing) {
    const FailureCase& c = GetParam();
    const Document document = sampleDocument(c.documentRevision);
    const Document before = document;

    auto error = operationErrorOf([&] { applyOperationBatch(document, c.operations, c.expectedRevision); });
    // Stops here when nothing was thrown, since the lines below dereference the error.
    ASSERT_TRUE(error);
    EXPECT_EQ(error->name(), "OperationError");
    EXPECT_EQ(error->code(), c.code);
    EXPECT_EQ(error->message(), c.message);
    EXPECT_EQ(error->operationIndex(), c.operationIndex);
    // Details come with field validation failures and with no other kind, so their presence is
    // tied to that one message.
    EXPECT_EQ(error->details().has_value(), c.message == "Operation validation failed");
    EXPECT_TRUE(sameContent(document, before));
}

// The rows pin the order of the checks. The batch revision comes first, even before the test for
// an empty list. Operations are then validated in list order, and only afterwards applied, each to
// the state its predecessors left. The finished document is validated last. In
// ValidationBeforeApplication, deleting "missing" at index 2 would fail on application, yet index
// 5, which lacks a position, is reported. In DeletedParent, node a is gone by the final
// validation, so b has moved up and the message says nodes.0.
INSTANTIATE_TEST_SUITE_P(
    Cases, BatchFailureTest,
    ::testing::Values(
        FailureCase{"BatchRevisionBeforeEverything", 4, 3, Json::array(), "REVISION_CONFLICT",
                    "Expected revision 3, current revision is 4", std::nullopt},
        FailureCase{"BatchRevisionBeforeInvalidOperations", 4, 3, ops(R"([{"type": "nope"}])"), "REVISION_CONFLICT",
                    "Expected revision 3, current revision is 4", std::nullopt},
        FailureCase{"EmptyBatch", 0, std::nullopt, Json::array(), "INVALID_OPERATION",
                    "At least one operation is required", std::nullopt},
        FailureCase{"NotAList", 0, std::nullopt, ops(R"({"type": "deleteNode", "nodeId": "a"})"), "INVALID_OPERATION",
                    "Operation validation failed", std::nullopt},
        FailureCase{"UnknownTypeAtIndexOne", 0, std::nullopt,
                    ops(R"([{"type": "deleteNode", "nodeId": "a"}, {"type": "explode"}])"), "INVALID_OPERATION",
                    "Operation validation failed", 1},
        FailureCase{"ValidationBeforeApplication", 0, std::nullopt,
                    ops(R"([{"type": "moveNode", "nodeId": "a", "position": {"x": 1, "y": 1}},
                            {"type": "moveNode", "nodeId": "b", "position": {"x": 1, "y": 1}},
                            {"type": "deleteNode", "nodeId": "missing"},
                            {"type": "deleteNode", "nodeId": "a"},
                            {"type": "deleteNode", "nodeId": "b"},
                            {"type": "moveNode", "nodeId": "c"}])"),
                    "INVALID_OPERATION", "Operation validation failed", 5},
        FailureCase{"OperationRevisionConflict", 4, std::nullopt,
                    ops(R"([{"type": "deleteEdge", "edgeId": "e1", "expectedRevision": 4},
                            {"type": "deleteEdge", "edgeId": "e2", "expectedRevision": 3}])"),
                    "REVISION_CONFLICT", "Expected revision 3, current revision is 4", 1},
        FailureCase{"RevisionConflictBeforeLaterInvalidOperation", 4, std::nullopt,
                    ops(R"([{"type": "deleteEdge", "edgeId": "e1", "expectedRevision": 2}, {"type": "bad"}])"),
                    "REVISION_CONFLICT", "Expected revision 2, current revision is 4", 0},
        FailureCase{"InvalidOperationBeforeLaterRevisionConflict", 4, std::nullopt,
                    ops(R"([{"type": "bad"}, {"type": "deleteEdge", "edgeId": "e1", "expectedRevision": 2}])"),
                    "INVALID_OPERATION", "Operation validation failed", 0},
        FailureCase{"MissingNodeAtIndexOne", 0, std::nullopt,
                    ops(R"([{"type": "moveNode", "nodeId": "a", "position": {"x": 5, "y": 5}},
                            {"type": "updateNode", "nodeId": "zz", "patch": {}}])"),
                    "ELEMENT_NOT_FOUND", "node not found: zz", 1},
        FailureCase{"ReferencesAreNotTrimmed", 0, std::nullopt, ops(R"([{"type": "deleteNode", "nodeId": " a"}])"),
                    "ELEMENT_NOT_FOUND", "node not found:  a", 0},
        FailureCase{"EdgeGoneWithItsNode", 0, std::nullopt,
                    ops(R"([{"type": "deleteNode", "nodeId": "a"}, {"type": "deleteEdge", "edgeId": "e1"}])"),
                    "ELEMENT_NOT_FOUND", "edge not found: e1", 1},
        FailureCase{"MissingEdgeOnUpdate", 0, std::nullopt,
                    ops(R"([{"type": "updateEdge", "edgeId": "e9", "patch": {}}])"), "ELEMENT_NOT_FOUND",
                    "edge not found: e9", 0},
        FailureCase{"MissingGroupOnUpdate", 0, std::nullopt,
                    ops(R"([{"type": "updateGroup", "groupId": "g9", "patch": {}}])"), "ELEMENT_NOT_FOUND",
                    "group not found: g9", 0},
        FailureCase{"MissingGroupOnDelete", 0, std::nullopt, ops(R"([{"type": "deleteGroup", "groupId": "g9"}])"),
                    "ELEMENT_NOT_FOUND", "group not found: g9", 0},
        FailureCase{"MissingNodeOnResize", 0, std::nullopt,
                    ops(R"([{"type": "resizeNode", "nodeId": "q", "size": {"width": 5, "height": 5}}])"),
                    "ELEMENT_NOT_FOUND", "node not found: q", 0},
        FailureCase{"DuplicateNodeInOneBatch", 0, std::nullopt,
                    ops(R"([{"type": "addNode", "node": {"id": "x", "label": "X"}},
                            {"type": "addNode", "node": {"id": "x", "label": "X"}}])"),
                    "DUPLICATE_ID", "node ID already exists: x", 1},
        FailureCase{"DuplicateNodeIdIsTrimmedFirst", 0, std::nullopt,
                    ops(R"([{"type": "addNode", "node": {"id": " a ", "label": "A"}}])"), "DUPLICATE_ID",
                    "node ID already exists: a", 0},
        FailureCase{"DuplicateEdgeBeforeReferences", 0, std::nullopt,
                    ops(R"([{"type": "addEdge", "edge": {"id": "e1", "sourceNodeId": "zz"}}])"), "DUPLICATE_ID",
                    "edge ID already exists: e1", 0},
        FailureCase{"DuplicateGroup", 0, std::nullopt,
                    ops(R"([{"type": "addGroup", "group": {"id": "g", "label": "G", "nodeIds": []}}])"), "DUPLICATE_ID",
                    "group ID already exists: g", 0},
        FailureCase{"MissingSourceNode", 0, std::nullopt,
                    ops(R"([{"type": "addEdge", "edge": {"sourceNodeId": "zz", "targetNodeId": "yy"}}])"),
                    "INVALID_REFERENCE", "Source node not found: zz", 0},
        FailureCase{"MissingTargetNode", 0, std::nullopt,
                    ops(R"([{"type": "addEdge", "edge": {"sourceNodeId": "a", "targetNodeId": "yy"}}])"),
                    "INVALID_REFERENCE", "Target node not found: yy", 0},
        FailureCase{"UpdatedEdgeNamesMissingTarget", 0, std::nullopt,
                    ops(R"([{"type": "updateEdge", "edgeId": "e1", "patch": {"targetNodeId": "yy"}}])"),
                    "INVALID_REFERENCE", "Target node not found: yy", 0},
        FailureCase{"EdgeToNodeDeletedEarlierInBatch", 0, std::nullopt, ops(R"([{"type": "deleteNode", "nodeId": "c"},
                            {"type": "addEdge", "edge": {"sourceNodeId": "a", "targetNodeId": "c"}}])"),
                    "INVALID_REFERENCE", "Target node not found: c", 1},
        FailureCase{"PlaceRelativeToItself", 0, std::nullopt,
                    ops(R"([{"type": "placeRelative", "nodeId": "a", "relativeTo": "a", "position": "below"}])"),
                    "INVALID_OPERATION", "A node cannot be placed relative to itself", 0},
        FailureCase{"RepeatedSelection", 0, std::nullopt,
                    ops(R"([{"type": "moveNode", "nodeId": "a", "position": {"x": 0, "y": 0}},
                            {"type": "alignVertical", "nodeIds": ["a", "b", "a"]}])"),
                    "INVALID_OPERATION", "Selection node IDs must be unique", 1},
        FailureCase{
            "DeletedParent", 0, std::nullopt, ops(R"([{"type": "updateNode", "nodeId": "b", "patch": {"parentId": "a"}},
                            {"type": "deleteNode", "nodeId": "a"}])"),
            "BATCH_FAILED", "Batch would produce an invalid document: nodes.0.parentId: Parent node does not exist: a",
            std::nullopt},
        FailureCase{"GroupWithMissingMember", 0, std::nullopt,
                    ops(R"([{"type": "addGroup", "group": {"label": "G2", "nodeIds": ["a", "zz"]}}])"), "BATCH_FAILED",
                    "Batch would produce an invalid document: groups.1.nodeIds.1: Grouped node does not exist: zz",
                    std::nullopt},
        FailureCase{"RevisionLimit", kMaxRevision, kMaxRevision, ops(R"([{"type": "deleteNode", "nodeId": "b"}])"),
                    "BATCH_FAILED",
                    "Batch would produce an invalid document: revision: Revision 9007199254740991 is the largest a "
                    "document can have",
                    std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Counterpart of the RevisionLimit row: kMaxRevision is itself a legal revision, so a batch may
// reach it, and only a batch that starts from it fails.
TEST(BatchRunner, TheLastRevisionBelowTheLimitTakesABatch) {
    const BatchResult result =
        applyOperationBatch(sampleDocument(kMaxRevision - 1), ops(R"([{"type": "deleteNode", "nodeId": "b"}])"));
    EXPECT_EQ(result.newRevision, kMaxRevision);
}

TEST(BatchRunner, FailedBatchLeavesTheInputRecordsUntouched) {
    const Document document = sampleDocument(7);
    const Document before = document;
    // The first three operations are valid and change a node, the node list and the metadata, so
    // there is partial work to discard when the fourth one, at index 3, names an unknown node.
    const Json batch = ops(R"([{"type": "moveNode", "nodeId": "a", "position": {"x": 9, "y": 9}},
                               {"type": "deleteNode", "nodeId": "b"},
                               {"type": "setDocumentMetadata", "patch": {"title": "Other", "metadata": {"k": 1}}},
                               {"type": "deleteNode", "nodeId": "zz"}])");
    auto error = operationErrorOf([&] { applyOperationBatch(document, batch); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->operationIndex(), 3u);

    EXPECT_TRUE(sameContent(document, before));
    // Equal sizes are required before the loop below indexes both lists.
    ASSERT_EQ(document.nodes.size(), before.nodes.size());
    // The list entries are pointers, so this compares identity: the input must still hold the very
    // same records, not equal copies.
    for (std::size_t i = 0; i < document.nodes.size(); ++i) EXPECT_EQ(document.nodes[i], before.nodes[i]);
    for (std::size_t i = 0; i < document.edges.size(); ++i) EXPECT_EQ(document.edges[i], before.edges[i]);
    // The copy taken above shares its records with the input, so a record altered in place would
    // look the same in both. Only a comparison with literal values shows that node a did not move.
    EXPECT_EQ(findNode(document, "a")->position, (Point{0, 0}));
    EXPECT_EQ(document.title, "Plan");
}

TEST(BatchRunner, SuccessRaisesTheRevisionOnceAndSharesUntouchedRecords) {
    const Document document = sampleDocument(4);
    Json batch = Json::array();
    // Moves node a to x = 0, 1 and so on up to 9. Later operations see the result of earlier ones,
    // so the last move wins and a ends at (9, 0).
    for (int i = 0; i < 10; ++i) {
        batch.push_back(Json{{"type", "moveNode"}, {"nodeId", "a"}, {"position", {{"x", i}, {"y", 0}}}});
    }
    // The operation's own expectedRevision is compared with the revision of the input document. It
    // is still 4 after ten earlier operations, because the revision does not rise within a batch.
    batch.push_back(Json{{"type", "deleteEdge"}, {"edgeId", "e1"}, {"expectedRevision", 4}});

    const BatchResult result = applyOperationBatch(document, batch, 4);
    EXPECT_EQ(result.previousRevision, 4);
    // Eleven operations raise the revision by one, from 4 to 5: it counts batches, not operations.
    EXPECT_EQ(result.newRevision, 5);
    EXPECT_EQ(result.document.revision, 5);
    EXPECT_TRUE(result.warnings.empty());
    // A batch renews updatedAt but carries createdAt over from the input.
    EXPECT_EQ(result.document.createdAt, document.createdAt);
    EXPECT_NE(result.document.updatedAt, document.updatedAt);
    EXPECT_TRUE(isTimestamp(result.document.updatedAt));
    EXPECT_EQ(result.document.updatedAt.size(), 24u);  // 2024-05-01T09:30:00.000Z
    EXPECT_EQ(findNode(result.document, "a")->position, (Point{9, 0}));
    // Untouched records are the very same objects as in the input.
    EXPECT_EQ(result.document.nodes[1], document.nodes[1]);
    EXPECT_EQ(result.document.nodes[2], document.nodes[2]);
    EXPECT_EQ(result.document.groups[0], document.groups[0]);
    // The input keeps its revision and both edges; the deletion of e1 shows only in the result.
    EXPECT_EQ(document.revision, 4);
    EXPECT_EQ(document.edges.size(), 2u);
}

TEST(BatchRunner, ResultIsAValidNormalisedDocument) {
    const Document document = sampleDocument();
    // The edge refers to "n1" although the node was sent as "  n1 ", so the id must already be
    // trimmed when the second operation is applied.
    const BatchResult result = applyOperationBatch(
        document, ops(R"([{"type": "addNode", "node": {"id": "  n1 ", "label": "N", "style": {"fill": " #fff "}}},
                          {"type": "addEdge", "edge": {"sourceNodeId": "n1", "targetNodeId": "a"}}])"));
    // Writes the result as JSON and validates it again. Equal content means that the result
    // already has the trimmed values and defaults that validation would give it.
    const Document reread = validateDocument(toJson(result.document));
    EXPECT_TRUE(sameContent(reread, result.document));
    const DiagramNode* added = findNode(result.document, "n1");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->style.fill, "#fff");
    // The operation sent no size, so the node takes the default of 180 by 90.
    EXPECT_EQ(added->size, (Size{180, 90}));
    const DiagramEdge& edge = *result.document.edges.back();
    // With start position 0, rfind can match only at the beginning, so a result of 0 means that
    // the generated id has this prefix.
    EXPECT_EQ(edge.id.rfind("edge_", 0), 0u);
    EXPECT_EQ(edge.lineType, LineType::SmoothStep);
    // The source is attached to node n1, so no free point is stored for that end.
    EXPECT_FALSE(edge.sourcePoint);
}

// Mixes direct changes with the side effects of deleting a node, and touches some records twice,
// to show how the three change lists are filled.
TEST(BatchRunner, ChangeSetsListEachIdOnceInFirstTouchedOrder) {
    const Document document = testsupport::makeDocument(
        Json::array({nodeJson("a"), nodeJson("b", 300), nodeJson("c", 600), nodeJson("d", 900)}),
        Json::array({testsupport::edgeJson("e1", "a", "b"), testsupport::edgeJson("e2", "c", "d"),
                     testsupport::edgeJson("e3", "d", "b"), testsupport::edgeJson("e4", "a", "c")}),
        Json::array({testsupport::groupJson("g1", Json::array({"a"})),
                     testsupport::groupJson("g2", Json::array({"c", "b"})),
                     testsupport::groupJson("g3", Json::array({"d"}))}));
    const BatchResult result = applyOperationBatch(document, ops(R"([
        {"type": "moveNode", "nodeId": "c", "position": {"x": 1, "y": 1}},
        {"type": "updateEdge", "edgeId": "e4", "patch": {}},
        {"type": "deleteNode", "nodeId": "b"},
        {"type": "updateNode", "nodeId": "c", "patch": {}},
        {"type": "updateGroup", "groupId": "g3", "patch": {"label": "G3"}},
        {"type": "setDocumentMetadata", "patch": {"title": "T"}},
        {"type": "moveNode", "nodeId": "a", "position": {"x": 2, "y": 2}}
    ])"));
    // Node c is touched first, then b is deleted, then c is touched again without a second entry,
    // and a comes last. A deleted node stays in the list under its id.
    EXPECT_EQ(result.changedNodeIds, (std::vector<std::string>{"c", "b", "a"}));
    // Edges of the deleted node in list order, after the edge touched earlier.
    EXPECT_EQ(result.changedEdgeIds, (std::vector<std::string>{"e4", "e1", "e3"}));
    // No operation names g2; it is listed because deleting b took a member from it. That happens
    // before g3 gets its new label, hence the order.
    EXPECT_EQ(result.changedGroupIds, (std::vector<std::string>{"g2", "g3"}));
    // The group that lost its member stays; the untouched group is shared.
    EXPECT_EQ(findGroup(result.document, "g2")->nodeIds, (std::vector<std::string>{"c"}));
    // Group g1 contains node a, which was moved. A group holds only the ids of its members, so
    // moving one does not touch the group's record.
    EXPECT_EQ(result.document.groups[0], document.groups[0]);
    EXPECT_EQ(findEdge(result.document, "e1"), nullptr);
    EXPECT_EQ(findEdge(result.document, "e3"), nullptr);
    // Edge e2 joins c and d, neither of which was deleted, so it must survive.
    ASSERT_NE(findEdge(result.document, "e2"), nullptr);
}

// Deleting the node finds e1 already gone, so the edge is listed once and nothing fails. The
// reverse order is an error, as the EdgeGoneWithItsNode row shows.
TEST(BatchRunner, DeletingAnEdgeAndThenItsNodeSucceeds) {
    const BatchResult result = applyOperationBatch(
        sampleDocument(), ops(R"([{"type": "deleteEdge", "edgeId": "e1"}, {"type": "deleteNode", "nodeId": "a"}])"));
    EXPECT_EQ(result.changedEdgeIds, (std::vector<std::string>{"e1"}));
    EXPECT_EQ(result.changedNodeIds, (std::vector<std::string>{"a"}));
    // The group is listed although no operation names it, because it lost node a as a member.
    EXPECT_EQ(result.changedGroupIds, (std::vector<std::string>{"g"}));
    EXPECT_EQ(findGroup(result.document, "g")->nodeIds, (std::vector<std::string>{"b"}));
}

TEST(BatchRunner, DeletingTheLastMemberKeepsAnEmptyGroup) {
    const BatchResult result = applyOperationBatch(
        sampleDocument(), ops(R"([{"type": "deleteNode", "nodeId": "a"}, {"type": "deleteNode", "nodeId": "b"}])"));
    // A group without members passes the final validation, so losing its last node does not remove
    // it.
    ASSERT_NE(findGroup(result.document, "g"), nullptr);
    EXPECT_TRUE(findGroup(result.document, "g")->nodeIds.empty());
    // Edge e1 goes with node a and e2 with node b, which gives the order of the list.
    EXPECT_EQ(result.changedEdgeIds, (std::vector<std::string>{"e1", "e2"}));
}

// ---- Element operation semantics ----

struct EffectCase {
    const char* name;
    Json operations;
    // Receives the document after the row's operations and makes its own assertions, since each
    // row looks at different fields.
    std::function<void(const Document&)> check;
};

class ElementEffectTest : public ::testing::TestWithParam<EffectCase> {};

TEST_P(ElementEffectTest, AppliesAsDescribed) {
    Document document = sampleDocument();
    // Give node a a full style and data, edge e1 handles and a label, so that
    // merges and replacements are visible.
    document = applyOperationBatch(document, ops(R"([
        {"type": "updateNode", "nodeId": "a", "patch": {"description": "first", "style": {"fill": "#000", "stroke": "#111"},
         "data": {"cornerRadius": 4, "owner": "x"}}},
        {"type": "updateEdge", "edgeId": "e1", "patch": {"sourceHandle": "right", "label": "flow",
         "style": {"stroke": "#222", "dashed": true}, "data": {"k": [1, 2]}}},
        {"type": "setDocumentMetadata", "patch": {"description": "About", "metadata": {"one": 1, "two": 2},
         "appearance": {"background": {"type": "custom", "color": "#123456"}}, "viewport": {"x": 1, "y": 2, "zoom": 3}}}
    ])"))
                   .document;
    // The preparation above ran as a batch of its own, so the row's operations start from a
    // finished, validated document.
    const BatchResult result = applyOperationBatch(document, GetParam().operations);
    // A fatal assertion inside the check leaves only that function. The call is the last
    // statement, so nothing runs on after such a failure.
    GetParam().check(result.document);
}

// Each row patches a few of the values prepared above and then checks both the new values and the
// neighbours that had to stay. The rows differ in how deep a patch reaches: styles, document
// metadata and appearance are merged key by key, whereas the data of a node or an edge is replaced
// as a whole.
INSTANTIATE_TEST_SUITE_P(
    Cases, ElementEffectTest,
    ::testing::Values(
        EffectCase{"StyleMergedKeyByKey",
                   ops(R"([{"type": "updateNode", "nodeId": "a", "patch": {"style": {"fill": "#ffffff"}}}])"),
                   [](const Document& d) {
                       EXPECT_EQ(findNode(d, "a")->style.fill, "#ffffff");
                       // The patch names only fill, so the stroke from the preparation must
                       // remain.
                       EXPECT_EQ(findNode(d, "a")->style.stroke, "#111");
                   }},
        EffectCase{"DataReplacedWhole",
                   ops(R"([{"type": "updateNode", "nodeId": "a", "patch": {"data": {"stackCount": 3}}}])"),
                   [](const Document& d) {
                       const NodeData& data = findNode(d, "a")->data;
                       EXPECT_EQ(data.stackCount, 3);
                       // The cornerRadius of 4 and the owner key came from the preparation.
                       // Replacing data drops both, so the typed field is unset and extra is
                       // empty.
                       EXPECT_FALSE(data.cornerRadius);
                       EXPECT_TRUE(data.extra.empty());
                   }},
        EffectCase{"UnpatchableFieldsIgnored",
                   ops(R"([{"type": "updateNode", "nodeId": "a", "patch": {"id": "z", "position": {"x": 5, "y": 5},
                            "size": {"width": 1, "height": 1}, "label": "New", "type": "cloud"}}])"),
                   [](const Document& d) {
                       // The patch tries to set the id to "z"; the node is still found under "a"
                       // because that key is ignored rather than rejected.
                       const DiagramNode* node = findNode(d, "a");
                       ASSERT_NE(node, nullptr);
                       // Position and size in the patch are ignored too. They change through
                       // moveNode and resizeNode.
                       EXPECT_EQ(node->position, (Point{0, 0}));
                       EXPECT_EQ(node->size, (Size{180, 90}));
                       EXPECT_EQ(node->label, "New");
                       EXPECT_EQ(node->type, NodeType::Cloud);
                       EXPECT_EQ(node->description, "first");
                   }},
        EffectCase{"ResizeKeepsTopLeft", ops(R"([{"type": "moveNode", "nodeId": "b", "position": {"x": -40.5, "y": 12}},
                           {"type": "resizeNode", "nodeId": "b", "size": {"width": 50, "height": 10000}}])"),
                   [](const Document& d) {
                       // The position comes from the moveNode before the resize, which alters the
                       // size alone. Negative and fractional coordinates are kept exactly.
                       EXPECT_EQ(findNode(d, "b")->position, (Point{-40.5, 12}));
                       EXPECT_EQ(findNode(d, "b")->size, (Size{50, 10000}));
                   }},
        EffectCase{"EdgePatchMergesStyleAndReplacesData",
                   ops(R"([{"type": "updateEdge", "edgeId": "e1", "patch": {"style": {"strokeWidth": 3},
                            "data": {"z": null}, "direction": "both", "controlPoints": [{"x": 1, "y": 2}]}}])"),
                   [](const Document& d) {
                       const DiagramEdge* edge = findEdge(d, "e1");
                       // Stroke and dashed come from the preparation, strokeWidth from the patch:
                       // the style now holds all three.
                       EXPECT_EQ(edge->style.stroke, "#222");
                       EXPECT_EQ(edge->style.dashed, true);
                       EXPECT_EQ(edge->style.strokeWidth, 3);
                       // A null inside data is stored as a value and does not mean removal. The
                       // earlier key k is gone because data is replaced whole.
                       EXPECT_EQ(edge->data, Json({{"z", nullptr}}));
                       EXPECT_EQ(edge->direction, EdgeDirection::Both);
                       EXPECT_EQ(edge->sourceHandle, "right");
                       ASSERT_TRUE(edge->controlPoints);
                       EXPECT_EQ(edge->controlPoints->size(), 1u);
                   }},
        EffectCase{
            "EdgeMovedToOtherNodes",
            ops(R"([{"type": "updateEdge", "edgeId": "e1", "patch": {"sourceNodeId": "c", "targetNodeId": "c"}}])"),
            [](const Document& d) {
                // Both ends may name the same node, so an edge can lead from c back to c.
                EXPECT_EQ(findEdge(d, "e1")->sourceNodeId, "c");
                EXPECT_EQ(findEdge(d, "e1")->targetNodeId, "c");
            }},
        EffectCase{
            "GroupPatchAndDelete",
            ops(R"([{"type": "updateGroup", "groupId": "g", "patch": {"nodeIds": ["c"], "style": {"fill": "#eee"}}},
                           {"type": "addGroup", "group": {"label": "More", "nodeIds": ["a"]}},
                           {"type": "deleteGroup", "groupId": "g"}])"),
            [](const Document& d) {
                EXPECT_EQ(findGroup(d, "g"), nullptr);
                // Only the group added in the middle of the batch is left: g was patched first and
                // deleted last.
                ASSERT_EQ(d.groups.size(), 1u);
                EXPECT_EQ(d.groups[0]->id.rfind("group_", 0), 0u);
                // The generated id is 42 characters long: 6 for the prefix and 36 after it.
                EXPECT_EQ(d.groups[0]->id.size(), 6u + 36u);
                // Deleting a group removes no nodes; its members stay in the document.
                EXPECT_EQ(d.nodes.size(), 3u);
            }},
        EffectCase{"ThemeAloneKeepsCustomBackground",
                   ops(R"([{"type": "setDocumentMetadata", "patch": {"appearance": {"theme": "dark"}}}])"),
                   [](const Document& d) {
                       EXPECT_EQ(d.appearance.theme, Theme::Dark);
                       // The patch sets only the theme, so the custom background and its colour
                       // from the preparation are kept.
                       EXPECT_EQ(d.appearance.background.type, BackgroundType::Custom);
                       EXPECT_EQ(d.appearance.background.color, "#123456");
                   }},
        EffectCase{"NullClearsDescriptionAndViewport",
                   ops(R"([{"type": "setDocumentMetadata", "patch": {"description": null, "viewport": null}}])"),
                   [](const Document& d) {
                       // In a metadata patch, null removes an optional field, whereas a field left
                       // out, such as the title here, keeps its value.
                       EXPECT_FALSE(d.description);
                       EXPECT_FALSE(d.viewport);
                       EXPECT_EQ(d.title, "Plan");
                   }},
        EffectCase{"MetadataKeysWrittenOver",
                   ops(R"([{"type": "setDocumentMetadata", "patch": {"metadata": {"two": "b", "three": 3},
                            "title": "  New title  "}}])"),
                   [](const Document& d) {
                       // Document metadata is merged by key: "one" is kept, "two" is overwritten
                       // and "three" is added.
                       EXPECT_EQ(d.metadata, Json::parse(R"({"one": 1, "two": "b", "three": 3})"));
                       // The title loses its outer spaces, but the space between the words stays.
                       EXPECT_EQ(d.title, "New title");
                       EXPECT_EQ(d.description, "About");
                       ASSERT_TRUE(d.viewport);
                       EXPECT_EQ(d.viewport->zoom, 3);
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Editor callers: typed operations and cleared patch fields ----

TEST(TypedBatch, ClearedSourceDetachesTheEdgeEnd) {
    const Document document = sampleDocument();
    EdgePatch patch;
    // A patch field has three states: unset leaves the value alone, a value replaces it, and
    // cleared removes it.
    patch.sourceNodeId = cleared;
    // An end without a node needs a point of its own, or the finished document would fail
    // validation.
    patch.sourcePoint = Point{-20, 45};
    const BatchResult result = applyOperationBatch(document, {Operation(op::UpdateEdge{"e1", patch})});
    const DiagramEdge* edge = findEdge(result.document, "e1");
    EXPECT_FALSE(edge->sourceNodeId);
    EXPECT_EQ(edge->sourcePoint, (Point{-20, 45}));
    // The other end is not part of the patch and stays attached to b.
    EXPECT_EQ(edge->targetNodeId, "b");
    EXPECT_EQ(result.changedEdgeIds, (std::vector<std::string>{"e1"}));
}

TEST(TypedBatch, ClearedFieldsAreRemoved) {
    Document document = applyOperationBatch(sampleDocument(), ops(R"([
        {"type": "updateEdge", "edgeId": "e1", "patch": {"sourceHandle": "top", "targetHandle": "left",
         "style": {"stroke": "#000", "dashed": true}}},
        {"type": "updateNode", "nodeId": "a", "patch": {"description": "d", "style": {"fill": "#fff", "fontSize": 9}}}
    ])"))
                            .document;

    EdgePatch edgePatch;
    edgePatch.sourceHandle = cleared;
    // The nested style patch is optional too, so it has to be created before one of its fields can
    // be marked as cleared.
    edgePatch.style = EdgeStylePatch{};
    edgePatch.style->dashed = cleared;
    NodePatch nodePatch;
    nodePatch.description = cleared;
    nodePatch.style = NodeStylePatch{};
    nodePatch.style->fill = cleared;
    // The list mixes a bare operation with one that carries an expected revision. That revision is
    // the one the preparing batch produced, so the check passes.
    const BatchResult result = applyOperationBatch(
        document, {op::UpdateEdge{"e1", edgePatch}, Operation(op::UpdateNode{"a", nodePatch}, document.revision)});

    const DiagramEdge* edge = findEdge(result.document, "e1");
    EXPECT_FALSE(edge->sourceHandle);
    // Not named in the patch, so it stays while sourceHandle is removed.
    EXPECT_EQ(edge->targetHandle, "left");
    // Tests that the value is absent. Clearing removes the entry from the style and does not set
    // it to false.
    EXPECT_FALSE(edge->style.dashed);
    EXPECT_EQ(edge->style.stroke, "#000");
    const DiagramNode* node = findNode(result.document, "a");
    EXPECT_FALSE(node->description);
    EXPECT_FALSE(node->style.fill);
    EXPECT_EQ(node->style.fontSize, 9);
}

// Clearing the node is a valid operation in itself. The edge is found incomplete only when the
// finished document is validated, so the code is BATCH_FAILED and the message locates the edge by
// its place in the list.
TEST(TypedBatch, DetachedEndWithoutPointFailsTheFinalValidation) {
    EdgePatch patch;
    patch.targetNodeId = cleared;
    auto error = operationErrorOf([&] { applyOperationBatch(sampleDocument(), {op::UpdateEdge{"e1", patch}}); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), "BATCH_FAILED");
    EXPECT_EQ(error->message(),
              "Batch would produce an invalid document: edges.0.targetPoint: A free target needs a position");
}

TEST(TypedBatch, TypedOperationsPassTheSameFieldRules) {
    const Document document = sampleDocument();
    auto error = operationErrorOf([&] {
        // The first operation is valid and the second breaks two rules, an empty node id and a
        // width of 0, so the index is 1 and there are two details.
        applyOperationBatch(document, {op::MoveNode{"a", {1, 2}}, op::ResizeNode{"", {0, 5}}});
    });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message(), "Operation validation failed");
    EXPECT_EQ(error->operationIndex(), 1u);
    ASSERT_TRUE(error->details());
    ASSERT_EQ(error->details()->size(), 2u);
    // The paths start at the operation's own fields and do not include its index, which the error
    // carries separately.
    EXPECT_EQ((*error->details())[0]["path"], Json::parse(R"(["nodeId"])"));
    EXPECT_EQ((*error->details())[1]["path"], Json::parse(R"(["size", "width"])"));

    // The second constructor argument is the operation's expected revision. The sample document is
    // not at 9, so the batch stops with a conflict.
    auto conflict = operationErrorOf([&] { applyOperationBatch(document, {Operation(op::DeleteNode{"a"}, 9)}); });
    ASSERT_TRUE(conflict);
    EXPECT_EQ(conflict->code(), "REVISION_CONFLICT");
    EXPECT_EQ(conflict->operationIndex(), 0u);

    // The vector type is spelled out so that the typed form of the function is called with no
    // operations.
    auto empty = operationErrorOf([&] { applyOperationBatch(document, std::vector<Operation>{}); });
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->message(), "At least one operation is required");
}

// Typed nodes get the same id trimming as nodes read from JSON, while the spaces around the label
// are kept as given.
TEST(TypedBatch, AddedNodeIdIsTrimmed) {
    DiagramNode node;
    node.id = "  new  ";
    node.label = "  keeps its spaces ";
    const BatchResult result = applyOperationBatch(sampleDocument(), {op::AddNode{node}});
    const DiagramNode* added = findNode(result.document, "new");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->label, "  keeps its spaces ");
    // The change list holds the trimmed id, so it can be used to look the node up in the result.
    EXPECT_EQ(result.changedNodeIds, (std::vector<std::string>{"new"}));
}

// ---- Auto-layout through the batch ----

TEST(AutoLayoutOperation, EmptyDocumentStillAdvancesTheRevision) {
    // The last argument is the starting revision: 2 here, so 3 is expected although there is
    // nothing to lay out.
    const Document empty = testsupport::makeDocument(Json::array(), Json::array(), Json::array(), 2);
    const BatchResult result = applyOperationBatch(empty, ops(R"([{"type": "autoLayout"}])"));
    EXPECT_EQ(result.newRevision, 3);
    EXPECT_TRUE(result.changedNodeIds.empty());
}

// Layout must be repeatable. Run on its own output it arrives at the same positions, and a node
// that stays in place is not reported as changed. The revision still rises, because the batch
// itself succeeded.
TEST(AutoLayoutOperation, SecondLayoutMovesNothingAndReportsNothing) {
    const BatchResult first = applyOperationBatch(sampleDocument(), ops(R"([{"type": "autoLayout"}])"));
    EXPECT_FALSE(first.changedNodeIds.empty());
    const BatchResult second = applyOperationBatch(first.document, ops(R"([{"type": "autoLayout"}])"));
    EXPECT_TRUE(second.changedNodeIds.empty());
    EXPECT_EQ(second.newRevision, first.newRevision + 1);
}

// The nodes are listed in reverse and stacked from top to bottom, so neither list order nor old
// positions can give the expected row; it has to follow from the edges.
TEST(AutoLayoutOperation, ChainReadsLeftToRight) {
    const BatchResult result = applyOperationBatch(
        testsupport::makeDocument(
            Json::array({nodeJson("c", 0, 500), nodeJson("b", 0, 250), nodeJson("a", 0, 0)}),
            Json::array({testsupport::edgeJson("e1", "a", "b"), testsupport::edgeJson("e2", "b", "c")})),
        ops(R"([{"type": "autoLayout", "options": {"direction": "RIGHT"}}])"));
    const double ax = findNode(result.document, "a")->position.x;
    const double bx = findNode(result.document, "b")->position.x;
    const double cx = findNode(result.document, "c")->position.x;
    // Adding the node width of 180 to ax gives the right side of a, so this is the free gap before
    // b. With a at x = 0, b must start at 280 or further right.
    EXPECT_GE(bx - (ax + 180), 100);
    EXPECT_GE(cx - (bx + 180), 100);
}

// Two edges join the same pair of nodes, but only e1 starts with a bend, so the test can tell a
// cleared edge from one that had nothing to clear.
TEST(AutoLayoutOperation, ClearsBendsBetweenLaidOutNodesAndReportsThoseEdges) {
    Json bent = testsupport::edgeJson("e1", "a", "b");
    bent["controlPoints"] = Json::array({Json{{"x", 40}, {"y", 900}}});
    const BatchResult result =
        applyOperationBatch(testsupport::makeDocument(Json::array({nodeJson("a", 0, 0), nodeJson("b", 0, 250)}),
                                                      Json::array({bent, testsupport::edgeJson("e2", "b", "a")})),
                            ops(R"([{"type": "autoLayout"}])"));
    const auto edge = std::find_if(result.document.edges.begin(), result.document.edges.end(),
                                   [](const EdgePtr& e) { return e->id == "e1"; });
    ASSERT_NE(edge, result.document.edges.end());
    // A missing list and an empty one both count as having no bends.
    EXPECT_TRUE(!(*edge)->controlPoints || (*edge)->controlPoints->empty());
    // Edge e2 had no control points, so layout leaves it unchanged and it is not reported.
    EXPECT_EQ(result.changedEdgeIds, (std::vector<std::string>{"e1"}));
}

TEST(AutoLayoutOperation, LayoutFailurePassesThroughUnchanged) {
    const Document document = sampleDocument();
    try {
        // The move succeeds before layout fails on the unknown node zz, so there is a change to
        // discard.
        applyOperationBatch(document, ops(R"([{"type": "moveNode", "nodeId": "a", "position": {"x": 3, "y": 3}},
                                             {"type": "autoLayout", "options": {"nodeIds": ["a", "zz"]}}])"));
        // FAIL returns from the test, so the check after the handlers is reached only by way of
        // the expected LayoutError.
        FAIL() << "no failure";
    } catch (const OperationError& error) {
        FAIL() << "layout failure was turned into " << error.code();
    } catch (const LayoutError& error) {
        EXPECT_STREQ(error.what(), "Layout node IDs not found: zz");
    }
    // The move to (3, 3) must not show in the input, even though the batch ended with a different
    // type of exception.
    EXPECT_EQ(findNode(document, "a")->position, (Point{0, 0}));
}

}  // namespace
}  // namespace quillory
