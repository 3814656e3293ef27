// Colour contrast as WCAG 2 measures it, and the edge colours of fields and
// frames in a dark palette.
#pragma once

#include <QColor>

class QPalette;

namespace tavik {

// The relative luminance of an sRGB colour, 0 (black) to 1 (white).
double RelativeLuminance(const QColor& colour);

// The contrast ratio of two colours, 1 (equal) to 21 (black on white).
// Text wants 4.5 at least; the edges of controls 3.
double ContrastRatio(const QColor& a, const QColor& b);

// A dark palette: its window text is lighter than its window (a dark
// desktop style, such as GNOME's Adwaita:dark).
bool IsDarkPalette(const QPalette& palette);

// The colour on the way from `background` to `toward` nearest to
// `background` whose contrast with it is at least `ratio`, in whole 8-bit
// channels; `toward` itself when even it falls short.
QColor ColourWithContrast(const QColor& background, const QColor& toward, double ratio);

// The edges of a field, and the shadowed edges (top and left) of a frame,
// stand out from the window by this ratio at least; the lit edges (bottom
// and right) of a frame by the second.
inline constexpr double kEdgeContrast = 3.0;
inline constexpr double kLitEdgeContrast = 4.5;

}  // namespace tavik
