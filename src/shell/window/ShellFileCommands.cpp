/*
 * Carries out each file command in the same steps: a rule function decides, the host shows the
 * dialog, the store does the work, and onCommandFinished runs the rest once the store's future is
 * done. Two pieces of state join the commands to the file watch. saving_ is set from the moment a
 * save is accepted until finishSave() or a cancelled dialog clears it, and watch_ carries what one
 * check learned to the next.
 */
#include "shell/window/ShellFileCommands.h"

#include <utility>

#include <QTimer>
#include <QWidget>

#include "host_seams/HostServices.h"
#include "shell/model/FailureWording.h"
#include "shell/model/UnsavedRules.h"
#include "shell/window/CommandOutcome.h"
#include "shell/window/UnsavedQuestions.h"

namespace quillory {

ShellFileCommands::ShellFileCommands(DocumentStore& store, HostServices& host, QWidget* window)
    : QObject(window), store_(store), host_(host), window_(window) {
    // A task the store starts also changes what the watch may conclude, so the watch state is
    // updated here and not only in checkOpenFile().
    connect(&store_, &DocumentStore::taskStarted, this, [this] { watch_ = storeTaskStarted(std::move(watch_)); });
    watchTimer_ = new QTimer(this);
    watchTimer_->setInterval(kFileWatchIntervalMs);
    connect(watchTimer_, &QTimer::timeout, this, [this] { checkOpenFile(); });
    watchTimer_->start();
}

void ShellFileCommands::setImageExport(ImageExport exportImage) { exportImage_ = std::move(exportImage); }

// With a clean store no question is asked and `answer` stays empty. dirty() is read again after
// the question, so the step rests on the store's state at that moment.
void ShellFileCommands::whenDiscardable(std::function<void()> carryOn) {
    std::optional<UnsavedAnswer> answer;
    if (store_.dirty()) answer = askAboutUnsavedChanges(window_, kDiscardQuestion, QStringLiteral("discardQuestion"));
    switch (unsavedStep(store_.dirty(), answer)) {
        case UnsavedStep::CarryOn: carryOn(); return;
        case UnsavedStep::Stop: return;
        case UnsavedStep::SaveFirst:
            // save() can return before the file is written, so `carryOn` moves into the callback
            // and waits there for the result.
            save(SaveCommand::Save, [carryOn = std::move(carryOn)](bool saved) {
                if (carriesOnAfterSave(saved)) carryOn();
            });
            return;
    }
}

std::optional<std::string> ShellFileCommands::chooseFile(const std::function<std::optional<std::string>()>& dialog) {
    try {
        return dialog();
    } catch (...) {
        store_.setStatus(failureMessage(std::current_exception()), StatusKind::Failure);
        return std::nullopt;
    }
}

// Calls itself once more at most: the second call passes skipQuestion as true and goes straight to
// the store. The path and callback are copied into the lambda because the answer may come after a
// save.
void ShellFileCommands::openFlow(const std::string& path, bool skipQuestion, std::function<void()> onOpened) {
    if (!skipQuestion) {
        whenDiscardable([this, path, onOpened = std::move(onOpened)] { openFlow(path, true, onOpened); });
        return;
    }
    // documentReplaced goes out before `onOpened`, so directly connected listeners have already
    // dealt with the new document when the callback runs. The empty argument is the failure
    // callback, which save() does use.
    onCommandFinished(
        store_, store_.openDocument(path), this,
        [this, onOpened = std::move(onOpened)] {
            Q_EMIT documentReplaced();
            if (onOpened) onOpened();
        },
        {}, [path](const std::string& failure) { return fileFailureMessage(FileCommand::Open, path, failure); });
}

void ShellFileCommands::newDocument() {
    whenDiscardable([this] {
        store_.createNew();
        Q_EMIT documentReplaced();
    });
}

// Without a file path nothing is read and `after` does not run.
void ShellFileCommands::reloadFromDisk(std::function<void()> after) {
    if (!store_.filePath()) return;
    onCommandFinished(store_, store_.reloadDocument(), this, [this, after = std::move(after)] {
        Q_EMIT documentReplaced();
        if (after) after();
    });
}

// The file is chosen before the discard question, so cancelling the dialog leaves the person with
// no question to answer.
void ShellFileCommands::openFile() {
    const std::optional<std::string> path = chooseFile([this] { return host_.chooseOpenFile(); });
    if (path) openFlow(*path, false);
}

// Each early exit tells `finished` false: a cancelled conflict question, a plan that ignores the
// command, or no file chosen. whenDiscardable() depends on this to learn that it must not go on.
void ShellFileCommands::save(SaveCommand command, std::function<void(bool saved)> finished) {
    const auto notSaved = [&finished] {
        if (finished) finished(false);
    };
    if (!saving_ && saveAsksAboutConflict(command, store_.conflict())) {
        const std::optional<SaveCommand> next = saveAfterConflictAnswer(askAboutSavingOverConflict(window_));
        if (!next) return notSaved();
        // The answer can change the command, so the plan is made only after it.
        command = *next;
    }
    SavePlan plan = planSave(command, store_.filePath(), saving_);
    if (plan.step == SavePlan::Step::Ignore) return notSaved();
    // Set for the whole command, dialog included, so the watch stands aside
    // and a second save is dropped.
    saving_ = true;
    std::string path = plan.path;
    if (plan.step == SavePlan::Step::AskForPath) {
        const std::optional<std::string> chosen =
            chooseFile([&] { return host_.chooseSaveFile(plan.dialog.suggestedName, plan.dialog.extension); });
        if (!chosen) {
            // Cleared before the callback; left set, it would keep the watch standing aside and
            // later saves dropped.
            saving_ = false;
            return notSaved();
        }
        path = withDiagramExtension(*chosen);
    }
    onCommandFinished(
        store_, store_.saveDocument(path), this, [this, finished] { finishSave(true, finished); },
        [this, finished] { finishSave(false, finished); },
        [path](const std::string& failure) { return fileFailureMessage(FileCommand::Save, path, failure); });
}

// saving_ is cleared first, so `finished` may start another save.
void ShellFileCommands::finishSave(bool written, const std::function<void(bool saved)>& finished) {
    saving_ = false;
    if (finished) finished(written);
}

void ShellFileCommands::exportImage(ExportFormat format) {
    const SaveDialogRequest dialog = exportDialogRequest(format, store_.filePath());
    const std::optional<std::string> path =
        chooseFile([&] { return host_.chooseSaveFile(dialog.suggestedName, dialog.extension); });
    if (!path) return;
    if (!exportImage_) {
        store_.setStatus("Image export is not available", StatusKind::Failure);
        return;
    }
    // The export's own messages already name the chosen image.
    onCommandFinished(store_, exportImage_(format, *path), this);
}

// storeState is a lambda because it is read twice: once to choose the file, and again after the
// host has answered, so the decision uses the current state.
void ShellFileCommands::checkOpenFile() {
    const auto storeState = [this] {
        return WatchedStore{store_.filePath(), store_.busy(), store_.dirty(), store_.lastSavedModifiedMs()};
    };
    const std::optional<std::string> path = fileToWatch(storeState(), saving_);
    if (!path) return;
    FileInfoAnswer answer;
    try {
        answer = host_.fileInfo(*path);
    } catch (const std::exception& error) {
        answer = std::string(error.what());
    }
    const WatchDecision decision = decideFileWatch(watch_, storeState(), saving_, *path, answer);
    // Stored before acting: if the reload starts a store task, the taskStarted handler then
    // updates this new state instead of being overwritten by it.
    watch_ = decision.state;
    // Record and Conflict go on to store the modified time from the decision; Skip and Reload
    // return before that.
    switch (decision.action) {
        case WatchAction::Skip: return;
        case WatchAction::Record: break;
        case WatchAction::Conflict: store_.setConflict(true); break;
        case WatchAction::Reload: reloadFromDisk([this] { store_.setStatus(std::string(kReloadedStatus)); }); return;
    }
    store_.setLastSavedModifiedMs(decision.lastSavedModifiedMs);
}

}  // namespace quillory
