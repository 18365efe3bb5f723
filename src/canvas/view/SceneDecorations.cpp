/*
 * Routes scene-building calls to two controllers set by attach(): scene marking and node
 * decoration go to the handles, connector drawing to the controls.
 */
#include "canvas/view/SceneDecorations.h"

#include "canvas/view/ConnectionHandlesController.h"
#include "canvas/view/ConnectorControls.h"

namespace quillory {

// Must run before the other methods, which dereference these pointers directly. Only addresses are
// kept, so both objects must outlive those calls.
void SceneDecorations::attach(ConnectionHandlesController& handles, ConnectorControls& controls) {
    handles_ = &handles;
    controls_ = &controls;
}

void SceneDecorations::markScene(CanvasScene& scene, SceneDiff& diff) { handles_->markScene(scene, diff); }

void SceneDecorations::decorateNode(DisplayList& list, const CanvasNodeEntry& entry) {
    handles_->decorateNode(list, entry);
}

void SceneDecorations::drawConnector(ConnectorItem& item, bool created, const ConnectorEntry& entry,
                                     const CanvasNodeEntry* source, const CanvasNodeEntry* target) {
    controls_->draw(item, created, entry, source, target);
}

void SceneDecorations::connectorsDrawn(const IndexedScene& scene) { controls_->connectorsDrawn(scene); }

}  // namespace quillory
