/*
 * Edits the label and colours of a single group and tells how many nodes it frames. The panel
 * keeps only the group's id: showValues stores it, and each edit searches the store's current
 * document for it before building a change. The id and the field contents therefore have to be
 * updated together.
 */
#include "shell/inspector/GroupPanel.h"

#include <functional>
#include <utility>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "shell/inspector/InspectorBinding.h"
#include "shell/inspector/InspectorLayout.h"
#include "shell/look/ShellWidgets.h"

namespace quillory {

GroupPanel::GroupPanel(const DocumentStore& store) {
    setObjectName(QStringLiteral("groupPanel"));
    id_ = mutedLabel(QString(), 10, this);
    id_->setObjectName(QStringLiteral("groupId"));
    QVBoxLayout* layout = headedColumn(this, panelHeading(kGroupHeading, id_, this));

    // Adapts a change function for one group to the form a binding takes. It captures the panel
    // rather than the id, because the same function must serve each group shown later.
    const auto groupChange = [this, &store](std::function<FieldCommit(const DiagramGroup&, const std::string&)> build) {
        return [this, &store, build = std::move(build)](const std::string& value) {
            for (const GroupPtr& group : store.document().groups) {
                if (group->id == groupId_) return selectionCommit({build(*group, value)});
            }
            // Reached when the document no longer holds the group, for instance if it was removed
            // after being shown; the edit then yields an empty commit.
            return SelectionCommit{};
        };
    };
    auto* label = new QLineEdit(this);
    label->setObjectName(QStringLiteral("Label"));
    label->setFont(shellFont(12));
    label_ = new InspectorBinding(InspectorBinding::Kind::Line, label, groupChange(groupLabelChange), this);
    layout->addWidget(captionedField(QStringLiteral("Label"), label, this));

    // Builds a swatch and text field row, binds the text field and pairs the swatch with that
    // binding. The name serves as caption and object name, so "Fill" also gives "Fill picker".
    const auto colour = [&](const QString& name, FieldCommit (*change)(const DiagramGroup&, const std::string&)) {
        auto* box = new QWidget(this);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(kFieldRing, 0, 0, 0);
        row->setSpacing(kPickerGap - kFieldRing);
        auto* picker = new ColorSwatch(box);
        picker->setObjectName(name + QStringLiteral(" picker"));
        picker->setFixedSize(36, 30);
        auto* field = new QLineEdit(box);
        field->setObjectName(name);
        field->setFont(shellFont(12));
        row->addWidget(picker);
        row->addWidget(field, 1);
        auto* binding = new InspectorBinding(InspectorBinding::Kind::Line, field, groupChange(change), this);
        layout->addWidget(captionedField(name, box, this));
        pickers_.emplace_back(binding, picker);
        return binding;
    };
    fill_ = colour(QStringLiteral("Fill"), groupFillChange);
    stroke_ = colour(QStringLiteral("Stroke"), groupStrokeChange);

    members_ = mutedLabel(QString(), 11, this);
    members_->setObjectName(QStringLiteral("groupMembers"));
    layout->addWidget(members_);
    layout->addStretch(1);
    bindings_ = {label_, fill_, stroke_};
}

void GroupPanel::showValues(const GroupPanelValues& values, bool force) {
    // From here on edits go to this group. Were the id left behind, text entered for the new group
    // would change the previous one.
    groupId_ = values.id;
    id_->setText(elidedId(id_, values.id));
    id_->setToolTip(QString::fromStdString(values.id));
    label_->show(QString::fromStdString(values.label), force);
    showColour(fill_, values.fill, force);
    showColour(stroke_, values.stroke, force);
    // Only a count of exactly 1 takes the singular; 0 reads "Frames 0 nodes".
    members_->setText(values.memberCount == 1 ? QStringLiteral("Frames 1 node")
                                              : QStringLiteral("Frames %1 nodes").arg(values.memberCount));
}

}  // namespace quillory
