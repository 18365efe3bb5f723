/*
 * Reads the file's text through the host, then parses it; either step's exception reaches the
 * caller.
 */
#include "lib/files/DocumentReader.h"

#include "document/DocumentFile.h"

namespace quillory {

Document readDiagramDocument(HostServices& host, const std::string& path) {
    return readDocumentText(host.readDiagramFile(path));
}

}  // namespace quillory
