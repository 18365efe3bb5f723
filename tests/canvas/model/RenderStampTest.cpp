/*
 * Checks that a render stamp turns into text and back without losing what it identifies. Each case
 * goes through toText, and that text then goes straight into readRenderSnapshot, so the writer and
 * the reader are held to one format.
 */
#include "canvas/model/RenderStamp.h"

#include <gtest/gtest.h>

#include "canvas/model/RenderSnapshot.h"

namespace quillory {
namespace {

// The typed stamp is published as the texts the readiness check reads, and
// reads back as the same document, revision, theme and background.
TEST(RenderStamp, PublishedAsTextAndReadBack) {
    struct Case {
        const char* name;
        RenderStamp stamp;
        RenderStampText text;
    };
    // The large revision is 2^53 + 1, the first whole number a double cannot hold. The text must
    // keep every digit of it, so it cannot pass through a double on the way.
    const Case cases[] = {
        {"Transparent", {"d", 7, ResolvedTheme::Dark, std::nullopt}, {"d", "7", "dark", "transparent"}},
        {"Colour", {"diagram_x", 0, ResolvedTheme::Light, "#0f172a"}, {"diagram_x", "0", "light", "#0f172a"}},
        {"LargeRevision",
         {"d", 9007199254740993, ResolvedTheme::Light, "red"},
         {"d", "9007199254740993", "light", "red"}},
        {"NegativeRevision", {"d", -3, ResolvedTheme::Light, std::nullopt}, {"d", "-3", "light", "transparent"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RenderStampText text = toText(c.stamp);
        EXPECT_EQ(text.documentId, c.text.documentId);
        EXPECT_EQ(text.documentRevision, c.text.documentRevision);
        EXPECT_EQ(text.diagramTheme, c.text.diagramTheme);
        EXPECT_EQ(text.diagramBackground, c.text.diagramBackground);
        const RenderSnapshot snapshot = readRenderSnapshot(text, {}, {});
        EXPECT_EQ(snapshot.documentId, c.stamp.documentId);
        // The snapshot holds the revision as a double, so 9007199254740993 reads back as
        // 9007199254740992; the cast rounds the expected value the same way.
        EXPECT_EQ(snapshot.revision, static_cast<double>(c.stamp.revision));
        EXPECT_EQ(snapshot.theme, c.stamp.theme);
        // A missing background comes back as the word "transparent", not as an empty optional.
        EXPECT_EQ(snapshot.background, c.stamp.background.value_or("transparent"));
    }
}

}  // namespace
}  // namespace quillory
