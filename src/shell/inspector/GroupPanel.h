#pragma once

// The inspector's group panel: the one selected group's label, fill and
// outline colours, and how many nodes it frames.

#include <string>

#include "shell/inspector/InspectorPanelWidget.h"
#include "shell/inspector/model/GroupPanelModel.h"
#include "store/DocumentStore.h"

class QLabel;

namespace quillory {

class GroupPanel : public InspectorPanelWidget {
    Q_OBJECT

public:
    // The fields edit the group shown last, as `store` holds it now; the
    // store must outlive the panel.
    explicit GroupPanel(const DocumentStore& store);

    void showValues(const GroupPanelValues& values, bool force);
    // The group shown, empty before the first.
    const std::string& groupId() const { return groupId_; }

private:
    std::string groupId_;
    QLabel* id_ = nullptr;
    QLabel* members_ = nullptr;
    InspectorBinding* label_ = nullptr;
    InspectorBinding* fill_ = nullptr;
    InspectorBinding* stroke_ = nullptr;
};

}  // namespace quillory
