#pragma once

// The window content's colours, light and dark, as one Qt palette. Every
// widget of the shell takes its colours from the palette it inherits, so a
// theme switch is one setPalette on the shell; nothing carries a colour of
// its own in a style sheet. The named colours map onto palette roles here
// and only here.

#include <QColor>
#include <QFont>
#include <QPalette>

#include "canvas/model/ThemePalette.h"

namespace quillory {

// The colour table of one theme.
struct ShellColors {
    QColor defaultText;
    QColor controlText;
    QColor surface;
    QColor surface2;
    QColor border;
    QColor muted;
    QColor accent;
    QColor accentSoft;
    QColor windowBackground;
};

const ShellColors& shellColors(ResolvedTheme theme);

// The palette of the window content in `theme`: standard roles for the
// toolkit's own controls, and the shell's named colours on the roles the
// accessors below read.
QPalette shellPalette(ResolvedTheme theme);

// The shell's named colours read back from a widget's palette.
QColor surfaceColor(const QPalette& palette);
QColor surface2Color(const QPalette& palette);
QColor borderColor(const QPalette& palette);
QColor mutedColor(const QPalette& palette);
QColor accentColor(const QPalette& palette);
QColor accentSoftColor(const QPalette& palette);
QColor textColor(const QPalette& palette);
// The colour of failures on the status line: a red that reads on the
// palette's surface, lighter on a dark one.
QColor failureColor(const QPalette& palette);

// Colours that are the same in both themes.
namespace fixed_colors {
inline const QColor kBrand{0x25, 0x63, 0xeb};
inline const QColor kBrandText{0xff, 0xff, 0xff};
inline const QColor kStatusDot{0x22, 0xc5, 0x5e};
inline const QColor kConflictText{0x71, 0x3f, 0x12};
inline const QColor kConflictBackground{0xff, 0xf4, 0xd6};
inline const QColor kConflictLine{0xf5, 0xcf, 0x76};
inline const QColor kConflictButton{0xff, 0xfa, 0xf0};
inline const QColor kConflictButtonFrame{0xd8, 0xa7, 0x3a};
}  // namespace fixed_colors

// A CSS-like box shadow: offset, blur radius and colour.
struct BoxShadow {
    int offsetX = 0;
    int offsetY = 0;
    int blur = 0;
    QColor color;
};

// The top bar's shadow on the workspace below it, the same in both themes.
BoxShadow topBarShadow();

// How much of the shadow's colour shows `distance` px below the lower edge
// of the element casting it, from 0 to 1: the blur is a Gaussian with a
// standard deviation of half the blur radius, as browsers draw it.
double shadowStrength(const BoxShadow& shadow, double distance);

// How far below the edge the shadow is drawn at all.
int shadowReach(const BoxShadow& shadow);

// The conflict bar's own palette: its colours do not follow the theme.
QPalette conflictBarPalette(const QPalette& base);

// The window's text font at `pixelSize`: the first available of the
// preferred families, then the system's sans-serif default.
QFont shellFont(int pixelSize, int weight = QFont::Normal);

}  // namespace quillory
