#pragma once

// The inspector's connector panel: the selected connectors' label, their
// two ends, direction, line type and stroke.

#include <vector>

#include "shell/inspector/InspectorPanelWidget.h"
#include "shell/inspector/model/InspectorPanels.h"
#include "shell/inspector/model/SharedFields.h"
#include "store/DocumentStore.h"

class QLabel;

namespace quillory {

class ConnectorPanel : public InspectorPanelWidget {
    Q_OBJECT

public:
    // The fields edit the connectors `selection` names, as `store` holds
    // them now; both must outlive the panel.
    ConnectorPanel(const DocumentStore& store, const InspectorSelection& selection);

    void showValues(const ConnectorSelectionValues& selected, bool force);

private:
    QLabel* id_ = nullptr;
    InspectorBinding* label_ = nullptr;
    InspectorBinding* source_ = nullptr;
    InspectorBinding* target_ = nullptr;
    // The node list both end fields offer now.
    std::vector<ChoiceOption> endOptions_;
    InspectorBinding* direction_ = nullptr;
    InspectorBinding* lineType_ = nullptr;
    InspectorBinding* stroke_ = nullptr;
    InspectorBinding* strokeWidth_ = nullptr;
    InspectorBinding* dashed_ = nullptr;
};

}  // namespace quillory
