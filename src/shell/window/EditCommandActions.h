#pragma once

// The one place the canvas's menus, the arrange bar and the shortcuts take
// their editing commands from: one QAction per EditCommand. A command this
// window implements is added here by its owner; one another part of the
// window provides (the clipboard's cut, copy, paste, duplicate and select
// all) is found by its object name ("actionCut", ...) among the window's
// actions when it is asked for, so it plugs in by existing.

#include <array>

#include <QObject>
#include <QPointer>

#include "shell/model/ContextMenuModel.h"

class QAction;
class QWidget;

namespace quillory {

class EditCommandActions : public QObject {
    Q_OBJECT

public:
    // `window` is searched for the actions nobody added; it must outlive
    // this object.
    explicit EditCommandActions(QWidget& window, QObject* parent = nullptr);

    // `action` runs `command` from now on.
    void add(EditCommand command, QAction* action);
    // The action that runs `command`, or null while there is none.
    QAction* action(EditCommand command) const;

private:
    QWidget& window_;
    std::array<QPointer<QAction>, kEditCommandCount> actions_{};
};

}  // namespace quillory
