/*
 * Edits the label of a node or connector in a text field laid over the canvas. Opening fills the
 * field from the shown document or from a label still being committed, place sizes and centres it
 * as the text changes, and follow brings it in line with the stored document. Closing takes the
 * field down and, if the text is to be kept and has changed, may send one update to the store.
 * base_ is the text that typing is compared with, and pendingLabels_ holds what was sent until its
 * commit finishes.
 */
#include "canvas/tools/LabelEditor.h"

#include <algorithm>
#include <cmath>

#include <QFocusEvent>
#include <QFontMetricsF>
#include <QFutureWatcher>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextOption>

#include "canvas/gestures/LabelEditorBox.h"
#include "canvas/model/CssColor.h"
#include "canvas/model/NodeShapeGeometry.h"
#include "canvas/paint/ChromeColors.h"
#include "canvas/paint/ItemDisplayLists.h"
#include "store/FutureWatch.h"

namespace quillory {

namespace {

// Guards place: a box with a NaN or infinite number has no usable centre or width to lay the field
// out by.
bool finite(const QRectF& rect) {
    return std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width()) &&
           std::isfinite(rect.height());
}

QRectF entryBox(const CanvasNodeEntry& entry) {
    // A negative size counts as zero, so a width of -20 gives an empty box at the entry's position
    // rather than one reaching to its left.
    return QRectF(entry.position.x, entry.position.y, std::max(0.0, entry.width), std::max(0.0, entry.height));
}

const DiagramNode* findNode(const Document& document, const std::string& id) {
    for (const auto& node : document.nodes) {
        if (node->id == id) return node.get();
    }
    return nullptr;
}

const DiagramEdge* findEdge(const Document& document, const std::string& id) {
    for (const auto& edge : document.edges) {
        if (edge->id == id) return edge.get();
    }
    return nullptr;
}

// Node and connector ids may coincide: the pending labels keep them apart.
std::string pendingKey(LabelEditor::Target target, const std::string& id) {
    // The id n1 becomes node:n1 for a node and edge:n1 for a connector.
    return (target == LabelEditor::Target::Node ? "node:" : "edge:") + id;
}

// NaN, infinity, zero and negative sizes all give the fallback, since no font can be made from
// them.
double usableSize(double size, double fallback) { return std::isfinite(size) && size > 0 ? size : fallback; }

// The widest of the text's lines in `font`.
double widestLine(const QString& text, const QFont& font) {
    const QFontMetricsF metrics(font);
    double widest = 0;
    // horizontalAdvance measures a single run of text, so each line is measured by itself. Empty
    // text splits into one empty line and gives 0.
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

// How many lines the text takes wrapped to `width`.
int wrappedLines(const QString& text, const QFont& font, double width) {
    const QFontMetricsF metrics(font);
    // The width is kept at 1 or more because the caller takes the side chrome off first, which
    // could leave nothing. The height is only a bound too large to reach.
    const QRectF laidOut =
        metrics.boundingRect(QRectF(0, 0, std::max(1.0, width), 1e7), Qt::TextWordWrap | Qt::AlignLeft, text);
    // Rounded because the measured height need not be an exact multiple of the spacing: 53.6 at a
    // spacing of 18 is 3 lines. Empty text still takes one.
    return std::max(1, static_cast<int>(std::lround(laidOut.height() / metrics.lineSpacing())));
}

}  // namespace

// The viewport and the store are held by reference and must outlive the editor.
LabelEditor::LabelEditor(QWidget& viewport, DocumentStore& store, Host host, QObject* parent)
    : QObject(parent), viewport_(viewport), store_(store), host_(std::move(host)) {}

LabelEditor::~LabelEditor() = default;

void LabelEditor::open(const std::string& nodeId, const Document& shown) {
    // Commits what the open field holds before another opens. If that is the same element, openOn
    // then finds the text among the pending labels.
    if (editor_) close(true);
    const DiagramNode* node = findNode(shown, nodeId);
    if (!node) return;
    openOn(Target::Node, nodeId, node->label);
}

void LabelEditor::openConnector(const std::string& edgeId, const Document& shown) {
    if (editor_) close(true);
    const DiagramEdge* edge = findEdge(shown, edgeId);
    QPointF labelPoint;
    // A connector that is not drawn has no label point to centre the field on, so no field opens.
    if (!edge || !host_.connector(edgeId, labelPoint)) return;
    // A connector without a label is edited as empty text; storedLabel maps it the same way, so
    // the two compare equal.
    openOn(Target::Connector, edgeId, edge->label.value_or(""));
}

void LabelEditor::openOn(Target target, const std::string& id, const std::string& label) {
    // A label just committed but not yet stored is the one to go on from.
    const auto pending = pendingLabels_.find(pendingKey(target, id));
    base_ = pending != pendingLabels_.end() ? pending->second : label;
    // The id and the target must be set before style and place, which look the element up by them.
    nodeId_ = id;
    target_ = target;
    editor_ = new QPlainTextEdit(&viewport_);
    editor_->setAccessibleName(target == Target::Node ? QStringLiteral("Node label")
                                                      : QStringLiteral("Connector label"));
    editor_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves the focus on instead of typing a tab, and the focus leaving then closes the field
    // and keeps its text.
    editor_->setTabChangesFocus(true);
    editor_->setFrameShape(QFrame::NoFrame);
    editor_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    editor_->document()->setDocumentMargin(0);
    style();
    editor_->setPlainText(QString::fromStdString(base_));
    editor_->selectAll();
    editor_->installEventFilter(this);
    // Every keystroke can change the field's size.
    connect(editor_, &QPlainTextEdit::textChanged, this, &LabelEditor::place);
    place();
    editor_->show();
    editor_->setFocus(Qt::MouseFocusReason);
}

// None means the element is gone, which is not the same as an element whose label is empty.
std::optional<std::string> LabelEditor::storedLabel(const Document& document) const {
    if (target_ == Target::Node) {
        const DiagramNode* node = findNode(document, nodeId_);
        return node ? std::optional<std::string>(node->label) : std::nullopt;
    }
    const DiagramEdge* edge = findEdge(document, nodeId_);
    return edge ? std::optional<std::string>(edge->label.value_or("")) : std::nullopt;
}

void LabelEditor::style() {
    if (!editor_) return;
    const ThemePalette& palette = themePalette(host_.theme());
    QColor fill;
    QColor text;
    if (target_ == Target::Node) {
        const CanvasNodeEntry* entry = host_.entry(nodeId_);
        const auto* data = entry ? std::get_if<DiagramNodeEntryData>(&entry->data) : nullptr;
        if (!data) return;
        // The node's own text over its fill.
        fill = canvasColor(data->style.fill, palette.nodeFill);
        text = canvasColor(data->style.textColor, palette.text);
    } else {
        QPointF labelPoint;
        const ConnectorEntry* entry = host_.connector(nodeId_, labelPoint);
        if (!entry) return;
        // The label chip's colours.
        fill = canvasColor(entry->labelBgStyle.fill, palette.edgeLabelBackground);
        text = canvasColor(entry->labelStyle.fill, palette.edgeLabel);
    }
    // Ringed in the accent colour.
    fill.setAlphaF(0.92F);
    const QColor accent = appChromeColors(host_.appTheme()).accent;
    // The fill is written with its alpha, which the plain form of a colour's name would drop.
    editor_->setStyleSheet(
        QStringLiteral("QPlainTextEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 4px;"
                       " padding: 3px 6px; }")
            .arg(fill.name(QColor::HexArgb), text.name(), accent.name()));
    QTextOption option = editor_->document()->defaultTextOption();
    // The label is edited centred. This is the document's default option, so it holds for lines
    // typed later too.
    option.setAlignment(Qt::AlignHCenter);
    editor_->document()->setDefaultTextOption(option);
}

void LabelEditor::place() {
    if (!editor_) return;
    // The element's text size at the view's zoom, the room the field may
    // grow to, and the point it is centred on.
    double fontSize = kNodeDefaultFontSize;
    double room = 0;
    QPointF centre;
    int weight = kNodeLabelWeight;
    if (target_ == Target::Node) {
        const CanvasNodeEntry* entry = host_.entry(nodeId_);
        // An element not drawn now, or one with unusable numbers, leaves the field where it was.
        if (!entry) return;
        const QRectF box = entryBox(*entry);
        if (!finite(box)) return;
        if (const auto* data = std::get_if<DiagramNodeEntryData>(&entry->data)) {
            fontSize = usableSize(data->style.fontSize.value_or(kNodeDefaultFontSize), kNodeDefaultFontSize);
        }
        room = box.width();
        centre = box.center();
    } else {
        const ConnectorEntry* entry = host_.connector(nodeId_, centre);
        if (!entry || !std::isfinite(centre.x()) || !std::isfinite(centre.y())) return;
        fontSize = usableSize(entry->labelStyle.fontSize, kNodeDefaultFontSize);
        room = kConnectorLabelEditorRoom;
        weight = QFont::Normal;
    }
    const double zoom = host_.zoom();
    // Size and room are both scaled by the zoom: a 16 unit label in a node 200 wide, at zoom 1.5,
    // is edited at size 24 with room 300.
    const QFont font = canvasFont(fontSize * zoom, weight);
    // This runs at every keystroke, so the font is set only when the zoom or the label's size has
    // changed it.
    if (editor_->font() != font) editor_->setFont(font);
    const QString text = editor_->toPlainText();
    const double width = labelEditorWidth(widestLine(text, font), room * zoom);
    // The text wraps inside the field's padding and border, so their width comes off before the
    // lines are counted.
    const int lines = wrappedLines(text, font, width - kLabelEditorSideChrome);
    const double height = labelEditorHeight(lines, QFontMetricsF(font).lineSpacing());
    const QPointF middle = host_.mapFromScene(centre);
    // Centred on the mapped point: a field 100 by 30 around (400, 300) has its corner at (350,
    // 285).
    editor_->setGeometry(QRectF(middle.x() - width / 2, middle.y() - height / 2, width, height).toRect());
    // Sized for all its lines, the field has nothing to scroll: the first
    // line stays in sight.
    editor_->verticalScrollBar()->setValue(0);
}

void LabelEditor::follow() {
    const std::optional<std::string> label = storedLabel(store_.document());
    if (!label) {
        // Its element was deleted meanwhile: there is nothing left to label.
        close(false);
        return;
    }
    // The echo of the editor's own commit, or no change to the label.
    if (*label == base_ || pendingLabels_.contains(pendingKey(target_, nodeId_))) {
        place();
        return;
    }
    // Changed from outside: followed while the person has not typed; once
    // they have, their text wins.
    if (editor_->toPlainText().toStdString() == base_) {
        editor_->setPlainText(QString::fromStdString(*label));
        editor_->selectAll();
        base_ = *label;
    }
    place();
}

void LabelEditor::close(bool keep) {
    if (!editor_) return;
    // Read before nodeId_ is emptied below, because storedLabel finds the element by it.
    const std::optional<std::string> stored = storedLabel(store_.document());
    // Emptied before the field is touched: hiding it can send a focus event that leads back here,
    // and the second call then returns at once.
    QPlainTextEdit* editor = std::exchange(editor_, nullptr);
    const std::string id = std::exchange(nodeId_, std::string());
    const std::string text = editor->toPlainText().toStdString();
    const std::string base = std::exchange(base_, std::string());
    editor->removeEventFilter(this);
    editor->disconnect(this);
    editor->hide();
    // Enter or Escape hand the keyboard back to the canvas; focus taken
    // elsewhere stays there.
    if (editor->hasFocus()) host_.refocus();
    // Deleted later, not now: this often runs inside the field's own event filter, and Qt goes on
    // using the field after the filter returns.
    editor->deleteLater();
    // Escape and a deleted element come with keep false; a field closed with its text unchanged
    // has nothing to send.
    if (!keep || text == base) return;
    if (!stored || *stored == text) return;
    std::vector<Operation> operations;
    if (target_ == Target::Node) {
        op::UpdateNode update{id, {}};
        update.patch.label = text;
        operations.emplace_back(std::move(update));
    } else {
        op::UpdateEdge update{id, {}};
        update.patch.label = text;
        operations.emplace_back(std::move(update));
    }
    const std::string key = pendingKey(target_, id);
    // Recorded before the commit starts, so that follow and a field opened again go by the new
    // label while the store still has the old one.
    pendingLabels_[key] = text;
    // Owned by this editor, so the watcher and its callback go with it if it is destroyed before
    // the commit has finished.
    auto* watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcher<void>::finished, this, [this, watcher, key, text] {
        watcher->deleteLater();
        const auto pending = pendingLabels_.find(key);
        // A later commit may have replaced the entry. If A and then B were sent, the end of A
        // finds B and leaves it for B's own end to remove. A failed commit drops its entry as
        // well.
        if (pending != pendingLabels_.end() && pending->second == text) pendingLabels_.erase(pending);
        if (const auto failure = failureOf(watcher->future())) Q_EMIT editFailed(*failure);
    });
    watcher->setFuture(store_.commit(std::move(operations)));
}

bool LabelEditor::eventFilter(QObject* watched, QEvent* event) {
    // Once close has emptied editor_, events still on their way to the old field are no longer
    // acted on.
    if (!editor_ || watched != editor_) return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            close(false);
            return true;
        }
        // Return is the main key and Enter the one on the keypad; both act alike.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Shift+Enter breaks the line; Enter alone commits.
            if (key->modifiers() & Qt::ShiftModifier) {
                // Goes in as a plain newline, the character widestLine splits the text at.
                editor_->insertPlainText(QStringLiteral("\n"));
                place();
            } else {
                close(true);
            }
            // Handled here in full, so the field does not add a line break of its own.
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
