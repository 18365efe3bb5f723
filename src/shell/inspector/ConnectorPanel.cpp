/*
 * Builds the form that edits the selected connectors and fills it with their values. Each input is
 * wrapped in an InspectorBinding, which is given a function that turns the entered text into a
 * SelectionCommit, so the constructor only wires things up and changes nothing in the store. Those
 * functions read the document and the selection when they run, not when the panel is built, so one
 * form serves whatever is selected at that moment. In the other direction showValues passes values
 * worked out beforehand to the same bindings.
 */
#include "shell/inspector/ConnectorPanel.h"

#include <functional>
#include <optional>
#include <utility>

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QVBoxLayout>

#include "shell/inspector/InspectorBinding.h"
#include "shell/inspector/InspectorLayout.h"
#include "shell/inspector/model/InspectorChanges.h"
#include "shell/look/ShellPalette.h"
#include "shell/look/ShellWidgets.h"

namespace quillory {

// The line edits, the check box and the row boxes are children of this panel or of a box in it, so
// Qt deletes them with the panel and the raw pointers own nothing. Rows appear in the order of the
// addWidget calls on the layout.
ConnectorPanel::ConnectorPanel(const DocumentStore& store, const InspectorSelection& selection) {
    setObjectName(QStringLiteral("connectorPanel"));
    id_ = mutedLabel(QString(), 10, this);
    id_->setObjectName(QStringLiteral("connectorId"));
    QVBoxLayout* layout = headedColumn(this, panelHeading(kConnectorHeading, id_, this));

    // Turns a builder for one edge into a function of the entered value alone, which is the form
    // the bindings take. With three connectors selected, one entered label calls the builder three
    // times and the three FieldCommits go out as a single SelectionCommit. The builder is moved
    // into the returned function because that function outlives this constructor; the store and
    // the selection are held by reference.
    const auto edgeChange =
        [&store,
         &selection](std::function<FieldCommit(const Document&, const DiagramEdge&, const std::string&)> build) {
            // Every selected connector, as stored now, changes alike.
            return [&store, &selection, build = std::move(build)](const std::string& value) {
                const Document& document = store.document();
                std::vector<FieldCommit> each;
                for (const DiagramEdge* edge : findEdges(document, selection.edges())) {
                    each.push_back(build(document, *edge, value));
                }
                return selectionCommit(each);
            };
        };
    auto* label = new QLineEdit(this);
    label->setObjectName(QStringLiteral("Label"));
    label->setFont(shellFont(12));
    label_ = new InspectorBinding(InspectorBinding::Kind::Line, label,
                                  edgeChange([](const Document&, const DiagramEdge& edge, const std::string& text) {
                                      return edgeLabelChange(edge, text);
                                  }),
                                  this);
    layout->addWidget(captionedField(QStringLiteral("Label"), label, this));

    // Makes the box and binding for one end; the two ends differ only in name and in the EdgeEnd
    // passed on. The inner function copies that EdgeEnd, since it runs long after this call has
    // returned.
    const auto end = [&](const QString& name, EdgeEnd which) {
        auto* combo = choiceBox(name, this);
        // A thousand nodes: the list lays out only the rows it shows.
        if (auto* list = qobject_cast<QListView*>(combo->view())) list->setUniformItemSizes(true);
        return new InspectorBinding(
            InspectorBinding::Kind::Choice, combo,
            edgeChange([which](const Document& document, const DiagramEdge& edge, const std::string& nodeId) {
                // Changing an end needs the whole document as well as the edge, which is why
                // edgeChange hands the document to its builders although the other fields ignore
                // it.
                return edgeEndChange(document, edge, which, nodeId);
            }),
            this);
    };
    source_ = end(QStringLiteral("Source"), EdgeEnd::Source);
    target_ = end(QStringLiteral("Target"), EdgeEnd::Target);
    layout->addWidget(fieldPair(captionedField(QStringLiteral("Source"), source_->control(), this),
                                captionedField(QStringLiteral("Target"), target_->control(), this), this));

    auto* direction = choiceBox(QStringLiteral("Direction"), this);
    direction_ =
        new InspectorBinding(InspectorBinding::Kind::Choice, direction,
                             edgeChange([](const Document&, const DiagramEdge& edge, const std::string& value) {
                                 // Text that names no direction gives an empty FieldCommit for
                                 // that edge, so directionChange is only called with a parsed
                                 // value. The line type below follows the same rule.
                                 const std::optional<EdgeDirection> parsed = parseEdgeDirection(value);
                                 return parsed ? directionChange(edge, *parsed) : FieldCommit{};
                             }),
                             this);
    layout->addWidget(captionedField(QStringLiteral("Direction"), direction, this));
    auto* lineType = choiceBox(QStringLiteral("Line type"), this);
    lineType_ = new InspectorBinding(InspectorBinding::Kind::Choice, lineType,
                                     edgeChange([](const Document&, const DiagramEdge& edge, const std::string& value) {
                                         const std::optional<LineType> parsed = parseLineType(value);
                                         return parsed ? lineTypeChange(edge, *parsed) : FieldCommit{};
                                     }),
                                     this);
    layout->addWidget(captionedField(QStringLiteral("Line type"), lineType, this));

    auto* strokeBox = new QWidget(this);
    auto* strokeRow = new QHBoxLayout(strokeBox);
    strokeRow->setContentsMargins(kFieldRing, 0, 0, 0);
    // The left margin already takes kFieldRing, so the spacing is reduced by as much: margin and
    // spacing together come to kPickerGap.
    strokeRow->setSpacing(kPickerGap - kFieldRing);
    auto* strokePicker = new ColorSwatch(strokeBox);
    strokePicker->setObjectName(QStringLiteral("Stroke picker"));
    strokePicker->setFixedSize(36, 30);
    auto* stroke = new QLineEdit(strokeBox);
    stroke->setObjectName(QStringLiteral("Stroke"));
    stroke->setFont(shellFont(12));
    strokeRow->addWidget(strokePicker);
    strokeRow->addWidget(stroke, 1);
    stroke_ = new InspectorBinding(InspectorBinding::Kind::Line, stroke,
                                   edgeChange([](const Document&, const DiagramEdge& edge, const std::string& text) {
                                       return edgeStrokeChange(edge, text);
                                   }),
                                   this);
    layout->addWidget(captionedField(QStringLiteral("Stroke"), strokeBox, this));

    auto* width = new QLineEdit(this);
    width->setObjectName(QStringLiteral("Stroke width"));
    width->setFont(shellFont(12));
    strokeWidth_ =
        new InspectorBinding(InspectorBinding::Kind::Line, width,
                             edgeChange([](const Document&, const DiagramEdge& edge, const std::string& text) {
                                 const std::optional<double> number = readNumber(text);
                                 // The test asks whether a number was read, not whether it is
                                 // nonzero: an entered 0 still reaches strokeWidthChange, while
                                 // text that readNumber rejects gives an empty FieldCommit.
                                 return number ? strokeWidthChange(edge, *number) : FieldCommit{};
                             }),
                             this);
    layout->addWidget(captionedField(QStringLiteral("Stroke width"), width, this));

    auto* dashed = new QCheckBox(QStringLiteral("Dashed line"), this);
    dashed->setObjectName(QStringLiteral("Dashed line"));
    dashed->setFont(shellFont(12));
    dashed_ = new InspectorBinding(InspectorBinding::Kind::Check, dashed,
                                   edgeChange([](const Document&, const DiagramEdge& edge, const std::string& value) {
                                       // The check box state travels as text. Exactly "true" means
                                       // dashed and anything else means solid, so showValues has
                                       // to use the same word.
                                       return dashedChange(edge, value == "true");
                                   }),
                                   this);
    auto* dashedRow = new QWidget(this);
    auto* dashedLayout = new QHBoxLayout(dashedRow);
    dashedLayout->setContentsMargins(kFieldRing, 0, kFieldRing, 0);
    dashedLayout->addWidget(dashed);
    layout->addWidget(dashedRow);
    // Takes up the spare height, so the fields stay together at the top.
    layout->addStretch(1);

    // The swatch has no binding of its own; this pairs it with the binding of the stroke text
    // field.
    pickers_.emplace_back(stroke_, strokePicker);
    // Listed in the order the fields have on the form, from top to bottom. A new field has to be
    // added here as well as to the layout.
    bindings_ = {label_, source_, target_, direction_, lineType_, stroke_, strokeWidth_, dashed_};
}

// For the fields after the label, showMixed is asked first and the single value is shown only when
// it returns false. The label leaves that choice to showText, which is given the mixed fields too.
void ConnectorPanel::showValues(const ConnectorSelectionValues& selected, bool force) {
    const ConnectorPanelValues& values = selected.shown;
    const MixedFields& mixed = selected.mixed;
    id_->setText(elidedId(id_, values.id));
    // The label may hold a shortened id, so the tooltip carries the full one.
    id_->setToolTip(QString::fromStdString(values.id));
    showText(label_, values.label, mixed, force);
    // The node lists are rebuilt only when a node's name or place in the
    // document changed. Refilled lists lose their choice: only they are
    // shown afresh.
    bool listsRefilled = false;
    // Both boxes are filled from the source's options, so the two ends must offer the same nodes.
    // The list starts out empty, so the first call with any node fills the boxes.
    if (values.source.options != endOptions_) {
        endOptions_ = values.source.options;
        // The cast is unchecked and relies on the constructor giving both end bindings a box made
        // by choiceBox.
        fillChoices(static_cast<QComboBox*>(source_->control()), endOptions_);
        fillChoices(static_cast<QComboBox*>(target_->control()), endOptions_);
        listsRefilled = true;
    }
    // After a node is renamed, a call with force false still shows both ends as if forced, while
    // direction and the fields after it keep the caller's false.
    if (!showMixed(source_, mixed, force || listsRefilled)) {
        source_->show(QString::fromStdString(values.source.value), force || listsRefilled);
    }
    if (!showMixed(target_, mixed, force || listsRefilled)) {
        target_->show(QString::fromStdString(values.target.value), force || listsRefilled);
    }
    if (!showMixed(direction_, mixed, force)) showChoice(direction_, values.direction, force);
    if (!showMixed(lineType_, mixed, force)) showChoice(lineType_, values.lineType, force);
    if (!showMixed(stroke_, mixed, force)) showColour(stroke_, values.stroke, force);
    if (!showMixed(strokeWidth_, mixed, force)) showNumber(strokeWidth_, values.strokeWidth, force);
    if (!showMixed(dashed_, mixed, force)) {
        dashed_->show(values.dashed ? QStringLiteral("true") : QStringLiteral("false"), force);
    }
}

}  // namespace quillory
