#include "canvas/paint/StrokeOutlineCache.h"

#include <functional>
#include <mutex>
#include <unordered_map>
#include <utility>

#include <QPainterPathStroker>
#include <QPen>

namespace quillory {

namespace {

thread_local StrokeOutlineCache* currentOutlineCache = nullptr;

}  // namespace

StrokeOutlineCache* currentStrokeOutlineCache() { return currentOutlineCache; }

struct StrokeOutlineCache::Outlines {
    struct KeyHash {
        std::size_t operator()(const std::pair<const PathPrimitive*, double>& key) const noexcept {
            return std::hash<const void*>()(key.first) ^ (std::hash<double>()(key.second) << 1);
        }
    };
    std::mutex mutex;
    std::unordered_map<std::pair<const PathPrimitive*, double>, std::shared_ptr<const QPainterPath>, KeyHash>
        byPrimitive;
};

StrokeOutlineCache::StrokeOutlineCache() : outlines_(std::make_unique<Outlines>()) {}
StrokeOutlineCache::~StrokeOutlineCache() = default;

std::shared_ptr<const QPainterPath> StrokeOutlineCache::outline(const PathPrimitive& primitive, double scale) {
    const std::pair<const PathPrimitive*, double> key(&primitive, scale);
    {
        const std::lock_guard lock(outlines_->mutex);
        if (auto found = outlines_->byPrimitive.find(key); found != outlines_->byPrimitive.end()) return found->second;
    }
    // Made outside the lock; two threads may both make one, and the first
    // kept is the one every paint uses.
    QPainterPathStroker stroker;
    stroker.setWidth(primitive.stroke->width);
    stroker.setCapStyle(primitive.stroke->cap);
    stroker.setJoinStyle(primitive.stroke->join);
    stroker.setMiterLimit(QPen().miterLimit());
    // Curves follow the path to a quarter of a device pixel.
    stroker.setCurveThreshold(0.25 / scale);
    auto made = std::make_shared<QPainterPath>(stroker.createStroke(primitive.path));
    // Bounds are worked out lazily inside the path; here, before other
    // threads read it.
    (void)made->boundingRect();
    (void)made->controlPointRect();
    const std::lock_guard lock(outlines_->mutex);
    return outlines_->byPrimitive.emplace(key, std::move(made)).first->second;
}

UseStrokeOutlineCache::UseStrokeOutlineCache(StrokeOutlineCache& cache) : previous_(currentOutlineCache) {
    currentOutlineCache = &cache;
}

UseStrokeOutlineCache::~UseStrokeOutlineCache() { currentOutlineCache = previous_; }

}  // namespace quillory
