#pragma once

// Connect mode: two clicks make a connector, from a node's nearest side or
// a free point to another. The first click chooses the source; the second
// commits one batch, and the source stays chosen until that commit has
// finished. A commit that finishes after the mode was left (and perhaps
// entered again) belongs to no mode and ends none.

#include <cstdint>
#include <optional>
#include <string>

#include <QObject>
#include <QString>

#include "canvas/model/DropTarget.h"
#include "document/Document.h"
#include "store/DocumentStore.h"

namespace quillory {

class ConnectTool : public QObject {
    Q_OBJECT

public:
    // `store` takes the commits and must outlive the tool.
    explicit ConnectTool(DocumentStore& store, QObject* parent = nullptr);

    // The mode was switched on or off: a chosen source is dropped.
    void modeChanged(bool on);
    // One click at `point` of `shown`, on the node `nodeId` if any.
    void click(const Document& shown, Point point, const std::optional<std::string>& nodeId);

    // True while the second click's commit is under way: clicks choose nothing.
    bool committing() const { return committing_; }
    const std::optional<DropTarget>& source() const { return source_; }
    // "Click the source" or the hint for the target.
    QString hint() const;

Q_SIGNALS:
    // The hint changed with the chosen source.
    void hintChanged();
    // A message for the status line that is not a failure.
    void statusReported(const QString& message);
    void editFailed(const QString& message);
    // The mode's connector is made, or failed to be: the mode ends.
    void completed();

private:
    void finish(std::optional<QString> failure, std::uint64_t generation);

    DocumentStore& store_;
    bool on_ = false;
    std::optional<DropTarget> source_;
    bool committing_ = false;
    // Raised by every switch of the mode.
    std::uint64_t generation_ = 0;
};

}  // namespace quillory
