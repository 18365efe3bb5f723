#pragma once

// The colour of a node's label when the node does not name one. A node that
// keeps the theme's fill keeps the theme's text colour; one that sets its
// own fill gets whichever of the two themes' text colours reads better on
// it, so a pale note on a dark diagram or a dark custom fill on a light one
// stays legible. The canvas, the PNG and the SVG all take the label colour
// from the scene entry, which is built with this rule.

#include <optional>
#include <string>
#include <string_view>

#include "canvas/model/CssColor.h"
#include "document/Document.h"

namespace quillory {

// The WCAG contrast ratio of two opaque colours, 1 to 21.
double contrastRatio(const RgbaColor& a, const RgbaColor& b);

// `fill` laid over the opaque `backdrop` by its alpha.
RgbaColor composite(const RgbaColor& fill, const RgbaColor& backdrop);

// The label colour for a node with these stored colours under `theme`:
// the stored text colour when there is one; the theme's text colour when
// the fill is unset or unreadable; otherwise the more contrasting of the
// light and dark themes' text colours on the fill (laid over the theme's
// canvas when it is translucent), the theme's own on a tie.
std::string nodeLabelColor(const std::optional<std::string>& fill, const std::optional<std::string>& textColor,
                           ResolvedTheme theme);

}  // namespace quillory
