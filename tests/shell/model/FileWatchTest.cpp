/*
 * Checks how the shell tells a change made to the open file by another program from its own
 * writes. fileToWatch picks the path to query, or none; decideFileWatch then weighs the answer
 * against the store's last saved time and the time and size seen earlier, and returns an action, a
 * time to store and the next state. A parameterised table covers single decisions. The WatchedFile
 * fixture feeds each returned state into the next check, so it covers sequences such as a failed
 * reload followed by a good one.
 */
#include "shell/model/FileWatch.h"

#include <gtest/gtest.h>

#include <ostream>

namespace quillory {

// Googletest finds this by argument-dependent lookup, so it stands in the namespace of
// WatchDecision and not in the unnamed namespace below.
void PrintTo(const WatchDecision& d, std::ostream* os) {
    // Indexed by the integer value of the action, so the names must follow the order of the
    // WatchAction enumerators, and a new enumerator needs its name here or the index runs past the
    // end.
    static constexpr const char* kActions[] = {"Skip", "Record", "Conflict", "Reload"};
    *os << kActions[static_cast<int>(d.action)]
        << " lastSaved=" << (d.lastSavedModifiedMs ? std::to_string(*d.lastSavedModifiedMs) : "none")
        << " watchPath=" << d.state.path.value_or("none");
    if (d.state.seen) *os << " seen={" << d.state.seen->modifiedMs << "," << d.state.seen->size << "}";
}

namespace {

const std::string kPath = "/home/ann/plan.quillory.json";

// The two flags are busy and dirty, in that order, so this store is idle with nothing unsaved. The
// default time 1000 is what the table rows compare the file's time with; std::nullopt stands for a
// store that has noted no time yet.
WatchedStore cleanStore(std::optional<std::int64_t> lastSaved = 1000) {
    return WatchedStore{kPath, false, false, lastSaved};
}
// Differs from cleanStore only in the dirty flag, which turns the same outside change from a
// reload into a conflict.
WatchedStore dirtyStore(std::optional<std::int64_t> lastSaved = 1000) {
    return WatchedStore{kPath, false, true, lastSaved};
}
// The state an earlier check left behind. The path belongs to it because a size is a baseline only
// for the file it was read from.
FileWatchState seen(std::int64_t modifiedMs, std::int64_t size, std::string path = kPath) {
    return FileWatchState{std::move(path), FileInfo{modifiedMs, size}};
}

TEST(FileWatchTest, QueriesOnlyAnOpenFileWhileNothingWritesIt) {
    const struct {
        const char* name;
        WatchedStore store;
        bool saving;
        std::optional<std::string> expected;
    } cases[] = {
        {"OpenFile", cleanStore(), false, kPath},
        {"DirtyOpenFile", dirtyStore(), false, kPath},
        {"NewDocumentWithoutPath", WatchedStore{std::nullopt, false, false, std::nullopt}, false, std::nullopt},
        {"SaveFromTheShellUnderWay", cleanStore(), true, std::nullopt},
        // The store's queue writes for agents and saves: its own writes are
        // not outside changes.
        {"StoreBusy", WatchedStore{kPath, true, false, 1000}, false, std::nullopt},
    };
    // Either flag alone stops the query: one row sets only the saving argument, another only the
    // store's busy flag. Unsaved edits do not stop it, since a dirty document must still learn of
    // a conflict.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fileToWatch(c.store, c.saving), c.expected);
    }
}

// The five arguments of one decideFileWatch call and the complete result expected from it.
struct DecisionCase {
    const char* name;
    FileWatchState state;
    WatchedStore store;
    bool saving;
    // The path the query was made for. It can differ from the store's path when another file was
    // opened before the answer came, and the answer is then dropped.
    std::string queriedPath;
    // Holds either the file's time and size or an error text.
    FileInfoAnswer answer;
    WatchDecision expected;
};

// Without this overload googletest would print a failing parameter as raw bytes.
void PrintTo(const DecisionCase& c, std::ostream* os) { *os << c.name; }

class FileWatchDecisionTest : public ::testing::TestWithParam<DecisionCase> {};

TEST_P(FileWatchDecisionTest, Decides) {
    const DecisionCase& c = GetParam();
    EXPECT_EQ(decideFileWatch(c.state, c.store, c.saving, c.queriedPath, c.answer), c.expected);
}

// Record and Conflict take the answer's time and size into the state, so the same change is not
// reported twice. Skip and Reload return no time and the old state, so a change that could not be
// opened is found again. Any other time counts as a change, even the older 500 against 1000. Sizes
// count only if the seen time equals the last saved time: seen (400, 50) against (1000, 60) is a
// Record, seen (1000, 60) against (1000, 75) a Reload.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileWatchDecisionTest,
    ::testing::Values(
        // Failures and stale answers change nothing.
        DecisionCase{"QueryFailed", seen(1000, 50), cleanStore(), false, kPath,
                     std::string("No such file or directory (os error 2)"),
                     WatchDecision{WatchAction::Skip, std::nullopt, seen(1000, 50)}},
        DecisionCase{"AnotherFileOpenedMeanwhile", seen(1000, 50),
                     WatchedStore{"/tmp/other.quillory.json", false, false, 3000}, false, kPath, FileInfo{2000, 60},
                     WatchDecision{WatchAction::Skip, std::nullopt, seen(1000, 50)}},
        DecisionCase{"SaveStartedMeanwhile", seen(1000, 50), cleanStore(), true, kPath, FileInfo{2000, 60},
                     WatchDecision{WatchAction::Skip, std::nullopt, seen(1000, 50)}},
        DecisionCase{"StoreBecameBusyMeanwhile", seen(1000, 50), WatchedStore{kPath, true, false, 1000}, false, kPath,
                     FileInfo{2000, 60}, WatchDecision{WatchAction::Skip, std::nullopt, seen(1000, 50)}},
        // No outside change: the time and size are noted.
        DecisionCase{"NoTimeYetRecordsWithoutComparing", FileWatchState{}, cleanStore(std::nullopt), false, kPath,
                     FileInfo{2000, 60}, WatchDecision{WatchAction::Record, 2000, seen(2000, 60)}},
        DecisionCase{"NoTimeYetOnDirtyDocumentRecords", FileWatchState{}, dirtyStore(std::nullopt), false, kPath,
                     FileInfo{2000, 60}, WatchDecision{WatchAction::Record, 2000, seen(2000, 60)}},
        DecisionCase{"SameTimeFirstLookSetsTheSize", FileWatchState{}, cleanStore(), false, kPath, FileInfo{1000, 60},
                     WatchDecision{WatchAction::Record, 1000, seen(1000, 60)}},
        DecisionCase{"SameTimeAndSize", seen(1000, 60), cleanStore(), false, kPath, FileInfo{1000, 60},
                     WatchDecision{WatchAction::Record, 1000, seen(1000, 60)}},
        // A size seen for another file, or at a time before the store's own
        // save, is no baseline.
        DecisionCase{"SizeOfAnotherFileIsNotCompared", seen(1000, 50, "/tmp/old.quillory.json"), cleanStore(), false,
                     kPath, FileInfo{1000, 60}, WatchDecision{WatchAction::Record, 1000, seen(1000, 60)}},
        DecisionCase{"SizeBeforeTheStoresSaveIsNotCompared", seen(400, 50), cleanStore(), false, kPath,
                     FileInfo{1000, 60}, WatchDecision{WatchAction::Record, 1000, seen(1000, 60)}},
        // Outside changes.
        DecisionCase{"NewTimeOnCleanDocumentReloads", seen(1000, 60), cleanStore(), false, kPath, FileInfo{2000, 60},
                     WatchDecision{WatchAction::Reload, std::nullopt, seen(1000, 60)}},
        DecisionCase{"OlderTimeOnCleanDocumentReloads", seen(1000, 60), cleanStore(), false, kPath, FileInfo{500, 60},
                     WatchDecision{WatchAction::Reload, std::nullopt, seen(1000, 60)}},
        DecisionCase{"NewSizeAtSameTimeOnCleanDocumentReloads", seen(1000, 60), cleanStore(), false, kPath,
                     FileInfo{1000, 75}, WatchDecision{WatchAction::Reload, std::nullopt, seen(1000, 60)}},
        DecisionCase{"NewTimeOnDirtyDocumentRaisesConflict", seen(1000, 60), dirtyStore(), false, kPath,
                     FileInfo{2000, 60}, WatchDecision{WatchAction::Conflict, 2000, seen(2000, 60)}},
        DecisionCase{"NewSizeAtSameTimeOnDirtyDocumentRaisesConflict", seen(1000, 60), dirtyStore(), false, kPath,
                     FileInfo{1000, 75}, WatchDecision{WatchAction::Conflict, 1000, seen(1000, 75)}}),
    [](const ::testing::TestParamInfo<DecisionCase>& info) { return std::string(info.param.name); });

// The shell's side of the watch, as the editor wires it: the store's flags,
// the file on disk and what the open flow does, driven one check at a time.
class WatchedFile : public ::testing::Test {
protected:
    // Runs one whole check and applies its result to the fixture. The answer is there at once, so
    // store and path cannot change between query and decision; the table above covers those cases.
    WatchAction tick() {
        const std::optional<std::string> path = fileToWatch(store, saving);
        if (!path) return WatchAction::Skip;
        const WatchDecision decision = decideFileWatch(watch, store, saving, *path, disk);
        // Taken over before the reload branch, because storeTaskStarted works on this state there.
        watch = decision.state;
        // No value means that the old time stays. Clearing it on a Skip or Reload would lose the
        // time that the next check compares with.
        if (decision.lastSavedModifiedMs) store.lastSavedModifiedMs = decision.lastSavedModifiedMs;
        if (decision.action == WatchAction::Conflict) conflict = true;
        if (decision.action == WatchAction::Reload) {
            ++reloadAttempts;
            // Null while disk holds an error text; such a file cannot be reopened.
            const FileInfo* info = std::get_if<FileInfo>(&disk);
            // The open is a queued task of the store.
            watch = storeTaskStarted(watch);
            // A failed reload leaves the store's time untouched, so the next tick sees the same
            // difference and tries again.
            if (reloadWorks && info != nullptr) {
                // A successful open clears the flags and notes the file's time.
                store.dirty = false;
                store.lastSavedModifiedMs = info->modifiedMs;
                conflict = false;
            }
        }
        return decision.action;
    }

    // The store writes the file itself (a save or an agent's change): busy
    // while it writes, then it notes the new time. A quick write may fall
    // between two checks.
    void storeWrites(FileInfo written, bool checkWhileWriting) {
        // Must come before the write is visible, so that the size seen earlier stops being a
        // baseline. Otherwise a write from size 70 to 85 within time 3000 would pass for an
        // outside change.
        watch = storeTaskStarted(watch);
        store.busy = true;
        disk = written;
        if (checkWhileWriting) {
            // The disk already shows the new time while the store still holds the old one; only
            // the busy flag keeps this check quiet.
            EXPECT_EQ(tick(), WatchAction::Skip);
        }
        // No check may run between clearing the flag and noting the new time, or the store's own
        // write would look foreign.
        store.busy = false;
        store.dirty = false;
        store.lastSavedModifiedMs = written.modifiedMs;
    }

    WatchedStore store{kPath, false, false, 1000};
    // Starts without a seen size, so the first tick of a test sets the baseline (1000, 60).
    FileWatchState watch;
    bool saving = false;
    FileInfoAnswer disk = FileInfo{1000, 60};
    // Raised by tick and lowered by a successful reload or by the test, acting as the user.
    bool conflict = false;
    bool reloadWorks = true;
    int reloadAttempts = 0;
};

TEST_F(WatchedFile, ReloadsAnOutsideChangeOnce) {
    EXPECT_EQ(tick(), WatchAction::Record);
    disk = FileInfo{2000, 80};
    EXPECT_EQ(tick(), WatchAction::Reload);
    // The reload noted time 2000, so this check only records size 80, and the next one compares
    // with it.
    EXPECT_EQ(tick(), WatchAction::Record);
    EXPECT_EQ(tick(), WatchAction::Record);
    EXPECT_EQ(reloadAttempts, 1);
}

TEST_F(WatchedFile, KeepLocalHidesTheConflictUntilTheNextOutsideChange) {
    store.dirty = true;
    EXPECT_EQ(tick(), WatchAction::Record);
    disk = FileInfo{2000, 80};
    EXPECT_EQ(tick(), WatchAction::Conflict);
    EXPECT_TRUE(conflict);

    conflict = false;  // "Keep local"
    // The conflict already put time 2000 and size 80 into the store and the state, so nothing
    // differs now although the document is still dirty.
    EXPECT_EQ(tick(), WatchAction::Record);
    EXPECT_EQ(tick(), WatchAction::Record);
    EXPECT_FALSE(conflict);

    // A later write in the same clock tick changes only the size.
    disk = FileInfo{2000, 95};
    EXPECT_EQ(tick(), WatchAction::Conflict);
    EXPECT_TRUE(conflict);
    EXPECT_EQ(reloadAttempts, 0);
}

TEST_F(WatchedFile, RetriesAFailedReloadOnTheNextCheck) {
    EXPECT_EQ(tick(), WatchAction::Record);
    // The other program is still writing: the file does not open yet.
    disk = FileInfo{2000, 10};
    reloadWorks = false;
    EXPECT_EQ(tick(), WatchAction::Reload);
    // Still the old time, which is why the next tick asks for a reload although the disk has not
    // changed in between.
    EXPECT_EQ(store.lastSavedModifiedMs, 1000);
    EXPECT_EQ(tick(), WatchAction::Reload);

    reloadWorks = true;
    disk = FileInfo{2000, 90};
    EXPECT_EQ(tick(), WatchAction::Reload);
    EXPECT_EQ(store.lastSavedModifiedMs, 2000);
    EXPECT_EQ(tick(), WatchAction::Record);
    // Two failed attempts and the one that worked.
    EXPECT_EQ(reloadAttempts, 3);
}

TEST_F(WatchedFile, TakesNoOwnWriteForAnOutsideChange) {
    EXPECT_EQ(tick(), WatchAction::Record);
    storeWrites(FileInfo{3000, 70}, true);
    EXPECT_EQ(tick(), WatchAction::Record);
    // Another write within the same clock tick, between two checks: a new
    // size at the same time is still the store's own write.
    storeWrites(FileInfo{3000, 85}, false);
    // This check notes size 85 afresh; the one after it compares with that size and must stay
    // quiet too.
    EXPECT_EQ(tick(), WatchAction::Record);
    EXPECT_EQ(tick(), WatchAction::Record);
    EXPECT_EQ(reloadAttempts, 0);
    EXPECT_FALSE(conflict);
}

TEST_F(WatchedFile, IgnoresADeletedFileAndNoticesItsReturn) {
    EXPECT_EQ(tick(), WatchAction::Record);
    disk = std::string("No such file or directory (os error 2)");
    EXPECT_EQ(tick(), WatchAction::Skip);
    // The kept time is what reveals the file's return: 4000 differs from 1000, while the size is
    // 60 as before.
    EXPECT_EQ(store.lastSavedModifiedMs, 1000);
    disk = FileInfo{4000, 60};
    EXPECT_EQ(tick(), WatchAction::Reload);
}

}  // namespace
}  // namespace quillory
