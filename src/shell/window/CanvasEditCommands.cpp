/*
 * Builds the arranging commands as QActions and runs them on the current selection. The
 * constructor makes the actions, registers them with the shared action table, and watches the
 * selection and the store so that refresh can work out again which are enabled. Most commands
 * follow one path: the selection and the store's document go into a batch builder, and the batch
 * goes to commit, which reports a failure and can run a follow-up on success. Editing a label, and
 * deleting with no group selected, go to the canvas or the shell's hooks instead.
 */
#include "shell/window/CanvasEditCommands.h"

#include <algorithm>

#include <QAction>
#include <QActionGroup>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>

#include "canvas/tools/LabelEditor.h"
#include "canvas/view/CanvasView.h"
#include "document/DocumentFactory.h"
#include "shell/model/ShellShortcuts.h"
#include "shell/window/CommandOutcome.h"
#include "shell/window/EditCommandActions.h"

namespace quillory {

namespace {

// The length is passed along because a string_view need not end in a null character.
QString text(std::string_view value) { return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())); }

}  // namespace

CanvasEditCommands::CanvasEditCommands(DocumentStore& store, EditorSession& session, CanvasView& canvas,
                                       EditCommandActions& actions, ShellHooks hooks, QObject* parent)
    : QObject(parent), store_(store), session_(session), canvas_(canvas), actions_(actions), hooks_(std::move(hooks)) {
    makeAction(EditCommand::Delete, [this] { deleteSelected(); });
    makeAction(EditCommand::EditLabel, [this] { editLabel(); });
    makeAction(EditCommand::BringToFront, [this] { bringToFront(); });
    makeAction(EditCommand::SendToBack, [this] { sendToBack(); });
    // The shell's key table acts on these keys, so that they never group
    // while a person types; the action only shows them in its menu entry.
    const auto showKeys = [](QAction* action, ShortcutAction shortcut) {
        action->setShortcut(QKeySequence(QString::fromStdString(shortcutText(shortcut, ShortcutPlatform::Standard))));
        // With this context Qt would act on the keys only for a focused widget that holds the
        // action, and the loop below keeps actions with keys off the canvas.
        action->setShortcutContext(Qt::WidgetShortcut);
    };
    showKeys(makeAction(EditCommand::Group, [this] { group(); }), ShortcutAction::Group);
    showKeys(makeAction(EditCommand::Ungroup, [this] { ungroup(); }), ShortcutAction::Ungroup);
    makeAction(EditCommand::AlignLeft, [this] { align(AlignEdge::Left); });
    makeAction(EditCommand::AlignCentre, [this] { align(AlignEdge::Centre); });
    makeAction(EditCommand::AlignRight, [this] { align(AlignEdge::Right); });
    makeAction(EditCommand::AlignTop, [this] { align(AlignEdge::Top); });
    makeAction(EditCommand::AlignMiddle, [this] { align(AlignEdge::Middle); });
    makeAction(EditCommand::AlignBottom, [this] { align(AlignEdge::Bottom); });
    makeAction(EditCommand::DistributeHorizontally, [this] { distribute(true); });
    makeAction(EditCommand::DistributeVertically, [this] { distribute(false); });
    // Line type and direction are submenus; their actions only carry the
    // label and the enabled state.
    makeAction(EditCommand::LineType, {});
    makeAction(EditCommand::Direction, {});
    // This loop has to follow the makeAction and showKeys calls: it reads the shortcuts they set,
    // and own_ must already hold the actions.
    for (const auto& [command, action] : own_) {
        // The tooltip names the shortcut, as every control's does.
        const QString shortcut = action->shortcut().toString(QKeySequence::NativeText);
        action->setToolTip(shortcut.isEmpty() ? action->text()
                                              : action->text() + QStringLiteral(" (") + shortcut + u')');
        // Their keys are the shell's; the canvas holds only the keyless actions.
        if (action->shortcut().isEmpty()) canvas_.addAction(action);
    }
    selectionObserver_ = session_.selection().observe([this] { refresh(); });
    connect(&store_, &DocumentStore::stateChanged, this, [this] { refresh(); });
    // The observers report changes only, so the first enabled state is worked out here; a new
    // QAction starts out enabled.
    refresh();
}

// The observer's callback holds `this`, so it is taken out of the selection by hand. The store's
// connection needs no such step, as Qt drops it with its context object.
CanvasEditCommands::~CanvasEditCommands() { session_.selection().unobserve(selectionObserver_); }

// The action belongs to this object and is noted twice: in the shared table, where menus can find
// it by command, and in own_, which refresh and the tooltip loop go through.
QAction* CanvasEditCommands::makeAction(EditCommand command, std::function<void()> run) {
    auto* action = new QAction(text(editCommandLabel(command)), this);
    action->setObjectName(text(editCommandObjectName(command)));
    // With an empty `run` no connection is made, since calling an empty std::function would throw.
    if (run) connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
    actions_.add(command, action);
    own_.emplace_back(command, action);
    return action;
}

MenuInputs CanvasEditCommands::menuInputs(MenuTarget target) const {
    const SelectionModel& selection = session_.selection();
    const Document& document = store_.document();
    MenuInputs inputs;
    inputs.target = target;
    inputs.selectedNodes = existingNodeIds(document, selection.nodeIds()).size();
    inputs.selectedEdges = selection.edgeIds().size();
    // A group an agent deleted meanwhile stays in the selection but counts for nothing.
    inputs.selectedGroups = static_cast<std::size_t>(
        std::count_if(selection.groupIds().begin(), selection.groupIds().end(), [&](const std::string& id) {
            return std::any_of(document.groups.begin(), document.groups.end(),
                               [&](const GroupPtr& group) { return group->id == id; });
        }));
    inputs.ungroupableGroups = ungroupTargets(document, selection.nodeIds(), selection.groupIds()).size();
    // Paste knows best what it can use; asking the clipboard here could wait
    // on another program.
    const QAction* paste = actions_.action(EditCommand::Paste);
    // The null check comes first, so a table without a paste action counts as an empty clipboard.
    inputs.clipboardHasContent = paste && paste->isEnabled();
    inputs.documentHasElements = !document.nodes.empty() || !document.edges.empty();
    return inputs;
}

// Takes the enabled states from the context menu's own entries, so both follow one rule. The
// selection's counts pick the menu's target, and a command with no entry in that menu is disabled
// just like one whose entry is greyed out.
void CanvasEditCommands::refresh() {
    const SelectionModel& selection = session_.selection();
    const MenuTarget target =
        keyboardMenuTarget(selection.nodeIds().size(), selection.edgeIds().size(), selection.groupIds().size());
    const std::vector<MenuEntry> entries = contextMenuEntries(menuInputs(target));
    for (const auto& [command, action] : own_) {
        // A structured binding could not be captured by its plain name before C++20, hence
        // `command = command`.
        const auto entry = std::find_if(entries.begin(), entries.end(),
                                        [command = command](const MenuEntry& e) { return e.command == command; });
        action->setEnabled(entry != entries.end() && entry->enabled);
    }
}

// Keeps the selection's order and appends the group members that are not in the list yet. With
// nodes a and b selected, and a selected group holding b and c, the result is a, b, c, so b is not
// moved twice.
std::vector<std::string> CanvasEditCommands::arrangedNodeIds() const {
    const SelectionModel& selection = session_.selection();
    std::vector<std::string> ids = selection.nodeIds();
    for (const GroupPtr& group : store_.document().groups) {
        if (!selection.containsGroup(group->id)) continue;
        for (const std::string& member : group->nodeIds) {
            if (std::find(ids.begin(), ids.end(), member) == ids.end()) ids.push_back(member);
        }
    }
    return ids;
}

// An empty batch ends here: nothing reaches the store and `succeeded` is not run. Otherwise
// `succeeded` waits for the store to finish, and is dropped if this object is gone by then.
void CanvasEditCommands::commit(std::vector<Operation> batch, std::function<void()> succeeded) {
    if (batch.empty()) return;
    onCommandFinished(store_, store_.commit(std::move(batch)), this, std::move(succeeded));
}

// Without groups the whole job is the shell's, so the deleteSelection hook must be set; it is
// called unchecked.
void CanvasEditCommands::deleteSelected() {
    const SelectionModel& selection = session_.selection();
    if (selection.groupIds().empty()) {
        hooks_.deleteSelection();
        return;
    }
    // The selection is cleared after success, so a deletion that fails leaves it as it was.
    commit(deleteWithGroupsBatch(store_.document(), selection.nodeIds(), selection.edgeIds(), selection.groupIds()),
           [this] { session_.selection().clear(); });
}

// Works on the nodes selected themselves. Unlike bringToFront and sendToBack, it does not add the
// members of selected groups.
void CanvasEditCommands::align(AlignEdge edge) {
    commit(alignBatch(store_.document(), session_.selection().nodeIds(), edge));
}

void CanvasEditCommands::distribute(bool horizontal) {
    commit(distributeBatch(store_.document(), session_.selection().nodeIds(), horizontal));
}

void CanvasEditCommands::bringToFront() { commit(bringToFrontBatch(store_.document(), arrangedNodeIds())); }

void CanvasEditCommands::sendToBack() { commit(sendToBackBatch(store_.document(), arrangedNodeIds())); }

void CanvasEditCommands::group() {
    // The id is made before the batch because the follow-up needs the same one to select the new
    // group.
    std::string id = generateId("group");
    std::vector<Operation> batch = groupBatch(store_.document(), session_.selection().nodeIds(), id);
    // The new group is selected, so it can be dragged or ungrouped at once.
    commit(std::move(batch), [this, id] { session_.selection().set({}, {}, {id}); });
}

// The members are gathered before the commit, while the document still holds the groups. With node
// a selected and a target group of b and c, the selection afterwards is a, b, c and no group.
void CanvasEditCommands::ungroup() {
    const SelectionModel& selection = session_.selection();
    const std::vector<std::string> targets =
        ungroupTargets(store_.document(), selection.nodeIds(), selection.groupIds());
    // The members that were the groups' are selected in their place.
    std::vector<std::string> members = selection.nodeIds();
    for (const GroupPtr& group : store_.document().groups) {
        if (std::find(targets.begin(), targets.end(), group->id) == targets.end()) continue;
        for (const std::string& member : group->nodeIds) {
            if (std::find(members.begin(), members.end(), member) == members.end()) members.push_back(member);
        }
    }
    commit(ungroupBatch(targets), [this, members] { session_.selection().set(members, {}); });
}

// Acts on exactly one node or exactly one connector. A selected group, a mixture or several
// elements leave it without effect, as does a connector when the shell gave no hook for it.
void CanvasEditCommands::editLabel() {
    const SelectionModel& selection = session_.selection();
    if (!selection.groupIds().empty()) return;
    if (selection.nodeIds().size() == 1 && selection.edgeIds().empty())
        canvas_.rooms().editLabel(selection.nodeIds().front());
    if (selection.nodeIds().empty() && selection.edgeIds().size() == 1 && hooks_.editConnectorLabel) {
        hooks_.editConnectorLabel(selection.edgeIds().front());
    }
}

void CanvasEditCommands::setLineType(LineType lineType) {
    commit(lineTypeBatch(store_.document(), session_.selection().edgeIds(), lineType));
}

void CanvasEditCommands::setDirection(EdgeDirection direction) {
    commit(directionBatch(store_.document(), session_.selection().edgeIds(), direction));
}

// Adds the choices to `menu`, and nothing for a command other than these two. The action group is
// a child of the menu and goes away with it.
void CanvasEditCommands::fillChoices(EditCommand command, QMenu& menu) {
    const std::vector<std::string>& edges = session_.selection().edgeIds();
    auto* choices = new QActionGroup(&menu);
    choices->setExclusive(true);
    auto add = [&](std::string_view label, bool checked, std::function<void()> run) {
        QAction* action = menu.addAction(text(label));
        action->setCheckable(true);
        // Setting the check mark does not emit triggered, so filling the menu commits nothing.
        action->setChecked(checked);
        choices->addAction(action);
        connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
    };
    if (command == EditCommand::LineType) {
        const std::optional<LineType> shared = sharedLineType(store_.document(), edges);
        for (const auto& [value, label] : lineTypeChoices()) {
            // When the connectors share no value, `shared` is empty and compares unequal to each
            // choice, so none is checked.
            add(label, shared == value, [this, value = value] { setLineType(value); });
        }
    } else if (command == EditCommand::Direction) {
        const std::optional<EdgeDirection> shared = sharedDirection(store_.document(), edges);
        for (const auto& [value, label] : directionChoices()) {
            add(label, shared == value, [this, value = value] { setDirection(value); });
        }
    }
}

}  // namespace quillory
