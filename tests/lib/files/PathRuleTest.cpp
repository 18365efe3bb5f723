/*
 * Feeds a table of path strings to checkDiagramPath and checks that each is accepted, rejected as
 * malformed or rejected as a filesystem root. A row's verdict selects the message constant that
 * the thrown HostError must carry, and a second test pins the wording of those constants.
 */
#include "files/PathRule.h"

#include <gtest/gtest.h>

#include <string>

#include "document/HostError.h"

namespace quillory {
namespace {

enum class Verdict { Passes, Malformed, Root };

struct PathCase {
    const char* name;
    // A std::string with an explicit length keeps NUL bytes that a C string would cut off: "plan",
    // NUL and ".json" make 4 + 1 + 5 = 10.
    std::string path;
    Verdict verdict;
};

// Neighbouring rows mark the borders of the rule: "//" is a root but "//home/plan.json" passes,
// and a bare share is a root but a file below it passes.
const PathCase kCases[] = {
    {"empty", "", Verdict::Malformed},
    {"three spaces", "   ", Verdict::Malformed},
    {"tabs and line breaks", "\t\r\n", Verdict::Malformed},
    {"no-break and ideographic spaces", "\xC2\xA0\xE3\x80\x80", Verdict::Malformed},
    {"embedded NUL", std::string("plan\0.json", 10), Verdict::Malformed},
    {"trailing NUL", std::string("plan.json\0", 10), Verdict::Malformed},
    {"invalid UTF-8", "plan\xFF.json", Verdict::Malformed},
    {"slash", "/", Verdict::Root},
    {"double slash", "//", Verdict::Root},
    {"slash dot", "/.", Verdict::Root},
    {"backslash", "\\", Verdict::Root},
    {"drive", "C:", Verdict::Root},
    {"drive and backslash", "C:\\", Verdict::Root},
    {"drive and slash", "d:/", Verdict::Root},
    {"bare share", "\\\\server\\share", Verdict::Root},
    {"share with separator", "\\\\server\\share\\", Verdict::Root},
    {"folder on a drive", "C:\\diagrams\\", Verdict::Passes},
    {"file on a share", "\\\\server\\share\\plan.quillory.json", Verdict::Passes},
    {"absolute POSIX file", "/tmp/plan.quillory.json", Verdict::Passes},
    {"double-slash POSIX path", "//home/plan.json", Verdict::Passes},
    {"relative file", "plan.quillory.json", Verdict::Passes},
    {"leading space is kept", " plan.json", Verdict::Passes},
    {"slash and space", "/ ", Verdict::Passes},
    {"dot", ".", Verdict::Passes},
    {"dot dot", "..", Verdict::Passes},
    {"non-ASCII name", "/tmp/pl\xC3\xA4n.json", Verdict::Passes},
};

TEST(PathRuleTest, AcceptsOrRejectsWithTheExactText) {
    for (const PathCase& c : kCases) {
        SCOPED_TRACE(c.name);
        switch (c.verdict) {
            case Verdict::Passes: EXPECT_NO_THROW(checkDiagramPath(c.path)); break;
            case Verdict::Malformed:
            case Verdict::Root: {
                const std::string expected(c.verdict == Verdict::Root ? kRootPathMessage : kMalformedPathMessage);
                try {
                    checkDiagramPath(c.path);
                    // This failure is not fatal, so the remaining rows still run.
                    ADD_FAILURE() << "accepted";
                } catch (const HostError& error) {
                    EXPECT_EQ(error.what(), expected);
                }
                break;
            }
        }
    }
}

// The table compares with the constants themselves and would follow a changed wording, so the
// literals here hold it fixed.
TEST(PathRuleTest, ExactTexts) {
    EXPECT_EQ(kMalformedPathMessage, "Path must be a non-empty, well-formed string");
    EXPECT_EQ(kRootPathMessage, "A filesystem root is not a valid diagram path");
}

}  // namespace
}  // namespace quillory
