/*
 * Sizes the label editor in two steps: the width comes first, because the line count passed for
 * the height depends on where the text wraps.
 */
#include "canvas/gestures/LabelEditorBox.h"

#include <algorithm>
#include <cmath>

namespace quillory {

double labelEditorWidth(double widestLine, double room) {
    const double fitted = std::max(0.0, room);
    // A text width that is not finite takes all the room.
    const double text = std::isfinite(widestLine) ? std::max(0.0, widestLine) : fitted;
    return std::min(std::max(text + kLabelEditorSideChrome, kLabelEditorMinimumWidth), fitted);
}

double labelEditorHeight(int lines, double lineSpacing) {
    return std::max(1, lines) * std::max(0.0, lineSpacing) + kLabelEditorTopChrome;
}

}  // namespace quillory
