/*
 * Shapes label text into glyph runs and keeps up to 8192 results, dropping the least recently used
 * to make room. A thread-local pointer names the cache in use. A guard sets it and puts the
 * previous one back, so guards nest and must go in reverse order of their making.
 */
#include "canvas/paint/ShapedTextCache.h"

#include <limits>

#include <QCache>
#include <QTextLayout>

#include "canvas/paint/ShapedLine.h"

namespace quillory {

namespace {

thread_local ShapedTextCache* currentTextCache = nullptr;

}  // namespace

ShapedTextCache* currentShapedTextCache() { return currentTextCache; }

struct ShapedTextCache::Lines {
    QCache<QString, ShapedLine> lines{8192};
};

ShapedTextCache::ShapedTextCache() : lines_(std::make_unique<Lines>()) {}

ShapedTextCache::~ShapedTextCache() = default;

// The cache owns the returned line. Use it before the next call, which may evict and delete it.
const ShapedLine* ShapedTextCache::line(const QFont& font, const QString& key, const QString& text) {
    if (const ShapedLine* found = lines_->lines.object(key)) return found;
    auto* shaped = new ShapedLine;
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // So wide that the text does not wrap: the one line made here is all that gets shaped.
    if (line.isValid()) line.setLineWidth(std::numeric_limits<int>::max() / 4);
    layout.endLayout();
    shaped->runs = layout.glyphRuns();
    shaped->ascent = line.isValid() ? line.ascent() : 0;
    // insert takes ownership even when it refuses the entry, so there is nothing to delete here.
    if (!lines_->lines.insert(key, shaped)) return nullptr;
    return lines_->lines.object(key);
}

UseShapedTextCache::UseShapedTextCache(ShapedTextCache& cache) : previous_(currentTextCache) {
    currentTextCache = &cache;
}

UseShapedTextCache::~UseShapedTextCache() { currentTextCache = previous_; }

}  // namespace quillory
