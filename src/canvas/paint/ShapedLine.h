#pragma once

// One line of text shaped into glyph runs, as the painter draws it.

#include <QGlyphRun>
#include <QList>

namespace quillory {

struct ShapedLine {
    QList<QGlyphRun> runs;
    double ascent = 0;  // from the top of the line to its baseline
};

}  // namespace quillory
