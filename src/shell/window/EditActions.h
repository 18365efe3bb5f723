#pragma once

// The person's editing actions on the selection: cut, copy, paste,
// duplicate, delete, select all and the arrow-key nudge, as QActions with
// stable object names ("actionCut", "actionCopy", "actionPaste",
// "actionDuplicate", "actionSelectAll", "actionDelete") that menus and
// buttons show and trigger. The shell's key table decides when a key runs
// one; the actions carry no shortcuts of their own, so a text field's own
// copy and paste are never taken from it.
//
// What is copied and pasted, with which ids and where, is the pure rule of
// ClipboardFragment; every change is one batch through the store's queue,
// so it is one undo step and agents see it. The clipboard carries the
// fragment under kFragmentMimeType, the labels as plain text, and a PNG and
// an SVG of the selection that follow as soon as they are drawn.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QPointF>

#include "document/Document.h"
#include "operations/Operation.h"
#include "shell/model/ShellShortcuts.h"

class QAction;
class QMimeData;
class QWidget;

namespace quillory {

class CanvasView;
class DocumentStore;
class EditorSession;
class SelectionPicture;

class EditActions : public QObject {
    Q_OBJECT

public:
    // `store`, `session` and `canvas` must outlive the actions; `owner` owns them.
    EditActions(DocumentStore& store, EditorSession& session, CanvasView& canvas, QWidget* owner);
    ~EditActions() override;

    QAction* cutAction() const { return cut_; }
    QAction* copyAction() const { return copy_; }
    QAction* pasteAction() const { return paste_; }
    QAction* duplicateAction() const { return duplicate_; }
    QAction* selectAllAction() const { return selectAll_; }
    QAction* deleteAction() const { return delete_; }

    // Puts the selection on the clipboard; false when nothing is selected.
    bool copy();
    // Copies, then deletes what was copied as one step.
    void cut();
    // Pastes what the clipboard holds at the pointer over the canvas (a
    // fragment, Mermaid or DOT text, or plain text for one node), or at
    // `at` when given; a fragment pasted with the pointer elsewhere lands
    // beside its originals, text in the middle of the view.
    void paste(std::optional<QPointF> at = std::nullopt);
    // Copy and paste in one step, beside the originals, leaving the
    // clipboard as it was.
    void duplicate();
    void deleteSelection();
    // Every node and connector of the document.
    void selectAll();
    // Moves the selected nodes by the key's offset. A held key's repeats
    // join the step of its first press; releasing it ends the step.
    void nudge(ShortcutAction direction, bool byGrid, bool autoRepeat);
    void endNudge();

    // The canvas point under the pointer, while it is over the canvas.
    std::optional<QPointF> pointerOnCanvas() const { return pointer_; }

Q_SIGNALS:
    // The pictures of the last copy are on the clipboard beside its
    // fragment; `ok` is false when they could not be drawn, and the
    // fragment and text stay there alone.
    void picturesPlaced(bool ok);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* makeAction(const char* objectName, const QString& text, ShortcutAction shortcut);
    void refreshEnabled();
    // Commits `batch` and selects `nodeIds` and `edgeIds` once it landed.
    void commitAndSelect(std::vector<Operation> batch, std::vector<std::string> nodeIds,
                         std::vector<std::string> edgeIds);
    void pasteFragmentDocument(const Document& fragment, std::optional<Point> at);
    void pasteText(const QString& text, std::optional<Point> pointer);
    void placePictures(const Document& fragment, const QMimeData* placed);
    Point viewMiddle() const;

    DocumentStore& store_;
    EditorSession& session_;
    CanvasView& canvas_;
    QWidget* owner_;
    QAction* cut_ = nullptr;
    QAction* copy_ = nullptr;
    QAction* paste_ = nullptr;
    QAction* duplicate_ = nullptr;
    QAction* selectAll_ = nullptr;
    QAction* delete_ = nullptr;
    std::uint64_t selectionObserver_ = 0;

    QWidget* viewport_ = nullptr;
    std::optional<QPointF> pointer_;
    std::unique_ptr<SelectionPicture> picture_;
    // The nudges asked for whose batches have not landed yet: the next one
    // starts from where they will have put the nodes.
    double pendingDx_ = 0;
    double pendingDy_ = 0;
    bool nudging_ = false;
};

}  // namespace quillory
