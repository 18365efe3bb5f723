#pragma once

// How the top bar makes room in a small window. The brand, the toolbar and
// the appearance controls must all show without the toolbar scrolling, so
// the toolbar gives way in steps, as many as the width needs: first its
// buttons drop their captions (each keeps its icon, with the label as its
// tool tip), then the two export buttons fold into one "Export" menu
// button. Widths are measured by the widgets; the rule only adds them up.

#include <vector>

namespace quillory {

// The widths the top bar is laid out from, in pixels.
struct TopBarMeasure {
    // Everything beside the toolbar: padding, gaps, the brand and the
    // appearance controls.
    int besideToolbar = 0;
    // Every toolbar button with its caption, left to right; the export
    // buttons come last.
    std::vector<int> captionedButtons;
    // How many of the last buttons are export buttons.
    int exportButtons = 2;
    // The one "Export" menu button with its caption.
    int captionedExportMenu = 0;
    // Any button without its caption.
    int compactButton = 0;
    // Between two buttons, and all separator lines with their margins.
    int buttonSpacing = 0;
    int separators = 0;
};

struct TopBarFit {
    bool captionsShown = true;
    bool exportsGrouped = false;
    friend bool operator==(const TopBarFit&, const TopBarFit&) = default;
};

// The toolbar's width in the given arrangement.
int toolbarWidth(const TopBarMeasure& measure, const TopBarFit& fit);

// The first arrangement, of captions shown, captions hidden, and captions
// hidden with the exports grouped, whose whole bar fits in `available`
// pixels; the last when none does.
TopBarFit fitTopBar(const TopBarMeasure& measure, int available);

}  // namespace quillory
