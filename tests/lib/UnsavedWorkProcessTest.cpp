// End to end: the real editor program with a person at its offscreen window
// (real mouse and key events, scripted through the person driver) and an
// agent on the real channel at the same time. Whatever the agent, a second
// launch or an outside program does, the person's unsaved work stays:
// document, history and file.

#include <QDateTime>
#include <QFile>

#include <string>
#include <vector>

#include "EditorProcess.h"
#include "document/DocumentFactory.h"
#include "document/DocumentFile.h"
#include "document/DocumentJson.h"
#include "operations/OperationBatch.h"

namespace quillory {
namespace {

class PersonAtTheWindow : public EditorProcess {
protected:
    // The editor with the person, started on `file`.
    void startWithPerson(const std::string& file) {
        person_ = &launchProgram(QStringLiteral(QUILLORY_PERSON_EXECUTABLE), {QString::fromStdString(file)});
        waitUntilServing(*person_);
        ASSERT_TRUE(waitFor([&] { return result({{"type", "getStatus"}})["path"] == file; }, kStartMs));
    }

    // Sends the person one command and returns the answer.
    Json act(const Json& command) {
        person_->write(QByteArray::fromStdString(command.dump() + "\n"));
        QDeadlineTimer deadline(kStartMs);
        while (!person_->canReadLine()) {
            if (deadline.hasExpired() || !person_->waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
                ADD_FAILURE() << "the person did not answer " << command.dump();
                return Json::object();
            }
        }
        return Json::parse(person_->readLine().toStdString());
    }
    Json state() { return act({{"do", "state"}}); }

    // Waits until the person's window shows what `condition` looks for.
    template <typename Condition>
    Json waitForState(Condition condition) {
        Json shown;
        EXPECT_TRUE(waitFor(
            [&] {
                shown = state();
                return condition(shown);
            },
            kStartMs))
            << shown.dump();
        return shown;
    }

    std::string writeDiagram(const char* name, const std::string& title, int nodes) {
        Document document = newDocument({.title = title});
        Json batch = Json::array();
        for (int index = 0; index < nodes; ++index) {
            const std::string id = title + std::to_string(index);
            batch.push_back({{"type", "addNode"},
                             {"node",
                              {{"id", id},
                               {"label", id},
                               {"position", {{"x", index * 240}, {"y", 0}}},
                               {"size", {{"width", 180}, {"height", 90}}}}}});
        }
        if (!batch.empty()) document = applyOperationBatch(document, batch).document;
        const std::string path = workPath(name);
        std::ofstream(path, std::ios::binary) << writeDocumentFile(document);
        return path;
    }

    // Another program writes the file, with a time the watch cannot miss.
    void changeOutside(const std::string& path, const std::string& title) {
        std::ofstream(path, std::ios::binary) << writeDocumentFile(newDocument({.title = title}));
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(5), QFileDevice::FileModificationTime));
    }

    static Json position(const Json& shown, const std::string& id) {
        for (const Json& node : shown["document"]["nodes"]) {
            if (node["id"] == id) return node["position"];
        }
        return Json();
    }

    QProcess* person_ = nullptr;
};

// Row 1: the person moved a node and did not save; the agent asks for
// another file in every way there is.
TEST_F(PersonAtTheWindow, AgentsNeverReplaceTheMovedNode) {
    const std::string mine = writeDiagram("mine.quillory.json", "Mine", 2);
    const std::string other = writeDiagram("other.quillory.json", "Other", 3);
    startWithPerson(mine);
    const std::string mineOnDisk = readFile(mine);
    const std::string otherOnDisk = readFile(other);

    const Json moved = act({{"do", "drag"}, {"node", "Mine0"}, {"dx", 100}, {"dy", 60}});
    ASSERT_EQ(moved["dirty"], true) << moved.dump();
    ASSERT_EQ(moved["pastSize"], 1);
    ASSERT_EQ(position(moved, "Mine0"), (Json{{"x", 100}, {"y", 60}}));

    struct Case {
        const char* name;
        Json command;
    };
    const std::vector<Case> refused = {
        {"createDocument", {{"type", "createDocument"}, {"path", workPath("new.quillory.json")}, {"title", "New"}}},
        {"openDocument", {{"type", "openDocument"}, {"path", other}}},
        {"applyOperations",
         {{"type", "applyOperations"},
          {"path", other},
          {"operations", Json::array({{{"type", "addNode"}, {"node", {{"label", "X"}}}}})}}},
        {"autoLayout", {{"type", "autoLayout"}, {"path", other}, {"direction", "DOWN"}}},
        {"focusDocument", {{"type", "focusDocument"}, {"path", other}}},
        {"saveDocument elsewhere", {{"type", "saveDocument"}, {"path", workPath("elsewhere.quillory.json")}}},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        const Json failure = error(c.command);
        EXPECT_EQ(failure["code"], "UNSAVED_CHANGES");
        EXPECT_EQ(failure["message"], "The open document has unsaved changes: " + mine);
    }
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(workPath("new.quillory.json"))));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(workPath("elsewhere.quillory.json"))));

    // Read-only commands answer for the other file as if it had been opened.
    const Json fetched = result({{"type", "getDocument"}, {"path", other}, {"includeDocument", true}});
    EXPECT_EQ(fetched["title"], "Other");
    EXPECT_EQ(fetched["nodeCount"], 3);
    EXPECT_EQ(fetched["persisted"], true);
    const Json image = result({{"type", "renderDocument"},
                               {"path", other},
                               {"format", "png"},
                               {"outputPath", workPath("other.png")},
                               {"scale", 1}});
    EXPECT_EQ(image["path"], other);
    EXPECT_EQ(image["metrics"]["nodeCount"], 3);
    EXPECT_TRUE(QFileInfo(QString::fromStdString(workPath("other.png"))).size() > 0);

    // The person's work: the document, its history and the files as they were.
    const Json after = state();
    EXPECT_EQ(after["document"], moved["document"]);
    EXPECT_EQ(after["path"], mine);
    EXPECT_EQ(after["dirty"], true);
    EXPECT_EQ(after["pastSize"], 1);
    EXPECT_NE(after["status"].get<std::string>().find("is waiting for your changes to be saved or discarded"),
              std::string::npos);
    EXPECT_EQ(readFile(mine), mineOnDisk);
    EXPECT_EQ(readFile(other), otherOnDisk);
    const Json status = result({{"type", "getStatus"}});
    EXPECT_EQ(status["path"], mine);
    EXPECT_EQ(status["revision"], moved["document"]["revision"]);
    EXPECT_EQ(status["dirty"], true);
    // Control+Z still takes the move back.
    const Json undone = act({{"do", "key"}, {"key", "z"}});
    EXPECT_EQ(position(undone, "Mine0"), (Json{{"x", 0}, {"y", 0}}));

    // Saved, the agent's open goes ahead as it always did.
    act({{"do", "key"}, {"key", "s"}});
    EXPECT_EQ(result({{"type", "openDocument"}, {"path", other}, {"focus", false}})["title"], "Other");
}

// Row 2: the person changed the background; a second launch names another
// file: the window comes forward with the discard question.
TEST_F(PersonAtTheWindow, ASecondLaunchAsksBeforeReplacingUnsavedChanges) {
    const std::string mine = writeDiagram("mine.quillory.json", "Mine", 2);
    const std::string other = writeDiagram("other.quillory.json", "Other", 1);
    startWithPerson(mine);
    const Json moved = act({{"do", "nextBackground"}});
    ASSERT_EQ(moved["dirty"], true) << moved.dump();
    ASSERT_EQ(moved["document"]["appearance"]["background"]["type"], "theme");

    QProcess& second = launch({QStringLiteral("other.quillory.json")});
    ASSERT_TRUE(second.waitForFinished(kStartMs));
    EXPECT_EQ(second.exitCode(), 0);
    const Json asking = waitForState([](const Json& shown) { return !shown["question"].is_null(); });
    EXPECT_EQ(asking["question"], "Discard unsaved changes?");
    // The question is in front, over the editor's window.
    EXPECT_EQ(asking["activeWindow"], "discardQuestion");

    // Cancel keeps everything.
    act({{"do", "click"}, {"object", "Cancel"}});
    const Json kept = waitForState([](const Json& shown) { return shown["question"].is_null(); });
    EXPECT_EQ(kept["document"], moved["document"]);
    EXPECT_EQ(kept["dirty"], true);
    EXPECT_EQ(kept["pastSize"], 1);
    EXPECT_EQ(Json::parse(readFile(mine))["revision"], 1);

    // Asked again, OK opens the other file.
    QProcess& third = launch({QStringLiteral("other.quillory.json")});
    ASSERT_TRUE(third.waitForFinished(kStartMs));
    waitForState([](const Json& shown) { return !shown["question"].is_null(); });
    act({{"do", "click"}, {"object", "OK"}});
    const Json opened = waitForState([&](const Json& shown) { return shown["path"] == other; });
    EXPECT_EQ(opened["dirty"], false);
}

// Rows 3 and 4: the conflict bar shows; Control+S asks and Cancel writes
// nothing; "Reload from disk" is one undoable step.
TEST_F(PersonAtTheWindow, TheConflictBarGuardsBothVersions) {
    const std::string mine = writeDiagram("mine.quillory.json", "Mine", 1);
    startWithPerson(mine);
    const Json moved = act({{"do", "drag"}, {"node", "Mine0"}, {"dx", 60}, {"dy", 0}});
    ASSERT_EQ(moved["dirty"], true);
    changeOutside(mine, "Theirs");
    const std::string theirs = readFile(mine);
    waitForState([](const Json& shown) { return shown["conflictShown"] == true; });

    act({{"do", "key"}, {"key", "s"}, {"later", true}});
    const Json asking = waitForState([](const Json& shown) { return !shown["question"].is_null(); });
    EXPECT_EQ(asking["question"], "The file changed on disk. Replace it with your version?");
    act({{"do", "click"}, {"object", "Cancel"}});
    const Json kept = waitForState([](const Json& shown) { return shown["question"].is_null(); });
    EXPECT_EQ(readFile(mine), theirs);
    EXPECT_EQ(kept["document"], moved["document"]);
    EXPECT_EQ(kept["dirty"], true);
    EXPECT_EQ(kept["conflictShown"], true);

    const Json reloaded = act({{"do", "click"}, {"object", "reloadFromDisk"}});
    EXPECT_EQ(reloaded["document"]["title"], "Theirs");
    EXPECT_EQ(reloaded["dirty"], false);
    EXPECT_EQ(reloaded["conflictShown"], false);
    const Json undone = act({{"do", "key"}, {"key", "z"}});
    EXPECT_EQ(undone["document"]["nodes"], moved["document"]["nodes"]);
    EXPECT_EQ(undone["document"]["title"], "Mine");
    EXPECT_EQ(undone["dirty"], true);

    // Replace is the one answer that writes over the outside change.
    changeOutside(mine, "Theirs again");
    waitForState([](const Json& shown) { return shown["conflictShown"] == true; });
    act({{"do", "key"}, {"key", "s"}, {"later", true}});
    waitForState([](const Json& shown) { return !shown["question"].is_null(); });
    act({{"do", "click"}, {"object", "replace"}});
    const Json saved = waitForState([](const Json& shown) { return shown["dirty"] == false; });
    EXPECT_EQ(Json::parse(readFile(mine))["title"], "Mine");
    EXPECT_EQ(saved["conflictShown"], false);
}

// Row 5: "Payments API" typed into the label field is one step.
TEST_F(PersonAtTheWindow, TypingALabelIsOneUndoStep) {
    const std::string mine = writeDiagram("mine.quillory.json", "Mine", 1);
    startWithPerson(mine);
    const Json typed = act({{"do", "type"}, {"node", "Mine0"}, {"text", " Payments API"}});
    EXPECT_EQ(typed["document"]["nodes"][0]["label"], "Mine0 Payments API");
    EXPECT_EQ(typed["document"]["revision"], 1 + 13);
    EXPECT_EQ(typed["pastSize"], 1);
    const Json undone = act({{"do", "key"}, {"key", "z"}});
    EXPECT_EQ(undone["document"]["nodes"][0]["label"], "Mine0");
    EXPECT_EQ(undone["pastSize"], 0);
}

// Ended by SIGTERM with nobody to answer the close question: the program
// ends without asking and the next start offers the unsaved changes.
TEST_F(PersonAtTheWindow, TerminatedWithUnsavedChangesTheNextStartOffersThem) {
    const std::string mine = writeDiagram("mine.quillory.json", "Mine", 1);
    startWithPerson(mine);
    const Json moved = act({{"do", "drag"}, {"node", "Mine0"}, {"dx", 40}, {"dy", 40}});
    ASSERT_EQ(moved["dirty"], true);
    person_->terminate();
    ASSERT_TRUE(person_->waitForFinished(kStartMs));
    EXPECT_EQ(person_->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(person_->exitCode(), 0);
    EXPECT_EQ(Json::parse(readFile(mine))["nodes"][0]["position"], (Json{{"x", 0}, {"y", 0}}));

    startWithPerson(mine);
    const Json offered = state();
    ASSERT_TRUE(offered["offer"].is_string()) << offered.dump();
    const Json restored = act({{"do", "click"}, {"object", "restoreRecovery"}});
    EXPECT_EQ(restored["document"], moved["document"]);
    EXPECT_EQ(restored["dirty"], true);
    EXPECT_TRUE(restored["offer"].is_null());

    // Saved, the copy goes with a clean exit and nothing is offered again.
    act({{"do", "key"}, {"key", "s"}});
    person_->terminate();
    ASSERT_TRUE(person_->waitForFinished(kStartMs));
    startWithPerson(mine);
    EXPECT_TRUE(state()["offer"].is_null());
    EXPECT_EQ(state()["document"]["nodes"], moved["document"]["nodes"]);
}

}  // namespace
}  // namespace quillory
