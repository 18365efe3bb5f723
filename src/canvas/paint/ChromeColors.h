#pragma once

// The app's own colours that editing decorations on the canvas borrow:
// handles, halos, control tooltips and the chrome around the viewport.

#include <QColor>
#include <QString>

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

// A colour as a style sheet takes it, alpha included.
inline QString cssColor(const QColor& color) { return color.name(QColor::HexArgb); }

}  // namespace quillory
