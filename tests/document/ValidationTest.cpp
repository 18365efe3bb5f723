/*
 * Checks which documents validateDocument accepts, which issues it reports for the rest, and how
 * it normalises what it accepts. The large table pairs a change to a small valid document with the
 * exact list of issues expected, in order; one loop applies each change to a fresh copy. The tests
 * after it cover the error object, trimming, defaults and free-form maps. Two stages show through
 * the expected lists: field checks run over the whole document, and cross-references between
 * nodes, edges and groups are checked only if its structure could be read.
 */
#include "document/Validation.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "DocumentTestSupport.h"
#include "document/DocumentJson.h"

namespace quillory {
namespace {

using testsupport::validDocumentJson;

// An empty list stands for a valid document, which lets valid and invalid cases share one
// comparison. Exceptions of other types pass through and fail the test.
std::vector<ValidationIssue> issuesOf(const Json& value) {
    try {
        validateDocument(value);
    } catch (const DiagramValidationError& error) {
        return error.issues();
    }
    return {};
}

// count is in units, not bytes: 500 times a four-byte emoji is 2000 bytes but 1000 UTF-16 code
// units, the measure the length limits use.
std::string repeat(std::string_view unit, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) out += unit;
    return out;
}

Json points(std::size_t count) {
    Json list = Json::array();
    for (std::size_t i = 0; i < count; ++i) list.push_back(Json{{"x", i}, {"y", 1}});
    return list;
}

// The expected issues are given as path, code and message. Paths join member names and list
// indexes with dots, so nodes.1.id is the id of the second node.
struct DocumentCase {
    const char* name;
    std::function<void(Json&)> mutate;
    std::vector<ValidationIssue> expected;  // empty: the document is valid
};

// Many cases sit on both sides of a limit: 100 control points pass and 101 fail, a stroke width of
// 100 passes and 100.5 fails. One change can cause several issues. Renaming node b to a leaves a
// duplicate, and also an edge and a group that still name b. An id of blanks is trimmed to
// nothing, so references to a fail as well.
const DocumentCase kDocumentCases[] = {
    {"valid as written", [](Json&) {}, {}},
    {"title of spaces", [](Json& d) { d["title"] = "   "; }, {{"title", "too_small", "Title cannot be empty"}}},
    {"title too long", [](Json& d) { d["title"] = repeat("t", 1001); }, {{"title", "too_big", "Invalid input"}}},
    {"schema version 2",
     [](Json& d) { d["schemaVersion"] = 2; },
     {{"schemaVersion", "invalid_value", "Unsupported schema version. This build supports schemaVersion 1."}}},
    {"schema version missing",
     [](Json& d) { d.erase("schemaVersion"); },
     {{"schemaVersion", "invalid_type", "Unsupported schema version. This build supports schemaVersion 1."}}},
    {"schema version as text",
     [](Json& d) { d["schemaVersion"] = "1"; },
     {{"schemaVersion", "invalid_value", "Unsupported schema version. This build supports schemaVersion 1."}}},
    {"schema version 1.0 is the number 1", [](Json& d) { d["schemaVersion"] = 1.0; }, {}},
    {"duplicate node id",
     [](Json& d) { d["nodes"][1]["id"] = "a"; },
     {{"nodes.1.id", "custom", "Duplicate node ID: a"},
      {"edges.0.targetNodeId", "custom", "Referenced node does not exist: b"},
      {"groups.0.nodeIds.1", "custom", "Grouped node does not exist: b"}}},
    {"node and edge may share an id", [](Json& d) { d["edges"][0]["id"] = "a"; }, {}},
    {"duplicate edge and group ids, in list order",
     [](Json& d) {
         // The group is added before the edge, yet the edge is reported first: issues follow the
         // document's order, not the order of the edits.
         d["groups"].push_back(d["groups"][0]);
         d["edges"].push_back(d["edges"][0]);
     },
     {{"edges.1.id", "custom", "Duplicate edge ID: e1"}, {"groups.1.id", "custom", "Duplicate group ID: g"}}},
    {"free source without a position",
     [](Json& d) { d["edges"][0].erase("sourceNodeId"); },
     {{"edges.0.sourcePoint", "custom", "A free source needs a position"}}},
    {"free ends with positions",
     [](Json& d) {
         // An end needs either a node or a point. With both node ids gone, both points must be
         // present.
         auto& e = d["edges"][0];
         e.erase("sourceNodeId");
         e.erase("targetNodeId");
         e["sourcePoint"] = Json{{"x", 1}, {"y", 2}};
         e["targetPoint"] = Json{{"x", 3}, {"y", 4}};
     },
     {}},
    {"missing target node",
     [](Json& d) { d["edges"][0]["targetNodeId"] = "api"; },
     {{"edges.0.targetNodeId", "custom", "Referenced node does not exist: api"}}},
    {"source checked before target",
     [](Json& d) {
         // Set in reverse, to show that the order of members in the edge does not decide which end
         // is reported first.
         d["edges"][0]["targetNodeId"] = "y";
         d["edges"][0]["sourceNodeId"] = "x";
     },
     {{"edges.0.sourceNodeId", "custom", "Referenced node does not exist: x"},
      {"edges.0.targetNodeId", "custom", "Referenced node does not exist: y"}}},
    {"long label does not hide duplicate ids",
     [](Json& d) {
         // A label that is too long still leaves a readable node, so the cross-reference stage
         // runs and finds the second e1.
         d["nodes"][0]["label"] = repeat("x", 1001);
         d["edges"].push_back(d["edges"][0]);
     },
     {{"nodes.0.label", "too_big", "Invalid input"}, {"edges.1.id", "custom", "Duplicate edge ID: e1"}}},
    {"missing size hides duplicate ids",
     [](Json& d) {
         // Without a size the node cannot be read at all. The cross-reference stage is skipped,
         // and the repeated edge id goes unreported until the size is there.
         d["nodes"][0].erase("size");
         d["edges"].push_back(d["edges"][0]);
     },
     {{"nodes.0.size", "invalid_type", "Invalid input"}}},
    {"bad timestamp does not hide cross references",
     [](Json& d) {
         // February has no 30th, but a bad date is a fault of content, not of structure, so the
         // node that names itself as parent is still found.
         d["createdAt"] = "2024-02-30T10:00:00Z";
         d["nodes"][1]["parentId"] = "b";
     },
     {{"createdAt", "invalid_format", "Invalid input"},
      {"nodes.1.parentId", "custom", "A node cannot be its own parent"}}},
    {"revision with a fraction", [](Json& d) { d["revision"] = 1.5; }, {{"revision", "invalid_type", "Invalid input"}}},
    {"revision negative", [](Json& d) { d["revision"] = -1; }, {{"revision", "too_small", "Invalid input"}}},
    {"revision beyond 2^53 - 1",
     [](Json& d) { d["revision"] = 9007199254740992.0; },
     {{"revision", "too_big", "Invalid input"}}},
    {"revision at 2^53 - 1", [](Json& d) { d["revision"] = 9007199254740991LL; }, {}},
    {"revision 3.0 is an integer", [](Json& d) { d["revision"] = 3.0; }, {}},
    {"stroke width 100", [](Json& d) { d["nodes"][0]["style"]["strokeWidth"] = 100; }, {}},
    {"stroke width 100.5",
     [](Json& d) { d["nodes"][0]["style"]["strokeWidth"] = 100.5; },
     {{"nodes.0.style.strokeWidth", "too_big", "Invalid input"}}},
    {"font size 0",
     [](Json& d) { d["nodes"][0]["style"]["fontSize"] = 0; },
     {{"nodes.0.style.fontSize", "too_small", "Invalid input"}}},
    {"stack count 0 and 6",
     [](Json& d) {
         // One value below the range and one above it, in different nodes, so both issues appear
         // in a single run.
         d["nodes"][0]["data"]["stackCount"] = 0;
         d["nodes"][1]["data"]["stackCount"] = 6;
     },
     {{"nodes.0.data.stackCount", "too_small", "Invalid input"},
      {"nodes.1.data.stackCount", "too_big", "Invalid input"}}},
    {"stack count 2.5",
     [](Json& d) { d["nodes"][0]["data"]["stackCount"] = 2.5; },
     {{"nodes.0.data.stackCount", "invalid_type", "Invalid input"}}},
    {"negative corner radius",
     [](Json& d) { d["nodes"][0]["data"]["cornerRadius"] = -1; },
     {{"nodes.0.data.cornerRadius", "too_small", "Invalid input"}}},
    {"width 10000", [](Json& d) { d["nodes"][0]["size"]["width"] = 10000; }, {}},
    {"width 0 and height 10000.5",
     [](Json& d) {
         // Zero is already too small, while 10000.5 is just over the maximum of 10000 that the
         // case above accepts.
         d["nodes"][0]["size"]["width"] = 0;
         d["nodes"][0]["size"]["height"] = 10000.5;
     },
     {{"nodes.0.size.width", "too_small", "Invalid input"}, {"nodes.0.size.height", "too_big", "Invalid input"}}},
    {"100 control points", [](Json& d) { d["edges"][0]["controlPoints"] = points(100); }, {}},
    {"101 control points",
     [](Json& d) { d["edges"][0]["controlPoints"] = points(101); },
     {{"edges.0.controlPoints", "too_big", "Invalid input"}}},
    {"control point without y",
     [](Json& d) {
         // The path runs through the list index to the member that is missing, and a missing
         // member has the same code as one of the wrong type.
         d["edges"][0]["controlPoints"] = Json::array({Json{{"x", 1}}});
     },
     {{"edges.0.controlPoints.0.y", "invalid_type", "Invalid input"}}},
    {"timestamp on a day that does not exist",
     [](Json& d) { d["updatedAt"] = "2024-02-30T10:00:00Z"; },
     {{"updatedAt", "invalid_format", "Invalid input"}}},
    {"timestamp without seconds on a leap day", [](Json& d) { d["updatedAt"] = "2024-02-29T10:00Z"; }, {}},
    {"timestamp without zone",
     [](Json& d) { d["updatedAt"] = "2024-02-29T10:00:00"; },
     {{"updatedAt", "invalid_format", "Invalid input"}}},
    {"timestamp with offset", [](Json& d) { d["updatedAt"] = "2024-02-29T10:00:00+02:00"; }, {}},
    {"group lists a node twice",
     [](Json& d) { d["groups"][0]["nodeIds"].push_back("a"); },
     {{"groups.0.nodeIds.2", "custom", "Node appears more than once in group: a"}}},
    {"unknown member listed twice gives both issues",
     [](Json& d) {
         // The first x is only unknown. The second is unknown and repeated, so index 1 gets two
         // issues, the missing node before the repetition.
         d["groups"][0]["nodeIds"] = Json::array({"x", "x"});
     },
     {{"groups.0.nodeIds.0", "custom", "Grouped node does not exist: x"},
      {"groups.0.nodeIds.1", "custom", "Grouped node does not exist: x"},
      {"groups.0.nodeIds.1", "custom", "Node appears more than once in group: x"}}},
    {"missing parent",
     [](Json& d) { d["nodes"][0]["parentId"] = "zz"; },
     {{"nodes.0.parentId", "custom", "Parent node does not exist: zz"}}},
    {"parent cycles of two are allowed",
     [](Json& d) {
         // Node a lies under b and b under a. Only a parent that is missing or is the node itself
         // is refused, so code that walks up the parents cannot count on reaching a root.
         d["nodes"][0]["parentId"] = "b";
         d["nodes"][1]["parentId"] = "a";
     },
     {}},
    {"unknown background type skips cross references",
     [](Json& d) {
         // The second change makes a duplicate node id that must not be reported: with a
         // background of unknown type, the cross-reference stage does not run.
         d["appearance"] = Json{{"background", Json{{"type", "gradient"}}}};
         d["nodes"][1]["id"] = "a";
     },
     {{"appearance.background.type", "invalid_union", "Invalid input"}}},
    {"custom background needs a colour",
     [](Json& d) {
         // The colour is required only for this type; a transparent background has none.
         d["appearance"] = Json{{"background", Json{{"type", "custom"}}}};
     },
     {{"appearance.background.color", "invalid_type", "Invalid input"}}},
    {"unknown theme",
     [](Json& d) {
         // The background is left out here without an issue, since a missing one gets its default.
         d["appearance"] = Json{{"theme", "sepia"}};
     },
     {{"appearance.theme", "invalid_value", "Invalid input"}}},
    {"unknown node type",
     [](Json& d) { d["nodes"][0]["type"] = "hexagon"; },
     {{"nodes.0.type", "invalid_value", "Invalid input"}}},
    {"missing node type",
     [](Json& d) { d["nodes"][0].erase("type"); },
     {{"nodes.0.type", "invalid_type", "Invalid input"}}},
    {"empty id",
     [](Json& d) { d["nodes"][0]["id"] = " \t "; },
     {{"nodes.0.id", "too_small", "ID cannot be empty"},
      {"edges.0.sourceNodeId", "custom", "Referenced node does not exist: a"},
      {"groups.0.nodeIds.0", "custom", "Grouped node does not exist: a"}}},
    {"id of 201 code units", [](Json& d) { d["id"] = repeat("i", 201); }, {{"id", "too_big", "Invalid input"}}},
    {"id of 200 code units after trimming", [](Json& d) { d["id"] = "  " + repeat("i", 200) + "  "; }, {}},
    {"label of 500 astral characters is 1000 code units",
     [](Json& d) { d["nodes"][0]["label"] = repeat("\xF0\x9F\x98\x80", 500); },
     {}},
    {"label of 501 astral characters",
     [](Json& d) { d["nodes"][0]["label"] = repeat("\xF0\x9F\x98\x80", 501); },
     {{"nodes.0.label", "too_big", "Invalid input"}}},
    {"null in place of an optional field",
     [](Json& d) { d["description"] = nullptr; },
     {{"description", "invalid_type", "Invalid input"}}},
    {"null in free-form maps stays", [](Json& d) { d["metadata"]["x"] = nullptr; }, {}},
    {"non-finite number",
     [](Json& d) { d["nodes"][0]["position"]["x"] = std::numeric_limits<double>::infinity(); },
     {{"nodes.0.position.x", "invalid_type", "Invalid input"}}},
    // Free-form members keep what they hold, so an infinity there would be
    // written back as null.
    {"non-finite numbers in free-form members",
     [](Json& d) {
         // Metadata is changed first but reported after the node, in document order. The path
         // leads into nested values, and list.1 is the infinity because the 1 at index 0 is fine.
         // The message differs from the one for fixed number fields such as position.x, which just
         // says "Invalid input".
         const double inf = std::numeric_limits<double>::infinity();
         d["metadata"]["weight"] = inf;
         d["metadata"]["deep"] = Json{{"list", Json::array({1, -inf})}};
         d["nodes"][0]["data"]["extra"] = -inf;
     },
     {{"nodes.0.data.extra", "invalid_type", "Numbers must be finite"},
      {"metadata.weight", "invalid_type", "Numbers must be finite"},
      {"metadata.deep.list.1", "invalid_type", "Numbers must be finite"}}},
    {"viewport zoom 0",
     [](Json& d) {
         // The origin is a valid position, so the zoom is the only fault: it has to be greater
         // than 0.
         d["viewport"] = Json{{"x", 0}, {"y", 0}, {"zoom", 0}};
     },
     {{"viewport.zoom", "too_small", "Invalid input"}}},
    {"lists and metadata of the wrong kind",
     [](Json& d) {
         // A list of the wrong kind and a list that is missing give the same code, and one such
         // fault does not stop the check of the members after it.
         d["nodes"] = Json::object();
         d["metadata"] = Json::array();
         d.erase("edges");
     },
     {{"nodes", "invalid_type", "Invalid input"},
      {"edges", "invalid_type", "Invalid input"},
      {"metadata", "invalid_type", "Invalid input"}}},
    {"edge data must be a map",
     [](Json& d) { d["edges"][0]["data"] = 3; },
     {{"edges.0.data", "invalid_type", "Invalid input"}}},
    {"dashed must be true or false",
     [](Json& d) { d["edges"][0]["style"]["dashed"] = "yes"; },
     {{"edges.0.style.dashed", "invalid_type", "Invalid input"}}},
    {"issues in document order across records",
     [](Json& d) {
         // The faults are planted out of order in five places. They must come back as title,
         // nodes, edges, groups, metadata, which also shows that a wrong type in one record does
         // not end the run.
         d["metadata"] = 1;
         d["groups"][0]["label"] = 1;
         d["nodes"][1]["label"] = 1;
         d["edges"][0]["lineType"] = "zigzag";
         d["title"] = 1;
     },
     {{"title", "invalid_type", "Invalid input"},
      {"nodes.1.label", "invalid_type", "Invalid input"},
      {"edges.0.lineType", "invalid_value", "Invalid input"},
      {"groups.0.label", "invalid_type", "Invalid input"},
      {"metadata", "invalid_type", "Invalid input"}}},
};

TEST(ValidateDocument, FieldAndCrossReferenceRules) {
    for (const auto& c : kDocumentCases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, because the change edits it in place and would otherwise leak
        // into the next one.
        Json document = validDocumentJson();
        c.mutate(document);
        EXPECT_EQ(issuesOf(document), c.expected);
    }
}

TEST(ValidateDocument, RootThatIsNotAnObject) {
    for (const Json& value : {Json(), Json(3), Json::array(), Json("doc")}) {
        SCOPED_TRACE(value.dump());
        try {
            validateDocument(value);
            FAIL() << "accepted";
        } catch (const DiagramValidationError& error) {
            // The root has no path, so the issue carries an empty one, and the message puts
            // "document" in its place.
            EXPECT_EQ(error.issues(), (std::vector<ValidationIssue>{{"", "invalid_type", "Invalid input"}}));
            EXPECT_STREQ(error.what(), "document: Invalid input");
        }
    }
}

TEST(ValidateDocument, ErrorCarriesNameCodeAndJoinedMessage) {
    Json document = validDocumentJson();
    document["nodes"][0]["label"] = repeat("x", 1001);
    document["edges"].push_back(document["edges"][0]);
    document["edges"].push_back(document["edges"][0]);
    // The copies get ids of their own, so that no duplicate is reported and the message holds just
    // the two faults under test, one from each stage.
    document["edges"][1]["id"] = "e2";
    document["edges"][2]["id"] = "e3";
    document["edges"][2]["targetNodeId"] = "api";
    try {
        validateDocument(document);
        FAIL() << "accepted";
    } catch (const DiagramValidationError& error) {
        EXPECT_EQ(error.name(), "DiagramValidationError");
        EXPECT_EQ(error.code(), "DOCUMENT_VALIDATION_FAILED");
        // Issues are written as path and message, joined by a semicolon and a blank.
        EXPECT_EQ(error.message(),
                  "nodes.0.label: Invalid input; edges.2.targetNodeId: Referenced node does not exist: api");
        EXPECT_EQ(error.message(), error.what());
    }
}

TEST(ValidateDocument, NormalisesTrimsDefaultsAndDropsUnknownFields) {
    Json document = validDocumentJson();
    document["title"] = "  Plan  ";
    // The edge and the group refer to plain "a", so this passes only if ids are trimmed before
    // references are resolved. The label below is free text and keeps its blanks.
    document["nodes"][0]["id"] = " a ";
    document["nodes"][0]["label"] = "  kept as is  ";
    // The style drops the member it does not know, opacity, whereas the data below keeps its
    // unknown member, owner, as an extra.
    document["nodes"][0]["style"] = Json{{"fill", " #fff\n"}, {"opacity", 0.5}};
    document["nodes"][0]["data"] = Json{{"owner", "x"}, {"cornerRadius", 8}};
    document["nodes"][0]["shadow"] = true;
    // Trimming covers Unicode blanks as a script's trim does, not just ASCII ones. The literal is
    // split because \xBFa would be read as one hex escape.
    document["edges"][0]["sourceNodeId"] =
        "\xEF\xBB\xBF"
        "a\xE2\x80\xA8";  // U+FEFF before, U+2028 after
    document["appearance"] = Json{{"theme", "dark"}};
    document["unknown"] = 1;

    const Document result = validateDocument(document);
    EXPECT_EQ(result.title, "Plan");
    EXPECT_EQ(result.appearance.theme, Theme::Dark);
    // Only the theme was given; the background is filled in on its own, without replacing the
    // theme.
    EXPECT_EQ(result.appearance.background.type, BackgroundType::Transparent);
    const DiagramNode& node = *result.nodes[0];
    EXPECT_EQ(node.id, "a");
    EXPECT_EQ(node.label, "  kept as is  ");
    NodeStyle expectedStyle;
    expectedStyle.fill = "#fff";
    EXPECT_EQ(node.style, expectedStyle);
    EXPECT_EQ(node.data.cornerRadius, 8);
    // cornerRadius must not appear here as well, or it would be written twice.
    EXPECT_EQ(node.data.extra, (Json{{"owner", "x"}}));
    EXPECT_EQ(*result.edges[0]->sourceNodeId, "a");

    const Json normalised = toJson(result);
    EXPECT_FALSE(normalised.contains("unknown"));
    EXPECT_FALSE(normalised["nodes"][0].contains("shadow"));
    // The known member comes out first and the extra after it, although the input had them the
    // other way round.
    EXPECT_EQ(normalised["nodes"][0]["data"], (Json{{"cornerRadius", 8}, {"owner", "x"}}));
}

TEST(ValidateDocument, MissingAppearanceGetsLightAndTransparent) {
    const Document result = validateDocument(validDocumentJson());
    EXPECT_EQ(result.appearance, Appearance{});
    // The defaults are written out in full, so a document that came without an appearance has one
    // after its first save.
    EXPECT_EQ(toJson(result)["appearance"], (Json{{"theme", "light"}, {"background", Json{{"type", "transparent"}}}}));
}

TEST(ValidateDocument, FreeFormMapsKeepEveryKeyInOrderRead) {
    Json document = validDocumentJson();
    // The keys are neither sorted nor reverse sorted, at both levels, so a map that sorts them
    // would be noticed. The null must survive too, though it is refused for optional fields such
    // as description.
    document["metadata"] = Json::parse(R"({"z": 1, "a": null, "m": [1, {"k": "v"}], "b": {"y": 2, "x": 1}})");
    document["edges"][0]["data"] = Json::parse(R"({"second": 2, "first": 1})");
    const Document result = validateDocument(document);
    // Compared as text, which fixes the order of the members along with their values.
    EXPECT_EQ(result.metadata.dump(), R"({"z":1,"a":null,"m":[1,{"k":"v"}],"b":{"y":2,"x":1}})");
    EXPECT_EQ(result.edges[0]->data.dump(), R"({"second":2,"first":1})");
}

TEST(CrossReferenceIssues, SkipsMissingRecordsAndFindsNothingInValidDocument) {
    // Calls the second stage directly on a document that has passed validation, where it must find
    // nothing.
    const Document document = validateDocument(validDocumentJson());
    EXPECT_TRUE(crossReferenceIssues(document).empty());
}

}  // namespace
}  // namespace quillory
