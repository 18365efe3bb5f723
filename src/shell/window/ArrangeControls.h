#pragma once

// Arranging by hand in the window: the editing commands as shared actions
// (EditCommandActions), the canvas commands behind them, the canvas's
// context menus and the arrange bar, made and wired together so the shell
// holds one room for all of them.

#include <functional>

#include <QObject>

#include "session/EditorSession.h"
#include "shell/window/CanvasEditCommands.h"
#include "store/DocumentStore.h"

class QWidget;

namespace quillory {

class ArrangeBar;
class CanvasContextMenu;
class CanvasView;
class EditCommandActions;

class ArrangeControls : public QObject {
    Q_OBJECT

public:
    // Every argument must outlive the controls. `window` is searched for
    // the commands other parts of it provide; `hooks` are the shell's
    // commands the menus run.
    ArrangeControls(DocumentStore& store, EditorSession& session, CanvasView& canvas, QWidget& window,
                    CanvasEditCommands::ShellHooks hooks, QObject* parent = nullptr);

    EditCommandActions& actions() const { return *actions_; }
    CanvasEditCommands& commands() const { return *commands_; }
    CanvasContextMenu& contextMenu() const { return *menu_; }
    ArrangeBar& bar() const { return *bar_; }

private:
    EditCommandActions* actions_ = nullptr;
    CanvasEditCommands* commands_ = nullptr;
    CanvasContextMenu* menu_ = nullptr;
    ArrangeBar* bar_ = nullptr;
};

}  // namespace quillory
