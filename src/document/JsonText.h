#pragma once

// JSON text output shared by the file writer and the agent channel.
//
// nlohmann_json writes 180.0 for the double 180; files and responses need
// the shortest form that reads back to the same double, with integral
// values written without a fraction, so numbers are formatted here.

#include <string>
#include <string_view>

#include "document/Document.h"

namespace quillory {

// The shortest decimal text that reads back to the same double, in the form
// scripting languages print numbers: 180, 12.5, -40, 0.1, 1e+21, 1.5e-7.
// Exponent form only from 1e21 upwards and below 1e-6. Non-finite values
// give "NaN", "Infinity" and "-Infinity"; -0 gives "0".
std::string formatNumber(double value);
void appendNumber(std::string& out, double value);

// Appends `text` (valid UTF-8) as a quoted JSON string: quote, backslash and
// control characters escaped, everything else written as itself.
void appendQuoted(std::string& out, std::string_view text);

// Appends a JSON value in its compact form. Non-finite numbers are written
// as null, as JSON has no form for them.
void appendJsonNumber(std::string& out, double value);

// Two-space indented text, members in the order held, [] and {} for empty
// containers. No line feed at the end.
std::string writePretty(const Json& value);
void appendPretty(std::string& out, const Json& value, int depth);

// Compact text with the members of every object sorted by name (byte order
// of their UTF-8 text), at every depth.
std::string writeCompactSorted(const Json& value);

}  // namespace quillory
