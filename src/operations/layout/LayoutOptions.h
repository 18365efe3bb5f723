#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace quillory {

enum class LayoutDirection { Right, Down };

// Options of an automatic layout, already validated.
struct LayoutOptions {
    LayoutDirection direction = LayoutDirection::Right;
    std::optional<double> nodeSpacing;   // 0 to 1000; absent: 60
    std::optional<double> layerSpacing;  // 0 to 2000; absent: 100
    // Absent: every node. Repeated IDs count once; an empty list lays out nothing.
    std::optional<std::vector<std::string>> nodeIds;
};

// A plain failure of the layout: it carries only its message, no code.
class LayoutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace quillory
