#pragma once

// What the canvas does with a change it did not make itself, so a person
// sees what an agent did. A document that is opened into the view (by an
// agent, a second launch or the person) is fitted into view once it has
// something to show: an agent that creates a document opens it empty and
// then fills it, and the fit waits for the filling. A person who starts
// drawing in an empty document keeps their view. An agent's change in the
// open document that lands outside the visible area is announced with a
// notice that can bring it into view; the view itself never jumps.

#include <optional>
#include <string>

#include "canvas/model/ViewFit.h"

namespace quillory {

struct FollowState {
    // The document last seen, by what tells documents apart (its id, and
    // its file where it has one).
    std::string documentId;
    // A document was opened empty: the first content an agent brings is fitted.
    bool fitPending = false;
    friend bool operator==(const FollowState&, const FollowState&) = default;
};

// One change as the canvas saw it.
struct SeenChange {
    std::string documentId;
    // The change replaced the whole document (open, new, load, undo...).
    bool everything = false;
    bool byAgent = false;
    // The document has something to draw after the change.
    bool hasContent = false;
    // The box of what the change touched that still exists, in canvas
    // units; none when it touched nothing that is drawn.
    std::optional<ViewBox> changedBounds;
};

struct FollowUp {
    enum class Action { Nothing, FitAll, Notice };
    Action action = Action::Nothing;
    // For a notice: the box to bring into view when the person asks.
    std::optional<ViewBox> bounds;
    FollowState state;
    friend bool operator==(const FollowUp&, const FollowUp&) = default;
};

// What follows `change` with the view showing `visible`.
FollowUp followChange(const FollowState& state, const SeenChange& change, const ViewBox& visible);

}  // namespace quillory
