#pragma once

#include <string>

#include "document/Document.h"
#include "lib/files/HostServices.h"

namespace quillory {

// The editor's document reader: "read_diagram_file", then the JSON reader,
// then validateDocument. Throws HostError (the host's text), JsonParseError
// (the reader's message with line and column) or DiagramValidationError.
// Safe to call from any thread when `host`'s file commands are.
Document readDiagramDocument(HostServices& host, const std::string& path);

}  // namespace quillory
