#pragma once

// validateDocument: the only gate through which a Diagram document enters
// the program, and the error it raises.

#include <exception>
#include <string>
#include <vector>

#include "document/Document.h"
#include "document/Schema.h"

namespace quillory {

struct ValidationIssue {
    std::string path;  // keys and list indices from the root joined by "."; empty for the document itself
    std::string code;
    std::string message;
    friend bool operator==(const ValidationIssue&, const ValidationIssue&) = default;
};

ValidationIssue toValidationIssue(const SchemaIssue& issue);
Json toJson(const ValidationIssue& issue);  // `path`, `code`, `message`

class DiagramValidationError : public std::exception {
public:
    explicit DiagramValidationError(std::vector<ValidationIssue> issues);

    static constexpr std::string_view kName = "DiagramValidationError";
    static constexpr std::string_view kCode = "DOCUMENT_VALIDATION_FAILED";

    std::string_view name() const { return kName; }
    std::string_view code() const { return kCode; }
    const std::vector<ValidationIssue>& issues() const { return issues_; }
    // "{path}: {message}" per issue, joined by "; "; the empty path is
    // written "document".
    const std::string& message() const { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::vector<ValidationIssue> issues_;
    std::string message_;
};

// Checks every field rule and then, when the field rules found nothing worse
// than a length, bound or format violation, the cross-reference rules.
// Returns the normalised document (trimmed texts, defaults filled in,
// undeclared fields dropped) or throws DiagramValidationError with every
// issue, field issues first.
Document validateDocument(const Json& value);

// The same result, issues and messages as validateDocument(toJson(candidate)),
// but the field rules of a node, edge or group record are skipped when the
// candidate shares that record's pointer with `knownValid` (a document that
// came out of validation, whose records are known to pass). The
// cross-reference rules always run over the whole document.
Document revalidateDocument(const Document& candidate, const Document& knownValid);

// The cross-reference rules alone, over a document whose fields are typed:
// duplicate IDs, parents, edge ends and group members, in that order.
std::vector<ValidationIssue> crossReferenceIssues(const Document& document);

}  // namespace quillory
