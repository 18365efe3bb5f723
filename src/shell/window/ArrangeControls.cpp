/*
 * Creates the arranging parts in the order they depend on each other: the shared actions first,
 * then the commands that use them, then the menu that needs both, and the bar.
 */
#include "shell/window/ArrangeControls.h"

#include "canvas/view/CanvasView.h"
#include "shell/window/ArrangeBar.h"
#include "shell/window/CanvasContextMenu.h"
#include "shell/window/CanvasEditCommands.h"
#include "shell/window/EditCommandActions.h"

namespace quillory {

ArrangeControls::ArrangeControls(DocumentStore& store, EditorSession& session, CanvasView& canvas, QWidget& window,
                                 CanvasEditCommands::ShellHooks hooks, QObject* parent)
    : QObject(parent) {
    actions_ = new EditCommandActions(window, this);
    commands_ = new CanvasEditCommands(store, session, canvas, *actions_, std::move(hooks), this);
    menu_ = new CanvasContextMenu(canvas, session, *actions_, *commands_, this);
    // Unlike the others, owned by the canvas, its parent widget.
    bar_ = new ArrangeBar(canvas, session, *actions_);
}

}  // namespace quillory
