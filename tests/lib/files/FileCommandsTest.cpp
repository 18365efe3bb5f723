/*
 * Runs the file commands against a real file system: saving text and bytes, reading text back,
 * reporting size and modification time, and picking a path out of the program arguments. Tests on
 * the fixture arrange entries in a temporary folder, call a command, then look at the disk again
 * or compare the thrown message through errorOf. A text save goes through a sibling file ending in
 * .tmp that then replaces the target, so many checks look at both names. The expected messages
 * hold Linux error numbers, which pins the failing step as well as the wording.
 */
#include "files/FileCommands.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <vector>

#include "document/HostError.h"
#include "support/TempFolder.h"

namespace quillory {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// The HostError text thrown by `action`, or "(no error)".
std::string errorOf(const std::function<void()>& action) {
    try {
        // Just HostError is caught. An exception of another type leaves errorOf and GoogleTest
        // reports the test as failed.
        action();
    } catch (const HostError& error) {
        return error.what();
    }
    // Matches none of the expected messages, so a command that succeeds where it should fail shows
    // up as a failed comparison.
    return "(no error)";
}

// GoogleTest builds a new fixture object per test, so entries left by one test do not reach the
// next.
class FileCommandsTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps GoogleTest from running the test body, so no body works with
    // paths below a folder that could not be made.
    void SetUp() override { ASSERT_TRUE(temp.isValid()); }
    TempFolder temp;
};

// --- save_text_file -------------------------------------------------------

TEST_F(FileCommandsTest, SaveTextCreatesMissingFoldersAndWritesExactly) {
    // None of a, b and c exists yet, so the save has to create three levels before it can write.
    const std::string target = temp.file("a/b/c/plan.quillory.json");
    // \xC3\xA4 is one character in two UTF-8 bytes. Comparing the raw bytes afterwards shows that
    // neither the encoding nor the line ends were changed.
    files::saveTextFile(target, "{\n  \"x\": \"\xC3\xA4\"\n}\n");
    EXPECT_EQ(TempFolder::read(target), "{\n  \"x\": \"\xC3\xA4\"\n}\n");
}

TEST_F(FileCommandsTest, SaveTextReplacesExistingFileAndLeavesNoTemporaryFile) {
    const std::string target = temp.file("plan.quillory.json");
    // Both old files are longer than the 3 new bytes. A save that wrote over either without
    // truncating it would leave a tail of o or t behind.
    TempFolder::write(target, std::string(5000, 'o'));
    // A temporary file left by an interrupted earlier save is overwritten.
    TempFolder::write(target + ".tmp", std::string(9000, 't'));
    files::saveTextFile(target, "new");
    EXPECT_EQ(TempFolder::read(target), "new");
    EXPECT_FALSE(fs::exists(target + ".tmp"));
    // Counting the entries also catches a leftover under a name other than .tmp: the target alone
    // may remain.
    EXPECT_EQ(std::distance(fs::directory_iterator(temp.path()), fs::directory_iterator()), 1);
}

TEST_F(FileCommandsTest, SaveTextKeepsALeadingSpaceInTheName) {
    // The space belongs to the name. A save that trimmed its path would write spaced.json, which
    // the last check rules out.
    files::saveTextFile(temp.file(" spaced.json"), "x");
    EXPECT_EQ(TempFolder::read(temp.file(" spaced.json")), "x");
    EXPECT_FALSE(fs::exists(temp.file("spaced.json")));
}

// One way to make a save fail: arrange puts the obstacle into an empty folder, and saving to
// target must then throw exactly the expected text.
struct SaveFailureCase {
    const char* name;
    std::function<void(const TempFolder&)> arrange;
    std::string target;  // relative to the temporary folder
    std::string expected;
};

// The obstacle decides which step fails. blocker/plan.json needs a folder named blocker, but a
// file has that name: error 17. blocker/sub/plan.json needs a folder beneath that file: error 20.
// In the last row the temporary file can be written and the replacement fails, because a file
// cannot be renamed over a folder.
TEST_F(FileCommandsTest, SaveTextFailuresReportTheStepAndKeepTheTarget) {
    // The tests run as root, where permission bits do not stop a write; the
    // failures are provoked by putting the wrong kind of entry in the way.
    const SaveFailureCase cases[] = {
        {"regular file where a folder must be",
         [](const TempFolder& t) { TempFolder::write(t.file("blocker"), "file"); }, "blocker/plan.json",
         "Could not create folder: File exists (os error 17)"},
        {"regular file above a missing folder",
         [](const TempFolder& t) { TempFolder::write(t.file("blocker"), "file"); }, "blocker/sub/plan.json",
         "Could not create folder: Not a directory (os error 20)"},
        {"folder where the temporary file must be",
         [](const TempFolder& t) {
             // The old text gives this row a target to lose. The save stops at the temporary file,
             // so the text must still be there afterwards.
             TempFolder::write(t.file("plan.json"), "old");
             fs::create_directory(t.file("plan.json.tmp"));
         },
         "plan.json", "Could not write temporary file: Is a directory (os error 21)"},
        {"folder where the file must be",
         [](const TempFolder& t) { TempFolder::write(t.file("plan.json/inside"), "old"); }, "plan.json",
         "Could not atomically replace file: Is a directory (os error 21)"},
    };
    for (const SaveFailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows reuse the names blocker and plan.json for different kinds of entry. In a shared
        // folder, the plan.json file of the third row would stand in the way of the folder that
        // the fourth row needs.
        TempFolder folder;
        c.arrange(folder);
        const std::string target = folder.file(c.target);
        // Has to be asked before the save, to know whether there was old text to keep. A path
        // beneath the file blocker counts as not found and gives false instead of throwing.
        const bool existed = fs::is_regular_file(target);
        EXPECT_EQ(errorOf([&] { files::saveTextFile(target, "new"); }), c.expected);
        if (existed) {
            EXPECT_EQ(TempFolder::read(target), "old");
        }
    }
}

TEST_F(FileCommandsTest, FailedRenameKeepsTheTemporaryFile) {
    // A folder under the target's name lets the temporary file be completed and stops the last
    // step. The new text then survives in plan.json.tmp, so a failed replacement does not lose
    // what was being saved.
    fs::create_directories(temp.file("plan.json/inside"));
    EXPECT_EQ(errorOf([&] { files::saveTextFile(temp.file("plan.json"), "new"); }),
              "Could not atomically replace file: Is a directory (os error 21)");
    EXPECT_EQ(TempFolder::read(temp.file("plan.json.tmp")), "new");
    EXPECT_TRUE(fs::is_directory(temp.file("plan.json")));
}

// After the rename the target is the former temporary file, so mode and owner must be carried over
// to it. Otherwise it would have those of a newly created file. The 0444 row also shows that a
// read-only target can be replaced, since a rename needs write access to the folder and not to the
// file.
TEST_F(FileCommandsTest, SaveTextKeepsThePermissionsAndOwnerOfTheReplacedFile) {
    const struct {
        const char* name;
        mode_t mode;
        uid_t owner;
        gid_t group;
    } cases[] = {
        {"owner only", 0600, 0, 0},
        {"group readable", 0640, 0, 0},
        {"read-only for everyone", 0444, 0, 0},
        {"someone else's file", 0600, 4321, 8765},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string target = temp.file(std::string(c.name) + ".quillory.json");
        TempFolder::write(target, "old");
        ASSERT_EQ(::chown(target.c_str(), c.owner, c.group), 0);
        ASSERT_EQ(::chmod(target.c_str(), c.mode), 0);
        // A stale temporary file open to everyone must not lend its bits.
        TempFolder::write(target + ".tmp", "stale");
        // Set with chmod because the umask may cut down the mode at creation. If the save kept
        // this file's bits, the "owner only" target would end up as 0666 instead of 0600.
        ASSERT_EQ(::chmod((target + ".tmp").c_str(), 0666), 0);

        files::saveTextFile(target, "new");

        EXPECT_EQ(TempFolder::read(target), "new");
        struct stat info {};
        ASSERT_EQ(::stat(target.c_str(), &info), 0);
        // st_mode also holds the file type. The mask drops it and keeps the permission, set-id and
        // sticky bits: 0100600 for a regular file becomes 0600.
        EXPECT_EQ(info.st_mode & 07777, c.mode);
        if (::geteuid() == 0) {
            EXPECT_EQ(info.st_uid, c.owner);
            EXPECT_EQ(info.st_gid, c.group);
        }
    }
}

TEST_F(FileCommandsTest, SaveTextNeverWritesThroughALinkAtTheTemporaryName) {
    const std::string target = temp.file("plan.quillory.json");
    const std::string elsewhere = temp.file("elsewhere.txt");
    TempFolder::write(elsewhere, "keep me");
    // A plain open for writing would follow this link and truncate elsewhere.txt. The save has to
    // put a file of its own under the temporary name.
    fs::create_symlink(elsewhere, target + ".tmp");
    files::saveTextFile(target, "new");
    EXPECT_EQ(TempFolder::read(target), "new");
    EXPECT_EQ(TempFolder::read(elsewhere), "keep me");
}

TEST_F(FileCommandsTest, ReplacementInPiecesShowsOnlyAtItsCommit) {
    // Large enough that the pieces are handed to the disk before the commit.
    std::string content;
    // Twenty pieces of 2^19 bytes make 10 MiB. Each has its own letter, from a to t, so a lost,
    // repeated or swapped piece changes the compared text.
    for (int piece = 0; piece < 20; ++piece)
        content += std::string(std::size_t{1} << 19, static_cast<char>('a' + piece));
    for (const bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "committed" : "abandoned");
        const std::string target = temp.file(commit ? "out/committed.png" : "out/abandoned.png");
        TempFolder::write(target, "old");
        {
            // The surrounding braces end the replacement's life before the checks below. In the
            // abandoned run it is destroyed without a commit, which must remove the temporary file
            // and leave the old text alone.
            files::TextFileReplacement replacement(target);
            for (std::size_t at = 0; at < content.size(); at += std::size_t{1} << 19) {
                replacement.append(std::string_view(content).substr(at, std::size_t{1} << 19));
            }
            EXPECT_EQ(TempFolder::read(target), "old");
            if (commit) replacement.commit();
        }
        EXPECT_EQ(TempFolder::read(target), commit ? content : "old");
        EXPECT_FALSE(fs::exists(target + ".tmp"));
    }
}

// The temporary file stays in the target's own folder, since a rename cannot cross file systems.
// Doubled or trailing slashes and a trailing dot drop out, so a//b/ gives a/b.tmp. A path ending
// in .. has no file name, and the word file steps in: a/.. gives a/file.tmp.
TEST(TemporaryPathTest, NameAndFolder) {
    const struct {
        const char* path;
        const char* temporary;
    } cases[] = {
        {"plan.quillory.json", "plan.quillory.json.tmp"},
        {"/d/plan.quillory.json", "/d/plan.quillory.json.tmp"},
        {"/plan.json", "/plan.json.tmp"},
        {"a//b/", "a/b.tmp"},
        {"a/b/.", "a/b.tmp"},
        {"a/..", "a/file.tmp"},
        {"..", "file.tmp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(files::temporaryPathFor(c.path), c.temporary);
    }
}

// --- read_diagram_file ----------------------------------------------------

TEST_F(FileCommandsTest, ReadReturnsTheTextUnchanged) {
    // Starts with a UTF-8 byte order mark, ends in CRLF and is unfinished JSON. Getting it back
    // byte for byte shows that reading neither strips, converts nor parses.
    const std::string text = "\xEF\xBB\xBF{ \"not\": \"parsed\" \r\n";
    TempFolder::write(temp.file("plan.json"), text);
    EXPECT_EQ(files::readDiagramFile(temp.file("plan.json")), text);
    // An empty file is valid text and gives an empty string, not an error.
    TempFolder::write(temp.file("empty.json"), "");
    EXPECT_EQ(files::readDiagramFile(temp.file("empty.json")), "");
}

TEST_F(FileCommandsTest, ReadFailures) {
    // Four ways to break UTF-8: \xE9 opens a three-byte sequence but a quote follows; \xC0\xAF
    // spells a slash in two bytes instead of one; \xED\xA0\x80 encodes the surrogate U+D800;
    // \xE2\x82 ends one byte short.
    TempFolder::write(temp.file("latin1.json"), "{\"title\": \"Caf\xE9\"}");
    TempFolder::write(temp.file("overlong.json"), "\xC0\xAF");
    TempFolder::write(temp.file("surrogate.json"), "\xED\xA0\x80");
    TempFolder::write(temp.file("truncated.json"), "ok \xE2\x82");
    fs::create_directory(temp.file("folder"));
    const struct {
        std::string path;
        std::string error;
    } cases[] = {
        {temp.file("latin1.json"), "stream did not contain valid UTF-8"},
        {temp.file("overlong.json"), "stream did not contain valid UTF-8"},
        {temp.file("surrogate.json"), "stream did not contain valid UTF-8"},
        {temp.file("truncated.json"), "stream did not contain valid UTF-8"},
        {temp.file("missing.json"), "No such file or directory (os error 2)"},
        {temp.file("folder"), "Is a directory (os error 21)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(errorOf([&] { files::readDiagramFile(c.path); }), "Could not read " + c.path + ": " + c.error);
    }
}

TEST_F(FileCommandsTest, ReadRefusesWhatIsNotARegularFileAtOnce) {
    // Nobody writes into the pipe: a blocking open or read would hang here.
    const std::string pipe = temp.file("pipe.quillory.json");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // The devices would mislead a plain read in opposite ways: /dev/null looks like an empty file,
    // and /dev/zero has no end.
    const struct {
        std::string path;
        std::string error;
    } cases[] = {
        {pipe, "not a regular file"},
        {"/dev/null", "not a regular file"},
        {"/dev/zero", "not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(errorOf([&] { files::readDiagramFile(c.path); }), "Could not read " + c.path + ": " + c.error);
    }
}

TEST_F(FileCommandsTest, ReadNeverCreatesFolders) {
    // Saving creates missing parent folders; reading must not, or a mistyped path would leave
    // empty folders behind.
    const std::string path = temp.file("nothing/here.json");
    EXPECT_EQ(errorOf([&] { files::readDiagramFile(path); }),
              "Could not read " + path + ": No such file or directory (os error 2)");
    EXPECT_FALSE(fs::exists(temp.file("nothing")));
}

// --- save_binary_file -----------------------------------------------------

TEST_F(FileCommandsTest, SaveBinaryWritesExactlyTheBytes) {
    const std::string target = temp.file("img/out.png");
    TempFolder::write(target, std::string(100, 'x'));
    // 137 is 0x89 and the rest spell PNG, as in the string below. 0x89 cannot start a UTF-8
    // character, so the text check of readDiagramFile must not apply here.
    const std::vector<std::uint8_t> bytes{137, 80, 78, 71};
    files::saveBinaryFile(target, bytes);
    EXPECT_EQ(TempFolder::read(target), std::string("\x89PNG"));
    EXPECT_FALSE(fs::exists(target + ".tmp"));
}

TEST_F(FileCommandsTest, SaveBinaryFailures) {
    TempFolder::write(temp.file("blocker"), "file");
    fs::create_directory(temp.file("out.png"));
    const std::vector<std::uint8_t> bytes{1, 2, 3};
    EXPECT_EQ(errorOf([&] { files::saveBinaryFile(temp.file("blocker/out.png"), bytes); }),
              "Could not create folder: File exists (os error 17)");
    // Unlike a text save, the message names the target itself and no temporary file or replace
    // step.
    EXPECT_EQ(errorOf([&] { files::saveBinaryFile(temp.file("out.png"), bytes); }),
              "Could not write " + temp.file("out.png") + ": Is a directory (os error 21)");
}

// --- file_info ------------------------------------------------------------

void setModified(const std::string& path, std::int64_t seconds, long nanoseconds) {
    // utimensat takes the access time first and the modification time second; both get the same
    // instant. Negative seconds lie before the Unix epoch.
    const timespec times[2] = {{static_cast<time_t>(seconds), nanoseconds},
                               {static_cast<time_t>(seconds), nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << errno;
}

TEST_F(FileCommandsTest, FileInfoReportsSizeAndMillisecondsWithTheFractionDropped) {
    const std::string path = temp.file("plan.json");
    TempFolder::write(path, std::string(2048, 'x'));
    // Makes 1714555800123.987654 ms. Rounding would give a last digit of 4; dropping the fraction
    // gives 3.
    setModified(path, 1714555800, 123987654);
    EXPECT_EQ(files::fileInfo(path), (FileInfo{1714555800123, 2048}));
    EXPECT_EQ(toJson(files::fileInfo(path)).dump(), R"({"modifiedMs":1714555800123,"size":2048})");
}

TEST_F(FileCommandsTest, FileInfoFollowsLinks) {
    const std::string path = temp.file("plan.json");
    TempFolder::write(path, std::string(300, 'x'));
    setModified(path, 1000, 0);
    // The link's own size would be the length of the path it holds, and its own time the moment of
    // its creation. 300 bytes and 1000 s, which is 1000000 ms, can come from the file alone.
    fs::create_symlink(path, temp.file("link.json"));
    EXPECT_EQ(files::fileInfo(temp.file("link.json")), (FileInfo{1000000, 300}));
}

TEST_F(FileCommandsTest, FileInfoFailures) {
    const std::string old = temp.file("old.json");
    TempFolder::write(old, "x");
    // Ten seconds before the epoch. The command throws here instead of returning negative
    // milliseconds.
    setModified(old, -10, 0);
    EXPECT_EQ(errorOf([&] { files::fileInfo(old); }), "second time provided was later than self");
    EXPECT_EQ(errorOf([&] { files::fileInfo(temp.file("missing.json")); }), "No such file or directory (os error 2)");
    EXPECT_EQ(errorOf([&] { files::fileInfo("   "); }), "Path must be a non-empty, well-formed string");
    EXPECT_EQ(errorOf([&] { files::fileInfo("/"); }), "A filesystem root is not a valid diagram path");
}

TEST_F(FileCommandsTest, EveryPathCommandAppliesThePathRuleFirst) {
    const std::vector<std::uint8_t> bytes{1};
    const std::function<void(const std::string&)> commands[] = {
        [](const std::string& p) { files::readDiagramFile(p); },
        [](const std::string& p) { files::saveTextFile(p, "x"); },
        [&](const std::string& p) { files::saveBinaryFile(p, bytes); },
        [](const std::string& p) { files::fileInfo(p); },
    };
    for (const auto& command : commands) {
        EXPECT_EQ(errorOf([&] { command(""); }), "Path must be a non-empty, well-formed string");
        // The length is given because a string built from the bare literal would end at the NUL
        // and become the acceptable path a.
        EXPECT_EQ(errorOf([&] { command(std::string("a\0b", 3)); }), "Path must be a non-empty, well-formed string");
        // A lone backslash counts as a root, like the slash in FileInfoFailures, although Linux
        // would allow it as a file name.
        EXPECT_EQ(errorOf([&] { command("\\"); }), "A filesystem root is not a valid diagram path");
    }
}

// --- get_initial_path -----------------------------------------------------

TEST_F(FileCommandsTest, InitialPathIsTheFirstArgumentNamingARegularFile) {
    TempFolder::write(temp.file("notes.txt"), "x");
    TempFolder::write(temp.file("second.json"), "x");
    fs::create_directory(temp.file("work"));
    fs::create_symlink(temp.file("notes.txt"), temp.file("link.txt"));
    fs::create_symlink(temp.file("work"), temp.file("folder-link"));
    // Names an existing regular file on purpose: if the first entry were looked at, the "program
    // name only" row would return it.
    const std::string program = temp.file("notes.txt");  // the program name never counts
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        std::optional<std::string> expected;
    } cases[] = {
        {"flag, folder, file", {program, "--flag", temp.file("work"), temp.file("notes.txt")}, temp.file("notes.txt")},
        {"first file wins", {program, temp.file("second.json"), temp.file("notes.txt")}, temp.file("second.json")},
        {"link to a file", {program, temp.file("link.txt")}, temp.file("link.txt")},
        {"link to a folder", {program, temp.file("folder-link")}, std::nullopt},
        {"nothing existing", {program, "--flag", temp.file("missing.json"), ""}, std::nullopt},
        {"program name only", {program}, std::nullopt},
        {"no arguments at all", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Flags, folders, missing files and empty arguments are passed over. A link is judged by
        // what it points to but returned under its own name.
        EXPECT_EQ(files::initialPathFromArguments(c.arguments), c.expected);
    }
}

TEST_F(FileCommandsTest, InitialPathIsReturnedAsWrittenNotMadeAbsolute) {
    TempFolder::write(temp.file("rel.json"), "x");
    const fs::path previous = fs::current_path();
    // The current folder belongs to the whole process. It is put back right after the call, before
    // the temporary folder goes away, so later tests do not start in a removed folder.
    fs::current_path(temp.path());
    const std::vector<std::string> arguments{"quillory", "./rel.json"};
    const auto result = files::initialPathFromArguments(arguments);
    fs::current_path(previous);
    EXPECT_EQ(result, "./rel.json");
}

}  // namespace
}  // namespace quillory
