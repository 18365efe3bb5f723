#pragma once

// The shaped-text cache the painter draws labels from.

#include <memory>

#include <QFont>
#include <QString>

namespace quillory {

// Lines of text shaped once and drawn from their glyphs after that, the
// very pixels QPainter::drawText draws: shaping is the dearest part of
// drawing a label, and the same labels are drawn again and again. A cache
// belongs to one thread. Its glyphs hold that thread's font engines, so on
// the GUI thread it must go before the application object does.
struct ShapedLine;
class ShapedTextCache {
public:
    ShapedTextCache();
    ~ShapedTextCache();
    ShapedTextCache(const ShapedTextCache&) = delete;
    ShapedTextCache& operator=(const ShapedTextCache&) = delete;

    // The shaped `text` in `font`, keyed by `key` (the font's and the
    // text's); null when it cannot be kept.
    const ShapedLine* line(const QFont& font, const QString& key, const QString& text);

private:
    struct Lines;
    std::unique_ptr<Lines> lines_;
};

// While it lives, paintDisplayList on this thread keeps the text it shapes
// in `cache`; without one, text is shaped on every paint.
class UseShapedTextCache {
public:
    explicit UseShapedTextCache(ShapedTextCache& cache);
    ~UseShapedTextCache();
    UseShapedTextCache(const UseShapedTextCache&) = delete;
    UseShapedTextCache& operator=(const UseShapedTextCache&) = delete;

private:
    ShapedTextCache* previous_;
};

// The cache in use on this thread, or null.
ShapedTextCache* currentShapedTextCache();

}  // namespace quillory
