/*
 * Builds one action per palette shape up front; `offer` stores the connector's start and drop, and
 * a triggered action sends them with its shape.
 */
#include "shell/window/QuickConnectMenu.h"

#include "shell/look/ShellWidgets.h"

namespace quillory {

QuickConnectMenu::QuickConnectMenu(QWidget* parent) : QMenu(parent) {
    setObjectName(QStringLiteral("quickConnectMenu"));
    setAccessibleName(QStringLiteral("Add a connected shape"));
    for (const PaletteShape& shape : paletteShapes()) {
        QAction* action = addAction(shellText(shape.icon) + QStringLiteral("  ") + shellText(shape.label));
        action->setObjectName(shellText(shape.label));
        // Captures the shape by reference, so the palette's entries must outlive the menu.
        connect(action, &QAction::triggered, this, [this, &shape] { Q_EMIT shapeChosen(start_, drop_, shape); });
    }
}

void QuickConnectMenu::offer(const HandleRef& start, Point drop, QPoint globalPoint) {
    // Hiding first lets the old offer's aboutToHide run before its values are replaced.
    if (isVisible()) hide();
    start_ = start;
    drop_ = drop;
    popup(globalPoint);
    // The keyboard goes straight to the first shape.
    setActiveAction(actions().value(0));
}

}  // namespace quillory
