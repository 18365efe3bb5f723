#pragma once

// The on-disk form of a Diagram document (".quillory.json").

#include <string>
#include <string_view>

#include "document/Document.h"

namespace quillory {

inline constexpr std::string_view kDocumentFileExtension = ".quillory.json";

// The document as file text: UTF-8, two-space indentation, members in the
// order of the record tables (`data` of a node with cornerRadius and
// stackCount first), absent optional fields left out, numbers in their
// shortest round-trip form, non-ASCII characters as themselves, and a single
// line feed at the end. Deterministic: the same document gives the same text.
std::string writeDocumentFile(const Document& document);

// Parses the text as JSON (JsonParseError, naming line and column, when it is
// not JSON) and passes it through validateDocument (DiagramValidationError).
Document readDocumentText(std::string_view text);

}  // namespace quillory
