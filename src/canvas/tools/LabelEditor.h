#pragma once

// The in-place label editor: a text field over a node, in the node's text
// font, colour and fill. Enter commits the text when it differs from the
// stored label, Shift+Enter breaks the line, Escape leaves without a
// commit, and focus taken elsewhere commits. While open it follows its label
// changed from outside until the person has typed, and closes when its node
// is gone; what the person types is never overwritten.

#include <functional>
#include <string>
#include <unordered_map>

#include <QObject>
#include <QPointF>
#include <QString>

#include "canvas/model/CanvasScene.h"
#include "document/Document.h"
#include "store/DocumentStore.h"

class QPlainTextEdit;
class QWidget;

namespace quillory {

class LabelEditor : public QObject {
    Q_OBJECT

public:
    // What the editor reads off the view it sits over.
    struct Host {
        // The drawn entry of a node, or null.
        std::function<const CanvasNodeEntry*(const std::string& nodeId)> entry;
        std::function<QPointF(QPointF scenePoint)> mapFromScene;
        std::function<double()> zoom;
        std::function<ResolvedTheme()> theme;     // the diagram's, as drawn
        std::function<ResolvedTheme()> appTheme;  // for the accent ring
        // Hands the keyboard back to the view.
        std::function<void()> refocus;
    };

    // The field is made on `viewport`; `store` takes the commits. Both
    // must outlive the editor.
    LabelEditor(QWidget& viewport, DocumentStore& store, Host host, QObject* parent = nullptr);
    ~LabelEditor() override;

    // Opens over the node `nodeId` of `shown`, closing (and committing) an
    // editor already open.
    void open(const std::string& nodeId, const Document& shown);
    // Ends the editor, committing its text when `keep` and it differs from
    // the stored label.
    void close(bool keep);
    // Follows the view's zoom and pan.
    void place();
    // After a document change: follows the label or closes.
    void follow();

    // The open field, or null.
    QPlainTextEdit* editor() const { return editor_; }
    // The node whose label the open editor edits; empty when closed.
    const std::string& nodeId() const { return nodeId_; }

Q_SIGNALS:
    // A commit was refused; the message is for the status line.
    void editFailed(const QString& message);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void style();

    QWidget& viewport_;
    DocumentStore& store_;
    Host host_;
    // The field, its node and the label it was opened on (or last followed).
    QPlainTextEdit* editor_ = nullptr;
    std::string nodeId_;
    std::string base_;
    // Labels committed whose batch has not landed yet, by node.
    std::unordered_map<std::string, std::string> pendingLabels_;
};

}  // namespace quillory
