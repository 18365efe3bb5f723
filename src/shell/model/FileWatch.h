#pragma once

// The watch on the open file as a pure rule. Every two seconds the shell asks
// whether to look at the file, queries "file_info" for it and hands the
// answer back here with the store's state of that moment; the decision says
// what to do about it.
//
// The watch tells outside changes from the editor's own writes by standing
// aside while the store's change queue is busy (an agent's change writes the
// file from there) and while a save started from the shell is under way. It
// compares the size as well as the modification time, so a second outside
// write within the same clock tick of a coarse file system is still noticed.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "document/FileInfo.h"

namespace quillory {

// The parts of the Document store's state the watch reads.
struct WatchedStore {
    std::optional<std::string> filePath;
    bool busy = false;
    bool dirty = false;
    std::optional<std::int64_t> lastSavedModifiedMs;
};

// What the watch remembers between checks: the file it last looked at and
// what it saw there.
struct FileWatchState {
    std::optional<std::string> path;
    std::optional<FileInfo> seen;
    friend bool operator==(const FileWatchState&, const FileWatchState&) = default;
};

// The answer of "file_info": the record or the host's error text.
using FileInfoAnswer = std::variant<FileInfo, std::string>;

// The path to query now, or nothing: no file is open, a save from the shell
// is under way or the store is busy.
std::optional<std::string> fileToWatch(const WatchedStore& store, bool saving);

enum class WatchAction {
    // Nothing to do: the query failed (the file may have been deleted) or the
    // answer no longer fits the store's state.
    Skip,
    // No outside change: note the file's time and size.
    Record,
    // Changed while the document has unsaved changes: raise the conflict
    // bar and note the time and size, so the change is reported once and
    // "Keep local" hides the bar for good.
    Conflict,
    // Changed while the document is clean: reload without asking. Nothing is
    // noted here: a successful open notes the file's new time in the store,
    // and after a failed one the store still holds the old time, so the next
    // check tries again.
    Reload,
};

struct WatchDecision {
    WatchAction action = WatchAction::Skip;
    // Record and Conflict: the time for the store's setLastSavedModifiedMs.
    std::optional<std::int64_t> lastSavedModifiedMs;
    // The watch's state after this check.
    FileWatchState state;
    friend bool operator==(const WatchDecision&, const WatchDecision&) = default;
};

// Decides about the answer `answer` to the query for `queriedPath`, given the
// store's state and the saving flag at the time the answer arrived.
WatchDecision decideFileWatch(const FileWatchState& state, const WatchedStore& store, bool saving,
                              const std::string& queriedPath, const FileInfoAnswer& answer);

// The watch's state once the store has started a queued task (a save, an
// open, a batch that may write the file). The size seen so far is no longer
// a baseline: the store may write the file within the same clock tick, so a
// new size at an unchanged time would otherwise be taken for an outside
// change. The next check notes the size afresh.
FileWatchState storeTaskStarted(FileWatchState state);

// The status text after an automatic reload.
inline constexpr std::string_view kReloadedStatus = "Reloaded external changes";

}  // namespace quillory
