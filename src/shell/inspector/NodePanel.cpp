/*
 * Builds the fields for the selected nodes and fills them from the values the inspector has
 * gathered. Each field pairs a control with a change function that runs later, when the inspector
 * reports an edit; it looks up the selected nodes and builds one commit for each. The panel writes
 * nothing to the store itself: it returns commits through its bindings, and receives stored values
 * through showValues(). Control names link the two directions, since mixed fields are found by
 * them.
 */
#include "shell/inspector/NodePanel.h"

#include <functional>
#include <optional>
#include <utility>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "shell/inspector/InspectorBinding.h"
#include "shell/inspector/InspectorLayout.h"
#include "shell/inspector/model/InspectorChanges.h"
#include "shell/look/ShellPalette.h"
#include "shell/look/ShellWidgets.h"

namespace quillory {

// The change functions keep references to `store` and `selection`, so both must outlive the panel.
// In return, a new selection reaches the fields without rebuilding them.
NodePanel::NodePanel(const DocumentStore& store, const InspectorSelection& selection) {
    setObjectName(QStringLiteral("nodePanel"));
    id_ = mutedLabel(QString(), 10, this);
    id_->setObjectName(QStringLiteral("nodeId"));
    QVBoxLayout* layout = headedColumn(this, panelHeading(kNodeHeading, id_, this));

    // Every selected node the fields edit, as stored now, changes alike.
    const auto nodeChange = [&store,
                             &selection](std::function<FieldCommit(const DiagramNode&, const std::string&)> build) {
        // The lookup happens on each edit, not when the field is made. With three nodes selected,
        // typing "API" as the label calls `build` three times, each with that node's current
        // state, and the three results are joined into one SelectionCommit.
        return [&store, &selection, build = std::move(build)](const std::string& value) {
            std::vector<FieldCommit> each;
            for (const DiagramNode* current : findNodes(store.document(), selection.nodes())) {
                each.push_back(build(*current, value));
            }
            return selectionCommit(each);
        };
    };
    const auto numberChange = [nodeChange](FieldCommit (*build)(const DiagramNode&, double)) {
        return nodeChange([build](const DiagramNode& current, const std::string& text) {
            const std::optional<double> number = readNumber(text);
            // Text that does not read as a number, as may happen halfway through typing, gives an
            // empty FieldCommit instead of reaching `build`.
            return number ? build(current, *number) : FieldCommit{};
        });
    };
    // This helper and the two after it capture by reference and are used only inside the
    // constructor. What lives on is the `change` moved into the binding, which must not refer to
    // the constructor's locals.
    const auto line = [&](const QString& name, InspectorBinding::Change change) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(name);
        edit->setFont(shellFont(12));
        return new InspectorBinding(InspectorBinding::Kind::Line, edit, std::move(change), this);
    };
    const auto area = [&](const QString& name, InspectorBinding::Change change) {
        auto* edit = new QPlainTextEdit(this);
        edit->setObjectName(name);
        edit->setFont(shellFont(12));
        edit->setMinimumHeight(70);
        edit->setMaximumHeight(110);
        // Tab moves to the next field instead of typing a tab character.
        edit->setTabChangesFocus(true);
        return new InspectorBinding(InspectorBinding::Kind::Area, edit, std::move(change), this);
    };
    const auto colour = [&](const QString& name, InspectorBinding::Change change) {
        auto* box = new QWidget(this);
        auto* row = new QHBoxLayout(box);
        // The swatch is set in by a ring's width, so it lines up with the boxes of the other
        // fields. The spacing then takes off the one ring of the text field beside it.
        row->setContentsMargins(kFieldRing, 0, 0, 0);
        row->setSpacing(kPickerGap - kFieldRing);
        auto* picker = new ColorSwatch(box);
        picker->setObjectName(name + QStringLiteral(" picker"));
        picker->setFixedSize(36, 30);
        InspectorBinding* binding = line(name, std::move(change));
        row->addWidget(picker);
        // Adding the control to the row moves it from the panel into `box`, so the swatch and its
        // text are placed as one.
        row->addWidget(binding->control(), 1);
        // The inspector connects the swatch from this list; without the entry a click on it would
        // do nothing.
        pickers_.emplace_back(binding, picker);
        return std::pair{binding, box};
    };

    // The first argument becomes the control's object name, which showMixed() looks up, so
    // renaming a field here means renaming it among the mixed names too.
    label_ = line(QStringLiteral("Label"), nodeChange(nodeLabelChange));
    layout->addWidget(captionedField(QStringLiteral("Label"), label_->control(), this));
    description_ = area(QStringLiteral("Description"), nodeChange(nodeDescriptionChange));
    layout->addWidget(captionedField(QStringLiteral("Description"), description_->control(), this));
    // Starts without options; showChoice() fills them in from the values it is given.
    auto* type = choiceBox(QStringLiteral("Type"), this);
    type_ = new InspectorBinding(InspectorBinding::Kind::Choice, type,
                                 nodeChange([](const DiagramNode& current, const std::string& value) {
                                     const std::optional<NodeType> parsed = parseNodeType(value);
                                     // A value that is not a known type changes nothing on the
                                     // node.
                                     return parsed ? nodeTypeChange(current, *parsed) : FieldCommit{};
                                 }),
                                 this);
    layout->addWidget(captionedField(QStringLiteral("Type"), type, this));
    cornerRadius_ = line(QStringLiteral("Corner radius"), numberChange(cornerRadiusChange));
    // The whole row is kept, so that caption and control are hidden together.
    cornerRadiusRow_ = captionedField(QStringLiteral("Corner radius"), cornerRadius_->control(), this);
    layout->addWidget(cornerRadiusRow_);
    stackCount_ = line(QStringLiteral("Stacked databases"), numberChange(stackCountChange));
    stackCountRow_ = captionedField(QStringLiteral("Stacked databases"), stackCount_->control(), this);
    layout->addWidget(stackCountRow_);
    width_ = line(QStringLiteral("Width"), numberChange(widthChange));
    height_ = line(QStringLiteral("Height"), numberChange(heightChange));
    layout->addWidget(fieldPair(captionedField(QStringLiteral("Width"), width_->control(), this),
                                captionedField(QStringLiteral("Height"), height_->control(), this), this));
    auto [fill, fillBox] = colour(QStringLiteral("Fill"), nodeChange(nodeFillChange));
    auto [stroke, strokeBox] = colour(QStringLiteral("Stroke"), nodeChange(nodeStrokeChange));
    fill_ = fill;
    stroke_ = stroke;
    layout->addWidget(fieldPair(captionedField(QStringLiteral("Fill"), fillBox, this),
                                captionedField(QStringLiteral("Stroke"), strokeBox, this), this));
    auto [text, textBox] = colour(QStringLiteral("Text"), nodeChange(nodeTextColorChange));
    textColor_ = text;
    layout->addWidget(captionedField(QStringLiteral("Text"), textBox, this));
    fontSize_ = line(QStringLiteral("Font size"), numberChange(fontSizeChange));
    layout->addWidget(captionedField(QStringLiteral("Font size"), fontSize_->control(), this));
    // Takes up the spare height, keeping the fields together at the top.
    layout->addStretch(1);

    // A binding missing from this list would still show values, but its edits would never be
    // committed.
    bindings_ = {label_,  description_, type_,   cornerRadius_, stackCount_, width_,
                 height_, fill_,        stroke_, textColor_,    fontSize_};
}

// For each field the mixed test comes first, and a single value is shown only if it fails;
// otherwise the value of `shown` would replace the mixed look.
void NodePanel::showValues(const NodeSelectionValues& selected, bool force) {
    const NodePanelValues& values = selected.shown;
    const MixedFields& mixed = selected.mixed;
    // The heading has room for a shortened id only, so the tooltip carries it in full.
    id_->setText(elidedId(id_, values.id));
    id_->setToolTip(QString::fromStdString(values.id));
    showText(label_, values.label, mixed, force);
    showText(description_, values.description, mixed, force);
    if (!showMixed(type_, mixed, force)) showChoice(type_, values.type, force);
    // An absent value means the field does not apply to what is shown. Its row is hidden and the
    // binding left untouched, so the optional is read only when it holds a value.
    cornerRadiusRow_->setVisible(values.cornerRadius.has_value());
    if (values.cornerRadius && !showMixed(cornerRadius_, mixed, force)) {
        showNumber(cornerRadius_, *values.cornerRadius, force);
    }
    stackCountRow_->setVisible(values.stackedDatabases.has_value());
    if (values.stackedDatabases && !showMixed(stackCount_, mixed, force)) {
        showNumber(stackCount_, *values.stackedDatabases, force);
    }
    if (!showMixed(width_, mixed, force)) showNumber(width_, values.width, force);
    if (!showMixed(height_, mixed, force)) showNumber(height_, values.height, force);
    if (!showMixed(fill_, mixed, force)) showColour(fill_, values.fill, force);
    if (!showMixed(stroke_, mixed, force)) showColour(stroke_, values.stroke, force);
    if (!showMixed(textColor_, mixed, force)) showColour(textColor_, values.textColor, force);
    if (!showMixed(fontSize_, mixed, force)) showNumber(fontSize_, values.fontSize, force);
}

}  // namespace quillory
