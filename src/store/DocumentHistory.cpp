#include "store/DocumentHistory.h"

#include <cassert>

namespace quillory {

namespace {

// `candidate`'s list if it holds exactly the records of `list`, otherwise a
// new shared copy of `list`. Records are immutable, so the same pointers mean
// the same content.
template <typename Ptr>
std::shared_ptr<const std::vector<Ptr>> shareList(const std::vector<Ptr>& list,
                                                  const std::shared_ptr<const std::vector<Ptr>>* candidate) {
    if (candidate && *candidate && **candidate == list) return *candidate;
    return std::make_shared<const std::vector<Ptr>>(list);
}

}  // namespace

DocumentHistory::Entry DocumentHistory::makeEntry(const Document& document, const Entry* neighbour) {
    Entry entry;
    entry.header = document;
    entry.header.nodes = {};
    entry.header.edges = {};
    entry.header.groups = {};
    entry.nodes = shareList(document.nodes, neighbour ? &neighbour->nodes : nullptr);
    entry.edges = shareList(document.edges, neighbour ? &neighbour->edges : nullptr);
    entry.groups = shareList(document.groups, neighbour ? &neighbour->groups : nullptr);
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
