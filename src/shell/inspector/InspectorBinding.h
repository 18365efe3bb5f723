#pragma once

// One inspector field's control and what the inspector knows about it: the
// text it last committed, and how many of its commits the store has not yet
// answered. The rule of when a field shows the stored value is here, in
// show(); the inspector's header explains it.

#include <functional>
#include <optional>
#include <string>

#include <QObject>
#include <QString>

#include "shell/inspector/model/InspectorChanges.h"
#include "shell/inspector/model/InspectorFields.h"
#include "shell/inspector/model/SharedFields.h"

class QWidget;

namespace quillory {

class InspectorBinding : public QObject {
public:
    enum class Kind { Line, Area, Choice, Check };
    // The change a value typed or picked in the control commits: one
    // operation per element it edits, as one batch.
    using Change = std::function<SelectionCommit(const std::string& value)>;

    InspectorBinding(Kind kind, QWidget* control, Change change, QObject* parent);

    Kind kind() const { return kind_; }
    QWidget* control() const { return control_; }
    const Change& change() const { return change_; }

    // The control's value: its text, the chosen option's value, or
    // "true"/"false".
    QString value() const;

    // Shows the stored value unless commits are still waiting, or the
    // focused control holds what it committed (its own text stays, with
    // the cursor where the person left it).
    void show(const QString& stored, bool force);
    // Shows that the selected elements' values differ: an empty field with
    // the "Mixed" placeholder, no option chosen, or a partly checked box.
    // The same waits as for show().
    void showMixed(bool force);
    bool mixed() const { return mixed_; }

    QString lastCommitted;
    int inFlight = 0;
    // Set while the inspector itself writes the control.
    bool updating = false;
    // Number fields: the stepping bounds.
    std::optional<NumberField> number;

private:
    // Leaves the mixed look before a value is shown.
    void clearMixed();

    bool mixed_ = false;
    Kind kind_;
    QWidget* control_;
    Change change_;
};

}  // namespace quillory
