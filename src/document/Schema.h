#pragma once

// A small declarative validation layer for JSON values.
//
// Documents, operations and agent commands all validate their input with it,
// so every caller reports the same issue codes, paths and messages. Schemas
// are immutable values built once and shared; a schema reads like a field
// table:
//
//   object({field("title", trimmedText().min(1, "Title cannot be empty").max(1000)),
//           optionalField("description", text().max(10000))})
//
// Validation walks the value once, collects every issue (it never stops at
// the first, never throws for bad input) and, when asked, builds the
// normalised value: texts trimmed where declared, defaults filled in, object
// members in the declared order, undeclared members dropped.

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "document/Document.h"

namespace quillory {

// One step of an issue's location: an object member name or a list index.
using PathElement = std::variant<std::string, std::size_t>;
using IssuePath = std::vector<PathElement>;

// One rule violation.
struct SchemaIssue {
    std::string code;     // "invalid_type", "too_small", "too_big", "invalid_value", "invalid_union",
                          // "invalid_format" or "custom"
    IssuePath path;       // relative to the value validated
    std::string message;  // "Invalid input" unless the rule names its own
    // The members that go with the code: "expected"; "origin", "minimum" or
    // "maximum", "inclusive"; "values"; "format"; "note", "discriminator",
    // "options", "errors". Always an object.
    Json params = Json::object();

    friend bool operator==(const SchemaIssue&, const SchemaIssue&) = default;
};

// The issue as a JSON record: `code`, `path` (list of keys and indices),
// `message`, then the members of `params`.
Json toJson(const SchemaIssue& issue);
Json toJson(const std::vector<SchemaIssue>& issues);

// Keys and indices joined by "." (nodes.3.size.width); empty for the root.
std::string joinPath(const IssuePath& path);

// Texts are measured in UTF-16 code units; a character outside the Basic
// Multilingual Plane counts as two.
std::size_t utf16Length(std::string_view utf8);

// Removes leading and trailing Unicode white space, line breaks and U+FEFF.
std::string_view trimText(std::string_view utf8);

// True when `text` is a timestamp: YYYY-MM-DDTHH:MM[:SS[.fraction]] followed
// by Z or an offset ±HH:MM, naming a day that exists in the calendar.
bool isTimestamp(std::string_view text);

namespace detail {
struct SchemaNode;
}

class Schema;

enum class Presence {
    Required,   // missing: "invalid_type"
    Optional,   // missing: left out
    Defaulted,  // missing: the default value is used as is
};

struct Field {
    std::string name;
    std::shared_ptr<const detail::SchemaNode> schema;
    Presence presence = Presence::Required;
    Json defaultValue;

    Schema rule() const;
    Field asOptional() const;
    Field asRequired() const;
};

Field field(std::string name, const Schema& schema);
Field optionalField(std::string name, const Schema& schema);
Field defaulted(std::string name, const Schema& schema, Json defaultValue);

// Field list helpers for composing record schemas into operation schemas.
// Every field optional except those named in `required`.
std::vector<Field> allOptional(std::vector<Field> fields, std::initializer_list<std::string_view> required = {});
// The fields named, in their list order.
std::vector<Field> onlyFields(const std::vector<Field>& fields, std::initializer_list<std::string_view> names);
// Every field except those named.
std::vector<Field> withoutFields(const std::vector<Field>& fields, std::initializer_list<std::string_view> names);

// Outcome of Schema::validate: the normalised value when `issues` is empty.
struct SchemaResult {
    Json value;
    std::vector<SchemaIssue> issues;
    bool ok() const { return issues.empty(); }
};

class Schema {
public:
    explicit Schema(std::shared_ptr<const detail::SchemaNode> node) : node_(std::move(node)) {}

    // Bounds. For texts and lists they bound the length, for numbers the
    // value. `message` replaces "Invalid input" for that bound's issue.
    Schema min(double bound, std::string message = {}) const;
    Schema max(double bound, std::string message = {}) const;
    Schema greaterThan(double bound, std::string message = {}) const;
    Schema lessThan(double bound, std::string message = {}) const;
    // JSON null is accepted and kept.
    Schema nullable() const;
    // Every issue this schema itself raises carries `message`.
    Schema withMessage(std::string message) const;

    // Validates and builds the normalised value.
    SchemaResult validate(const Json& value) const;
    // Validates without building anything; appends the issues, with `prefix`
    // in front of each path, and returns true when none was added.
    bool check(const Json& value, std::vector<SchemaIssue>& issues, const IssuePath& prefix = {}) const;
    // check() for element `index` of the list `listName`: issue paths start
    // with listName, index. Allocates nothing while the value is valid.
    bool checkElement(const Json& value, std::vector<SchemaIssue>& issues, std::string_view listName,
                      std::size_t index) const;
    // Validates a value that is missing altogether (an absent member).
    bool checkMissing(std::vector<SchemaIssue>& issues, const IssuePath& prefix = {}) const;

    // The fields of an object schema (empty for other kinds).
    const std::vector<Field>& fields() const;

    const std::shared_ptr<const detail::SchemaNode>& node() const { return node_; }

private:
    std::shared_ptr<const detail::SchemaNode> node_;
};

// Building blocks.
Schema text();         // a string, kept as is
Schema trimmedText();  // a string, trimmed before the length rules
Schema number();       // a finite number
Schema integer();      // a whole number within ±(2^53 − 1)
Schema boolean();
Schema oneOf(std::vector<std::string> values);  // "invalid_value" outside the list
Schema literal(Json value);                     // exactly this value
Schema timestamp();                             // a string in timestamp form, "invalid_format" otherwise
Schema list(const Schema& element);
Schema object(std::vector<Field> fields);       // undeclared members dropped
Schema looseObject(std::vector<Field> fields);  // undeclared members kept, after the declared ones, in order read
Schema freeMap();                               // any object, kept as read
Schema anyValue();                              // any JSON value, kept as read
// Objects tagged by the member `discriminator`; each option is an object
// schema that declares the tag itself. An unknown tag is "invalid_union".
Schema discriminatedUnion(std::string discriminator, std::vector<std::pair<std::string, Schema>> options);

}  // namespace quillory
