#include "canvas/tools/LabelEditor.h"

#include <algorithm>
#include <cmath>

#include <QFocusEvent>
#include <QFutureWatcher>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextOption>

#include "canvas/model/CssColor.h"
#include "canvas/model/NodeShapeGeometry.h"
#include "canvas/paint/ChromeColors.h"
#include "canvas/paint/ItemDisplayLists.h"
#include "store/FutureWatch.h"

namespace quillory {

namespace {

// At most this share of the node's width, and this wide.
constexpr double kLabelEditorShare = 0.82;
constexpr double kLabelEditorMaxWidth = 240;

bool finite(const QRectF& rect) {
    return std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width()) &&
           std::isfinite(rect.height());
}

QRectF entryBox(const CanvasNodeEntry& entry) {
    return QRectF(entry.position.x, entry.position.y, std::max(0.0, entry.width), std::max(0.0, entry.height));
}

const DiagramNode* findNode(const Document& document, const std::string& id) {
    for (const auto& node : document.nodes) {
        if (node->id == id) return node.get();
    }
    return nullptr;
}

}  // namespace

LabelEditor::LabelEditor(QWidget& viewport, DocumentStore& store, Host host, QObject* parent)
    : QObject(parent), viewport_(viewport), store_(store), host_(std::move(host)) {}

LabelEditor::~LabelEditor() = default;

void LabelEditor::open(const std::string& nodeId, const Document& shown) {
    if (editor_) close(true);
    const DiagramNode* node = findNode(shown, nodeId);
    if (!node) return;
    // A label just committed but not yet stored is the one to go on from.
    const auto pending = pendingLabels_.find(nodeId);
    base_ = pending != pendingLabels_.end() ? pending->second : node->label;
    nodeId_ = nodeId;
    editor_ = new QPlainTextEdit(&viewport_);
    editor_->setAccessibleName(QStringLiteral("Node label"));
    editor_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor_->setTabChangesFocus(true);
    editor_->setFrameShape(QFrame::NoFrame);
    editor_->document()->setDocumentMargin(0);
    style();
    editor_->setPlainText(QString::fromStdString(base_));
    editor_->selectAll();
    editor_->installEventFilter(this);
    place();
    editor_->show();
    editor_->setFocus(Qt::MouseFocusReason);
}

void LabelEditor::style() {
    const CanvasNodeEntry* entry = editor_ ? host_.entry(nodeId_) : nullptr;
    if (!entry) return;
    const auto* data = std::get_if<DiagramNodeEntryData>(&entry->data);
    if (!data) return;
    // The node's own text over its fill, ringed in the accent colour.
    QColor fill = canvasColor(data->style.fill, themePalette(host_.theme()).nodeFill);
    fill.setAlphaF(0.92F);
    const QColor text = canvasColor(data->style.textColor, themePalette(host_.theme()).text);
    const QColor accent = appChromeColors(host_.appTheme()).accent;
    editor_->setStyleSheet(
        QStringLiteral("QPlainTextEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 4px;"
                       " padding: 3px 6px; }")
            .arg(fill.name(QColor::HexArgb), text.name(), accent.name()));
    QTextOption option = editor_->document()->defaultTextOption();
    option.setAlignment(Qt::AlignHCenter);
    editor_->document()->setDefaultTextOption(option);
}

void LabelEditor::place() {
    if (!editor_) return;
    const CanvasNodeEntry* found = host_.entry(nodeId_);
    if (!found) return;
    const CanvasNodeEntry& entry = *found;
    const QRectF box = entryBox(entry);
    if (!finite(box)) return;
    // The node's text size, at the view's zoom.
    if (const auto* data = std::get_if<DiagramNodeEntryData>(&entry.data)) {
        const double size = data->style.fontSize.value_or(kNodeDefaultFontSize);
        const QFont font = canvasFont((std::isfinite(size) && size > 0 ? size : kNodeDefaultFontSize) * host_.zoom(),
                                      kNodeLabelWeight);
        if (editor_->font() != font) editor_->setFont(font);
    }
    const double width = std::min(box.width() * kLabelEditorShare, kLabelEditorMaxWidth) * host_.zoom();
    const int lines = std::max(1, editor_->document()->blockCount());
    // Every line shows: padding 3 above and below, the 1-unit outline and
    // a little room for the cursor.
    const double height = editor_->fontMetrics().lineSpacing() * lines + 2 * 3 + 2 + 4;
    const QPointF centre = host_.mapFromScene(box.center());
    editor_->setGeometry(QRectF(centre.x() - width / 2, centre.y() - height / 2, width, height).toRect());
}

void LabelEditor::follow() {
    const DiagramNode* node = findNode(store_.document(), nodeId_);
    if (!node) {
        // Its node was deleted meanwhile: there is nothing left to label.
        close(false);
        return;
    }
    // The echo of the editor's own commit, or no change to the label.
    if (node->label == base_ || pendingLabels_.contains(nodeId_)) {
        place();
        return;
    }
    // Changed from outside: followed while the person has not typed; once
    // they have, their text wins.
    if (editor_->toPlainText().toStdString() == base_) {
        editor_->setPlainText(QString::fromStdString(node->label));
        editor_->selectAll();
        base_ = node->label;
    }
    place();
}

void LabelEditor::close(bool keep) {
    if (!editor_) return;
    QPlainTextEdit* editor = std::exchange(editor_, nullptr);
    const std::string nodeId = std::exchange(nodeId_, std::string());
    const std::string text = editor->toPlainText().toStdString();
    const std::string base = std::exchange(base_, std::string());
    editor->removeEventFilter(this);
    editor->hide();
    // Enter or Escape hand the keyboard back to the canvas; focus taken
    // elsewhere stays there.
    if (editor->hasFocus()) host_.refocus();
    editor->deleteLater();
    if (!keep || text == base) return;
    const DiagramNode* node = findNode(store_.document(), nodeId);
    if (!node || node->label == text) return;
    op::UpdateNode update{nodeId, {}};
    update.patch.label = text;
    std::vector<Operation> operations;
    operations.emplace_back(std::move(update));
    pendingLabels_[nodeId] = text;
    auto* watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcher<void>::finished, this, [this, watcher, nodeId, text] {
        watcher->deleteLater();
        const auto pending = pendingLabels_.find(nodeId);
        if (pending != pendingLabels_.end() && pending->second == text) pendingLabels_.erase(pending);
        if (const auto failure = failureOf(watcher->future())) Q_EMIT editFailed(*failure);
    });
    watcher->setFuture(store_.commit(std::move(operations)));
}

bool LabelEditor::eventFilter(QObject* watched, QEvent* event) {
    if (!editor_ || watched != editor_) return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            close(false);
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Shift+Enter breaks the line; Enter alone commits.
            if (key->modifiers() & Qt::ShiftModifier) {
                editor_->insertPlainText(QStringLiteral("\n"));
                place();
            } else {
                close(true);
            }
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // A menu or another window taking focus for a moment is not leaving.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) close(true);
    } else if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        // Presses inside the field stay there.
        event->accept();
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace quillory
