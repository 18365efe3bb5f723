#pragma once

// The inspector's node panel: the selected nodes' label, description, type,
// corner radius or stacked databases, size, colours and font size.

#include "shell/inspector/InspectorPanelWidget.h"
#include "shell/inspector/model/InspectorPanels.h"
#include "shell/inspector/model/SharedFields.h"
#include "store/DocumentStore.h"

class QLabel;

namespace quillory {

class NodePanel : public InspectorPanelWidget {
    Q_OBJECT

public:
    // The fields edit the nodes `selection` names, as `store` holds them
    // now; both must outlive the panel.
    NodePanel(const DocumentStore& store, const InspectorSelection& selection);

    void showValues(const NodeSelectionValues& selected, bool force);

private:
    QLabel* id_ = nullptr;
    InspectorBinding* label_ = nullptr;
    InspectorBinding* description_ = nullptr;
    InspectorBinding* type_ = nullptr;
    InspectorBinding* cornerRadius_ = nullptr;
    QWidget* cornerRadiusRow_ = nullptr;
    InspectorBinding* stackCount_ = nullptr;
    QWidget* stackCountRow_ = nullptr;
    InspectorBinding* width_ = nullptr;
    InspectorBinding* height_ = nullptr;
    InspectorBinding* fill_ = nullptr;
    InspectorBinding* stroke_ = nullptr;
    InspectorBinding* textColor_ = nullptr;
    InspectorBinding* fontSize_ = nullptr;
};

}  // namespace quillory
