/*
 * Exercises the functions that make ids, timestamps, documents, nodes and edges, checking both the
 * values they fill in and the input they refuse. Each creation test starts from few or no fields
 * and compares the defaults, then supplies explicit fields, and finishes with input that must
 * raise DiagramValidationError. Nodes and edges are built both from a typed field struct and from
 * a Json object. Generated ids and the current time differ from run to run, so they are checked by
 * shape instead of by exact value.
 */
#include "document/DocumentFactory.h"

#include <gtest/gtest.h>

#include <set>

#include "document/DocumentJson.h"
#include "document/Schema.h"
#include "document/Validation.h"

namespace quillory {
namespace {

// prefix_xxxxxxxx-xxxx-4xxx-[89ab]xxx-xxxxxxxxxxxx in lower-case hexadecimal.
bool isVersion4Id(std::string_view id, std::string_view prefix) {
    // The size is compared before id[prefix.size()] is read, so an id that is just the bare prefix
    // is refused without looking past its end. For "node" the total has to be 4 + 1 + 36 = 41.
    if (!id.starts_with(prefix) || id.size() != prefix.size() + 1 + 36 || id[prefix.size()] != '_') return false;
    const std::string_view uuid = id.substr(prefix.size() + 1);
    for (std::size_t i = 0; i < uuid.size(); ++i) {
        const char c = uuid[i];
        // The groups are 8, 4, 4, 4 and 12 digits long, which puts the dashes at 8, 13, 18 and 23.
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') return false;
        } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    // Position 14 opens the third group and holds the version. Position 19 opens the fourth, where
    // the variant fixes the top two bits to 10, leaving 8, 9, a or b.
    return uuid[14] == '4' && (uuid[19] == '8' || uuid[19] == '9' || uuid[19] == 'a' || uuid[19] == 'b');
}

TEST(GenerateId, PrefixAndVersion4Uuid) {
    // One set spans all four prefixes, so 4 * 50 = 200 distinct ids are expected and a single
    // repeat would lower the count.
    std::set<std::string> seen;
    for (const char* prefix : {"node", "edge", "group", "diagram"}) {
        for (int i = 0; i < 50; ++i) {
            const std::string id = generateId(prefix);
            EXPECT_TRUE(isVersion4Id(id, prefix)) << id;
            seen.insert(id);
        }
    }
    EXPECT_EQ(seen.size(), 200u);
    EXPECT_TRUE(generateId().starts_with("node_"));
}

TEST(Timestamps, UtcWithMillisecondsAndZ) {
    struct Case {
        std::int64_t ms;
        const char* text;
    };
    // The -1 case needs rounding towards the past: one millisecond before the epoch belongs to the
    // previous day, not to second zero.
    const Case cases[] = {
        {0, "1970-01-01T00:00:00.000Z"},
        {1714555800000, "2024-05-01T09:30:00.000Z"},
        {1709200800123, "2024-02-29T10:00:00.123Z"},
        {951782400000, "2000-02-29T00:00:00.000Z"},
        {-1, "1969-12-31T23:59:59.999Z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ms);
        EXPECT_EQ(formatTimestamp(c.ms), c.text);
    }
    const std::string now = currentTimestamp();
    EXPECT_TRUE(isTimestamp(now)) << now;
    EXPECT_EQ(now.size(), 24u);
}

TEST(NewDocument, DefaultsAndValidation) {
    const Document document = newDocument({.title = "  Untitled diagram "}, "2024-05-01T09:30:00.000Z");
    EXPECT_TRUE(document.id.starts_with("diagram_"));
    EXPECT_EQ(document.title, "Untitled diagram");
    EXPECT_FALSE(document.description);
    EXPECT_EQ(document.createdAt, "2024-05-01T09:30:00.000Z");
    EXPECT_EQ(document.updatedAt, document.createdAt);
    EXPECT_EQ(document.revision, 0);
    EXPECT_EQ(document.appearance, Appearance{});
    EXPECT_TRUE(document.nodes.empty() && document.edges.empty() && document.groups.empty());
    EXPECT_EQ(document.metadata, Json::object());

    Appearance dark{Theme::Dark, Background{BackgroundType::Theme, {}}};
    const Document given = newDocument({.title = "T", .id = "d1", .description = "about", .appearance = dark});
    EXPECT_EQ(given.id, "d1");
    EXPECT_EQ(given.description, "about");
    EXPECT_EQ(given.appearance, dark);
    EXPECT_TRUE(isTimestamp(given.createdAt));

    try {
        // Three spaces trim to nothing, so the title fails the length rule even though text was
        // given.
        newDocument({.title = "   "});
        FAIL() << "accepted";
    } catch (const DiagramValidationError& error) {
        EXPECT_EQ(error.issues(), (std::vector<ValidationIssue>{{"title", "too_small", "Title cannot be empty"}}));
    }
}

TEST(NewNode, DefaultsAndFieldRules) {
    const DiagramNode node = newNode(NewNodeFields{.label = "A"});
    EXPECT_TRUE(node.id.starts_with("node_"));
    EXPECT_EQ(node.type, NodeType::Rectangle);
    EXPECT_EQ(node.position, (Point{0, 0}));
    EXPECT_EQ(node.size, (Size{180, 90}));
    EXPECT_FALSE(node.description || node.parentId);
    EXPECT_EQ(node.style, NodeStyle{});
    EXPECT_EQ(node.data, NodeData{});

    // Known data members land in typed fields and the rest in extra: stackCount is parsed out
    // while x stays as Json. The id is trimmed on this path.
    const DiagramNode fromJson =
        newNode(Json{{"label", "B"}, {"id", " b "}, {"type", "cloud"}, {"data", Json{{"x", 1}, {"stackCount", 2}}}});
    EXPECT_EQ(fromJson.id, "b");
    EXPECT_EQ(fromJson.type, NodeType::Cloud);
    EXPECT_EQ(fromJson.data.stackCount, 2);
    EXPECT_EQ(fromJson.data.extra, (Json{{"x", 1}}));

    try {
        // Two separate faults, the absent label and the zero width, must arrive in one exception;
        // height 1 passes.
        newNode(Json{{"size", Json{{"width", 0}, {"height", 1}}}});
        FAIL() << "accepted";
    } catch (const DiagramValidationError& error) {
        EXPECT_EQ(error.message(), "label: Invalid input; size.width: Invalid input");
    }
}

TEST(NewEdge, DefaultsAndFreeEnds) {
    const DiagramEdge empty = newEdge();
    EXPECT_TRUE(empty.id.starts_with("edge_"));
    EXPECT_EQ(empty.direction, EdgeDirection::Forward);
    EXPECT_EQ(empty.lineType, LineType::SmoothStep);
    EXPECT_EQ(empty.sourcePoint, (Point{0, 0}));
    EXPECT_EQ(empty.targetPoint, (Point{180, 0}));
    EXPECT_FALSE(empty.sourceNodeId || empty.targetNodeId || empty.label || empty.controlPoints);
    EXPECT_EQ(empty.data, Json::object());

    // Attaching an end discards its point even when one was given, while the end left free still
    // receives its default.
    const DiagramEdge attached = newEdge(NewEdgeFields{.sourceNodeId = "a", .sourcePoint = Point{5, 5}});
    EXPECT_EQ(attached.sourceNodeId, "a");
    EXPECT_FALSE(attached.sourcePoint);
    EXPECT_EQ(attached.targetPoint, (Point{180, 0}));

    const DiagramEdge fromJson = newEdge(Json{
        {"targetNodeId", "b"}, {"targetPoint", Json{{"x", 1}, {"y", 1}}}, {"lineType", "bezier"}, {"label", " x "}});
    EXPECT_FALSE(fromJson.targetPoint);
    EXPECT_EQ(fromJson.lineType, LineType::Bezier);
    EXPECT_EQ(fromJson.label, " x ");

    EXPECT_THROW(newEdge(Json{{"direction", "sideways"}}), DiagramValidationError);
}

}  // namespace
}  // namespace quillory
