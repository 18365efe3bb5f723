/*
 * Turns a theme's colour table into a QPalette and reads the shell's colours back out of it.
 * shellPalette writes the table onto palette roles and the accessors find the colours through the
 * same role constants, so the two sides agree as long as both use those constants. The shadow
 * functions share one model: shadowReach gives the depth to draw, shadowStrength the intensity at
 * each distance within it.
 */
#include "shell/look/ShellPalette.h"

#include "canvas/paint/InterfaceIcons.h"

#include <algorithm>
#include <cmath>

#include <QStringList>

namespace quillory {

namespace {

// Roles the toolkit's own controls barely use carry the shell's extra
// colours: the shell's widgets draw with them, and the toolkit's controls
// still get sensible colours from the standard roles.
constexpr QPalette::ColorRole kSurface = QPalette::Base;
constexpr QPalette::ColorRole kSurface2 = QPalette::AlternateBase;
constexpr QPalette::ColorRole kBorder = QPalette::Mid;
// shellLabel names PlaceholderText directly for its muted labels, so moving this colour to another
// role means changing that function too.
constexpr QPalette::ColorRole kMuted = QPalette::PlaceholderText;
constexpr QPalette::ColorRole kAccent = QPalette::Highlight;
constexpr QPalette::ColorRole kAccentSoft = QPalette::ToolTipBase;
constexpr QPalette::ColorRole kText = QPalette::Text;

// Writes the three groups alike, so controls keep their colours when the window loses focus.
// Disabled is among them, so a differing disabled colour has to be set after this call.
void setAllGroups(QPalette& palette, QPalette::ColorRole role, const QColor& color) {
    palette.setColor(QPalette::Active, role, color);
    palette.setColor(QPalette::Inactive, role, color);
    palette.setColor(QPalette::Disabled, role, color);
}

}  // namespace

// The initialisers are positional and follow the field order of ShellColors; reordering the fields
// would silently swap colours. Both tables are function statics, so the returned reference stays
// valid after the call.
const ShellColors& shellColors(ResolvedTheme theme) {
    static const ShellColors light{
        QColor(0x17, 0x20, 0x33), QColor(0x17, 0x20, 0x33), QColor(0xff, 0xff, 0xff),
        QColor(0xf6, 0xf8, 0xfb), QColor(0xd8, 0xde, 0xe8), QColor(0x68, 0x73, 0x86),
        QColor(0x25, 0x63, 0xeb), QColor(0xe8, 0xf0, 0xff), QColor(0xee, 0xf1, 0xf5),
    };
    static const ShellColors dark{
        QColor(0xe5, 0xea, 0xf2), QColor(0xe7, 0xec, 0xf4), QColor(0x18, 0x1e, 0x28),
        QColor(0x13, 0x19, 0x23), QColor(0x30, 0x3a, 0x49), QColor(0x97, 0xa3, 0xb6),
        QColor(0x6b, 0x9c, 0xff), QColor(0x20, 0x32, 0x52), QColor(0x11, 0x15, 0x1c),
    };
    return theme == ResolvedTheme::Dark ? dark : light;
}

QPalette shellPalette(ResolvedTheme theme) {
    const ShellColors& colors = shellColors(theme);
    QPalette palette;
    setAllGroups(palette, QPalette::Window, colors.windowBackground);
    setAllGroups(palette, QPalette::WindowText, colors.defaultText);
    setAllGroups(palette, QPalette::Button, colors.surface2);
    setAllGroups(palette, QPalette::ButtonText, colors.controlText);
    setAllGroups(palette, QPalette::BrightText, colors.controlText);
    setAllGroups(palette, QPalette::HighlightedText, QColor(0xff, 0xff, 0xff));
    setAllGroups(palette, QPalette::Link, colors.accent);
    setAllGroups(palette, QPalette::ToolTipText, colors.controlText);
    // Bevels of the toolkit's controls.
    setAllGroups(palette, QPalette::Light, colors.surface);
    setAllGroups(palette, QPalette::Midlight, colors.surface2);
    setAllGroups(palette, QPalette::Dark, colors.border);
    setAllGroups(palette, QPalette::Shadow, colors.border);
    setAllGroups(palette, kSurface, colors.surface);
    setAllGroups(palette, kSurface2, colors.surface2);
    setAllGroups(palette, kBorder, colors.border);
    setAllGroups(palette, kMuted, colors.muted);
    setAllGroups(palette, kAccent, colors.accent);
    setAllGroups(palette, kAccentSoft, colors.accentSoft);
    setAllGroups(palette, kText, colors.controlText);
    // Disabled text is the muted colour; the shell's tool buttons fade
    // themselves instead.
    palette.setColor(QPalette::Disabled, QPalette::Text, colors.muted);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, colors.muted);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, colors.muted);
    return palette;
}

// The accessors read the Active group whatever state the widget is in: textColor for a disabled
// widget is still the full text colour, not the muted one.
QColor surfaceColor(const QPalette& palette) { return palette.color(QPalette::Active, kSurface); }
QColor surface2Color(const QPalette& palette) { return palette.color(QPalette::Active, kSurface2); }
QColor borderColor(const QPalette& palette) { return palette.color(QPalette::Active, kBorder); }
QColor mutedColor(const QPalette& palette) { return palette.color(QPalette::Active, kMuted); }
QColor accentColor(const QPalette& palette) { return palette.color(QPalette::Active, kAccent); }
QColor accentSoftColor(const QPalette& palette) { return palette.color(QPalette::Active, kAccentSoft); }
QColor textColor(const QPalette& palette) { return palette.color(QPalette::Active, kText); }

BoxShadow topBarShadow() { return BoxShadow{0, 1, 6, QColor(0x0f, 0x17, 0x2a, 0x0a)}; }

// For the top bar's shadow (offset 1, blur 6) sigma is 3: at distance 0.5 the strength is about
// 0.57, at 1 exactly 0.5, and at 7, two sigmas out, about 0.02.
double shadowStrength(const BoxShadow& shadow, double distance) {
    // The shadow's box ends offsetY below the edge; blurring a straight
    // edge leaves the Gaussian's tail beyond it.
    const double beyond = distance - shadow.offsetY;
    // Without blur sigma would be zero and the division below meaningless, so the shadow becomes a
    // hard edge.
    if (shadow.blur <= 0) return beyond < 0 ? 1.0 : 0.0;
    const double sigma = shadow.blur / 2.0;
    return 0.5 * std::erfc(beyond / (sigma * std::sqrt(2.0)));
}

// Offset 1 and blur 6 give 7 px; a shadow shifted up by more than its blur gives 0.
int shadowReach(const BoxShadow& shadow) { return std::max(0, shadow.offsetY + shadow.blur); }

// Roles not set here, such as the accent, keep their values from `base`. BarButton paints with
// Button, ButtonText and Dark.
QPalette conflictBarPalette(const QPalette& base) {
    QPalette palette = base;
    setAllGroups(palette, QPalette::Window, fixed_colors::kConflictBackground);
    setAllGroups(palette, QPalette::WindowText, fixed_colors::kConflictText);
    setAllGroups(palette, QPalette::ButtonText, fixed_colors::kConflictText);
    setAllGroups(palette, QPalette::Button, fixed_colors::kConflictButton);
    setAllGroups(palette, kBorder, fixed_colors::kConflictLine);
    setAllGroups(palette, QPalette::Dark, fixed_colors::kConflictButtonFrame);
    return palette;
}

// Lightness runs from 0 to 255: the dark theme's surface has 32 and gets the paler red, the white
// one has 255 and gets the deep red.
QColor failureColor(const QPalette& palette) {
    return surfaceColor(palette).lightness() < 128 ? QColor(0xf8, 0x71, 0x71) : QColor(0xc8, 0x1e, 0x1e);
}

QFont shellFont(int pixelSize, int weight) { return interfaceFont(pixelSize, weight); }

}  // namespace quillory
