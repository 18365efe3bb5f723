/*
 * Feeds JSON operations to validateOperation and applyOperationBatch and checks what comes back.
 * Two tables drive the validation half: one pairs an input with its normalised written form, the
 * other with the issues its OperationError must carry in details(). Separate tests cover defaults
 * a table cannot spell out, such as generated ids, and nesting too deep to walk by recursion. The
 * batch half applies mutated, oversized and misshapen batches to a sample document and accepts a
 * result or a thrown error. Very deep values are built in place and handed on by reference, since
 * copying them would recurse.
 */
#include "operations/OperationJson.h"

#include <gtest/gtest.h>

#include <random>

#include "OperationTestSupport.h"
#include "document/DocumentJson.h"
#include "operations/OperationBatch.h"
#include "operations/layout/LayoutOptions.h"

namespace quillory {
namespace {

using testsupport::operationErrorOf;

// ---- Defaults and the typed form ----

struct DefaultsCase {
    // Becomes the test's suffix through the naming lambda of the instantiation, so it has to be
    // unique within the table and made of characters GoogleTest accepts in a name.
    const char* name;
    Json input;
    // Compared for equality, not as a subset: a member that validation should have dropped, or a
    // default missing here, fails the case.
    Json normalised;  // toJson of the validated operation
};

// Empty because it holds no state; it exists to give TEST_P a suite name and access to GetParam().
class OperationDefaultsTest : public ::testing::TestWithParam<DefaultsCase> {};

TEST_P(OperationDefaultsTest, FillsDefaultsAndDropsUnnamedFields) {
    // One validated record serves both checks below. Inputs that leave out an id are kept from
    // this table, because a generated id has no fixed text to compare with.
    const Operation operation = validateOperation(GetParam().input);
    // JSON numbers compare by value across integer and floating kinds, so 80 in the table also
    // matches 80.0.
    EXPECT_EQ(toJson(operation), GetParam().normalised);
    // The written form validates back to the same record.
    EXPECT_EQ(validateOperation(toJson(operation)), operation);
}

// The cases pin down differences that are easy to break. Trimming depends on the field: updateNode
// keeps nodeId " a " and label " L ", but fill " red " becomes "red" and an edge's sourceNodeId "
// n " becomes "n". A missing gap gets 80 for placeRelative yet stays absent for
// distributeVertically. layoutSelection drops nodeIds from its options, while autoLayout keeps
// them, even empty. Spacing limits are inclusive: 1000 and 2000 pass. A null description survives
// into the written form, so it stays distinct from one not given.
INSTANTIATE_TEST_SUITE_P(
    Cases, OperationDefaultsTest,
    ::testing::Values(
        DefaultsCase{"PlaceRelative",
                     Json::parse(R"({"type": "placeRelative", "nodeId": "b", "relativeTo": "a", "position": "above",
                                     "extra": 1})"),
                     Json::parse(R"({"type": "placeRelative", "nodeId": "b", "relativeTo": "a", "position": "above",
                                     "gap": 80, "alignment": "center"})")},
        DefaultsCase{"AlignHorizontal", Json::parse(R"({"type": "alignHorizontal", "nodeIds": ["a", "b"]})"),
                     Json::parse(R"({"type": "alignHorizontal", "nodeIds": ["a", "b"], "alignment": "center"})")},
        DefaultsCase{"AlignVertical",
                     Json::parse(R"({"type": "alignVertical", "nodeIds": ["a", "b"], "anchorNodeId": "b",
                                     "expectedRevision": 3})"),
                     Json::parse(R"({"type": "alignVertical", "nodeIds": ["a", "b"], "alignment": "center",
                                     "anchorNodeId": "b", "expectedRevision": 3})")},
        DefaultsCase{"DistributeWithoutGap",
                     Json::parse(R"({"type": "distributeVertically", "nodeIds": ["a", "b", "c"]})"),
                     Json::parse(R"({"type": "distributeVertically", "nodeIds": ["a", "b", "c"]})")},
        DefaultsCase{
            "LayoutSelection", Json::parse(R"({"type": "layoutSelection", "nodeIds": ["a"]})"),
            Json::parse(R"({"type": "layoutSelection", "nodeIds": ["a"], "options": {"direction": "RIGHT"}})")},
        DefaultsCase{"LayoutSelectionDropsNodeIdsOption", Json::parse(R"({"type": "layoutSelection", "nodeIds": ["a"],
                                     "options": {"direction": "DOWN", "nodeIds": ["z"], "layerSpacing": 5}})"),
                     Json::parse(R"({"type": "layoutSelection", "nodeIds": ["a"],
                                     "options": {"direction": "DOWN", "layerSpacing": 5}})")},
        DefaultsCase{"AutoLayoutWithoutOptions", Json::parse(R"({"type": "autoLayout"})"),
                     Json::parse(R"({"type": "autoLayout", "options": {"direction": "RIGHT"}})")},
        DefaultsCase{"AutoLayoutLimits",
                     Json::parse(R"({"type": "autoLayout", "options": {"nodeSpacing": 1000, "layerSpacing": 2000,
                                     "nodeIds": []}})"),
                     Json::parse(R"({"type": "autoLayout", "options": {"direction": "RIGHT", "nodeSpacing": 1000,
                                     "layerSpacing": 2000, "nodeIds": []}})")},
        DefaultsCase{"UpdateNodePatchDropsUnnamed",
                     Json::parse(R"({"type": "updateNode", "nodeId": " a ", "patch": {"position": {"x": 1, "y": 1},
                                     "style": {"opacity": 1, "fill": " red "}, "label": " L "}})"),
                     Json::parse(R"({"type": "updateNode", "nodeId": " a ", "patch": {"label": " L ",
                                     "style": {"fill": "red"}}})")},
        DefaultsCase{"UpdateEdgePatch",
                     Json::parse(R"({"type": "updateEdge", "edgeId": "e", "patch": {"id": "x", "sourceNodeId": " n ",
                                     "sourceHandle": "top-source", "data": {"k": {"deep": [1]}}}})"),
                     Json::parse(R"({"type": "updateEdge", "edgeId": "e", "patch": {"sourceNodeId": "n",
                                     "sourceHandle": "top-source", "data": {"k": {"deep": [1]}}}})")},
        DefaultsCase{"AddGroupKeepsGivenId",
                     Json::parse(R"({"type": "addGroup", "group": {"id": " g1 ", "label": "G", "nodeIds": [" a "]}})"),
                     Json::parse(R"({"type": "addGroup", "group": {"id": "g1", "label": "G", "nodeIds": ["a"],
                                     "style": {}}})")},
        DefaultsCase{"MetadataNulls",
                     Json::parse(R"({"type": "setDocumentMetadata", "patch": {"description": null, "viewport": null,
                                     "appearance": {}}})"),
                     Json::parse(R"({"type": "setDocumentMetadata", "patch": {"description": null,
                                     "appearance": {}, "viewport": null}})")}),
    [](const auto& info) { return std::string(info.param.name); });

// Checked on the typed records, not as JSON, because of the generated ids: only their prefix can
// be predicted.
TEST(OperationDefaults, AddedElementsGetGeneratedIdsAndFactoryDefaults) {
    const Operation node = validateOperation(Json::parse(R"({"type": "addNode", "node": {"label": "x"}})"));
    // std::get throws if validation chose another alternative, which fails the test. The reference
    // points into the named operation, so that has to outlive it.
    const auto& added = std::get<op::AddNode>(node.body).node;
    // rfind with start 0 can match only at the very beginning, so a result of 0 means "starts with
    // node_".
    EXPECT_EQ(added.id.rfind("node_", 0), 0u);
    EXPECT_EQ(added.type, NodeType::Rectangle);
    EXPECT_EQ(added.size, (Size{180, 90}));

    // An edge needs no members at all, unlike a node, which must have a label.
    const Operation edge = validateOperation(Json::parse(R"({"type": "addEdge", "edge": {}})"));
    const auto& addedEdge = std::get<op::AddEdge>(edge.body).edge;
    EXPECT_EQ(addedEdge.sourcePoint, (Point{0, 0}));
    EXPECT_EQ(addedEdge.targetPoint, (Point{180, 0}));
    EXPECT_EQ(addedEdge.direction, EdgeDirection::Forward);

    // Label and nodeIds are both required for a group, but the member list may be empty.
    const Operation group =
        validateOperation(Json::parse(R"({"type": "addGroup", "group": {"label": "G", "nodeIds": []}})"));
    EXPECT_EQ(std::get<op::AddGroup>(group.body).group.id.rfind("group_", 0), 0u);
}

// ---- Issues ----

struct IssueCase {
    // Also the test's suffix, under the same naming rules as in DefaultsCase.
    const char* name;
    Json input;
    // Members left out here are not checked, so a case can name just the code and path. The number
    // of issues and their order must still match.
    Json expectedIssues;  // each expected issue's members must appear in the reported one
};

class OperationIssueTest : public ::testing::TestWithParam<IssueCase> {};

// Validation has to collect its issues instead of stopping at the first: several cases expect two
// or three from one input.
TEST_P(OperationIssueTest, ReportsTheIssuesAtTheirPaths) {
    auto error = operationErrorOf([&] { validateOperation(GetParam().input); });
    // ASSERT, not EXPECT, because the lines below dereference the optional; the same holds for
    // details().
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), "INVALID_OPERATION");
    EXPECT_EQ(error->message(), "Operation validation failed");
    // The operation was validated on its own, not as part of a batch, so there is no position to
    // report.
    EXPECT_FALSE(error->operationIndex());
    ASSERT_TRUE(error->details());
    const Json& issues = *error->details();
    // Has to stop the test on a mismatch, since the loop indexes both lists with the same i.
    ASSERT_EQ(issues.size(), GetParam().expectedIssues.size()) << issues.dump();
    // Issues are paired by position, which makes their order part of what is tested.
    for (std::size_t i = 0; i < issues.size(); ++i) {
        for (const auto& [key, value] : GetParam().expectedIssues[i].items()) {
            SCOPED_TRACE(key);
            // A member absent from the reported issue reads as null, so it fails the comparison
            // with the expected value instead of throwing. An expected empty path therefore still
            // demands that the path be present.
            EXPECT_EQ(issues[i].value(key, Json()), value) << issues[i].dump();
        }
    }
}

// LayoutSpacingLimits shows that issues do not follow the input's order: direction is written last
// but reported first. Bounds are tested close to the edge: 1000.5 exceeds the maximum of 1000, 101
// control points exceed 100, and a width of 0 fails because its minimum is exclusive. An array
// index appears in a path as a number, as in ["nodeIds", 1]. Null is refused for title and
// metadata here, although the defaults table accepts it for description and viewport in the same
// patch.
INSTANTIATE_TEST_SUITE_P(
    Cases, OperationIssueTest,
    ::testing::Values(
        IssueCase{"NotAnObject", Json::parse(R"([1])"),
                  Json::parse(R"([{"code": "invalid_type", "path": [], "expected": "object"}])")},
        IssueCase{"UnknownType", Json::parse(R"({"type": "explode"})"),
                  Json::parse(R"([{"code": "invalid_union", "path": ["type"], "message": "Invalid input",
                                   "note": "No matching discriminator", "discriminator": "type", "errors": [],
                                   "options": ["addNode", "updateNode", "moveNode", "resizeNode", "deleteNode",
                                               "addEdge", "updateEdge", "deleteEdge", "addGroup", "updateGroup",
                                               "deleteGroup", "setDocumentMetadata", "autoLayout", "placeRelative",
                                               "alignHorizontal", "alignVertical", "distributeHorizontally",
                                               "distributeVertically", "centerSelection", "layoutSelection"]}])")},
        IssueCase{"MissingType", Json::parse(R"({"nodeId": "a"})"),
                  Json::parse(R"([{"code": "invalid_union", "path": ["type"]}])")},
        IssueCase{"EmptyReference", Json::parse(R"({"type": "deleteNode", "nodeId": ""})"),
                  Json::parse(R"([{"code": "too_small", "path": ["nodeId"], "origin": "string", "minimum": 1,
                                   "inclusive": true}])")},
        IssueCase{"NodeWithoutLabel",
                  Json::parse(R"({"type": "addNode", "node": {"size": {"width": 0, "height": 5}}})"),
                  Json::parse(R"([{"code": "invalid_type", "path": ["node", "label"], "expected": "string"},
                                  {"code": "too_small", "path": ["node", "size", "width"], "origin": "number",
                                   "minimum": 0, "inclusive": false}])")},
        IssueCase{"EmptyNodeId", Json::parse(R"({"type": "addNode", "node": {"id": "   ", "label": "x"}})"),
                  Json::parse(R"([{"code": "too_small", "path": ["node", "id"], "message": "ID cannot be empty"}])")},
        IssueCase{"FractionalRevision",
                  Json::parse(R"({"type": "deleteEdge", "edgeId": "e", "expectedRevision": 1.5})"),
                  Json::parse(R"([{"code": "invalid_type", "path": ["expectedRevision"]}])")},
        IssueCase{"NegativeRevision", Json::parse(R"({"type": "deleteEdge", "edgeId": "e", "expectedRevision": -1})"),
                  Json::parse(R"([{"code": "too_small", "path": ["expectedRevision"], "minimum": 0}])")},
        IssueCase{"NullRejectedInNodePatch",
                  Json::parse(R"({"type": "updateNode", "nodeId": "a", "patch": {"description": null,
                                  "style": {"fill": null}}})"),
                  Json::parse(R"([{"code": "invalid_type", "path": ["patch", "description"]},
                                  {"code": "invalid_type", "path": ["patch", "style", "fill"]}])")},
        IssueCase{"NullRejectedInEdgePatch",
                  Json::parse(R"({"type": "updateEdge", "edgeId": "e", "patch": {"sourceNodeId": null}})"),
                  Json::parse(R"([{"code": "invalid_type", "path": ["patch", "sourceNodeId"]}])")},
        IssueCase{"NullTitleRejected",
                  Json::parse(R"({"type": "setDocumentMetadata", "patch": {"title": null, "metadata": null}})"),
                  Json::parse(R"([{"code": "invalid_type", "path": ["patch", "title"]},
                                  {"code": "invalid_type", "path": ["patch", "metadata"]}])")},
        IssueCase{"BlankTitle", Json::parse(R"({"type": "setDocumentMetadata", "patch": {"title": "   "}})"),
                  Json::parse(R"([{"code": "too_small", "path": ["patch", "title"],
                                   "message": "Title cannot be empty"}])")},
        IssueCase{"MissingPatch", Json::parse(R"({"type": "updateGroup", "groupId": "g"})"),
                  Json::parse(R"([{"code": "invalid_type", "path": ["patch"], "expected": "object"}])")},
        IssueCase{
            "UnknownBackground",
            Json::parse(R"({"type": "setDocumentMetadata", "patch": {"appearance": {"background": {"type": "x"}}}})"),
            Json::parse(R"([{"code": "invalid_union", "path": ["patch", "appearance", "background", "type"]}])")},
        IssueCase{"ViewportZoomZero",
                  Json::parse(R"({"type": "setDocumentMetadata", "patch": {"viewport": {"x": 0, "y": 0, "zoom": 0}}})"),
                  Json::parse(R"([{"code": "too_small", "path": ["patch", "viewport", "zoom"]}])")},
        IssueCase{"TooManyControlPoints",
                  Json{{"type", "updateEdge"},
                       {"edgeId", "e"},
                       {"patch", {{"controlPoints", Json(std::vector<Json>(101, Json{{"x", 0}, {"y", 0}}))}}}},
                  Json::parse(R"([{"code": "too_big", "path": ["patch", "controlPoints"], "origin": "array",
                                   "maximum": 100}])")},
        IssueCase{"AlignNeedsTwo", Json::parse(R"({"type": "alignHorizontal", "nodeIds": ["a"]})"),
                  Json::parse(R"([{"code": "too_small", "path": ["nodeIds"], "origin": "array", "minimum": 2}])")},
        IssueCase{"DistributeNeedsThree", Json::parse(R"({"type": "distributeVertically", "nodeIds": ["a", "b"]})"),
                  Json::parse(R"([{"code": "too_small", "path": ["nodeIds"], "minimum": 3}])")},
        IssueCase{"CentreNeedsOne", Json::parse(R"({"type": "centerSelection", "nodeIds": []})"),
                  Json::parse(R"([{"code": "too_small", "path": ["nodeIds"], "minimum": 1}])")},
        IssueCase{"EmptyIdInSelection", Json::parse(R"({"type": "layoutSelection", "nodeIds": ["a", ""]})"),
                  Json::parse(R"([{"code": "too_small", "path": ["nodeIds", 1]}])")},
        IssueCase{"BadPlacement",
                  Json::parse(R"({"type": "placeRelative", "nodeId": "a", "relativeTo": "b", "position": "inside",
                                  "gap": -1, "alignment": "middle"})"),
                  Json::parse(R"([{"code": "invalid_value", "path": ["position"],
                                   "values": ["above", "below", "leftOf", "rightOf"]},
                                  {"code": "too_small", "path": ["gap"], "minimum": 0},
                                  {"code": "invalid_value", "path": ["alignment"]}])")},
        IssueCase{"LayoutSpacingLimits",
                  Json::parse(R"({"type": "autoLayout", "options": {"nodeSpacing": 1000.5, "layerSpacing": 2001,
                                  "direction": "LEFT"}})"),
                  Json::parse(R"([{"code": "invalid_value", "path": ["options", "direction"]},
                                  {"code": "too_big", "path": ["options", "nodeSpacing"], "maximum": 1000},
                                  {"code": "too_big", "path": ["options", "layerSpacing"], "maximum": 2000}])")},
        IssueCase{"LayoutSelectionSpacing",
                  Json::parse(R"({"type": "layoutSelection", "nodeIds": ["a"], "options": {"nodeSpacing": 1500}})"),
                  Json::parse(R"([{"code": "too_big", "path": ["options", "nodeSpacing"]}])")},
        IssueCase{"GroupNeedsLabelAndMembers", Json::parse(R"({"type": "addGroup", "group": {}})"),
                  Json::parse(R"([{"code": "invalid_type", "path": ["group", "label"]},
                                  {"code": "invalid_type", "path": ["group", "nodeIds"]}])")}),
    [](const auto& info) { return std::string(info.param.name); });

// Builds `depth` nested lists in place (moving or copying a deep value
// would itself recurse) and returns the innermost.
Json* nestLists(Json& slot, int depth, bool withElement = false) {
    // Points into the caller's value throughout, so the result is valid only as long as the lists
    // around it are left alone.
    Json* innermost = &slot;
    *innermost = Json::array();
    // The slot is itself a list, so depth counts the lists inside it: depth 2 gives [[[]]], or
    // [[1, [1]]] with elements.
    for (int i = 0; i < depth; ++i) {
        innermost->push_back(withElement ? Json::array({1}) : Json::array());
        // Only the innermost list grows from here on; its parents are not touched again, so the
        // pointer is not invalidated by a reallocation.
        innermost = &innermost->back();
    }
    return innermost;
}

// At 200000 levels, a check that called itself once per level would risk exhausting the stack
// before it could report anything.
TEST(OperationIssues, DeeplyNestedDataIsRefusedWithoutRecursion) {
    Json operation{{"type", "updateEdge"}, {"edgeId", "e1"}, {"patch", {{"data", {{"k", nullptr}}}}}};
    // Nested inside the finished operation, so the deep value never has to be copied or moved into
    // place.
    nestLists(operation["patch"]["data"]["k"], 200000);
    auto error = operationErrorOf([&] { validateOperation(operation); });
    ASSERT_TRUE(error);
    ASSERT_TRUE(error->details());
    // Only the first issue is examined; its path leads to the value at which the descent stopped.
    const Json& issue = (*error->details())[0];
    EXPECT_EQ(issue["code"], "too_big");
    EXPECT_EQ(issue["origin"], "depth");
    // Compares just the start of the path, since the whole has hundreds of entries: three member
    // names, then index 0 for each nested list. Both iterators come from the same stored array, as
    // the range constructor requires.
    EXPECT_EQ(Json(issue["path"].begin(), issue["path"].begin() + 5), Json::parse(R"(["patch", "data", "k", 0, 0])"));
    // The operation is level 1; the refused value would be level 513.
    EXPECT_EQ(issue["path"].size(), 512u);

    // Just inside the limit is accepted.
    Json shallow{{"type", "updateEdge"}, {"edgeId", "e1"}, {"patch", {{"data", {{"k", nullptr}}}}}};
    // The list at k is level 4 (operation, patch, data, k), so 500 more put the innermost at level
    // 504, below the refused 513. Each added list also holds a number, which places its nested
    // list at index 1.
    nestLists(shallow["patch"]["data"]["k"], 500, true);
    EXPECT_NO_THROW(validateOperation(shallow));
}

// ---- Any input ends in a result or an OperationError ----

// Batches of arbitrary JSON, among them mutations of valid operations, must
// end in a result or the engine's error: never a crash, a hang, another
// exception or a change to the input.
TEST(OperationRobustness, ArbitraryBatchesEndInAResultOrAnOperationError) {
    // Starts at revision 3, which is what makes 4 the expected revision after a successful batch.
    const Document document = testsupport::sampleDocument(3);
    // Operations are drawn from this list in random order and with repeats, so even an unmutated
    // batch can conflict with itself, for instance by deleting node c and then resizing it.
    const Json base = Json::parse(R"([
        {"type": "addNode", "node": {"id": "n", "label": "N", "size": {"width": 10, "height": 10}}},
        {"type": "updateNode", "nodeId": "a", "patch": {"label": "x", "style": {"fill": "#fff"}, "data": {}}},
        {"type": "moveNode", "nodeId": "b", "position": {"x": 1, "y": 2}},
        {"type": "resizeNode", "nodeId": "c", "size": {"width": 3, "height": 4}},
        {"type": "addEdge", "edge": {"sourceNodeId": "a", "targetPoint": {"x": 1, "y": 1}, "controlPoints": []}},
        {"type": "updateEdge", "edgeId": "e1", "patch": {"label": "l", "style": {"dashed": true}}},
        {"type": "addGroup", "group": {"label": "G", "nodeIds": ["a"]}},
        {"type": "updateGroup", "groupId": "g", "patch": {"nodeIds": ["c"]}},
        {"type": "setDocumentMetadata", "patch": {"viewport": {"x": 0, "y": 0, "zoom": 1}, "metadata": {"m": 1}}},
        {"type": "placeRelative", "nodeId": "a", "relativeTo": "b", "position": "below"},
        {"type": "alignHorizontal", "nodeIds": ["a", "b"]},
        {"type": "distributeHorizontally", "nodeIds": ["a", "b", "c"], "gap": 5},
        {"type": "centerSelection", "nodeIds": ["c"], "center": {"x": 0, "y": 0}},
        {"type": "layoutSelection", "nodeIds": ["a", "c"]},
        {"type": "autoLayout", "options": {"direction": "DOWN"}},
        {"type": "deleteEdge", "edgeId": "e2"},
        {"type": "deleteNode", "nodeId": "c"},
        {"type": "deleteGroup", "groupId": "g"}
    ])");
    // Covers each JSON kind, with awkward members among them: empty containers, an empty string,
    // negative zero, a value near the top of double's range and an integer that a double cannot
    // hold exactly.
    const std::vector<Json> junk{nullptr,
                                 true,
                                 -1,
                                 1e308,
                                 "text",
                                 Json::array(),
                                 Json::object(),
                                 Json::array({nullptr}),
                                 "",
                                 0.5,
                                 -0.0,
                                 Json::parse("9007199254740993"),
                                 Json::parse("[{}]"),
                                 "node_a"};

    // The standard fixes the output of mt19937 for a given seed, so a failing round can be
    // reproduced on any platform.
    std::mt19937 random(1234);
    // Plain modulo, because the results of the standard distributions differ between library
    // implementations. n must not be 0.
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    std::size_t succeeded = 0;
    std::size_t failed = 0;
    for (int round = 0; round < 1500; ++round) {
        Json batch = Json::array();
        const std::size_t count = 1 + pick(4);
        // Copies the chosen operation, so the mutation below leaves the base list intact for later
        // rounds.
        for (std::size_t i = 0; i < count; ++i) batch.push_back(base[pick(base.size())]);
        // Replace one value somewhere in the batch with junk, or a member with a new one.
        Json* target = &batch;
        // Walks down from the batch itself, going on with a chance of 3 in 4 at each level, so
        // anything from the whole batch to a single leaf can be hit. The emptiness test must come
        // before the step, which would otherwise call pick(0).
        while (target->is_structured() && !target->empty() && pick(4) != 0) {
            auto it = target->begin();
            // std::advance works for objects as well as arrays, whereas adding an offset to an
            // object's iterator throws.
            std::advance(it, static_cast<std::ptrdiff_t>(pick(target->size())));
            target = &it.value();
        }
        // Rounds divisible by 3 stay unmutated, 500 of the 1500, so that enough batches have a
        // chance to succeed.
        if (round % 3 != 0) *target = junk[pick(junk.size())];
        // Taken after the mutation, so a failure shows the batch exactly as it was applied.
        SCOPED_TRACE(batch.dump());
        // An exception of a type not caught below leaves the test body, and GoogleTest reports
        // that as a failure.
        try {
            const BatchResult result = applyOperationBatch(document, batch);
            // The revision rises by one per batch, from 3 to 4, whether it held one operation or
            // four.
            EXPECT_EQ(result.newRevision, 4);
            // The resulting document must pass validation itself and come through writing and
            // reading with its content unchanged.
            EXPECT_TRUE(sameContent(validateDocument(toJson(result.document)), result.document));
            ++succeeded;
        } catch (const OperationError& error) {
            EXPECT_FALSE(error.code().empty());
            ++failed;
        } catch (const LayoutError&) {
            // A layout that cannot be carried out is an accepted ending too, with its own
            // exception type.
            ++failed;
        }
    }
    // Compared with a freshly built sample, after all rounds have shared the one document: a
    // change made by any of them would show here.
    EXPECT_TRUE(sameContent(document, testsupport::sampleDocument(3)));
    // Together with the next check, this keeps the test from passing emptily, with every batch
    // ending the same way.
    EXPECT_GT(succeeded, 0u);
    EXPECT_GT(failed, 0u);
}

TEST(OperationRobustness, OddBatchShapes) {
    const Document document = testsupport::sampleDocument();
    Json manyInvalid = Json::array();
    // Each of these lacks a position, so the batch holds 20000 invalid operations at once.
    for (int i = 0; i < 20000; ++i) manyInvalid.push_back(Json{{"type", "moveNode"}, {"nodeId", "a"}});
    Json manyValid = Json::array();
    for (int i = 0; i < 5000; ++i) {
        // Kept out of the table of cases below, since this batch is expected to succeed.
        manyValid.push_back(Json{{"type", "moveNode"}, {"nodeId", "a"}, {"position", {{"x", i}, {"y", -i}}}});
    }
    // Built by moving: copying a deeply nested value would itself recurse.
    std::vector<std::pair<const char*, Json>> cases;
    cases.emplace_back("null", nullptr);
    // A JSON string whose text looks like a list; it must not be parsed as one.
    cases.emplace_back("string", "[]");
    cases.emplace_back("list of nulls", Json::array({nullptr, nullptr}));
    cases.emplace_back("nested lists", Json::array());
    // Filled only once it is in the vector. The reference is used before the next emplace_back,
    // which may relocate the elements.
    nestLists(cases.back().second, 300000);
    cases.emplace_back("type of wrong kind", Json::parse(R"([{"type": ["addNode"]}])"));
    cases.emplace_back("many invalid", std::move(manyInvalid));
    // Bound by reference, as a copy of the nested case would recurse through its 300000 levels.
    for (const auto& [name, batch] : cases) {
        SCOPED_TRACE(name);
        auto error = operationErrorOf([&] { applyOperationBatch(document, batch); });
        ASSERT_TRUE(error);
        // A batch of the wrong shape gets the same message as one with invalid operations in it.
        EXPECT_EQ(error->message(), "Operation validation failed");
    }
    const BatchResult result = applyOperationBatch(document, manyValid);
    // Operations apply in order, so the last of the 5000 moves, with i = 4999, decides the
    // position.
    EXPECT_EQ(testsupport::findNode(result.document, "a")->position, (Point{4999, -4999}));
    // A node moved 5000 times is still listed once.
    EXPECT_EQ(result.changedNodeIds, (std::vector<std::string>{"a"}));
}

}  // namespace
}  // namespace quillory
