/*
 * Compares two documents by running the same list comparison over their nodes, edges and groups.
 * Each list is first tried as two aligned lists, walked side by side; when that fails, records are
 * paired by ID through a lookup table. A pair that differs is turned into JSON on both sides and
 * compared field by field. Records are read through pointers, where equal pointers settle equality
 * without looking inside.
 */
#include "document/DocumentDiff.h"

#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "document/DocumentJson.h"

namespace quillory {

namespace {

// Fields of the earlier record come first in its order, then those only the later one has. Values
// are compared whole, so a node moved from x 0 to x 10 reports its entire position, not just x.
Json fieldChanges(const Json& before, const Json& after) {
    Json fields = Json::object();
    for (const auto& [name, value] : before.items()) {
        const auto other = after.find(name);
        if (other == after.end()) {
            fields[name] = Json{{"before", value}, {"after", nullptr}};
        } else if (*other != value) {
            fields[name] = Json{{"before", value}, {"after", *other}};
        }
    }
    for (const auto& [name, value] : after.items()) {
        if (!before.contains(name)) fields[name] = Json{{"before", nullptr}, {"after", value}};
    }
    return fields;
}

template <typename Ptr>
ElementDiff diffLists(const std::vector<Ptr>& before, const std::vector<Ptr>& after) {
    ElementDiff diff;
    const auto changeOf = [](const Ptr& old, const Ptr& record) {
        return Json{{"id", record->id}, {"fields", fieldChanges(toJson(*old), toJson(*record))}};
    };
    // Most steps (a move, an undo of one) keep every list's ids in place and
    // share the records they did not touch: those are told apart by their
    // pointers alone, without looking ids up.
    bool aligned = before.size() == after.size();
    for (std::size_t i = 0; aligned && i < before.size(); ++i) {
        aligned = before[i] == after[i] || before[i]->id == after[i]->id;
    }
    if (aligned) {
        for (std::size_t i = 0; i < before.size(); ++i) {
            if (before[i] != after[i] && !(*before[i] == *after[i]))
                diff.changed.push_back(changeOf(before[i], after[i]));
        }
        return diff;
    }
    std::unordered_map<std::string_view, const Ptr*> earlier;
    earlier.reserve(before.size());
    // The views and pointers refer into `before`, which outlives both tables. With a repeated ID,
    // emplace keeps the first record.
    for (const Ptr& record : before) earlier.emplace(record->id, &record);
    std::unordered_set<std::string_view> later;
    later.reserve(after.size());
    for (const Ptr& record : after) {
        later.insert(record->id);
        const auto found = earlier.find(record->id);
        if (found == earlier.end()) {
            diff.added.push_back(record->id);
            continue;
        }
        const Ptr& old = *found->second;
        // Position in the list plays no part here: the same records in another order give an empty
        // diff.
        if (old == record || *old == *record) continue;
        diff.changed.push_back(changeOf(old, record));
    }
    for (const Ptr& record : before) {
        if (later.count(record->id) == 0) diff.removed.push_back(record->id);
    }
    return diff;
}

Json toJson(const ElementDiff& diff) {
    return Json{{"added", diff.added}, {"removed", diff.removed}, {"changed", diff.changed}};
}

}  // namespace

std::vector<std::string> ElementDiff::ids() const {
    std::vector<std::string> out = added;
    // `changed` holds JSON rather than IDs, so the ID is read back from the member changeOf wrote.
    for (const Json& record : changed) out.push_back(record.at("id").get<std::string>());
    out.insert(out.end(), removed.begin(), removed.end());
    return out;
}

DocumentDiff diffDocuments(const Document& before, const Document& after) {
    return {diffLists(before.nodes, after.nodes), diffLists(before.edges, after.edges),
            diffLists(before.groups, after.groups)};
}

Json toJson(const DocumentDiff& diff) {
    return Json{{"nodes", toJson(diff.nodes)}, {"edges", toJson(diff.edges)}, {"groups", toJson(diff.groups)}};
}

}  // namespace quillory
