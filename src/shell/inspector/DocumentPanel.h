#pragma once

// The inspector's document panel, shown when no one node or connector is
// selected: the revision badge, the title and description, the node, edge
// and group counters, and the hint.

#include "shell/inspector/InspectorPanelWidget.h"
#include "shell/inspector/model/InspectorPanels.h"
#include "store/DocumentStore.h"

class QLabel;

namespace quillory {

class Badge;

class DocumentPanel : public InspectorPanelWidget {
    Q_OBJECT

public:
    // The fields edit the document as `store` holds it now; the store must
    // outlive the panel.
    explicit DocumentPanel(const DocumentStore& store);

    void showValues(const DocumentPanelValues& values, bool force);

private:
    Badge* badge_ = nullptr;
    InspectorBinding* title_ = nullptr;
    InspectorBinding* description_ = nullptr;
    QLabel* nodes_ = nullptr;
    QLabel* edges_ = nullptr;
    QLabel* groups_ = nullptr;
};

}  // namespace quillory
