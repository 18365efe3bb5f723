/*
 * Gives the inspector read-only references to the binding and picker lists that derived panels
 * fill.
 */
#include "shell/inspector/InspectorPanelWidget.h"

namespace quillory {

const std::vector<InspectorBinding*>& InspectorPanelWidget::bindings() const { return bindings_; }

const std::vector<std::pair<InspectorBinding*, ColorSwatch*>>& InspectorPanelWidget::colourPickers() const {
    return pickers_;
}

}  // namespace quillory
