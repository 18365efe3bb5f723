#pragma once

// The arranging commands of the canvas as actions: delete (a selected
// group with its members), edit label,
// bring to front, send to back, group (Control+G), ungroup
// (Control+Shift+G), the six aligns, the two distributes, and the line
// type and direction choices of the selected connectors. Each commits one
// batch through the store (one undo step, seen by agents as any change)
// and is enabled by the same rule as the context menu's entries, for the
// selection's kind. The batches are ArrangeCommands'; this class only
// carries them out.

#include <functional>
#include <vector>

#include <QObject>

#include "session/EditorSession.h"
#include "shell/model/ArrangeCommands.h"
#include "shell/model/ContextMenuModel.h"
#include "store/DocumentStore.h"

class QAction;
class QMenu;

namespace quillory {

class CanvasView;
class EditCommandActions;

class CanvasEditCommands : public QObject {
    Q_OBJECT

public:
    // The shell's commands these run.
    struct ShellHooks {
        std::function<void()> deleteSelection;
        // Puts the person in the label of a connector.
        std::function<void(const std::string& edgeId)> editConnectorLabel;
    };
    // Every argument must outlive the commands. The actions are added to
    // `actions`; the shell's key table runs the group and ungroup keys.
    CanvasEditCommands(DocumentStore& store, EditorSession& session, CanvasView& canvas, EditCommandActions& actions,
                       ShellHooks hooks, QObject* parent = nullptr);
    ~CanvasEditCommands() override;

    // The shell's delete, or with groups selected the groups with their
    // members.
    void deleteSelected();
    void align(AlignEdge edge);
    void distribute(bool horizontal);
    void bringToFront();
    void sendToBack();
    void group();
    void ungroup();
    void editLabel();
    void setLineType(LineType lineType);
    void setDirection(EdgeDirection direction);

    // What the menus need to know of the selection and the document now.
    MenuInputs menuInputs(MenuTarget target) const;

    // The choices of the "Line type" or "Direction" submenu for the
    // selected connectors, the value they share checked.
    void fillChoices(EditCommand command, QMenu& menu);

private:
    QAction* makeAction(EditCommand command, std::function<void()> run);
    void refresh();
    // The selected nodes and the members of the selected groups.
    std::vector<std::string> arrangedNodeIds() const;
    void commit(std::vector<Operation> batch, std::function<void()> succeeded = {});

    DocumentStore& store_;
    EditorSession& session_;
    CanvasView& canvas_;
    EditCommandActions& actions_;
    ShellHooks hooks_;
    std::vector<std::pair<EditCommand, QAction*>> own_;
    Observers::Id selectionObserver_ = 0;
};

}  // namespace quillory
