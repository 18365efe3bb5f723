#pragma once

// The values the inspector's controls show, as plain records, and the two
// control rules that do not depend on the document: how a number field's
// text is read and stepped, and what a colour field's picker shows.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillory {

// A number control: its value and the bounds of its stepping. The bounds
// never limit what can be typed.
struct NumberField {
    double value = 0;
    std::optional<double> minimum;
    std::optional<double> maximum;
    friend bool operator==(const NumberField&, const NumberField&) = default;
};

// A colour control: the picker, "#rrggbb", beside a text field with the
// colour string as stored.
struct ColorField {
    std::string picker;
    std::string text;
    friend bool operator==(const ColorField&, const ColorField&) = default;
};

struct ChoiceOption {
    std::string value;
    std::string text;
    friend bool operator==(const ChoiceOption&, const ChoiceOption&) = default;
};

// A choice control: its options in order and the value of the one shown.
struct ChoiceField {
    std::vector<ChoiceOption> options;
    std::string value;
    friend bool operator==(const ChoiceField&, const ChoiceField&) = default;
};

// A number control's text as a number: empty (or blank) reads as 0; text
// that is no finite decimal number reads as nothing, and the field then
// commits nothing.
std::optional<double> readNumber(std::string_view text);

// A number as its control shows it: the shortest text that reads back as
// the same value ("180", "15.5"), and "0" for negative zero.
std::string numberText(double value);

// The value after `steps` presses of the up (positive) or down (negative)
// arrow: whole steps counted from the minimum (or 0), kept within the
// field's bounds. A value between two steps moves to the next one first.
double stepNumber(const NumberField& field, int steps);

// What the picker of a colour field shows for `text`: the text itself when
// it is "#" and six hexadecimal digits (any letter case), else "#ffffff".
std::string colorPickerValue(std::string_view text);

// A colour field showing `stored`, or `fallback` when nothing is stored.
ColorField colorField(const std::optional<std::string>& stored, std::string_view fallback);

}  // namespace quillory
