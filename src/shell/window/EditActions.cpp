/*
 * Carries out the clipboard and selection edits of the canvas and the nudging by keys. Copy places
 * the selection as a document fragment with its labels as text, and adds pictures once they are
 * drawn. Paste prefers such a fragment and otherwise reads text as a diagram or as one label;
 * these paths and duplicate meet in commitAndSelect, which selects the new elements when the store
 * has them. An event filter on the viewport tracks the pointer for paste. Nudges keep a pending
 * offset while their commits are under way, and endNudge closes their edit session.
 */
#include "shell/window/EditActions.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QThreadPool>
#include <QWidget>

#include "canvas/model/CanvasScene.h"
#include "canvas/view/CanvasView.h"
#include "document/DocumentFactory.h"
#include "document/DocumentFile.h"
#include "interchange/DiagramText.h"
#include "session/EditorSession.h"
#include "shell/model/ClipboardFragment.h"
#include "shell/model/PastedText.h"
#include "shell/model/ShellCommands.h"
#include "shell/window/CommandOutcome.h"
#include "shell/window/SelectionPicture.h"
#include "store/DocumentStore.h"

namespace quillory {

namespace {

constexpr char kSvgMimeType[] = "image/svg+xml";
constexpr char kPngMimeType[] = "image/png";

ShortcutPlatform platform() {
#ifdef Q_OS_MACOS
    return ShortcutPlatform::MacOs;
#else
    return ShortcutPlatform::Standard;
#endif
}

QString fragmentMimeType() { return QString::fromUtf8(kFragmentMimeType); }

// The fragment's labels one a line, for a text editor or a chat.
QString labelsText(const Document& fragment) {
    QStringList labels;
    for (const NodePtr& node : fragment.nodes) {
        if (!node->label.empty()) labels.append(QString::fromStdString(node->label));
    }
    return labels.join(QLatin1Char('\n'));
}

// The fragment's own format is what paste reads back; the text is for other programs. The caller
// hands the result to the clipboard, which then owns it.
QMimeData* fragmentMimeData(const Document& fragment, const QByteArray& fragmentText) {
    auto* mime = new QMimeData;
    mime->setData(fragmentMimeType(), fragmentText);
    mime->setText(labelsText(fragment));
    return mime;
}

// A text import laid out and ready to paste, or why it could not be read.
struct ImportedText {
    std::optional<Document> fragment;
    std::string failure;
};

// Returns failures as text instead of throwing, because it runs on a pool thread where no caller
// would catch them. It touches no state but its arguments, so it needs no lock.
ImportedText importText(DiagramFormat format, const std::string& text) {
    try {
        return {importDiagram(format, text, {.title = "Pasted diagram"}), {}};
    } catch (const DiagramSyntaxError& error) {
        return {std::nullopt, "Could not paste the " +
                                  std::string(format == DiagramFormat::Mermaid ? "Mermaid" : "DOT") +
                                  " text: " + error.what()};
    } catch (const std::exception& error) {
        return {std::nullopt, std::string("Could not paste the text: ") + error.what()};
    }
}

}  // namespace

EditActions::EditActions(DocumentStore& store, EditorSession& session, CanvasView& canvas, QWidget* owner)
    : QObject(owner), store_(store), session_(session), canvas_(canvas), owner_(owner) {
    cut_ = makeAction("actionCut", QStringLiteral("Cut"), ShortcutAction::Cut);
    copy_ = makeAction("actionCopy", QStringLiteral("Copy"), ShortcutAction::Copy);
    paste_ = makeAction("actionPaste", QStringLiteral("Paste"), ShortcutAction::Paste);
    duplicate_ = makeAction("actionDuplicate", QStringLiteral("Duplicate"), ShortcutAction::Duplicate);
    selectAll_ = makeAction("actionSelectAll", QStringLiteral("Select all"), ShortcutAction::SelectAll);
    delete_ = makeAction("actionDelete", QStringLiteral("Delete"), ShortcutAction::DeleteSelection);
    connect(cut_, &QAction::triggered, this, [this] { cut(); });
    connect(copy_, &QAction::triggered, this, [this] { copy(); });
    connect(paste_, &QAction::triggered, this, [this] { paste(); });
    connect(duplicate_, &QAction::triggered, this, [this] { duplicate(); });
    connect(selectAll_, &QAction::triggered, this, [this] { selectAll(); });
    connect(delete_, &QAction::triggered, this, [this] { deleteSelection(); });
    selectionObserver_ = session_.selection().observe([this] { refreshEnabled(); });
    refreshEnabled();
    // The pointer is followed on the canvas itself: on a headless platform
    // the cursor position is not the pointer's.
    viewport_ = canvas_.viewport();
    viewport_->installEventFilter(this);
}

EditActions::~EditActions() { session_.selection().unobserve(selectionObserver_); }

QAction* EditActions::makeAction(const char* objectName, const QString& text, ShortcutAction shortcut) {
    auto* action = new QAction(text, this);
    action->setObjectName(QString::fromUtf8(objectName));
    const QString keys = QString::fromStdString(shortcutText(shortcut, platform()));
    action->setToolTip(keys.isEmpty() ? text : QStringLiteral("%1 (%2)").arg(text, keys));
    // Shown beside the action in menus; only the shell's key table acts on it.
    action->setShortcut(QKeySequence(keys));
    action->setShortcutContext(Qt::WidgetShortcut);
    return action;
}

// Paste and select all are left out, as neither depends on what is selected.
void EditActions::refreshEnabled() {
    const bool selected = !session_.selection().empty();
    cut_->setEnabled(selected);
    copy_->setEnabled(selected);
    duplicate_->setEnabled(selected);
    delete_->setEnabled(selected);
}

// Keeps pointer_ in scene coordinates, ready to be a paste position, and empties it when the
// pointer leaves the viewport. The events are only watched: the base class's result lets them go
// on to the canvas.
bool EditActions::eventFilter(QObject* watched, QEvent* event) {
    // Compared by pointer alone: the viewport also reports its own
    // destruction, when the canvas is already going.
    if (watched == viewport_) {
        if (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonPress) {
            pointer_ = canvas_.mapToScene(static_cast<QMouseEvent*>(event)->position().toPoint());
        } else if (event->type() == QEvent::Leave) {
            pointer_.reset();
        }
    }
    return QObject::eventFilter(watched, event);
}

// A canvas that is hidden or has no size shows no area to take the middle of, so the default
// centre stands in.
Point EditActions::viewMiddle() const {
    if (canvas_.isVisible() && !canvas_.viewport()->size().isEmpty()) {
        const QPointF middle = canvas_.visibleCanvasRect().center();
        return {middle.x(), middle.y()};
    }
    return kDefaultCanvasCenter;
}

// --- Clipboard ------------------------------------------------------------------

bool EditActions::copy() {
    const SelectionModel& selection = session_.selection();
    Document fragment = copiedFragment(store_.document(), selection.nodeIds(), selection.edgeIds());
    // Returning before the clipboard is touched keeps what it held, and the false result tells cut
    // to remove nothing.
    if (emptyFragment(fragment)) return false;
    const std::string text = writeDocumentFile(fragment);
    QMimeData* mime = fragmentMimeData(fragment, QByteArray(text.data(), static_cast<qsizetype>(text.size())));
    QGuiApplication::clipboard()->setMimeData(mime);
    placePictures(fragment, mime);
    return true;
}

// Second stage of a copy. Drawing takes time, so the clipboard already holds the fragment and its
// labels, and is given a fuller set here when the pictures arrive.
void EditActions::placePictures(const Document& fragment, const QMimeData* placed) {
    if (!picture_) picture_ = std::make_unique<SelectionPicture>();
    // The clipboard owns the placed data and may delete it at any time; the QPointer then turns
    // null instead of dangling.
    QPointer<const QMimeData> watched(placed);
    // Passing `this` as context runs the continuation on this object's thread, where the clipboard
    // may be used. Taking the future rather than its result makes it run after a failed drawing
    // too, and the fragment is captured by value because the caller's copy is gone by then.
    picture_->draw(fragment, session_.appTheme()).then(this, [this, watched, fragment](QFuture<FragmentImages> drawn) {
        // A later copy, or another program, has the clipboard now.
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (!watched || clipboard->mimeData() != watched.data()) return;
        FragmentImages images;
        try {
            images = drawn.result();
        } catch (...) {
            store_.setStatus("Copied without a picture: " + failureMessage(std::current_exception()));
            Q_EMIT picturesPlaced(false);
            return;
        }
        // The placed data is the clipboard's, so a new object is filled instead of changing that
        // one. The fragment's bytes are carried over, so paste finds the same content as before.
        QMimeData* mime = fragmentMimeData(fragment, watched->data(fragmentMimeType()));
        mime->setData(QString::fromUtf8(kPngMimeType), images.png);
        mime->setData(QString::fromUtf8(kSvgMimeType), images.svg);
        // Image editors ask for the platform's own image formats, which
        // Qt makes from the image.
        mime->setImageData(QImage::fromData(images.png, "PNG"));
        clipboard->setMimeData(mime);
        Q_EMIT picturesPlaced(true);
    });
}

// Copies first and removes afterwards, so nothing leaves the document unless the clipboard was
// given it. The ids are held as copies, and the selection is cleared once the removal has
// succeeded.
void EditActions::cut() {
    const std::vector<std::string> nodeIds = session_.selection().nodeIds();
    const std::vector<std::string> edgeIds = session_.selection().edgeIds();
    if (!copy()) return;
    const Document fragment = copiedFragment(store_.document(), nodeIds, edgeIds);
    std::vector<Operation> batch = cutBatch(store_.document(), fragment, nodeIds, edgeIds);
    if (batch.empty()) return;
    onCommandFinished(store_, store_.commit(std::move(batch)), this, [this] { session_.selection().clear(); });
}

void EditActions::paste(std::optional<QPointF> at) {
    // A position given by the caller wins over the tracked pointer; with neither, `pointer` stays
    // empty and the later steps choose the place.
    const std::optional<QPointF> over = at ? at : pointer_;
    std::optional<Point> pointer;
    if (over) pointer = Point{over->x(), over->y()};
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (mime == nullptr) return;
    // The fragment is looked for first because a copy made here also carries text, which would
    // paste as labels alone. If the fragment cannot be read, the text is not tried in its place.
    if (mime->hasFormat(fragmentMimeType())) {
        const QByteArray bytes = mime->data(fragmentMimeType());
        try {
            pasteFragmentDocument(readDocumentText(std::string_view(bytes.constData(), bytes.size())), pointer);
        } catch (const std::exception& error) {
            store_.setStatus(std::string("Could not paste: the clipboard's diagram is not valid: ") + error.what());
        }
        return;
    }
    if (mime->hasText()) pasteText(mime->text(), pointer);
}

// The elements get newly generated ids, so a fragment can be pasted repeatedly into the document
// it came from.
void EditActions::pasteFragmentDocument(const Document& fragment, std::optional<Point> at) {
    PastedFragment pasted =
        pasteFragment(fragment, store_.document(), at, [](std::string_view prefix) { return generateId(prefix); });
    if (pasted.batch.empty()) return;
    commitAndSelect(std::move(pasted.batch), std::move(pasted.nodeIds), std::move(pasted.edgeIds));
}

void EditActions::pasteText(const QString& text, std::optional<Point> pointer) {
    const std::string utf8 = text.toStdString();
    const PastedTextKind kind = classifyPastedText(utf8);
    // The place is settled before an import starts, so a diagram lands where the pointer was at
    // the paste, even if it has moved since.
    const Point where = pointer.value_or(viewMiddle());
    if (kind == PastedTextKind::Plain) {
        const std::string label = pastedLabel(utf8);
        if (label.empty()) return;
        try {
            const PaletteShape& rectangle = paletteShapes().front();
            DiagramNode node = newNode({.label = label, .type = rectangle.type, .size = rectangle.size});
            // Moves the corner back by half the size, so the middle of the node lies on the point:
            // at (200, 100) a node of 120 by 60 gets the position (140, 70).
            node.position = {where.x - node.size.width / 2, where.y - node.size.height / 2};
            std::string id = node.id;
            commitAndSelect({op::AddNode{std::move(node)}}, {std::move(id)}, {});
        } catch (const std::exception& error) {
            store_.setStatus(std::string("Could not paste the text: ") + error.what());
        }
        return;
    }
    // The import lays the diagram out, which takes a while for a large one:
    // it runs off the GUI thread, and the paste follows once it is done.
    const DiagramFormat format = kind == PastedTextKind::Mermaid ? DiagramFormat::Mermaid : DiagramFormat::Dot;
    QPointer<EditActions> self(this);
    QThreadPool::globalInstance()->start([self, format, utf8, where] {
        ImportedText imported = importText(format, utf8);
        QMetaObject::invokeMethod(
            qApp,
            [self, imported = std::move(imported), where] {
                if (!self) return;
                if (!imported.fragment) {
                    self->store_.setStatus(imported.failure);
                    return;
                }
                self->pasteFragmentDocument(*imported.fragment, where);
            },
            Qt::QueuedConnection);
    });
}

// Goes through the same steps as copy and paste but leaves the clipboard alone. With no point
// given, pasteFragment decides where the duplicate goes.
void EditActions::duplicate() {
    const SelectionModel& selection = session_.selection();
    const Document fragment = copiedFragment(store_.document(), selection.nodeIds(), selection.edgeIds());
    pasteFragmentDocument(fragment, std::nullopt);
}

void EditActions::commitAndSelect(std::vector<Operation> batch, std::vector<std::string> nodeIds,
                                  std::vector<std::string> edgeIds) {
    session_.setConnectMode(false);
    // The new ids name nothing in the document until the commit is through, so selecting them
    // waits for its success.
    onCommandFinished(
        store_, store_.commit(std::move(batch)), this,
        [this, nodeIds = std::move(nodeIds), edgeIds = std::move(edgeIds)] { canvas_.setSelection(nodeIds, edgeIds); });
}

// --- Selection ------------------------------------------------------------------

void EditActions::deleteSelection() {
    // Reads the selected nodes and connectors, not the selected groups; CanvasEditCommands handles
    // a selection with groups itself.
    std::vector<Operation> batch = deleteSelectionBatch(session_.selection().nodeIds(), session_.selection().edgeIds());
    if (batch.empty()) return;
    onCommandFinished(store_, store_.commit(std::move(batch)), this, [this] { session_.selection().clear(); });
}

void EditActions::selectAll() {
    const Document& document = store_.document();
    std::vector<std::string> nodeIds;
    nodeIds.reserve(document.nodes.size());
    for (const NodePtr& node : document.nodes) {
        // Nodes with internal ids are skipped, as they are in nudge.
        if (!isInternalId(node->id)) nodeIds.push_back(node->id);
    }
    std::vector<std::string> edgeIds;
    edgeIds.reserve(document.edges.size());
    for (const EdgePtr& edge : document.edges) edgeIds.push_back(edge->id);
    canvas_.setSelection(std::move(nodeIds), std::move(edgeIds));
}

// Moves the selected nodes from where they will be, not from where the document still has them.
// With a node at x = 100 and a step of 1, the first press asks for 101 and leaves 1 pending; a
// second press before that commit lands asks for 100 + 1 + 1 = 102.
void EditActions::nudge(ShortcutAction direction, bool byGrid, bool autoRepeat) {
    const NudgeOffset offset = nudgeOffset(direction, byGrid);
    const std::vector<std::string>& selected = session_.selection().nodeIds();
    if (selected.empty() || (offset.dx == 0 && offset.dy == 0)) return;
    std::vector<Operation> batch;
    for (const NodePtr& node : store_.document().nodes) {
        if (!session_.selection().containsNode(node->id) || isInternalId(node->id)) continue;
        batch.emplace_back(op::MoveNode{
            node->id, {node->position.x + pendingDx_ + offset.dx, node->position.y + pendingDy_ + offset.dy}});
    }
    // Checked before the session is opened, so a press that moves nothing leaves no session to
    // close.
    if (batch.empty()) return;
    // A held key's repeats are one step: they join the session its first
    // press opened.
    if (!autoRepeat || !nudging_) {
        store_.beginEditSession();
        nudging_ = true;
    }
    pendingDx_ += offset.dx;
    pendingDy_ += offset.dy;
    // Takes a step's offset off again when its commit ends. It serves both outcomes: after a
    // success the document holds the move itself, and after a failure the move must not count
    // towards later presses.
    const auto landed = [this, offset] {
        pendingDx_ -= offset.dx;
        pendingDy_ -= offset.dy;
    };
    onCommandFinished(store_, store_.commitTyping(std::move(batch)), this, landed, landed);
}

// The flag makes repeated calls harmless, and a call without a nudge before it does not end a
// session that something else opened.
void EditActions::endNudge() {
    if (!nudging_) return;
    nudging_ = false;
    store_.endEditSession();
}

}  // namespace quillory
