#pragma once

// The editing controls of selected connectors: one item of controls per
// selected connector (while at most fifty are selected), the hover state
// and fading tooltip over them, and the connectors drawn with the bends and
// dragged end a gesture draws. The gestures themselves are tools.

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QObject>
#include <QPointF>

#include "canvas/gestures/ConnectorEditControls.h"
#include "canvas/gestures/GestureOverlay.h"
#include "canvas/gestures/HitTest.h"
#include "canvas/model/CanvasScene.h"

class QGraphicsScene;
class QVariantAnimation;

namespace quillory {

class CanvasItem;
class ConnectorControlsItem;
class ConnectorItem;
struct ConnectorDrawing;
class LayerCache;
class SceneSync;
class SelectionModel;

class ConnectorControls : public QObject {
public:
    // What the controls draw with and read; all outlive them.
    struct Host {
        QGraphicsScene& scene;
        LayerCache& layers;
        const SceneSync& sync;
        GestureOverlay& overlay;
        const SelectionModel& selection;
        std::function<ResolvedTheme()> appTheme;
        // True while a connector edit is under way: no tooltip shows.
        std::function<bool()> editing;
        std::function<void(Qt::CursorShape)> setCursor;
    };

    explicit ConnectorControls(Host host, QObject* parent = nullptr);

    // Draws a connector entry into its item: with the working bends or end
    // the overlay holds, the halo when selected, and its controls.
    void draw(ConnectorItem& item, bool created, const ConnectorEntry& entry, const CanvasNodeEntry* source,
              const CanvasNodeEntry* target);
    // Draws a connector again from the scene and the overlay.
    void redraw(const std::string& edgeId);
    // After the connectors of `scene` are drawn: drops the controls of
    // connectors no longer drawn or selected, and shows those of selected
    // ones that lack them (a selection shrunk back to few connectors).
    void connectorsDrawn(const IndexedScene& scene);
    // Forgets what finished edits drew, and draws those connectors as the
    // scene has them.
    void clearWorkingState();

    // The control of a selected connector under a canvas point, topmost first.
    std::optional<std::pair<std::string, ConnectorControl>> controlAt(QPointF scenePoint) const;
    // A press on a control: it keeps its hover look, its tooltip hides.
    void press(const std::string& edgeId, const ConnectorControl& control);
    // Follows the pointer over the controls: hover state, tooltip, cursor.
    // False when it is over none.
    bool hover(std::optional<QPointF> scenePoint);
    void clearHover() { controlHover_.reset(); }
    // Draws a controls item again for the hover and tooltip now.
    void repaint(const std::string& edgeId, bool created = false);

    // The controls item of a connector, or null.
    const ConnectorControlsItem* item(const std::string& edgeId) const;
    // The polyline a segment drag of the connector shifts.
    std::vector<Point> polyline(const std::string& edgeId) const;
    // The tooltip of the control under the pointer, while shown.
    std::optional<ControlTooltip> tooltip() const;
    void forEachItem(const std::function<void(CanvasItem*)>& visit) const;

private:
    // Shows, updates or drops the controls of a drawn connector.
    void show(const ConnectorEntry& entry, const ConnectorDrawing& drawing);

    Host host_;
    // The control under the pointer; its tooltip shows until a press.
    struct ControlHover {
        std::string edgeId;
        ConnectorControl control;
        bool tooltip = true;
    };
    std::optional<ControlHover> controlHover_;
    double tooltipShown_ = 0;
    QVariantAnimation* tooltipFade_ = nullptr;
    std::unordered_map<std::string, ConnectorControlsItem*> controlItems_;
};

}  // namespace quillory
