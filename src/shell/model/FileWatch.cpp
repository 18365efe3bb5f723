#include "shell/model/FileWatch.h"

namespace quillory {

std::optional<std::string> fileToWatch(const WatchedStore& store, bool saving) {
    if (!store.filePath || saving || store.busy) return std::nullopt;
    return store.filePath;
}

WatchDecision decideFileWatch(const FileWatchState& state, const WatchedStore& store, bool saving,
                              const std::string& queriedPath, const FileInfoAnswer& answer) {
    WatchDecision decision{WatchAction::Skip, std::nullopt, state};
    // The store may have saved, opened another file or started a write while
    // the query ran; the answer then says nothing about the open file.
    if (fileToWatch(store, saving) != queriedPath) return decision;
    const FileInfo* info = std::get_if<FileInfo>(&answer);
    if (info == nullptr) return decision;

    bool changed = false;
    if (store.lastSavedModifiedMs) {
        changed = *store.lastSavedModifiedMs != info->modifiedMs;
        // The size seen last is comparable only while it belongs to this file
        // at the time the store holds and no store task ran since.
        const bool sizeKnown =
            state.path == queriedPath && state.seen && state.seen->modifiedMs == *store.lastSavedModifiedMs;
        if (!changed && sizeKnown) changed = state.seen->size != info->size;
    }

    if (changed && !store.dirty) {
        decision.action = WatchAction::Reload;
        return decision;
    }
    decision.action = changed ? WatchAction::Conflict : WatchAction::Record;
    decision.lastSavedModifiedMs = info->modifiedMs;
    decision.state = FileWatchState{queriedPath, *info};
    return decision;
}

FileWatchState storeTaskStarted(FileWatchState state) {
    state.seen.reset();
    return state;
}

}  // namespace quillory
