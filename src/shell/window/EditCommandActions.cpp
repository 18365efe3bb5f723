#include "shell/window/EditCommandActions.h"

#include <QAction>
#include <QWidget>

namespace quillory {

EditCommandActions::EditCommandActions(QWidget& window, QObject* parent) : QObject(parent), window_(window) {}

void EditCommandActions::add(EditCommand command, QAction* action) {
    actions_[static_cast<std::size_t>(command)] = action;
}

QAction* EditCommandActions::action(EditCommand command) const {
    if (QAction* added = actions_[static_cast<std::size_t>(command)]) return added;
    // Looked up on the top-level window: the actions may belong to it
    // rather than to the shell inside it.
    const QString name = QString::fromLatin1(editCommandObjectName(command));
    QWidget* top = window_.window();
    if (auto* found = top->findChild<QAction*>(name)) return found;
    return window_.findChild<QAction*>(name);
}

}  // namespace quillory
