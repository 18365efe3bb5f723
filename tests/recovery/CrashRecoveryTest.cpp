// The recovery component on a real Document store with real files in a
// temporary folder, and its offer in a real (offscreen) widget.

#include "recovery/CrashRecovery.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "document/DocumentFactory.h"
#include "document/DocumentFile.h"
#include "document/DocumentJson.h"
#include "files/DesktopHostServices.h"
#include "recovery/RecoveryOffer.h"
#include "support/TempFolder.h"

namespace quillory {
namespace {

using testing::TempFolder;

// One operation of a batch, with the id doubling as the label; commit() takes an array, so edit()
// wraps it.
Json addNode(const std::string& id) { return Json{{"type", "addNode"}, {"node", {{"id", id}, {"label", id}}}}; }

// Each test gets a folder and a store of its own, but builds its CrashRecovery itself. That lets
// one test end a run by leaving a scope and start the next over the same files and store.
class CrashRecoveryTest : public ::testing::Test {
protected:
    std::filesystem::path copyFile() const { return temp_.path() / "Quillory" / "recovery.json"; }
    // The tests hand CrashRecovery only copyFile(); it picks the name of the set-aside file beside
    // it, so this path must follow that choice.
    std::filesystem::path offeredFile() const { return temp_.path() / "Quillory" / "recovery-offered.json"; }

    // Commits a batch of one node and runs the event loop until it is done. A failed ASSERT
    // returns from this helper only, so after a timeout the test is marked failed but its body
    // goes on.
    void edit(const std::string& id) {
        QFuture<void> done = store_.commit(Json::array({addNode(id)}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return done.isFinished(); }, 10000));
    }
    // Waits for the next copy and reads it.
    std::optional<RecoveryCopy> nextCopy(CrashRecovery& recovery) {
        // The spy sees only signals sent after it is made, so call this soon after the edit. If
        // the copy was already written, the wait runs out after ten seconds and gives nullopt,
        // unless another copy follows.
        QSignalSpy written(&recovery, &CrashRecovery::copyWritten);
        if (!written.wait(10000)) return std::nullopt;
        return readRecoveryFile(copyFile());
    }
    std::string writeDiagram(const std::string& name) {
        const std::string path = temp_.file(name);
        TempFolder::write(path, writeDocumentFile(newDocument({.title = "On disk"})));
        return path;
    }
    // Polls, since the removal need not be finished when the call that causes it returns. It also
    // passes at once if no copy was ever written, so callers first make sure that there was one.
    void waitForNoCopy() {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !std::filesystem::exists(copyFile()); }, 10000));
    }

    TempFolder temp_;
    DesktopHostServices host_;
    // Built from host_, so it must stay declared after it: members are made in this order and
    // destroyed in reverse.
    DocumentStore store_{host_};
};

TEST_F(CrashRecoveryTest, UnsavedChangesAreKeptUntilSaved) {
    CrashRecovery recovery(store_, copyFile());
    // Nothing lies in the fresh folder, so there is nothing to offer.
    EXPECT_FALSE(recovery.offer());
    const std::string file = writeDiagram("plan.quillory.json");
    QFuture<Document> opened = store_.openDocument(file);
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.isFinished(); }, 10000));
    EXPECT_FALSE(std::filesystem::exists(copyFile()));

    // Both edits fall well inside the one second of stillness that recoveryWriteDelay asks for, so
    // the one copy awaited below has to hold both nodes to equal the store's document.
    edit("a");
    edit("b");
    const auto copy = nextCopy(recovery);
    ASSERT_TRUE(copy);
    EXPECT_EQ(toJson(copy->document), toJson(store_.document()));
    EXPECT_EQ(copy->path, file);

    QFuture<std::string> saved = store_.saveDocument();
    ASSERT_TRUE(QTest::qWaitFor([&] { return saved.isFinished(); }, 10000));
    waitForNoCopy();
}

TEST_F(CrashRecoveryTest, AnUntitledDocumentIsKeptAndANewOneDropsIt) {
    CrashRecovery recovery(store_, copyFile());
    edit("a");
    const auto copy = nextCopy(recovery);
    ASSERT_TRUE(copy);
    // Without a file the copy carries no path, which is how a later run can tell untitled work
    // from a titled document.
    EXPECT_FALSE(copy->path);
    EXPECT_EQ(copy->document.nodes.size(), 1u);
    // The person let the changes go for a new document.
    store_.createNew();
    waitForNoCopy();
}

TEST_F(CrashRecoveryTest, TheEndOfARunKeepsTheCopyUnlessTheChangesWereLetGo) {
    // Both rounds use the same store, so the second edits a document that already holds the first
    // one's node. Only the new, pending change is let go.
    for (const bool discarded : {false, true}) {
        SCOPED_TRACE(discarded ? "let go" : "kept");
        {
            CrashRecovery recovery(store_, copyFile());
            edit(discarded ? "gone" : "kept");
            // Ended before the copy was due: what is pending is written.
            if (discarded) recovery.changesDiscarded();
        }
        // Read without waiting: the destructor at the end of the scope above must have finished
        // its write before it returned.
        const auto left = readRecoveryFile(copyFile());
        EXPECT_EQ(left.has_value(), !discarded);
        if (left) EXPECT_EQ(toJson(left->document), toJson(store_.document()));
        // Otherwise the second round would start with the first one's copy lying there and take it
        // for an offer from an earlier run.
        removeRecoveryFile(copyFile());
    }
}

TEST_F(CrashRecoveryTest, AnEarlierRunsCopyIsOfferedAndRestoredAsTheDirtyDocument) {
    const std::string file = writeDiagram("plan.quillory.json");
    Document recovered = newDocument({.title = "Recovered"});
    recovered.revision = 7;
    // A minute ahead of the clock, so that the copy counts as newer than the file written just
    // above; an older one would be dropped instead of offered.
    const std::int64_t later = QDateTime::currentMSecsSinceEpoch() + 60000;
    writeRecoveryFile(copyFile(), {recovered, file, later});

    CrashRecovery recovery(store_, copyFile());
    ASSERT_TRUE(recovery.offer());
    // The offer is set aside; this run keeps its own work from the start.
    const std::string offeredText = TempFolder::read(offeredFile().string());
    EXPECT_EQ(parseRecoveryText(offeredText)->savedAtMs, later);
    // The copy's own place is free again, so work of this run cannot overwrite the offer still
    // waiting for an answer.
    EXPECT_FALSE(std::filesystem::exists(copyFile()));
    QFuture<Document> opened = store_.openDocument(file);
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.isFinished(); }, 10000));

    // Restoring over changes made meanwhile asks first; the answer here
    // lets them go.
    int asked = 0;
    // The offer passes in the rest of the restore as carryOn. Calling it right away plays a person
    // who agrees; if it were not called, the restore would not go on.
    RecoveryOffer offer(recovery, [&asked](std::function<void()> carryOn) {
        ++asked;
        carryOn();
    });
    offer.show();
    EXPECT_TRUE(offer.isVisible());
    EXPECT_EQ(offer.findChild<QLabel*>(QStringLiteral("recoveryOfferText"))->text().toStdString(),
              recoveryOfferText(later, QDateTime::currentMSecsSinceEpoch()));
    // Work done while the offer is open goes to the ordinary copy, and the text of the set-aside
    // one must stay the same to the byte.
    edit("meanwhile");
    const auto meanwhile = nextCopy(recovery);
    ASSERT_TRUE(meanwhile);
    EXPECT_EQ(meanwhile->document.nodes.size(), 1u);
    EXPECT_EQ(TempFolder::read(offeredFile().string()), offeredText);

    // The click is delivered before this call returns and carryOn runs inside it, so the checks
    // below need no waiting. Only the removal of the set-aside file is polled for.
    QTest::mouseClick(offer.findChild<QPushButton*>(QStringLiteral("restoreRecovery")), Qt::LeftButton);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(offer.isVisible());
    EXPECT_FALSE(recovery.offer());
    EXPECT_EQ(toJson(store_.document()), toJson(recovered));
    EXPECT_EQ(store_.filePath(), file);
    // The path is that of the file on disk, but the restored content has not been saved there, so
    // the document has to count as changed.
    EXPECT_TRUE(store_.dirty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !std::filesystem::exists(offeredFile()); }, 10000));
    // From now on the restored document is kept as any other.
    const auto copy = nextCopy(recovery);
    // No edit was made since the restore, so the restore itself must have counted as a change that
    // makes a copy due.
    ASSERT_TRUE(copy);
    EXPECT_EQ(toJson(copy->document), toJson(recovered));
}

TEST_F(CrashRecoveryTest, ACopyOlderThanItsFileOrDiscardedIsGone) {
    const std::string file = writeDiagram("plan.quillory.json");
    // Saved one second after the epoch, long before the file's own time, so the file holds
    // something newer and the copy is dropped when the recovery is built.
    writeRecoveryFile(copyFile(), {newDocument({.title = "Old"}), file, 1000});
    {
        CrashRecovery recovery(store_, copyFile());
        EXPECT_FALSE(recovery.offer());
    }
    EXPECT_FALSE(std::filesystem::exists(copyFile()));
    EXPECT_FALSE(std::filesystem::exists(offeredFile()));

    // The same old time, but with no path there is no file to compare it with, so the copy is
    // offered whatever its age.
    writeRecoveryFile(copyFile(), {newDocument({.title = "Untitled work"}), std::nullopt, 1000});
    CrashRecovery recovery(store_, copyFile());
    ASSERT_TRUE(recovery.offer());
    // Made without a callback that asks first: discarding leaves the open document alone, as the
    // title check at the end shows.
    RecoveryOffer offer(recovery);
    offer.show();
    QTest::mouseClick(offer.findChild<QPushButton*>(QStringLiteral("discardRecovery")), Qt::LeftButton);
    EXPECT_FALSE(offer.isVisible());
    EXPECT_FALSE(recovery.offer());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !std::filesystem::exists(offeredFile()); }, 10000));
    EXPECT_NE(store_.document().title, "Untitled work");
}

// A run that ends before the offer is answered leaves it for the next
// start, unless that run left newer work of its own.
TEST_F(CrashRecoveryTest, AnUnansweredOfferIsOfferedAgainUnlessNewerWorkWasLeft) {
    // Three runs follow. The first only sets this copy aside and ends, the second finds it there,
    // and the third has to choose between it and newer work.
    writeRecoveryFile(copyFile(), {newDocument({.title = "First"}), std::nullopt, 1000});
    { CrashRecovery unanswered(store_, copyFile()); }
    {
        CrashRecovery again(store_, copyFile());
        ASSERT_TRUE(again.offer());
        EXPECT_EQ(again.offer()->document.title, "First");
        // Still pending when the scope ends, so the destructor writes it as this run's own copy,
        // next to the offer that was not answered.
        edit("newer");
    }
    CrashRecovery third(store_, copyFile());
    ASSERT_TRUE(third.offer());
    // The one node is the one added as "newer", so the later copy has taken the place of the offer
    // titled "First".
    EXPECT_EQ(third.offer()->document.nodes.size(), 1u);
}

TEST(RecoveryOfferTextTest, TodayShowsTheTimeOtherDaysTheDateToo) {
    // Both moments are built in local time, so the expected hours hold in whatever time zone the
    // test runs. On the same day the text has seconds and no date; two days later it has the date
    // and stops at minutes.
    const QDateTime noon(QDate(2026, 12, 31), QTime(12, 0, 0));
    const std::int64_t saved = QDateTime(QDate(2026, 12, 31), QTime(9, 5, 7)).toMSecsSinceEpoch();
    EXPECT_EQ(recoveryOfferText(saved, noon.toMSecsSinceEpoch()), "Restore unsaved changes from 09:05:07");
    EXPECT_EQ(recoveryOfferText(saved, noon.addDays(2).toMSecsSinceEpoch()),
              "Restore unsaved changes from 2026-12-31 09:05");
}

}  // namespace
}  // namespace quillory
