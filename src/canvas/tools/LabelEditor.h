#pragma once

// The in-place label editor: a text field over a node, in the node's text
// font, colour and fill, or over a connector's label point in the label's
// font and chip colours. Enter commits the text when it differs from the
// stored label, Shift+Enter breaks the line, Escape leaves without a
// commit, and focus taken elsewhere commits. While open it follows its label
// changed from outside until the person has typed, and closes when its
// element is gone; what the person types is never overwritten. The field
// grows with its text up to the node's width (a connector's label, up to
// kConnectorLabelEditorRoom), then wraps and grows in height, so no line
// ever scrolls out of sight.

#include <functional>
#include <optional>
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
        // The drawn entry of a connector and the point its label is
        // centred on, or null when it is not drawn.
        std::function<const ConnectorEntry*(const std::string& edgeId, QPointF& labelPoint)> connector;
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

    // What the editor edits the label of.
    enum class Target { Node, Connector };

    // Opens over the node `nodeId` of `shown`, closing (and committing) an
    // editor already open.
    void open(const std::string& nodeId, const Document& shown);
    // Opens over the label point of the connector `edgeId` of `shown`.
    void openConnector(const std::string& edgeId, const Document& shown);
    // Ends the editor, committing its text when `keep` and it differs from
    // the stored label.
    void close(bool keep);
    // Follows the view's zoom and pan.
    void place();
    // After a document change: follows the label or closes.
    void follow();

    // The open field, or null.
    QPlainTextEdit* editor() const { return editor_; }
    // The node (or connector) whose label the open editor edits; empty
    // when closed.
    const std::string& nodeId() const { return nodeId_; }
    Target target() const { return target_; }

Q_SIGNALS:
    // A commit was refused; the message is for the status line.
    void editFailed(const QString& message);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openOn(Target target, const std::string& id, const std::string& label);
    // The label stored for the open editor's element, or none when it is gone.
    std::optional<std::string> storedLabel(const Document& document) const;
    void style();

    QWidget& viewport_;
    DocumentStore& store_;
    Host host_;
    // The field, its node and the label it was opened on (or last followed).
    QPlainTextEdit* editor_ = nullptr;
    std::string nodeId_;
    Target target_ = Target::Node;
    std::string base_;
    // Labels committed whose batch has not landed yet, by element.
    std::unordered_map<std::string, std::string> pendingLabels_;
};

}  // namespace quillory
