/*
 * Checks the list of recent files: how a path is added or removed, which file is reopened at
 * launch, and how the menu entries read. The list runs from newest to oldest, and the functions
 * return results without touching a stored list.
 */
#include "shell/model/RecentFiles.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace quillory {
namespace {

using Paths = std::vector<std::string>;

// Builds distinct paths with number 0 first, so the highest number is the oldest file.
Paths numbered(int count) {
    Paths paths;
    for (int index = 0; index < count; ++index) paths.push_back("/d/" + std::to_string(index) + ".quillory.json");
    return paths;
}

TEST(RecentFilesTest, NewestFirstWithoutRepeatsAndAtMostTen) {
    struct Case {
        const char* name;
        Paths recent;
        std::string path;
        Paths expected;
    };
    // The new path and numbers 0 to 8 make ten, so number 9, the oldest, must drop out.
    Paths elevenExpected = {"/new"};
    for (const std::string& path : numbered(9)) elevenExpected.push_back(path);
    const Case cases[] = {
        {"first file", {}, "/a", {"/a"}},
        {"a new file goes first", {"/a", "/b"}, "/c", {"/c", "/a", "/b"}},
        {"a known file moves to the front", {"/a", "/b", "/c"}, "/c", {"/c", "/a", "/b"}},
        {"the front file stays", {"/a", "/b"}, "/a", {"/a", "/b"}},
        {"the oldest falls off past ten", numbered(10), "/new", elevenExpected},
        {"stored repeats and blanks are dropped", {"/a", "", "/a", "/b"}, "/c", {"/c", "/a", "/b"}},
        {"an empty path adds nothing", {"/a"}, "", {"/a"}},
    };
    // Adding a file also tidies the list it is given: blanks and repeats in it disappear.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(withRecentFile(c.recent, c.path), c.expected);
    }
    EXPECT_EQ(withoutRecentFile({"/a", "/b", "/c"}, "/b"), (Paths{"/a", "/c"}));
}

TEST(RecentFilesTest, ReopensTheNewestFileOnlyWhenNothingElseComesFirst) {
    struct Case {
        const char* name;
        bool launchNamedFile;
        bool unsaved;
        Paths recent;
        std::optional<std::string> expected;
    };
    // Stands in for the disk, so the test needs no real files.
    const std::set<std::string> existing = {"/a", "/b"};
    const Case cases[] = {
        {"the newest file", false, false, {"/a", "/b"}, "/a"},
        {"a file on the command line wins", true, false, {"/a"}, std::nullopt},
        {"restored unsaved work is never replaced", false, true, {"/a"}, std::nullopt},
        {"a newest file that is gone opens nothing", false, false, {"/gone", "/a"}, std::nullopt},
        {"no recent files", false, false, {}, std::nullopt},
    };
    // Only the newest entry is tried. With "/gone" in front, the existing "/a" is not opened in
    // its place.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(documentToReopen(c.launchNamedFile, c.unsaved, c.recent,
                                   [&](const std::string& path) { return existing.contains(path); }),
                  c.expected);
    }
}

TEST(RecentFilesTest, MenuEntriesNameTheFileAndItsFolder) {
    // The index counts from 0 and the shown number from 1. Only indexes 0 to 8 get a digit, so the
    // tenth entry has none.
    EXPECT_EQ(recentFileEntry(0, "/home/ana/plan.quillory.json"), "&1  plan.quillory.json \u2014 /home/ana");
    // A file directly under the root still shows "/" as its folder.
    EXPECT_EQ(recentFileEntry(8, "/top.quillory.json"), "&9  top.quillory.json \u2014 /");
    EXPECT_EQ(recentFileEntry(9, "/x/ten.quillory.json"), "ten.quillory.json \u2014 /x");
}

}  // namespace
}  // namespace quillory
