/*
 * Folds the panel values of several selected elements into one set for a panel to show, and their
 * separate field changes into one batch. A table pairs each caption with a function that reads the
 * field as text, and those texts decide whether the field is mixed; a single element skips the
 * comparison and keeps its own id. Both value functions start from the first element, so they need
 * a non-empty list, while the batch function takes an empty one and commits nothing.
 */
#include "shell/inspector/model/SharedFields.h"

#include <functional>
#include <utility>

namespace quillory {

namespace {

template <typename Values>
using FieldText = std::function<std::string(const Values&)>;

// Fields are compared by their displayed text, so two numbers that print alike count as the same
// value.
std::string numberField(const NumberField& field) { return numberText(field.value); }

// An absent field reads as empty text: it differs from any printed number but matches another
// absent field.
std::string optionalNumber(const std::optional<NumberField>& field) {
    return field ? numberText(field->value) : std::string();
}

// Marks every field whose text differs among `each`.
template <typename Values>
MixedFields mixedFields(const std::vector<Values>& each,
                        const std::vector<std::pair<std::string_view, FieldText<Values>>>& fields) {
    MixedFields mixed;
    for (const auto& [caption, text] : fields) {
        std::vector<std::string> values;
        values.reserve(each.size());
        for (const Values& one : each) values.push_back(text(one));
        if (!sharedValue(values)) mixed.emplace(caption);
    }
    return mixed;
}

std::string countText(std::size_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

}  // namespace

// A shared empty text comes back as an empty string, not as nothing, so fields that are empty on
// every element are not marked mixed.
std::optional<std::string> sharedValue(const std::vector<std::string>& values) {
    if (values.empty()) return std::nullopt;
    for (const std::string& value : values) {
        if (value != values.front()) return std::nullopt;
    }
    return values.front();
}

NodeSelectionValues nodeSelectionValues(const std::vector<NodePanelValues>& each) {
    using V = NodePanelValues;
    // These captions are also the keys erased from `mixed` below, so a renamed caption has to
    // change in both places.
    static const std::vector<std::pair<std::string_view, FieldText<V>>> fields = {
        {"Label", [](const V& v) { return v.label; }},
        {"Description", [](const V& v) { return v.description; }},
        {"Type", [](const V& v) { return v.type.value; }},
        {"Corner radius", [](const V& v) { return optionalNumber(v.cornerRadius); }},
        {"Stacked databases", [](const V& v) { return optionalNumber(v.stackedDatabases); }},
        {"Width", [](const V& v) { return numberField(v.width); }},
        {"Height", [](const V& v) { return numberField(v.height); }},
        {"Fill", [](const V& v) { return v.fill.text; }},
        {"Stroke", [](const V& v) { return v.stroke.text; }},
        {"Text", [](const V& v) { return v.textColor.text; }},
        {"Font size", [](const V& v) { return numberField(v.fontSize); }},
    };
    NodeSelectionValues values{each.front(), {}};
    if (each.size() == 1) return values;
    values.mixed = mixedFields(each, fields);
    values.shown.id = countText(each.size(), "node", "nodes");
    // A field only some of the nodes have is not offered.
    for (const V& one : each) {
        // The first node's value survives only if no node lacks the field. A rectangle followed by
        // a database gives a number and an empty text, so "Corner radius" is marked mixed; the
        // database then resets the value here, and the mark is erased below.
        if (!one.cornerRadius) values.shown.cornerRadius.reset();
        if (!one.stackedDatabases) values.shown.stackedDatabases.reset();
    }
    if (!values.shown.cornerRadius) values.mixed.erase("Corner radius");
    if (!values.shown.stackedDatabases) values.mixed.erase("Stacked databases");
    return values;
}

ConnectorSelectionValues connectorSelectionValues(const std::vector<ConnectorPanelValues>& each) {
    using V = ConnectorPanelValues;
    static const std::vector<std::pair<std::string_view, FieldText<V>>> fields = {
        {"Label", [](const V& v) { return v.label; }},
        {"Source", [](const V& v) { return v.source.value; }},
        {"Target", [](const V& v) { return v.target.value; }},
        {"Direction", [](const V& v) { return v.direction.value; }},
        {"Line type", [](const V& v) { return v.lineType.value; }},
        {"Stroke", [](const V& v) { return v.stroke.text; }},
        {"Stroke width", [](const V& v) { return numberField(v.strokeWidth); }},
        {"Dashed line", [](const V& v) { return std::string(v.dashed ? "true" : "false"); }},
    };
    ConnectorSelectionValues values{each.front(), {}};
    if (each.size() == 1) return values;
    values.mixed = mixedFields(each, fields);
    values.shown.id = countText(each.size(), "connection", "connections");
    return values;
}

SelectionCommit selectionCommit(const std::vector<FieldCommit>& each) {
    SelectionCommit batch;
    for (const FieldCommit& one : each) {
        // Operations gathered from earlier elements are dropped here, so a batch never carries
        // both operations and a rejection.
        if (one.rejection) return {{}, one.rejection};
        // A commit with neither part adds nothing: operation, nothing, operation yields a batch of
        // two.
        if (one.operation) batch.operations.push_back(*one.operation);
    }
    return batch;
}

}  // namespace quillory
