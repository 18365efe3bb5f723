/*
 * Checks two decisions behind launching the editor: which environment it gets and which executable
 * is chosen. Both tests walk a table of cases, with a trace naming the case that fails. The
 * environment cases pass a null-terminated array and compare the whole returned list, while the
 * layout cases build real files in a new temporary folder and search from the path of the
 * launching program.
 */
#include "EditorLauncher.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace quillory {
namespace {

namespace fs = std::filesystem;

struct EnvironmentCase {
    const char* name;
    std::vector<std::string> given;
    bool offscreenAdded;
};

TEST(EditorLauncher, ChoosesTheOffscreenPlatformOnlyWithoutADisplay) {
    const std::vector<EnvironmentCase> cases = {
        {"no display", {"HOME=/home/a", "PATH=/usr/bin"}, true},           {"an X display", {"DISPLAY=:0"}, false},
        {"a Wayland display", {"WAYLAND_DISPLAY=wayland-0"}, false},       {"an empty DISPLAY", {"DISPLAY="}, true},
        {"a platform chosen already", {"QT_QPA_PLATFORM=minimal"}, false}, {"a look-alike name", {"DISPLAYS=:0"}, true},
    };
    for (const EnvironmentCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The array holds mutable char pointers into these strings, so they must stay alive and
        // unchanged in length until the call returns.
        std::vector<std::string> copy = c.given;
        std::vector<char*> entries;
        for (std::string& entry : copy) entries.push_back(entry.data());
        // The null pointer marks the end of the array, as in a process's own environ.
        entries.push_back(nullptr);
        std::vector<std::string> expected = c.given;
        // The given entries must come back unchanged and in order, with the addition last:
        // {"DISPLAY="} becomes {"DISPLAY=", "QT_QPA_PLATFORM=offscreen"}.
        if (c.offscreenAdded) expected.emplace_back("QT_QPA_PLATFORM=offscreen");
        EXPECT_EQ(editorEnvironment(entries.data()), expected);
    }
}

void makeExecutable(const fs::path& path, bool executable = true) {
    fs::create_directories(path.parent_path());
    // A newly written file has no execute bit, so the mode is set explicitly; 0644 gives the file
    // that exists but must not be chosen.
    std::ofstream(path) << "#!/bin/sh\n";
    ::chmod(path.c_str(), executable ? 0755 : 0644);
}

struct LayoutCase {
    const char* name;
    std::vector<std::pair<const char*, bool>> files;  // relative path, executable
    const char* self;
    const char* expected;  // relative path, or nullptr
};

TEST(EditorLauncher, FindsTheEditorInTheInstallAndBuildLayouts) {
    // In the build tree case the search starts in build/release/tools/quillory-mcp and has to
    // reach build/release/src/main, two folders up and down another branch. The case after it puts
    // an editor in both places to fix their order.
    const std::vector<LayoutCase> cases = {
        {"installed side by side",
         {{"bin/quillory", true}, {"bin/quillory-mcp", true}},
         "bin/quillory-mcp",
         "bin/quillory"},
        {"build tree",
         {{"build/release/src/main/quillory", true}, {"build/release/tools/quillory-mcp/quillory-mcp", true}},
         "build/release/tools/quillory-mcp/quillory-mcp",
         "build/release/src/main/quillory"},
        {"side by side wins over the build tree",
         {{"t/quillory-mcp/quillory", true}, {"src/main/quillory", true}, {"t/quillory-mcp/quillory-mcp", true}},
         "t/quillory-mcp/quillory-mcp",
         "t/quillory-mcp/quillory"},
        {"not executable", {{"bin/quillory", false}, {"bin/quillory-mcp", true}}, "bin/quillory-mcp", nullptr},
        {"nowhere", {{"bin/quillory-mcp", true}}, "bin/quillory-mcp", nullptr},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        // mkdtemp replaces the X's in place, so afterwards the string holds the real folder's
        // path.
        std::string pattern = (fs::temp_directory_path() / "quillory-launch-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        const fs::path root = pattern;
        for (const auto& [file, executable] : c.files) makeExecutable(root / file, executable);
        const auto found = findEditorExecutable(root / c.self);
        if (c.expected == nullptr) {
            EXPECT_FALSE(found.has_value()) << found->string();
        } else {
            ASSERT_TRUE(found.has_value());
            // The comparison is textual, so the result must already be free of ".." steps.
            EXPECT_EQ(*found, (root / c.expected).lexically_normal());
        }
        fs::remove_all(root);
    }
}

}  // namespace
}  // namespace quillory
