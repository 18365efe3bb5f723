/*
 * Converts between the text of a control and the value behind it, with no state and no knowledge
 * of the document. Numbers are read and written with the charconv functions, so the decimal
 * separator is a point whatever the locale.
 */
#include "shell/inspector/model/InspectorFields.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace quillory {

namespace {

constexpr std::string_view kWhitespace = " \t\r\n";
constexpr std::string_view kWhitePicker = "#ffffff";

std::string_view trim(std::string_view text) {
    const auto first = text.find_first_not_of(kWhitespace);
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(kWhitespace);
    return text.substr(first, last - first + 1);
}

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

std::optional<double> readNumber(std::string_view text) {
    std::string_view number = trim(text);
    if (number.empty()) return 0.0;
    // from_chars accepts a minus sign but no plus sign, so one leading plus is taken off first.
    if (number.front() == '+') number.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // "inf" and "nan" parse, but no document field can hold them.
    if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string numberText(double value) {
    // Negative zero equals 0 and is caught here; to_chars would write it as "-0".
    if (value == 0) return "0";
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc()) return "0";
    return std::string(buffer, end);
}

double stepNumber(const NumberField& field, int steps) {
    const double base = field.minimum.value_or(0);
    const double offset = field.value - base;
    double next = field.value;
    if (steps > 0) {
        // With minimum 1 and value 2.5 the offset is 1.5: one step up gives 1 + 1 + 1 = 3, one
        // step down 1 + 2 - 1 = 2.
        next = base + std::floor(offset) + steps;
    } else if (steps < 0) {
        next = base + std::ceil(offset) + steps;
    }
    if (field.maximum) next = std::min(next, *field.maximum);
    if (field.minimum) next = std::max(next, *field.minimum);
    return next;
}

std::string colorPickerValue(std::string_view text) {
    const bool sixDigitHex =
        text.size() == 7 && text.front() == '#' && std::all_of(text.begin() + 1, text.end(), isHexDigit);
    return std::string(sixDigitHex ? text : kWhitePicker);
}

ColorField colorField(const std::optional<std::string>& stored, std::string_view fallback) {
    std::string text = stored ? *stored : std::string(fallback);
    // Braced values are evaluated left to right, so the picker is derived before the text is moved
    // away.
    return {colorPickerValue(text), std::move(text)};
}

}  // namespace quillory
