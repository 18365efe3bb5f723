#pragma once

// The SVG writer: the captured scene layer as native SVG shapes and text,
// sized in canvas units (width, height and viewBox are the export bounds'
// size), with shadows as one blur filter rather than embedded bitmaps.

#include <optional>
#include <string>

#include <QColor>
#include <QString>

#include "export/ExportBounds.h"
#include "export/ExportLayer.h"

namespace quillory {

// The whole document as UTF-8 text. `background` fills the image first;
// none leaves it transparent. Nodes, connectors and group frames are groups
// with an id, a class ("node" and the node's type, "edge", "group") and
// their label as a title; the image is named `title` for screen readers.
std::string writeSvg(const ExportLayer& layer, const ExportBounds& bounds, const std::optional<QColor>& background,
                     const std::string& title = {});

// `text` safe inside XML text and attribute values: & < > " ' escaped,
// characters XML cannot hold (controls other than tab, line feed and
// carriage return, unpaired surrogates) dropped.
std::string escapeXml(const QString& text);

// "#rrggbb" in lower case; the alpha is written apart as an opacity.
std::string svgColor(const QColor& color);

}  // namespace quillory
