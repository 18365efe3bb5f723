#pragma once

// Geometry of the drawing elements: each scene entry turned into the
// display list its item paints, with colours read and text laid out.

#include <optional>
#include <string>
#include <string_view>

#include <QColor>
#include <QFont>
#include <QLineF>
#include <QRectF>

#include "canvas/gestures/ConnectorEditControls.h"
#include "canvas/model/CanvasScene.h"
#include "canvas/model/ConnectorPath.h"
#include "canvas/model/PathCommands.h"
#include "canvas/model/ThemePalette.h"
#include "canvas/paint/DisplayList.h"

namespace quillory {

struct AppChromeColors;

inline constexpr double kLabelLineHeight = 1.2;
inline constexpr int kNodeLabelWeight = 650;
// The resizer of a selected node.
inline constexpr const char* kResizerColor = "#2563eb";
inline constexpr double kResizeHandleSize = 9;
inline constexpr double kResizeHandleRadius = 2;
// The corner radius controls' buttons, across.
inline constexpr double kCornerRadiusControlSize = 10;
// The halo of a selected connector.
inline constexpr double kSelectionHaloWidth = 10;
inline constexpr double kSelectionHaloOpacity = 0.24;

// A stored colour as drawn: nothing when it cannot be read.
std::optional<QColor> readCanvasColor(std::string_view stored);
// A stored colour, or the role's default when it cannot be read.
QColor canvasColor(std::string_view stored, std::string_view fallback);

// The app font stack at `pixelSize` canvas units and `weight` (1..1000).
QFont canvasFont(double pixelSize, int weight);

// The group frame label's text size and weight.
inline constexpr double kGroupFrameLabelSize = 12;
inline constexpr int kGroupFrameLabelWeight = 700;

// Lays `text` out in lines of at most `maxWidth`, breaking at word
// boundaries and inside a word only where a word does not fit, keeping
// explicit line breaks; the lines are centred on `centre`, each
// `lineHeight` tall.
TextRun layoutText(const QString& text, const QFont& font, double maxWidth, double lineHeight, QPointF centre,
                   const QColor& color);

// A `diagramNode` entry: shadow, shape parts, label. Local (0, 0) is the
// node's top-left corner.
DisplayList nodeDisplayList(const CanvasNodeEntry& entry, ResolvedTheme theme);

// A `diagramGroup` entry: the dashed frame and its label chip.
DisplayList groupFrameDisplayList(const CanvasNodeEntry& entry, ResolvedTheme theme);

// A `freeEndpoint` anchor: nothing visible.
DisplayList anchorDisplayList(const CanvasNodeEntry& entry);

struct ConnectorDrawing {
    bool drawn = false;      // false when an end names no side or its entry is missing
    ConnectorEnd sourceEnd;  // where the drawn route starts and ends, when drawn
    ConnectorEnd targetEnd;
    DisplayList list;                   // canvas coordinates (origin 0, 0)
    QPainterPath path;                  // the route alone
    ConnectorPath route;                // its commands, written out as text only when asked for
    std::optional<QRectF> labelBounds;  // the label chip, when a label is drawn
    Point labelPoint;                   // where a label is centred, drawn or not
};

// The label chip of a connector label drawn in the canvas's label font: the
// measure every view of a drawing routes with.
Size connectorLabelChipSize(std::string_view text, double fontSize);

// A `diagramEdge` entry between the entries at its ends.
ConnectorDrawing connectorDrawing(const ConnectorEntry& entry, const CanvasNodeEntry* source,
                                  const CanvasNodeEntry* target, ResolvedTheme theme);

// The controls a selected node shows, as editing decorations: the four
// corner handles and the four side lines of the resizer around a node of
// `width` × `height`.
void addNodeSelectionControls(DisplayList& list, double width, double height);
// The four corner radius controls of a selected rectangle or diamond, round
// buttons centred on their anchors for the node's `radius`.
void addCornerRadiusControls(DisplayList& list, NodeType type, double width, double height, double radius);

// The halo a selected connector shows beneath its path, in the app's
// `accent` colour, as an editing decoration.
void addConnectorHalo(ConnectorDrawing& drawing, const QColor& accent);

// The editing controls of a selected connector as editing decorations, in
// canvas coordinates: bands (seen only while hovered), add-bend dots, bend
// dots and end dots in the app's accent and surface colours, `hovered` in
// its hover state, and `tooltip`'s chip over its point, faded in by
// `tooltipShown` (0 to 1) while it rises 2 units into place.
DisplayList connectorControlsDisplayList(const std::vector<ConnectorControl>& controls,
                                         const std::optional<ConnectorControl>& hovered,
                                         const std::optional<ControlTooltip>& tooltip, double tooltipShown,
                                         const AppChromeColors& colors);

// Outline commands as a painter path.
QPainterPath painterPath(const PathCommands& commands);

}  // namespace quillory
