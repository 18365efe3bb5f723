#pragma once

// The editor's image export without the editor: a Document store and a
// canvas view of their own, never shown, and the same exporter the
// toolbar and the agents' renderDocument use. The image is kept in memory
// and written by the caller, so a render cut short leaves no file behind.

#include <string>

#include "RenderArguments.h"
#include "canvas/view/CanvasView.h"
#include "document/Document.h"
#include "export/ImageExport.h"
#include "store/DocumentFiles.h"
#include "store/DocumentStore.h"

namespace quillory {

// Reads diagram files from the disk and keeps what the exporter writes.
class CapturedImageFiles : public DocumentFiles {
public:
    std::string readDiagramFile(const std::string& path) override;
    void saveTextFile(const std::string& path, std::string_view content) override;
    FileInfo fileInfo(const std::string& path) override;

    // The bytes of the last image written.
    const std::string& image() const { return image_; }

private:
    std::string image_;
};

class HeadlessRenderer {
public:
    // Needs a QApplication.
    HeadlessRenderer();

    // Reads, parses and validates a diagram file: JsonParseError,
    // DiagramValidationError or HostError. A Mermaid (.mmd, .mermaid) or DOT
    // (.dot, .gv) file is imported and laid out (DiagramSyntaxError).
    Document readDocument(const std::string& path);

    // Draws `document` as `job` asks and returns the result with the image's
    // bytes in image(); throws what the export throws.
    ExportResult render(const Document& document, const RenderJob& job);

    const std::string& image() const { return files_.image(); }

private:
    CapturedImageFiles files_;
    DocumentStore store_;
    EditorSession session_;
    CanvasView view_;
    ImageExporter exporter_;
};

// The export options for `job` and `document`: the scale fitted to the
// thumbnail size or the largest size, the theme override.
ExportOptions exportOptions(const Document& document, const RenderJob& job);

}  // namespace quillory
