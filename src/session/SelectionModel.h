#pragma once

// The person's one selection: the ids of the selected nodes, connectors and
// groups, each in the order they were selected. A selected group stands for
// its frame; its members are not selected with it. The canvas, the shell and the inspector
// read it and observe it; observers hear only of a real change, so nobody
// guards against echoes.

#include <string>
#include <string_view>
#include <vector>

#include "session/Observers.h"

namespace quillory {

class SelectionModel {
public:
    const std::vector<std::string>& nodeIds() const { return nodeIds_; }
    const std::vector<std::string>& edgeIds() const { return edgeIds_; }
    const std::vector<std::string>& groupIds() const { return groupIds_; }
    bool empty() const { return nodeIds_.empty() && edgeIds_.empty() && groupIds_.empty(); }
    bool containsNode(std::string_view id) const;
    bool containsEdge(std::string_view id) const;
    bool containsGroup(std::string_view id) const;

    // Replaces the selection, groups included (none when not given); the
    // observers are told when any list differs from the current one in
    // length or in any position. True when it changed.
    bool set(std::vector<std::string> nodeIds, std::vector<std::string> edgeIds,
             std::vector<std::string> groupIds = {});
    bool clear() { return set({}, {}, {}); }

    Observers::Id observe(std::function<void()> observer) { return observers_.add(std::move(observer)); }
    void unobserve(Observers::Id id) { observers_.remove(id); }

private:
    std::vector<std::string> nodeIds_;
    std::vector<std::string> edgeIds_;
    std::vector<std::string> groupIds_;
    Observers observers_;
};

}  // namespace quillory
