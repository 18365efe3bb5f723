/*
 * Writes recovery copies to disk, reads them back and checks what is refused. The round trip goes
 * through real files, because the modes and the leftover temporary file matter as much as the
 * content. The refusals work on text alone: one good copy is spoiled in one way per case and
 * handed to parseRecoveryText. The last test compares only times, so the file it names need not
 * exist.
 */
#include "recovery/RecoveryFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <vector>

#include "document/DocumentFactory.h"
#include "document/DocumentJson.h"
#include "operations/OperationBatch.h"
#include "support/TempFolder.h"

namespace quillory {
namespace {

using testing::TempFolder;

// Made by a real batch, in which the node has to be added before it can be moved. The 10.1 has no
// exact binary form, so equality after a round trip also shows that numbers are written with
// enough digits.
Document sample() {
    Document document = newDocument({.title = "Plan"});
    const Json batch = Json::array({{{"type", "addNode"}, {"node", {{"id", "a"}, {"label", "Payments API"}}}},
                                    {{"type", "moveNode"}, {"nodeId", "a"}, {"position", {{"x", 10.1}, {"y", -3}}}}});
    return applyOperationBatch(document, batch).document;
}

// Only the permission bits, without the file type that st_mode also holds. If stat fails, the
// expectation records it and the zeroed info gives 0.
mode_t modeOf(const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return info.st_mode & 0777;
}

TEST(RecoveryFileTest, ACopyReadsBackExactlyWithOrWithoutAPath) {
    TempFolder temp;
    const std::filesystem::path file = temp.path() / "Quillory" / "recovery.json";
    // Both rounds write the same file, so the second also shows that a copy replaces the one
    // before it and that the old path does not linger in an untitled copy.
    for (const std::optional<std::string>& path :
         {std::optional<std::string>("/work/plan.quillory.json"), std::optional<std::string>()}) {
        SCOPED_TRACE(path.value_or("untitled"));
        const RecoveryCopy copy{sample(), path, 1767225600123};
        writeRecoveryFile(file, copy);
        const auto read = readRecoveryFile(file);
        ASSERT_TRUE(read);
        EXPECT_EQ(toJson(read->document), toJson(copy.document));
        EXPECT_EQ(read->path, path);
        EXPECT_EQ(read->savedAtMs, copy.savedAtMs);
        // Owner-only, in an owner-only folder, with no temporary file left.
        EXPECT_EQ(modeOf(file), 0600u);
        EXPECT_EQ(modeOf(file.parent_path()), 0700u);
        EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));
    }
    removeRecoveryFile(file);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(readRecoveryFile(file));
    // Removing what is already gone must be harmless, so callers need not check first.
    removeRecoveryFile(file);
}

TEST(RecoveryFileTest, TextThatIsNoCopyIsNotOffered) {
    const std::string good = recoveryText({sample(), std::nullopt, 5});
    // The base has to parse; otherwise the cases below could be refused for some reason other than
    // the one they name.
    ASSERT_TRUE(parseRecoveryText(good));
    Json invalidDocument = Json::parse(good);
    // Still well-formed JSON, so this is refused only if the document itself is validated and not
    // just the shape around it.
    invalidDocument["document"]["nodes"][0]["id"] = "";
    Json otherFormat = Json::parse(good);
    otherFormat["format"] = "something-else";
    Json laterVersion = Json::parse(good);
    laterVersion["version"] = 2;
    Json noTime = Json::parse(good);
    noTime.erase("savedAt");
    Json numberPath = Json::parse(good);
    numberPath["path"] = 3;
    struct Case {
        const char* name;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"empty", ""},
        {"cut short", good.substr(0, good.size() / 2)},
        {"not an object", "[1]"},
        {"invalid document", invalidDocument.dump()},
        {"other format", otherFormat.dump()},
        {"later version", laterVersion.dump()},
        {"no time", noTime.dump()},
        {"path not text", numberPath.dump()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(parseRecoveryText(c.text));
    }
}

TEST(RecoveryFileTest, ACopyIsOfferedUnlessItsFileChangedAfterIt) {
    const RecoveryCopy titled{sample(), std::string("/work/plan.quillory.json"), 2000};
    const RecoveryCopy untitled{sample(), std::nullopt, 2000};
    // A tie goes to the copy: saved at 2000 it is offered against a file time of 2000, but not
    // against 2001. Without a file time nothing can be newer than the copy, so it is offered.
    EXPECT_TRUE(recoveryIsNewerThanItsFile(titled, 1999));
    EXPECT_TRUE(recoveryIsNewerThanItsFile(titled, 2000));
    EXPECT_FALSE(recoveryIsNewerThanItsFile(titled, 2001));
    EXPECT_TRUE(recoveryIsNewerThanItsFile(titled, std::nullopt));
    EXPECT_TRUE(recoveryIsNewerThanItsFile(untitled, std::nullopt));
}

}  // namespace
}  // namespace quillory
