#pragma once

// The stroke-outline cache the painter fills solid outlines from.

#include <memory>

#include <QPainterPath>

#include "canvas/paint/DisplayList.h"

namespace quillory {

// The filled outlines of solid strokes, each made once and shared by the
// threads that paint one layer in many tiles at one scale: Qt strokes a
// path anew on every paint, and a shape cut by several tiles would be
// stroked once per tile. Entries are keyed by the primitive's address, so a
// cache must live no longer than the lists it was used with.
class StrokeOutlineCache {
public:
    StrokeOutlineCache();
    ~StrokeOutlineCache();
    StrokeOutlineCache(const StrokeOutlineCache&) = delete;
    StrokeOutlineCache& operator=(const StrokeOutlineCache&) = delete;

    // The area Qt's raster engine fills for `primitive`'s solid stroke when
    // painting at `scale` device pixels per unit, made on first use.
    std::shared_ptr<const QPainterPath> outline(const PathPrimitive& primitive, double scale);

private:
    struct Outlines;
    std::unique_ptr<Outlines> outlines_;
};

// While it lives, paintDisplayList on this thread fills the solid strokes of
// closed outlines that need Qt's general stroker with their outlines kept in
// `cache`.
class UseStrokeOutlineCache {
public:
    explicit UseStrokeOutlineCache(StrokeOutlineCache& cache);
    ~UseStrokeOutlineCache();
    UseStrokeOutlineCache(const UseStrokeOutlineCache&) = delete;
    UseStrokeOutlineCache& operator=(const UseStrokeOutlineCache&) = delete;

private:
    StrokeOutlineCache* previous_;
};

// The cache in use on this thread, or null.
StrokeOutlineCache* currentStrokeOutlineCache();

}  // namespace quillory
