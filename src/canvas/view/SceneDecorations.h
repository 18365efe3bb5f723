#pragma once

// What the scene sync draws through for the view's own state: the
// connection handles on nodes, and the selected connectors' working bends,
// halo and controls. The handles and the controls are made after the scene
// sync that calls this, so they are attached once both exist, before the
// first sync.

#include "canvas/view/SceneSync.h"

namespace quillory {

class ConnectionHandlesController;
class ConnectorControls;

class SceneDecorations final : public SceneSync::Decorator {
public:
    // Both must outlive the decorations.
    void attach(ConnectionHandlesController& handles, ConnectorControls& controls);

    void markScene(CanvasScene& scene, SceneDiff& diff) override;
    void decorateNode(DisplayList& list, const CanvasNodeEntry& entry) override;
    // With the working bends or end an edit is drawing, the halo when
    // selected, and its controls.
    void drawConnector(ConnectorItem& item, bool created, const ConnectorEntry& entry, const CanvasNodeEntry* source,
                       const CanvasNodeEntry* target) override;
    // Drops the controls of connectors no longer drawn or selected, and
    // shows those of selected ones that lack them (a selection shrunk back
    // to few connectors).
    void connectorsDrawn(const IndexedScene& scene) override;

private:
    ConnectionHandlesController* handles_ = nullptr;
    ConnectorControls* controls_ = nullptr;
};

}  // namespace quillory
