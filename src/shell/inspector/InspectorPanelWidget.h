#pragma once

// What the inspector needs of each of its three panels: the bindings of
// its fields, in the order they were made, and the colour fields with their
// pickers. The inspector wires them all the same way.

#include <utility>
#include <vector>

#include <QWidget>

namespace quillory {

class ColorSwatch;
class InspectorBinding;

class InspectorPanelWidget : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

    const std::vector<InspectorBinding*>& bindings() const;
    const std::vector<std::pair<InspectorBinding*, ColorSwatch*>>& colourPickers() const;

protected:
    std::vector<InspectorBinding*> bindings_;
    std::vector<std::pair<InspectorBinding*, ColorSwatch*>> pickers_;
};

}  // namespace quillory
