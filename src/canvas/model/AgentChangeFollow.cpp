/*
 * Weighs one change against the last seen state and picks a fit, a notice or nothing. Nothing is
 * kept here between calls: a pending fit lives in the returned state, which the caller has to pass
 * in with the next change.
 */
#include "canvas/model/AgentChangeFollow.h"

namespace quillory {
namespace {

bool contains(const ViewBox& outer, const ViewBox& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

}  // namespace

FollowUp followChange(const FollowState& state, const SeenChange& change, const ViewBox& visible) {
    FollowUp next;
    next.state = state;
    const bool opened = change.everything && change.documentId != state.documentId;
    next.state.documentId = change.documentId;
    // A whole replacement under the same id, such as an undo, is not an opening, so it causes no
    // fit by itself.
    if (opened) {
        next.state.fitPending = !change.hasContent;
        if (change.hasContent) next.action = FollowUp::Action::FitAll;
        return next;
    }
    if (state.fitPending) {
        // The person drew first: their view stays.
        if (!change.byAgent) {
            next.state.fitPending = false;
            return next;
        }
        if (change.hasContent) {
            next.state.fitPending = false;
            next.action = FollowUp::Action::FitAll;
        }
        return next;
    }
    if (change.byAgent && !change.everything && change.changedBounds && !contains(visible, *change.changedBounds)) {
        next.action = FollowUp::Action::Notice;
        next.bounds = change.changedBounds;
    }
    return next;
}

}  // namespace quillory
