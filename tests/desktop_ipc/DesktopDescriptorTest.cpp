/*
 * Exercises the small JSON file through which a running desktop app tells local clients its port,
 * token and process ID. The tests cover where the file lives, its exact text, how it is written
 * with owner-only permissions, which records the reader accepts and when the file may be removed.
 * The start time text and the access token helpers are checked at the end. File tests work in a
 * temporary folder of their own, and those that depend on the location set the environment
 * variables first.
 */
#include "desktop_ipc/DesktopDescriptor.h"

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/TempFolder.h"

namespace quillory {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::TempFolder;

// Reads in binary so the comparison is byte for byte. A file that cannot be opened gives an empty
// string, not an error.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The stream is a temporary, so it is flushed and closed when the statement ends and the text is
// on file before the next step. Existing content is replaced; parent folders must already exist.
void writeText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The mask drops the file type bits, leaving values such as 0600. A failed stat is reported but
// does not stop the test; the zeroed struct then gives 0.
mode_t permissionBits(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 0777;
}

// The process ID defaults to this process, which the removal test relies on. The token is fixed at
// 32 + 32 = 64 characters so that the written text is predictable.
DesktopDescriptor sampleDescriptor(std::uint32_t pid = static_cast<std::uint32_t>(::getpid())) {
    DesktopDescriptor descriptor;
    descriptor.channel = "production";
    descriptor.port = 49152;
    descriptor.token = std::string(32, 'a') + std::string(32, '0');
    descriptor.pid = pid;
    descriptor.startedAt = "1765800000123";
    return descriptor;
}

TEST(DesktopDescriptorTest, LocatesTheFileByChannelAndEnvironment) {
    // An absent localAppData stands for an unset variable, an empty string for one that is set but
    // empty; both lead to the temporary folder.
    struct PathCase {
        const char* name;
        std::optional<std::string> localAppData;
        const char* appIdentifier;
        fs::path expected;
    };
    const std::vector<PathCase> cases = {
        {"production under LOCALAPPDATA", "/home/u/AppData/Local", "com.quillory.desktop",
         "/home/u/AppData/Local/Quillory/ipc.json"},
        {"development under LOCALAPPDATA", "/home/u/AppData/Local", "com.quillory.desktop.dev",
         "/home/u/AppData/Local/Quillory Dev/ipc.json"},
        {"unset falls back to the temporary folder", std::nullopt, "com.quillory.desktop",
         "/var/tmp-q/Quillory/ipc.json"},
        {"empty counts as unset", "", "com.quillory.desktop.dev", "/var/tmp-q/Quillory Dev/ipc.json"},
    };
    // The temporary folder must exist for the standard library to use it.
    TempFolder temp;
    const fs::path tmpdir = temp.path() / "var-tmp";
    fs::create_directories(tmpdir);
    ScopedEnv tmp("TMPDIR", tmpdir.string());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv env("LOCALAPPDATA", c.localAppData);
        fs::path expected = c.expected;
        // "/var/tmp-q" is a placeholder, since the real folder is known only at run time.
        // "/var/tmp-q/Quillory/ipc.json" becomes "Quillory/ipc.json" relative to it and is then
        // put under tmpdir.
        if (expected.string().starts_with("/var/tmp-q")) expected = tmpdir / expected.lexically_relative("/var/tmp-q");
        EXPECT_EQ(desktopDescriptorPath(c.appIdentifier), expected);
    }
    EXPECT_EQ(channelForAppIdentifier("com.quillory.desktop"), "production");
    EXPECT_EQ(channelForAppIdentifier("com.quillory.desktop.dev"), "development");
    // ".devtools" starts with the same letters as ".dev", so looking for ".dev" anywhere in the
    // identifier would give the wrong channel.
    EXPECT_EQ(channelForAppIdentifier("com.quillory.devtools"), "production");
}

TEST(DesktopDescriptorTest, TextIsIndentedWithMembersInOrderAndNoFinalLineFeed) {
    DesktopDescriptor descriptor = sampleDescriptor(4242);
    const std::string expected =
        "{\n"
        "  \"protocolVersion\": 1,\n"
        "  \"channel\": \"production\",\n"
        "  \"host\": \"127.0.0.1\",\n"
        "  \"port\": 49152,\n"
        "  \"token\": \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa00000000000000000000000000000000\",\n"
        "  \"pid\": 4242,\n"
        "  \"startedAt\": \"1765800000123\"\n"
        "}";
    // Compared as literal text, so member order, the two-space indent and the missing final line
    // feed are all fixed. Parsing the same text must give the descriptor back.
    EXPECT_EQ(descriptorText(descriptor), expected);
    EXPECT_EQ(parseDesktopDescriptor(expected), descriptor);
}

TEST(DesktopDescriptorTest, WritesAtomicallyAndOwnerOnly) {
    TempFolder temp;
    const fs::path path = temp.path() / "Local" / "Quillory" / "ipc.json";
    // Neither "Local" nor "Quillory" exists yet, so the write has to create them. An empty result
    // means success; otherwise it holds the failure text.
    ASSERT_EQ(writeDesktopDescriptor(path, sampleDescriptor()), std::nullopt);
    EXPECT_EQ(readText(path), descriptorText(sampleDescriptor()));
    EXPECT_EQ(permissionBits(path), 0600);
    EXPECT_EQ(permissionBits(path.parent_path()), 0700);
    EXPECT_FALSE(fs::exists(path.parent_path() / "ipc.json.tmp"));

    // A stale descriptor and a leftover temporary file (readable by others)
    // are both replaced.
    DesktopDescriptor next = sampleDescriptor();
    next.port = 50000;
    writeText(path.parent_path() / "ipc.json.tmp", "leftover");
    // If the writer reused this file as it stands, mode 0644 would carry over to the descriptor.
    // The 0600 check below catches that.
    fs::permissions(path.parent_path() / "ipc.json.tmp", fs::perms(0644));
    ASSERT_EQ(writeDesktopDescriptor(path, next), std::nullopt);
    EXPECT_EQ(readDesktopDescriptor(path), next);
    EXPECT_EQ(permissionBits(path), 0600);
    EXPECT_FALSE(fs::exists(path.parent_path() / "ipc.json.tmp"));
}

TEST(DesktopDescriptorTest, TightensItsOwnFolderAndRefusesAForeignOne) {
    TempFolder temp;
    const fs::path own = temp.path() / "own" / "Quillory";
    fs::create_directories(own);
    // The folder exists beforehand with wider access, so this covers the case where creating it
    // has nothing to do and its mode must still be narrowed to 0700.
    fs::permissions(own, fs::perms(0755));
    ASSERT_EQ(writeDesktopDescriptor(own / "ipc.json", sampleDescriptor()), std::nullopt);
    EXPECT_EQ(permissionBits(own), 0700);

    // Skipping here and not at the top lets the first half run for every user; only the chown
    // below needs root.
    if (::geteuid() != 0) GTEST_SKIP() << "giving a folder to another user needs root";
    const fs::path foreign = temp.path() / "foreign" / "Quillory";
    fs::create_directories(foreign);
    ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
    const auto failure = writeDesktopDescriptor(foreign / "ipc.json", sampleDescriptor());
    ASSERT_TRUE(failure);
    EXPECT_EQ(*failure, "Descriptor folder is owned by another user: " + foreign.string());
    // A refused folder must be left untouched, so neither the descriptor nor its temporary file
    // may appear in it.
    EXPECT_FALSE(fs::exists(foreign / "ipc.json"));
    EXPECT_FALSE(fs::exists(foreign / "ipc.json.tmp"));
}

TEST(DesktopDescriptorTest, ReportsTheSystemErrorWhenTheFolderCannotBeMade) {
    TempFolder temp;
    // A plain file stands where a folder is needed, so creating the path fails whatever the user's
    // rights.
    writeText(temp.path() / "plain-file", "x");
    const auto failure =
        writeDesktopDescriptor(temp.path() / "plain-file" / "Quillory" / "ipc.json", sampleDescriptor());
    ASSERT_TRUE(failure);
    EXPECT_NE(failure->find("(os error 20)"), std::string::npos) << *failure;
}

TEST(DesktopDescriptorTest, ReadsOnlyRecordsWithinTheDeclaredLimits) {
    const Json good = descriptorToJson(sampleDescriptor(7));
    struct ParseCase {
        const char* name;
        std::string text;
        bool valid;
    };
    // Changes one member of a valid record, so a rejected case can be put down to that member
    // alone.
    auto with = [&](const char* member, Json value) {
        Json copy = good;
        copy[member] = std::move(value);
        return copy.dump();
    };
    auto without = [&](const char* member) {
        Json copy = good;
        copy.erase(member);
        return copy.dump();
    };
    // The cases sit at the edges of the ranges: port 65535 passes while 0 and 65536 fail, and a
    // token of 32 characters passes while 31 and 257 fail. A number given as text is refused, not
    // converted.
    const std::vector<ParseCase> cases = {
        {"the written form", good.dump(), true},
        {"port 65535", with("port", 65535), true},
        {"port 0", with("port", 0), false},
        {"port 65536", with("port", 65536), false},
        {"pid 0", with("pid", 0), false},
        {"pid as text", with("pid", "7"), false},
        {"token of 32 characters", with("token", std::string(32, 'x')), true},
        {"token of 31 characters", with("token", std::string(31, 'x')), false},
        {"token of 257 characters", with("token", std::string(257, 'x')), false},
        {"empty startedAt", with("startedAt", ""), false},
        {"missing channel", without("channel"), false},
        {"not JSON", "{", false},
        {"not an object", "[]", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parseDesktopDescriptor(c.text).has_value(), c.valid);
    }
}

TEST(DesktopDescriptorTest, RemovesOnlyThisProcesssDescriptor) {
    struct RemoveCase {
        const char* name;
        std::optional<std::string> content;  // nothing: no file at all
        bool removed;
    };
    // The owner is recognised by process ID, so adding 1 to our own is enough to make the
    // descriptor someone else's. Content that cannot be read as a descriptor stays in place as
    // well.
    const std::vector<RemoveCase> cases = {
        {"this process's descriptor", descriptorText(sampleDescriptor()), true},
        {"another process's descriptor", descriptorText(sampleDescriptor(static_cast<std::uint32_t>(::getpid()) + 1)),
         false},
        {"not a descriptor", std::string("{\"pid\": 1}"), false},
        {"garbage", std::string("\x01\x02"), false},
        {"missing file", std::nullopt, false},
    };
    TempFolder temp;
    ScopedEnv env("LOCALAPPDATA", temp.path().string());
    const fs::path path = desktopDescriptorPath("com.quillory.desktop");
    fs::create_directories(path.parent_path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left, otherwise the missing file case would start with a
        // file.
        fs::remove(path);
        if (c.content) writeText(path, *c.content);
        removeDesktopDescriptor("com.quillory.desktop");
        // The file should remain if it was written and not due for removal. With no file both
        // sides are false, so the call must also cope with finding nothing.
        EXPECT_EQ(fs::exists(path), c.content.has_value() && !c.removed);
    }
}

TEST(DesktopDescriptorTest, StartedAtIsWholeMillisecondsOrZeroBefore1970) {
    EXPECT_EQ(startedAtText(1765800000123), "1765800000123");
    EXPECT_EQ(startedAtText(1), "1");
    EXPECT_EQ(startedAtText(0), "0");
    // A time before the epoch is clamped to "0", so the text never carries a minus sign.
    EXPECT_EQ(startedAtText(-5000), "0");
}

TEST(DesktopDescriptorTest, TokensAreFreshLowercaseHex) {
    std::set<std::string> seen;
    for (int i = 0; i < 16; ++i) {
        const std::string token = makeAccessToken();
        ASSERT_EQ(token.size(), 64u);
        EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos) << token;
        seen.insert(token);
    }
    // The set drops duplicates, so a size of 16 proves that all 16 tokens differ.
    EXPECT_EQ(seen.size(), 16u);
}

TEST(DesktopDescriptorTest, TokenComparisonIsExact) {
    const std::string token = "abcdef0123456789abcdef0123456789";
    struct CompareCase {
        const char* name;
        std::string given;
        bool equal;
    };
    // Each wrong value is a near miss. The token ends in "9", so 31 characters plus "8" differ in
    // the last byte only; the shorter and longer values match over their common length and must
    // fail on length.
    const std::vector<CompareCase> cases = {
        {"same", token, true},
        {"upper case", "ABCDEF0123456789abcdef0123456789", false},
        {"last byte differs", token.substr(0, 31) + "8", false},
        {"prefix", token.substr(0, 31), false},
        {"longer", token + "0", false},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tokensEqual(token, c.given), c.equal);
    }
}

}  // namespace
}  // namespace quillory
