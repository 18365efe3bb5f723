/*
 * Appends primitives in painting order while growing the list's bounds to cover them; a primitive
 * whose box is not finite is still stored but leaves the bounds untouched.
 */
#include "canvas/paint/DisplayList.h"

#include <cmath>
#include <utility>

namespace quillory {

namespace {

bool finiteRect(const QRectF& rect) {
    return std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width()) &&
           std::isfinite(rect.height());
}

}  // namespace

void DisplayList::add(PathPrimitive path, bool editingDecoration) {
    QRectF box = path.path.boundingRect();
    if (path.stroke) {
        // A mitred corner can reach past half the width, so two more widths are allowed: a width
        // of 2 gives 1 + 4 = 5.
        const double half = path.stroke->width / 2 + (path.stroke->join == Qt::MiterJoin ? path.stroke->width * 2 : 0);
        box.adjust(-half, -half, half, half);
    }
    if (finiteRect(box)) bounds = bounds.isNull() ? box : bounds.united(box);
    primitives.push_back({std::move(path), editingDecoration});
}

void DisplayList::add(TextRun text, bool editingDecoration) {
    if (finiteRect(text.box)) bounds = bounds.isNull() ? text.box : bounds.united(text.box);
    primitives.push_back({std::move(text), editingDecoration});
}

void DisplayList::add(ShadowPrimitive shadow, bool editingDecoration) {
    // The same margin as the painter's shadow image: a deviation of 2.5 gives 8 + 1 = 9.
    const double margin = std::ceil(3 * shadow.blurSigma) + 1;
    const QRectF box =
        shadow.outline.boundingRect().translated(shadow.offset).adjusted(-margin, -margin, margin, margin);
    if (finiteRect(box)) bounds = bounds.isNull() ? box : bounds.united(box);
    primitives.push_back({std::move(shadow), editingDecoration});
}

}  // namespace quillory
