#pragma once

// The toolbar's "Export PNG" and "Export SVG": ask where to save, suggesting
// the open file's base name with the format's extension, export the store's
// document as it is at that moment and report the outcome in the status
// line. For the shell to wire to its buttons.

#include <functional>
#include <optional>
#include <string>

#include <QFuture>

#include "export/ImageExport.h"
#include "store/DocumentStore.h"

namespace quillory {

// "plan.png" for ".../plan.quillory.json"; "Untitled.svg" without a path.
std::string suggestedExportName(const std::optional<std::string>& filePath, ImageFormat format);

// "Exported {path}".
std::string exportedStatus(const std::string& path);

// The save dialog: (suggested name, extension) → the chosen path, or
// nothing when the person cancels.
using ExportPathChooser = std::function<std::optional<std::string>(const std::string&, const std::string&)>;

// Runs one toolbar export. A cancelled dialog ends it with nothing done and
// a finished future; otherwise the status line gets "Exported {path}" or the
// failure's message when the export ends.
QFuture<void> runToolbarExport(ImageExporter& exporter, DocumentStore& store, const ExportPathChooser& choosePath,
                               ImageFormat format);

}  // namespace quillory
