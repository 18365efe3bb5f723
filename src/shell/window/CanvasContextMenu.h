#pragma once

// The canvas's context menus: on a node, a connector, a group frame and the
// empty canvas, opened by a right click or, for the selection, by the Menu
// key and Shift+F10. A right click on something not selected selects it
// first, as the peers do, so the menu always acts on the selection. What a
// menu offers and what is enabled is contextMenuEntries'; each entry runs
// the action EditCommandActions has for its command (an entry whose action
// does not exist yet is shown disabled).

#include <optional>

#include <QMenu>
#include <QObject>
#include <QPoint>
#include <QPointer>

#include "session/EditorSession.h"
#include "shell/model/ContextMenuModel.h"

namespace quillory {

class CanvasEditCommands;
class CanvasView;
class EditCommandActions;

class CanvasContextMenu : public QObject {
    Q_OBJECT

public:
    // Every argument must outlive the menu.
    CanvasContextMenu(CanvasView& canvas, EditorSession& session, EditCommandActions& actions,
                      CanvasEditCommands& commands, QObject* parent = nullptr);

    // Opens the menu for what is under `viewportPoint`, selecting it first.
    void openAt(QPoint viewportPoint);
    // Opens the menu for the selection, beside it (or in the canvas's
    // middle when nothing selected is in view).
    void openForSelection();

    // The menu shown last, while it lives, and what it was for.
    QMenu* menu() const { return menu_; }
    std::optional<MenuTarget> target() const { return target_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void open(MenuTarget target, QPoint viewportPoint);
    // Where the keyboard opens the menu, in viewport pixels (MenuAnchor).
    QPoint keyboardAnchor() const;

    CanvasView& canvas_;
    EditorSession& session_;
    EditCommandActions& actions_;
    CanvasEditCommands& commands_;
    QPointer<QMenu> menu_;
    std::optional<MenuTarget> target_;
};

}  // namespace quillory
