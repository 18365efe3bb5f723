#pragma once

// The undo and redo history of the open document.
//
// Entries are whole documents, but a history of a hundred revisions of a
// large document must not hold a hundred copies of its element lists: a
// revision that changed one node still has the same edge list as the one
// before. Each entry therefore keeps its three lists behind shared pointers
// and reuses a neighbouring entry's list when every element is the same
// record. Reading an entry rebuilds a complete, independent Document whose
// records nothing can change.

#include <cstddef>
#include <deque>
#include <memory>
#include <vector>

#include "document/Document.h"

namespace quillory {

class DocumentHistory {
public:
    // `past` never holds more entries than this; past and future together
    // never do either, since the future is filled only from the past.
    static constexpr std::size_t kLimit = 100;

    std::size_t pastSize() const { return past_.size(); }
    std::size_t futureSize() const { return future_.size(); }
    bool canUndo() const { return !past_.empty(); }
    bool canRedo() const { return !future_.empty(); }

    // Entry `index` of the past, oldest first, and of the future, next first.
    Document past(std::size_t index) const;
    Document future(std::size_t index) const;

    // Appends `document` to the past, dropping the oldest entry beyond the limit.
    void pushPast(const Document& document);
    // Removes and returns the newest past entry; the past must not be empty.
    Document popPast();
    // Puts `document` in front of the future.
    void pushFuture(const Document& document);
    // Removes and returns the next future entry; the future must not be empty.
    Document popFuture();
    void clearFuture() { future_.clear(); }
    void clear();

private:
    // A document with its element lists held for sharing.
    struct Entry {
        Document header;  // every field except the three lists, which are empty
        std::shared_ptr<const std::vector<NodePtr>> nodes;
        std::shared_ptr<const std::vector<EdgePtr>> edges;
        std::shared_ptr<const std::vector<GroupPtr>> groups;
    };

    static Entry makeEntry(const Document& document, const Entry* neighbour);
    static Document materialise(const Entry& entry);
    // The entry next to which a new one is stored, whose lists it may share.
    const Entry* neighbourForPast() const;
    const Entry* neighbourForFuture() const;

    std::deque<Entry> past_;
    std::deque<Entry> future_;
};

}  // namespace quillory
