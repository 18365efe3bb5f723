/*
 * Runs a table of paths through displayFileName and baseFileName, covering both kinds of path
 * separator, suffixes in different letter case, and the absence of a path.
 */
#include "document/FileNames.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quillory {
namespace {

struct NameCase {
    std::optional<std::string> path;
    std::string display;
    std::string base;
};

// Slash and backslash both separate, even when mixed in one path. A path that ends in a separator
// gives two empty names, unlike no path at all, which gives Untitled.
const NameCase kCases[] = {
    {std::nullopt, "Untitled.quillory.json", "Untitled"},
    {"C:\\work\\plan.quillory.json", "plan.quillory.json", "plan"},
    {"C:\\work\\chart.PNG", "chart.PNG", "chart"},
    {"/home/me/Plan.QUILLORY.JSON", "Plan.QUILLORY.JSON", "Plan"},
    {"/home/me/diagram.svg", "diagram.svg", "diagram"},
    // Only one of each suffix comes off, the diagram suffix first.
    {"export.svg.quillory.json", "export.svg.quillory.json", "export"},
    {"export.png.svg", "export.png.svg", "export.png"},
    {"notes.json", "notes.json", "notes.json"},
    {"mixed/sep\\name.quillory.json", "name.quillory.json", "name"},
    {"plain", "plain", "plain"},
    {"/folder/", "", ""},
    {"C:\\folder\\", "", ""},
    {".quillory.json", ".quillory.json", ""},
};

TEST(FileNamesTest, DisplayAndBaseNames) {
    for (const NameCase& c : kCases) {
        SCOPED_TRACE(c.path.value_or("(no path)"));
        // The view borrows the string held in c, which outlives both calls.
        const std::optional<std::string_view> path = c.path ? std::optional<std::string_view>(*c.path) : std::nullopt;
        EXPECT_EQ(displayFileName(path), c.display);
        EXPECT_EQ(baseFileName(path), c.base);
    }
}

}  // namespace
}  // namespace quillory
