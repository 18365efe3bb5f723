#pragma once

// The one icon set of the window's buttons and the canvas chrome, drawn as
// strokes and fills in the ink it is given rather than taken from a font:
// desktop fonts lack many of the symbols a toolbar would want, draw others
// in their own weights, and follow no theme. Drawn at paint time in device
// pixels, an icon is as sharp at 2× as at 1×, and it takes the theme's
// colour the moment the colour changes.

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QRectF>

#include <vector>

class QPainter;

namespace quillory {

enum class InterfaceIcon {
    New,
    Open,
    Save,
    SaveAs,
    Undo,
    Redo,
    Delete,
    AutoLayout,
    FitView,
    ExportSvg,
    ExportPng,
    Export,
    Connection,
    Rectangle,
    Ellipse,
    Diamond,
    Database,
    Client,
    Server,
    Cloud,
    Note,
    ZoomIn,
    ZoomOut,
    MiniMap,
    StatusDone,
    StatusFailed,
};

// Every icon, in declaration order.
const std::vector<InterfaceIcon>& allInterfaceIcons();

// Draws `icon` centred in the largest square inside `box`, in `ink`. The
// painter's state is left as it was.
void drawInterfaceIcon(QPainter& painter, InterfaceIcon icon, const QRectF& box, const QColor& ink);

// A QIcon that draws `icon` in `ink` at whatever size and pixel ratio it is
// asked for; disabled, it draws at 35 % opacity.
QIcon interfaceIcon(InterfaceIcon icon, const QColor& ink);

// The interface's text font at `pixelSize`: the first available of Inter,
// Segoe UI, the system UI font, Roboto, Noto Sans, Ubuntu, Cantarell,
// Helvetica Neue, then the system's sans-serif default.
QFont interfaceFont(int pixelSize, int weight = QFont::Normal);

}  // namespace quillory
