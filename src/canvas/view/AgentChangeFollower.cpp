#include "canvas/view/AgentChangeFollower.h"

#include <algorithm>
#include <unordered_set>

#include <QPushButton>

#include "canvas/view/AgentChangeNotice.h"
#include "canvas/view/CanvasView.h"

namespace quillory {
namespace {

void include(std::optional<ViewBox>& bounds, const ViewBox& box) {
    if (!bounds) {
        bounds = box;
        return;
    }
    const double left = std::min(bounds->x, box.x);
    const double top = std::min(bounds->y, box.y);
    const double right = std::max(bounds->x + bounds->width, box.x + box.width);
    const double bottom = std::max(bounds->y + bounds->height, box.y + box.height);
    bounds = ViewBox{left, top, right - left, bottom - top};
}

// The box of the changed nodes and of the ends of the changed connectors.
std::optional<ViewBox> changedBounds(const Document& document, const DocumentChange& change) {
    std::unordered_set<std::string> nodes(change.nodeIds.begin(), change.nodeIds.end());
    std::unordered_set<std::string> edges(change.edgeIds.begin(), change.edgeIds.end());
    std::optional<ViewBox> bounds;
    for (const auto& edge : document.edges) {
        if (!edges.contains(edge->id)) continue;
        for (const auto& [node, point] :
             {std::pair{edge->sourceNodeId, edge->sourcePoint}, std::pair{edge->targetNodeId, edge->targetPoint}}) {
            if (node) {
                nodes.insert(*node);
            } else if (point) {
                include(bounds, {point->x, point->y, 0, 0});
            }
        }
    }
    for (const auto& node : document.nodes) {
        if (nodes.contains(node->id)) {
            include(bounds, {node->position.x, node->position.y, node->size.width, node->size.height});
        }
    }
    return bounds;
}

// A document is told apart by its id and its file: another file opened is
// another document even when both carry the same id.
std::string documentKey(const Document& document, const std::optional<std::string>& filePath) {
    return document.id + '\n' + filePath.value_or("");
}

}  // namespace

AgentChangeFollower::AgentChangeFollower(DocumentStore& store, CanvasView& view)
    : QObject(&view), store_(store), session_(view.session()), view_(view), notice_(new AgentChangeNotice(&view)) {
    state_.documentId = documentKey(store_.document(), store_.filePath());
    notice_->setAppTheme(view_.appTheme());
    connect(&store_, &DocumentStore::documentChanged, this,
            [this](const DocumentChange& change) { onDocumentChanged(change); });
    // A save under another name gives the document its new file without a
    // document change; it is still the document shown.
    connect(&store_, &DocumentStore::stateChanged, this, [this](StoreFields fields) {
        if (fields.testFlag(StoreField::FilePath))
            state_.documentId = documentKey(store_.document(), store_.filePath());
    });
    themeObserver_ = session_.observeAppTheme([this] { notice_->setAppTheme(session_.appTheme()); });
    connect(notice_, &AgentChangeNotice::showRequested, this, [this] {
        if (!noticed_ || view_.pinned()) return;
        // What the person was looking at stays in view beside the change.
        const QRectF change(noticed_->x, noticed_->y, noticed_->width, noticed_->height);
        view_.fitCanvasRect(change.united(view_.visibleCanvasRect()), 0, true);
    });
}

// Destroyed with the view, after the view's own members: only the session,
// which outlives both, is touched.
AgentChangeFollower::~AgentChangeFollower() { session_.unobserveAppTheme(themeObserver_); }

void AgentChangeFollower::onDocumentChanged(const DocumentChange& change) {
    const Document& document = store_.document();
    SeenChange seen;
    seen.documentId = documentKey(document, store_.filePath());
    seen.everything = change.everything;
    seen.byAgent = change.byAgent;
    seen.hasContent = !document.nodes.empty() || !document.edges.empty();
    if (change.byAgent && !change.everything) seen.changedBounds = changedBounds(document, change);
    const QRectF visible = view_.visibleCanvasRect();
    const FollowUp next = followChange(state_, seen, {visible.x(), visible.y(), visible.width(), visible.height()});
    state_ = next.state;
    // A preview or render has the view: it is left alone.
    if (view_.pinned() || !view_.isVisible()) return;
    switch (next.action) {
        case FollowUp::Action::Nothing: return;
        case FollowUp::Action::FitAll: view_.fitView(kFitPadding); return;
        case FollowUp::Action::Notice:
            noticed_ = next.bounds;
            notice_->announce(view_.viewport()->geometry());
            return;
    }
}

}  // namespace quillory
