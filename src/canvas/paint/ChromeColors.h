#pragma once

// The app's own colours that editing decorations on the canvas borrow:
// handles, halos, control tooltips and the chrome around the viewport.

#include <QColor>

#include "canvas/model/ThemePalette.h"

namespace quillory {

// The app's own colours the canvas chrome borrows.
struct AppChromeColors {
    QColor surface;
    QColor border;
    QColor text;
    QColor muted;
    QColor workspace;
    QColor accent;
};
const AppChromeColors& appChromeColors(ResolvedTheme appTheme);

}  // namespace quillory
