#pragma once

#include <QFlags>

#include <string>
#include <vector>

namespace quillory {

// The fields of the store's state, for telling observers which ones changed.
enum class StoreField {
    Document = 0x01,
    FilePath = 0x02,
    Dirty = 0x04,
    History = 0x08,
    Status = 0x10,
    Conflict = 0x20,
    LastSavedModifiedMs = 0x40,
    Busy = 0x80,
};
Q_DECLARE_FLAGS(StoreFields, StoreField)
Q_DECLARE_OPERATORS_FOR_FLAGS(StoreFields)

// What changed in the document: the elements a batch touched, or everything
// (open, new, load, undo, redo, roll-back, a replaced document).
struct DocumentChange {
    bool everything = false;
    std::vector<std::string> nodeIds;
    std::vector<std::string> edgeIds;
    std::vector<std::string> groupIds;
    // The change is an agent's batch, not a person's edit.
    bool byAgent = false;

    static DocumentChange all() { return DocumentChange{true, {}, {}, {}}; }
};

}  // namespace quillory
