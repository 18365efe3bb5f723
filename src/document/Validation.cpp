/*
 * Turns JSON or an edited Document into a normalised Document, or throws one error that carries
 * the issues found. Both entry points first gather field issues from the schema, give up there if
 * a field is missing or of the wrong kind, and otherwise add the cross-reference issues before
 * deciding whether to throw. validateDocument reads records while it checks them.
 * revalidateDocument uses shared record pointers to skip field checks, so it depends on records
 * staying immutable once they are in a document.
 */
#include "document/Validation.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_set>

#include "document/DocumentJson.h"
#include "document/DocumentSchema.h"
#include "document/JsonMembers.h"
#include "document/RecordReaders.h"

namespace quillory {

namespace {

// An open-addressing set of texts that are owned elsewhere. The cross-
// reference rules look up every ID of the document, so this avoids one
// allocation per entry.
class TextSet {
public:
    explicit TextSet(std::size_t expected) {
        // A power-of-two capacity lets `hash & mask_` replace a modulo, and doubling keeps the
        // table at most half full: 1000 expected entries give 2000, rounded up to 2048 slots,
        // while 5 give the minimum of 16.
        const std::size_t capacity = std::bit_ceil(std::max<std::size_t>(16, expected * 2));
        slots_.resize(capacity);
        mask_ = capacity - 1;
    }

    // True when `text` was not yet in the set.
    bool insert(std::string_view text) {
        const std::size_t hash = std::hash<std::string_view>{}(text);
        // Linear probing: start at the hashed slot and walk on, wrapping at the end, until the
        // text or a free slot turns up. Nothing is ever removed, so a free slot proves the text is
        // absent.
        for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
            Slot& slot = slots_[i];
            if (!slot.used) {
                // Only the view is stored, so the string behind it must stay alive and unmodified
                // as long as the set is used.
                slot = Slot{hash, text, true};
                ++size_;
                // Keeping at least half of the slots free guarantees that the unbounded probe
                // loops here and in contains() end. `slot` dangles after grow() and must not be
                // used again.
                if (size_ * 2 > slots_.size()) grow();
                return true;
            }
            if (slot.hash == hash && slot.text == text) return false;
        }
    }

    bool contains(std::string_view text) const {
        const std::size_t hash = std::hash<std::string_view>{}(text);
        for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
            const Slot& slot = slots_[i];
            if (!slot.used) return false;
            if (slot.hash == hash && slot.text == text) return true;
        }
    }

private:
    struct Slot {
        std::size_t hash = 0;
        std::string_view text;
        bool used = false;
    };

    // Doubles the table and places each entry anew, because its slot depends on the mask. The
    // stored hash saves rehashing, and no texts are compared since the entries are already
    // distinct.
    void grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.size() * 2, Slot{});
        mask_ = slots_.size() - 1;
        for (const Slot& slot : old) {
            if (!slot.used) continue;
            std::size_t i = slot.hash & mask_;
            while (slots_[i].used) i = (i + 1) & mask_;
            slots_[i] = slot;
        }
    }

    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    std::size_t size_ = 0;
};

// Field issues that still let the cross-reference rules run: the value has
// the right kind and is only too short, too long, out of bounds or badly
// formed.
bool allowsCrossReferences(std::string_view code) {
    return code == "too_small" || code == "too_big" || code == "invalid_format";
}

// An empty list counts as true, so a document without field issues goes on to the cross-reference
// rules.
bool crossReferencesApply(const std::vector<ValidationIssue>& issues) {
    return std::all_of(issues.begin(), issues.end(),
                       [](const ValidationIssue& issue) { return allowsCrossReferences(issue.code); });
}

std::string indexedPath(std::string_view list, std::size_t index, std::string_view field) {
    std::string path;
    // The extra 8 bytes hold the two dots and an index of up to six digits, as in
    // "nodes.3.parentId"; a longer index merely reallocates.
    path.reserve(list.size() + field.size() + 8);
    path += list;
    path += '.';
    path += std::to_string(index);
    path += '.';
    path += field;
    return path;
}

void addCustom(std::vector<ValidationIssue>& issues, std::string path, std::string message) {
    issues.push_back(ValidationIssue{std::move(path), "custom", std::move(message)});
}

// Reports the second and later holders of an ID, never the first. `ids` is also an output:
// afterwards it holds each ID of the list, which the reference rules rely on for nodes. Null
// records are skipped but still count in the index.
template <typename Ptr>
void duplicateIds(const std::vector<Ptr>& records, std::string_view list, std::string_view kind, TextSet& ids,
                  std::vector<ValidationIssue>& issues) {
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (!records[i]) continue;
        const std::string& id = records[i]->id;
        if (!ids.insert(id)) {
            std::string message = "Duplicate ";
            message += kind;
            message += " ID: ";
            message += id;
            addCustom(issues, indexedPath(list, i, "id"), std::move(message));
        }
    }
}

void appendSchemaIssues(const std::vector<SchemaIssue>& from, std::vector<ValidationIssue>& to) {
    to.reserve(to.size() + from.size());
    for (const auto& issue : from) to.push_back(toValidationIssue(issue));
}

std::string buildMessage(const std::vector<ValidationIssue>& issues) {
    std::string message;
    for (const auto& issue : issues) {
        if (!message.empty()) message += "; ";
        // The root has an empty path, which would otherwise leave the message starting with a bare
        // colon.
        message += issue.path.empty() ? std::string_view("document") : std::string_view(issue.path);
        message += ": ";
        message += issue.message;
    }
    return message;
}

// Everything of the document but its three record lists, as toJson writes it.
Json headerJson(const Document& document) {
    Json out = Json::object();
    out["schemaVersion"] = Document::kSchemaVersion;
    out["id"] = document.id;
    out["title"] = document.title;
    // An absent optional is left out rather than written as null, so that revalidateDocument
    // treats it as a missing member.
    if (document.description) out["description"] = *document.description;
    out["createdAt"] = document.createdAt;
    out["updatedAt"] = document.updatedAt;
    out["revision"] = document.revision;
    out["appearance"] = toJson(document.appearance);
    if (document.viewport) out["viewport"] = toJson(*document.viewport);
    out["metadata"] = document.metadata;
    return out;
}

// Field-checks the records of one list that are not shared with the known
// valid list, and normalises them in `out` when `normalise` is set later.
template <typename Record>
class ListRecheck {
public:
    using Ptr = std::shared_ptr<const Record>;

    // Only references are kept, so both lists must outlive this object.
    ListRecheck(const std::vector<Ptr>& candidate, const std::vector<Ptr>& known)
        : candidate_(candidate), known_(known) {}

    // Compares record addresses, not contents. The same index is tried first, which settles lists
    // edited in place; the set is built once, on the first miss, and finds records that moved
    // because others were inserted, removed or reordered.
    bool isKnown(std::size_t index) {
        const Ptr& record = candidate_[index];
        if (!record) return false;
        if (index < known_.size() && known_[index] == record) return true;
        if (!knownSet_) {
            knownSet_.emplace();
            knownSet_->reserve(known_.size());
            for (const auto& ptr : known_) knownSet_->insert(ptr.get());
        }
        return knownSet_->count(record.get()) != 0;
    }

    void check(const Schema& schema, std::string_view listName, std::vector<SchemaIssue>& issues) {
        // The indices collected here are what normalise() works through later, so check() has to
        // run first.
        changed_.clear();
        for (std::size_t i = 0; i < candidate_.size(); ++i) {
            if (isKnown(i)) continue;
            changed_.push_back(i);
            // A null pointer becomes JSON null, which lets the schema judge it instead of it being
            // dereferenced.
            const Json value = candidate_[i] ? toJson(*candidate_[i]) : Json();
            schema.checkElement(value, issues, listName, i);
        }
    }

    // Replaces the changed records by their normalised form, keeping the
    // candidate's pointer where normalisation changed nothing.
    template <typename FromJson>
    void normalise(std::vector<Ptr>& records, FromJson fromJson) const {
        // Indices refer to the candidate list, so `records` must be a copy of it in the same
        // order. The records listed in `changed_` must be non-null by now.
        for (const std::size_t i : changed_) {
            Record normalised = fromJson(toJson(*candidate_[i]));
            // Keeping the pointer of an unchanged record lets a later revalidation recognise it as
            // known.
            if (!(normalised == *candidate_[i])) records[i] = std::make_shared<const Record>(std::move(normalised));
        }
    }

private:
    const std::vector<Ptr>& candidate_;
    const std::vector<Ptr>& known_;
    std::optional<std::unordered_set<const Record*>> knownSet_;
    std::vector<std::size_t> changed_;
};

}  // namespace

// Flattens the structured path of the schema issue into the dotted text that callers see.
ValidationIssue toValidationIssue(const SchemaIssue& issue) {
    return ValidationIssue{joinPath(issue.path), issue.code, issue.message};
}

Json toJson(const ValidationIssue& issue) {
    Json out = Json::object();
    out["path"] = issue.path;
    out["code"] = issue.code;
    out["message"] = issue.message;
    return out;
}

// The message is built from `issues_`, not from the moved-from parameter, which works because
// `issues_` is declared before `message_` and so is initialised first.
DiagramValidationError::DiagramValidationError(std::vector<ValidationIssue> issues)
    : issues_(std::move(issues)), message_(buildMessage(issues_)) {}

std::vector<ValidationIssue> crossReferenceIssues(const Document& document) {
    std::vector<ValidationIssue> issues;

    // Node IDs outlive the block below because parents, edge ends and group members are looked up
    // in them; edge and group IDs serve only the duplicate check. With one set per list, a node
    // and an edge may share an ID.
    TextSet nodeIds(document.nodes.size());
    {
        TextSet edgeIds(document.edges.size());
        TextSet groupIds(document.groups.size());
        duplicateIds(document.nodes, "nodes", "node", nodeIds, issues);
        duplicateIds(document.edges, "edges", "edge", edgeIds, issues);
        duplicateIds(document.groups, "groups", "group", groupIds, issues);
    }

    // Runs after all node IDs are collected, so a parent may stand later in the list than its
    // child.
    for (std::size_t i = 0; i < document.nodes.size(); ++i) {
        const auto& node = document.nodes[i];
        if (!node || !node->parentId) continue;
        // Tested first because a node's own ID is in the set, so the existence check would accept
        // it.
        if (*node->parentId == node->id)
            addCustom(issues, indexedPath("nodes", i, "parentId"), "A node cannot be its own parent");
        else if (!nodeIds.contains(*node->parentId))
            addCustom(issues, indexedPath("nodes", i, "parentId"), "Parent node does not exist: " + *node->parentId);
    }

    for (std::size_t i = 0; i < document.edges.size(); ++i) {
        const auto& edge = document.edges[i];
        if (!edge) continue;
        // A node ID takes precedence: when one is given, only its existence is checked and the
        // point is ignored. A point is required only for an end without a node ID.
        const auto checkEnd = [&](const std::optional<std::string>& nodeId, bool hasPoint, std::string_view end) {
            if (nodeId) {
                if (!nodeIds.contains(*nodeId))
                    addCustom(issues, indexedPath("edges", i, std::string(end) + "NodeId"),
                              "Referenced node does not exist: " + *nodeId);
            } else if (!hasPoint) {
                addCustom(issues, indexedPath("edges", i, std::string(end) + "Point"),
                          "A free " + std::string(end) + " needs a position");
            }
        };
        checkEnd(edge->sourceNodeId, edge->sourcePoint.has_value(), "source");
        checkEnd(edge->targetNodeId, edge->targetPoint.has_value(), "target");
    }

    for (std::size_t i = 0; i < document.groups.size(); ++i) {
        const auto& group = document.groups[i];
        if (!group) continue;
        // A fresh set for each group, so one node may belong to several groups but only once to
        // each.
        TextSet seen(group->nodeIds.size());
        for (std::size_t j = 0; j < group->nodeIds.size(); ++j) {
            const std::string& id = group->nodeIds[j];
            const auto path = [&] { return indexedPath("groups", i, "nodeIds") + '.' + std::to_string(j); };
            // The two checks are independent: an unknown ID listed twice yields two "does not
            // exist" issues and one "more than once" issue.
            if (!nodeIds.contains(id)) addCustom(issues, path(), "Grouped node does not exist: " + id);
            if (!seen.insert(id)) addCustom(issues, path(), "Node appears more than once in group: " + id);
        }
    }
    return issues;
}

Document validateDocument(const Json& value) {
    std::vector<SchemaIssue> fieldIssues;
    // Without an object there are no members to match, so the schema reports the wrong kind and
    // nothing else is checked.
    if (!value.is_object()) {
        documentSchema().check(value, fieldIssues);
        std::vector<ValidationIssue> issues;
        appendSchemaIssues(fieldIssues, issues);
        throw DiagramValidationError(std::move(issues));
    }

    // The document schema, field by field, with each record read into the
    // typed document right after its check while its value is still in the
    // cache. Reading stops at the first issue that skips the cross-reference
    // rules (the document is rejected then), checking goes on.
    const std::vector<Field>& fields = documentFields();
    // found[i] points to the member for fields[i] inside `value`, or is null when it is missing.
    // The array has room for 16 fields, so a longer field list needs a larger one.
    std::array<const Json*, 16> found{};
    internal::matchMembers(
        value, fields.size(), [&](std::size_t i) { return std::string_view(fields[i].name); }, found.data());
    Document document;
    bool blocked = false;
    // Looks only at issues added since `first`, so earlier ones are not scanned again. Once
    // `blocked` is set it stays set.
    const auto noteIssuesFrom = [&](std::size_t first) {
        for (std::size_t k = first; k < fieldIssues.size() && !blocked; ++k)
            blocked = !allowsCrossReferences(fieldIssues[k].code);
    };
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const Field& f = fields[i];
        const Json* member = found[i];
        const std::size_t before = fieldIssues.size();
        if (member == nullptr) {
            if (f.presence == Presence::Required) f.rule().checkMissing(fieldIssues, IssuePath{f.name});
        } else if (f.name == "nodes" && member->is_array()) {
            // The record lists have no bounds of their own: checking each
            // element is checking the list.
            document.nodes.reserve(member->size());
            std::size_t index = 0;
            for (const Json& element : *member) {
                const std::size_t first = fieldIssues.size();
                // The index advances before the `continue` below, so issue paths stay right even
                // when records are no longer read.
                nodeSchema().checkElement(element, fieldIssues, f.name, index++);
                noteIssuesFrom(first);
                // The readers expect members of the right kind, so an element is read only after
                // its check has raised nothing that blocks.
                if (blocked) continue;
                auto record = std::make_shared<DiagramNode>();
                internal::readNode(*record, element);
                document.nodes.push_back(std::move(record));
            }
        } else if (f.name == "edges" && member->is_array()) {
            document.edges.reserve(member->size());
            std::size_t index = 0;
            for (const Json& element : *member) {
                const std::size_t first = fieldIssues.size();
                edgeSchema().checkElement(element, fieldIssues, f.name, index++);
                noteIssuesFrom(first);
                if (blocked) continue;
                auto record = std::make_shared<DiagramEdge>();
                internal::readEdge(*record, element);
                document.edges.push_back(std::move(record));
            }
        } else if (f.name == "groups" && member->is_array()) {
            document.groups.reserve(member->size());
            std::size_t index = 0;
            for (const Json& element : *member) {
                const std::size_t first = fieldIssues.size();
                groupSchema().checkElement(element, fieldIssues, f.name, index++);
                noteIssuesFrom(first);
                if (blocked) continue;
                document.groups.push_back(std::make_shared<const DiagramGroup>(groupFromJson(element)));
            }
        } else {
            f.rule().check(*member, fieldIssues, IssuePath{f.name});
        }
        // Covers missing members and the plain fields; for the record lists it finds nothing that
        // the loops have not already noted.
        noteIssuesFrom(before);
    }

    std::vector<ValidationIssue> issues;
    appendSchemaIssues(fieldIssues, issues);
    // Has to come before the header is read, since its members could be missing or of the wrong
    // kind.
    if (blocked) throw DiagramValidationError(std::move(issues));

    internal::readDocumentHeader(document, value);
    auto crossIssues = crossReferenceIssues(document);
    issues.insert(issues.end(), std::make_move_iterator(crossIssues.begin()),
                  std::make_move_iterator(crossIssues.end()));
    if (!issues.empty()) throw DiagramValidationError(std::move(issues));
    return document;
}

Document revalidateDocument(const Document& candidate, const Document& knownValid) {
    // The schema works on JSON, so the header fields are converted; the record lists are left out
    // and go through ListRecheck, which converts only the records it has to check.
    const Json header = headerJson(candidate);
    ListRecheck<DiagramNode> nodes(candidate.nodes, knownValid.nodes);
    ListRecheck<DiagramEdge> edges(candidate.edges, knownValid.edges);
    ListRecheck<DiagramGroup> groups(candidate.groups, knownValid.groups);

    std::vector<SchemaIssue> fieldIssues;
    for (const Field& f : documentFields()) {
        if (f.name == "nodes") {
            nodes.check(nodeSchema(), f.name, fieldIssues);
        } else if (f.name == "edges") {
            edges.check(edgeSchema(), f.name, fieldIssues);
        } else if (f.name == "groups") {
            groups.check(groupSchema(), f.name, fieldIssues);
        } else if (const Json* value = internal::member(header, f.name)) {
            f.rule().check(*value, fieldIssues, IssuePath{f.name});
        } else if (f.presence == Presence::Required) {
            f.rule().checkMissing(fieldIssues, IssuePath{f.name});
        }
    }
    std::vector<ValidationIssue> issues;
    appendSchemaIssues(fieldIssues, issues);
    // Nothing below may run on missing or mistyped values, including the dereferences in
    // normalise().
    if (!crossReferencesApply(issues)) throw DiagramValidationError(std::move(issues));

    // Copies the record pointers, not the records, so unchanged records stay shared with the
    // candidate.
    Document document = candidate;
    document.id = std::string(trimText(document.id));
    document.title = std::string(trimText(document.title));
    document.appearance = appearanceFromJson(toJson(candidate.appearance));
    nodes.normalise(document.nodes, nodeFromJson);
    edges.normalise(document.edges, edgeFromJson);
    groups.normalise(document.groups, groupFromJson);

    // Runs on the normalised document, so IDs are compared in the form in which they are returned.
    auto crossIssues = crossReferenceIssues(document);
    issues.insert(issues.end(), std::make_move_iterator(crossIssues.begin()),
                  std::make_move_iterator(crossIssues.end()));
    if (!issues.empty()) throw DiagramValidationError(std::move(issues));
    return document;
}

}  // namespace quillory
