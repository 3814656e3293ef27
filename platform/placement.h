// Where a top-level window goes: wholly inside the available area of a
// screen (the screen less its panels and docks), whatever the screen's size
// and scale.
#pragma once

#include <QMargins>
#include <QRect>

class QScreen;
class QWidget;

namespace tavik {

// The frame `frame` moved as little as possible to lie inside `area`.  A
// frame wider or taller than the area is put against the area's left or top
// edge, so its title bar stays in reach.
QRect FitInside(const QRect& frame, const QRect& area);

// The window manager's frame around a top-level window (title bar and
// borders), in the window's own pixels: the frame it has, but at least a
// common one (the window may not be framed yet, and a resizable window's
// frame can be a little larger than a fixed one's).
QMargins FrameMargins(const QWidget* window);

// The screen under the centre of `window`, else the one Qt gives it, else
// the primary screen.
QScreen* ScreenOf(const QWidget* window);

// Moves the top-level `window` so that its frame, with `margins` around its
// client area, lies inside the available area of `screen`.
void KeepInside(QWidget* window, const QScreen* screen, const QMargins& margins);

}  // namespace tavik
