#pragma once

// Carries out followChange for the canvas: fits a document opened into the
// view once it has content, and announces an agent's change that landed out
// of sight with a notice whose "Show" fits that change into view. It reads
// the store's changes after the view has drawn them.

#include <QObject>

#include "canvas/model/AgentChangeFollow.h"
#include "session/EditorSession.h"
#include "store/DocumentStore.h"

namespace quillory {

class AgentChangeNotice;
class CanvasView;

class AgentChangeFollower : public QObject {
    Q_OBJECT

public:
    // Both must outlive the follower; the notice is made over `view`.
    AgentChangeFollower(DocumentStore& store, CanvasView& view);
    ~AgentChangeFollower() override;

    AgentChangeNotice& notice() const { return *notice_; }

private:
    void onDocumentChanged(const DocumentChange& change);

    DocumentStore& store_;
    EditorSession& session_;
    CanvasView& view_;
    AgentChangeNotice* notice_ = nullptr;
    FollowState state_;
    std::optional<ViewBox> noticed_;
    Observers::Id themeObserver_ = 0;
};

}  // namespace quillory
