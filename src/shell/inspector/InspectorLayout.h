#pragma once

// The inspector panels' common build: the column under a heading, a field
// with its caption, two fields side by side, drop-downs, and the way each
// kind of value is copied into its binding.

#include <string>
#include <string_view>
#include <vector>

#include <QString>

#include "shell/inspector/model/InspectorFields.h"
#include "shell/inspector/model/SharedFields.h"
#include "shell/look/ControlStyle.h"

class QComboBox;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace quillory {

class InspectorBinding;

// Controls keep room for their focus ring around the box they show; the
// spacing around them gives that room back, so the boxes line up with the
// captions and headings.
inline const int kFieldRing = inspectorControlFrame().ringWidth;
// Between a colour picker and its text.
inline constexpr int kPickerGap = 5;

QString inspectorText(std::string_view text);

QLabel* mutedLabel(const QString& text, int pixelSize, QWidget* parent);

// The heading: the panel's name at the left, the id or badge at the right.
QWidget* panelHeading(std::string_view title, QWidget* right, QWidget* parent);

// A panel's column under its heading: the panel's padding, less the ring
// room at the sides; the heading 9 above the first field, the fields 12
// apart. Returns the column the fields go in.
QVBoxLayout* headedColumn(QWidget* panel, QWidget* heading);

// A field: its caption above its control.
QWidget* captionedField(const QString& caption, QWidget* control, QWidget* parent);

// Two fields side by side, sharing the width.
QWidget* fieldPair(QWidget* left, QWidget* right, QWidget* parent);

QComboBox* choiceBox(const QString& name, QWidget* parent);

// Replaces the options, without signals.
void fillChoices(QComboBox* combo, const std::vector<ChoiceOption>& options);

void showNumber(InspectorBinding* binding, const NumberField& value, bool force);
void showColour(InspectorBinding* binding, const ColorField& value, bool force);
// Refills the options first when their number changed.
void showChoice(InspectorBinding* binding, const ChoiceField& value, bool force);
// Shows the binding mixed when its control's name is among `mixed`; true
// when it is.
bool showMixed(InspectorBinding* binding, const MixedFields& mixed, bool force);
// A text field: its value, or mixed.
void showText(InspectorBinding* binding, const std::string& value, const MixedFields& mixed, bool force);

// An element's id cut to the heading's room.
QString elidedId(const QLabel* label, const std::string& id);

}  // namespace quillory
