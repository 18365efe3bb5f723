#pragma once

// The person's selection as the shell holds it: the ids of the selected
// nodes and connectors, in the order the canvas reports them. The canvas
// feeds it, the Delete command and the inspector read it.

#include <string>
#include <vector>

#include <QObject>

namespace quillory {

class ShellSelection : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    const std::vector<std::string>& nodeIds() const { return nodeIds_; }
    const std::vector<std::string>& edgeIds() const { return edgeIds_; }
    bool empty() const { return nodeIds_.empty() && edgeIds_.empty(); }

    // Replaces each list only when it differs from the current one in length
    // or in any position; selectionChanged is emitted only when one did.
    void setSelection(std::vector<std::string> nodeIds, std::vector<std::string> edgeIds);
    void clear();

Q_SIGNALS:
    void selectionChanged();

private:
    std::vector<std::string> nodeIds_;
    std::vector<std::string> edgeIds_;
};

}  // namespace quillory
