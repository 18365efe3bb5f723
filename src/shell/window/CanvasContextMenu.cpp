/*
 * Opens the canvas's context menu from the mouse or the keyboard. The event filter sends a click
 * to openAt, which finds what lies under the point and selects it, and a keyboard request to
 * openForSelection, which works out a target and an anchor from the selection. Both end in open,
 * which builds a new menu from the model's entries, ties each to its shared action and pops it up
 * within the screen. Only the last menu and its target are remembered.
 */
#include "shell/window/CanvasContextMenu.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QGraphicsItem>
#include <QMenu>
#include <QScreen>

#include <cmath>
#include <optional>

#include "canvas/model/CanvasScene.h"
#include "canvas/view/CanvasItems.h"
#include "canvas/view/CanvasView.h"
#include "canvas/view/GroupFramePick.h"
#include "shell/model/MenuAnchor.h"
#include "shell/window/CanvasEditCommands.h"
#include "shell/window/EditCommandActions.h"

namespace quillory {

namespace {

QString text(std::string_view value) { return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())); }

}  // namespace

CanvasContextMenu::CanvasContextMenu(CanvasView& canvas, EditorSession& session, EditCommandActions& actions,
                                     CanvasEditCommands& commands, QObject* parent)
    : QObject(parent), canvas_(canvas), session_(session), actions_(actions), commands_(commands) {
    canvas_.setContextMenuPolicy(Qt::DefaultContextMenu);
    // Both widgets are watched because the event can arrive at either; eventFilter brings the
    // position to viewport coordinates.
    canvas_.installEventFilter(this);
    canvas_.viewport()->installEventFilter(this);
    // Shift+F10 is the menu key's stand-in on keyboards without one.
    auto* keys = new QAction(this);
    keys->setShortcuts({QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)});
    // The keys work only while the canvas or a child of it has the focus, so other parts of the
    // window keep theirs.
    keys->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(keys, &QAction::triggered, this, [this] { openForSelection(); });
    canvas_.addAction(keys);
}

bool CanvasContextMenu::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ContextMenu) return false;
    auto* request = static_cast<QContextMenuEvent*>(event);
    if (request->reason() == QContextMenuEvent::Keyboard) {
        openForSelection();
    } else {
        const QPoint point =
            watched == canvas_.viewport() ? request->pos() : canvas_.viewport()->mapFrom(&canvas_, request->pos());
        openAt(point);
    }
    // Consumed even when no menu opened, so the canvas doesn't handle the same request again.
    return true;
}

void CanvasContextMenu::openAt(QPoint viewportPoint) {
    // No menu while the canvas is pinned or connecting, and the selection is left as it was.
    if (canvas_.pinned() || canvas_.session().connectMode()) return;
    SelectionModel& selection = session_.selection();
    // Items come topmost first, so the first node or connector found is the one the person sees
    // under the pointer.
    for (QGraphicsItem* item : canvas_.items(viewportPoint)) {
        if (item->type() != kNodeItemType && item->type() != kConnectorItemType) continue;
        const std::string& id = static_cast<CanvasItem*>(item)->id();
        // An internal item ends the search instead of letting the click through to an item beneath
        // it; the group frame and the empty canvas are still tried below.
        if (isInternalId(id)) break;
        if (item->type() == kNodeItemType) {
            // A node already selected keeps the whole selection: with three nodes selected, a
            // click on one of them opens the menu for all three, while a click on a fourth selects
            // that one alone.
            if (!selection.containsNode(id)) selection.set({id}, {});
            open(MenuTarget::Node, viewportPoint);
        } else {
            if (!selection.containsEdge(id)) selection.set({}, {id});
            open(MenuTarget::Connector, viewportPoint);
        }
        return;
    }
    // Tried only after nodes and connectors, so an item inside a frame wins over the frame.
    if (const auto group = groupFrameUnder(canvas_.shownScene(), canvas_.mapToScene(viewportPoint), canvas_.zoom())) {
        if (!selection.containsGroup(*group)) selection.set({}, {}, {*group});
        open(MenuTarget::Group, viewportPoint);
        return;
    }
    open(MenuTarget::Canvas, viewportPoint);
}

void CanvasContextMenu::openForSelection() {
    if (canvas_.pinned() || canvas_.session().connectMode()) return;
    const SelectionModel& selection = session_.selection();
    const MenuTarget target =
        keyboardMenuTarget(selection.nodeIds().size(), selection.edgeIds().size(), selection.groupIds().size());
    open(target, keyboardAnchor());
}

QPoint CanvasContextMenu::keyboardAnchor() const {
    // The selection's own outlines in canvas units: nodes and group frames
    // as laid out, connectors along their drawn routes.
    const SelectionModel& selection = session_.selection();
    QRectF box;
    // The first part replaces the null box, since uniting from an origin of 0,0 isn't wanted. A
    // straight horizontal route has no height but isn't null, so it still counts.
    const auto add = [&box](const QRectF& part) { box = box.isNull() ? part : box.united(part); };
    for (const CanvasNodeEntry& entry : canvas_.shownScene().nodes) {
        // Group frames share the node list and are told apart by their id's prefix, which is cut
        // off because the selection holds plain group ids.
        const bool groupFrame = entry.id.starts_with(kGroupEntryPrefix);
        const std::string id = groupFrame ? entry.id.substr(kGroupEntryPrefix.size()) : entry.id;
        if (groupFrame ? selection.containsGroup(id) : selection.containsNode(id)) {
            add(QRectF(entry.position.x, entry.position.y, entry.width, entry.height));
        }
    }
    for (const std::string& id : selection.edgeIds()) {
        // A selected connector without an item on the canvas adds nothing.
        if (const auto* item = canvas_.rooms().connectorItem(id)) add(item->route().boundingRect());
    }
    // Stays empty when nothing selected has an outline, leaving the anchor to be chosen from the
    // view alone.
    std::optional<MenuBox> shown;
    if (!box.isNull()) {
        const QRectF onView = canvas_.viewportTransform().mapRect(box);
        shown = MenuBox{onView.left(), onView.top(), onView.right(), onView.bottom()};
    }
    const QRect view = canvas_.viewport()->rect();
    const MenuPoint anchor = keyboardMenuAnchor(
        shown, MenuBox{double(view.left()), double(view.top()), double(view.right() + 1), double(view.bottom() + 1)});
    return QPoint(int(std::lround(anchor.x)), int(std::lround(anchor.y)));
}

void CanvasContextMenu::open(MenuTarget target, QPoint viewportPoint) {
    // Deleted later rather than here, so a menu still handling an event isn't destroyed under it.
    // The pointer is already null if closing deleted the menu.
    if (menu_) menu_->deleteLater();
    auto* menu = new QMenu(&canvas_);
    menu->setObjectName(QStringLiteral("canvasContextMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QMenu* arrange = nullptr;
    for (const MenuEntry& entry : contextMenuEntries(commands_.menuInputs(target))) {
        QMenu* into = menu;
        if (entry.inArrangeSubmenu) {
            // The submenu is made at its first entry and takes that entry's place in the menu.
            // Only that entry's separator is drawn, and in the outer menu; later ones in the
            // submenu are ignored.
            if (!arrange) {
                if (entry.separatorBefore) menu->addSeparator();
                arrange = menu->addMenu(QStringLiteral("Align and distribute"));
                arrange->setObjectName(QStringLiteral("arrangeSubmenu"));
            }
            into = arrange;
        } else if (entry.separatorBefore) {
            menu->addSeparator();
        }
        QAction* source = actions_.action(entry.command);
        const QString label = source ? source->text() : text(editCommandLabel(entry.command));
        // Both the model and the shared action must allow it; an entry without an action is shown
        // disabled.
        const bool enabled = entry.enabled && source && source->isEnabled();
        if (entry.command == EditCommand::LineType || entry.command == EditCommand::Direction) {
            QMenu* choices = into->addMenu(label);
            choices->setObjectName(text(editCommandObjectName(entry.command)) + QStringLiteral("Menu"));
            choices->setEnabled(enabled);
            // A disabled submenu can't be opened, so its choices aren't filled in.
            if (enabled) commands_.fillChoices(entry.command, *choices);
            continue;
        }
        // A stand-in of the shared action: the menu's enabled state is the
        // entry's, and the toolbar's and shortcut's are left alone.
        // The shortcut is shown after a tab, not bound: the shared action
        // already binds it.
        const QString shortcut = source ? source->shortcut().toString(QKeySequence::NativeText) : QString();
        QAction* item = into->addAction(shortcut.isEmpty() ? label : label + u'\t' + shortcut);
        item->setObjectName(text(editCommandObjectName(entry.command)) + QStringLiteral("Entry"));
        item->setEnabled(enabled);
        // The menu entry passes its click on to the shared action, so the command runs by the same
        // path as from a shortcut. The guarded pointer covers an action deleted while the menu is
        // open.
        if (source)
            connect(item, &QAction::triggered, source, [source = QPointer<QAction>(source)] {
                if (source) source->trigger();
            });
    }
    menu_ = menu;
    target_ = target;
    // The whole menu on the screen the point is on.
    const QPoint global = canvas_.viewport()->mapToGlobal(viewportPoint);
    QPoint topLeft = global;
    // Without a screen the menu simply opens at the point itself.
    if (const QScreen* screen = canvas_.screen()) {
        const QRect area = screen->availableGeometry();
        const QSize size = menu->sizeHint();
        const MenuPoint onScreen = menuOnScreen(
            {double(global.x()), double(global.y())}, size.width(), size.height(),
            MenuBox{double(area.left()), double(area.top()), double(area.right() + 1), double(area.bottom() + 1)});
        topLeft = QPoint(int(onScreen.x), int(onScreen.y));
    }
    // Returns at once, unlike exec, so menu_ and target_ are set beforehand and can be read while
    // the menu is open.
    menu->popup(topLeft);
}

}  // namespace quillory
