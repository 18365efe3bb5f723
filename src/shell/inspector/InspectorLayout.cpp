/*
 * Builds the rows and columns of a panel, and passes typed values to bindings as strings. The
 * layout functions nest: captionedField() wraps a control, fieldPair() sets two such boxes side by
 * side, and headedColumn() returns the layout that receives them. The show functions leave to the
 * binding whether anything is written.
 */
#include "shell/inspector/InspectorLayout.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "shell/inspector/InspectorBinding.h"
#include "shell/look/ShellPalette.h"

namespace quillory {
namespace {

// Distances between what is seen. The functions below take off one kFieldRing for each ring that
// lies within the gap.
constexpr int kPadding = 14;
constexpr int kFieldGap = 12;
constexpr int kCaptionGap = 5;
constexpr int kColumnGap = 8;
constexpr int kHeadingGap = 9;

}  // namespace

QString inspectorText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QLabel* mutedLabel(const QString& text, int pixelSize, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(shellFont(pixelSize));
    // A palette role rather than a fixed colour, so the label follows palette changes.
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QWidget* panelHeading(std::string_view title, QWidget* right, QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setFixedHeight(34);
    auto* layout = new QHBoxLayout(row);
    // Gives back the ring's width that headedColumn() takes off the side padding, so the title
    // starts the full 14 from the edge.
    layout->setContentsMargins(kFieldRing, 0, kFieldRing, 0);
    QFont font = shellFont(11, 750);
    font.setCapitalization(QFont::AllUppercase);
    font.setLetterSpacing(QFont::PercentageSpacing, 108);
    auto* name = new QLabel(inspectorText(title), row);
    name->setObjectName(QStringLiteral("heading"));
    name->setFont(font);
    name->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(name);
    layout->addStretch(1);
    layout->addWidget(right);
    return row;
}

QVBoxLayout* headedColumn(QWidget* panel, QWidget* heading) {
    auto* outer = new QVBoxLayout(panel);
    outer->setContentsMargins(kPadding - kFieldRing, kPadding, kPadding - kFieldRing, kPadding);
    outer->setSpacing(0);
    outer->addWidget(heading);
    outer->addSpacing(kHeadingGap);
    auto* fields = new QVBoxLayout;
    fields->setSpacing(kFieldGap - kFieldRing);
    outer->addLayout(fields, 1);
    return fields;
}

QWidget* captionedField(const QString& caption, QWidget* control, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kCaptionGap - kFieldRing);
    QLabel* text = mutedLabel(caption, 12, box);
    text->setContentsMargins(kFieldRing, 0, kFieldRing, 0);
    layout->addWidget(text);
    layout->addWidget(control);
    return box;
}

QWidget* fieldPair(QWidget* left, QWidget* right, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // Both neighbours have a ring in this gap, hence twice: with a ring of 3, the spacing would be
    // 8 - 6 = 2.
    layout->setSpacing(kColumnGap - 2 * kFieldRing);
    layout->addWidget(left, 1);
    layout->addWidget(right, 1);
    return row;
}

QComboBox* choiceBox(const QString& name, QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setFont(shellFont(12));
    return combo;
}

void fillChoices(QComboBox* combo, const std::vector<ChoiceOption>& options) {
    // Clearing and adding items can move the current index, possibly to the first option, so the
    // caller must show the stored value afterwards, as showChoice() does.
    const QSignalBlocker blocker(combo);
    combo->clear();
    for (const ChoiceOption& option : options) {
        // The value is kept as item data, which is what the binding reads back and searches.
        combo->addItem(QString::fromStdString(option.text), QString::fromStdString(option.value));
    }
}

void showNumber(InspectorBinding* binding, const NumberField& value, bool force) {
    // Set even if show() then leaves the text alone, so the arrow keys work with the latest
    // bounds.
    binding->number = value;
    binding->show(QString::fromStdString(numberText(value.value)), force);
}

void showColour(InspectorBinding* binding, const ColorField& value, bool force) {
    binding->show(QString::fromStdString(value.text), force);
}

void showChoice(InspectorBinding* binding, const ChoiceField& value, bool force) {
    auto* combo = static_cast<QComboBox*>(binding->control());
    // Done before show(), which can only choose a value already among the items.
    if (combo->count() != static_cast<int>(value.options.size())) fillChoices(combo, value.options);
    binding->show(QString::fromStdString(value.value), force);
}

bool showMixed(InspectorBinding* binding, const MixedFields& mixed, bool force) {
    // The control's object name is the key, so it must match the field name used in `mixed`. True
    // is returned even when the binding keeps its text, so that callers do not show a single value
    // instead.
    if (!mixed.contains(binding->control()->objectName().toStdString())) return false;
    binding->showMixed(force);
    return true;
}

void showText(InspectorBinding* binding, const std::string& value, const MixedFields& mixed, bool force) {
    if (!showMixed(binding, mixed, force)) binding->show(QString::fromStdString(value), force);
}

QString elidedId(const QLabel* label, const std::string& id) {
    // Measured in the label's own font, so that must be set first.
    return label->fontMetrics().elidedText(QString::fromStdString(id), Qt::ElideRight, 150);
}

}  // namespace quillory
