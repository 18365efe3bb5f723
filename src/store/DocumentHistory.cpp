#include "store/DocumentHistory.h"

#include <cassert>

namespace quillory {

namespace {

// `candidate`'s list if it holds exactly the records of `list`, otherwise
// `list` itself, moved into a new shared list. Records are immutable, so the
// same pointers mean the same content. Takes `list` out of the header it was
// copied with, so that no entry keeps a private copy of a list it shares.
template <typename Ptr>
std::shared_ptr<const std::vector<Ptr>> shareList(std::vector<Ptr>& headerList,
                                                  const std::shared_ptr<const std::vector<Ptr>>* candidate) {
    std::vector<Ptr> list;
    list.swap(headerList);
    if (candidate && *candidate && **candidate == list) return *candidate;
    return std::make_shared<const std::vector<Ptr>>(std::move(list));
}

}  // namespace

DocumentHistory::Entry DocumentHistory::makeEntry(const Document& document, const Entry* neighbour) {
    Entry entry;
    entry.header = document;
    entry.nodes = shareList(entry.header.nodes, neighbour ? &neighbour->nodes : nullptr);
    entry.edges = shareList(entry.header.edges, neighbour ? &neighbour->edges : nullptr);
    entry.groups = shareList(entry.header.groups, neighbour ? &neighbour->groups : nullptr);
    return entry;
}

Document DocumentHistory::materialise(const Entry& entry) {
    Document document = entry.header;
    document.nodes = *entry.nodes;
    document.edges = *entry.edges;
    document.groups = *entry.groups;
    return document;
}

const DocumentHistory::Entry* DocumentHistory::neighbourForPast() const {
    if (!past_.empty()) return &past_.back();
    if (!future_.empty()) return &future_.front();
    return nullptr;
}

const DocumentHistory::Entry* DocumentHistory::neighbourForFuture() const {
    if (!future_.empty()) return &future_.front();
    if (!past_.empty()) return &past_.back();
    return nullptr;
}

Document DocumentHistory::past(std::size_t index) const { return materialise(past_.at(index)); }

Document DocumentHistory::future(std::size_t index) const { return materialise(future_.at(index)); }

void DocumentHistory::pushPast(const Document& document) {
    past_.push_back(makeEntry(document, neighbourForPast()));
    while (past_.size() > kLimit) past_.pop_front();
}

Document DocumentHistory::popPast() {
    assert(!past_.empty());
    Document document = materialise(past_.back());
    past_.pop_back();
    return document;
}

void DocumentHistory::pushFuture(const Document& document) {
    future_.push_front(makeEntry(document, neighbourForFuture()));
}

Document DocumentHistory::popFuture() {
    assert(!future_.empty());
    Document document = materialise(future_.front());
    future_.pop_front();
    return document;
}

void DocumentHistory::clear() {
    past_.clear();
    future_.clear();
}

}  // namespace quillory
