/*
 * Works out where a top-level window's frame may lie on a screen and moves the window there.
 * KeepInside builds the frame from the window's position, size and margins, lets FitInside clamp
 * it, and moves the window if the corner changed. ScreenOf and FrameMargins give callers the
 * screen and margins to pass in.
 */
#include "platform/placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace tavik {

QRect FitInside(const QRect& frame, const QRect& area)
{
    QRect fitted = frame;
    // QRect::right() is left + width - 1, hence the + 1. In an area 0 to 1919, a frame 656 wide at
    // 1500 goes to 1264; one 2000 wide gives -80, which the outer max turns into 0.
    const int left = std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width()));
    const int top = std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height()));
    fitted.moveTopLeft(QPoint(left, top));
    return fitted;
}

QMargins FrameMargins(const QWidget* window)
{
    // A title bar and borders as most window managers draw them, in device
    // pixels (a scaled window's frame is not scaled with it).
    const double ratio = window->devicePixelRatioF();
    // Rounded up so the estimate is never short: at ratio 1.25, 6 becomes 5.
    const auto scaled = [ratio](int pixels) { return static_cast<int>(std::ceil(pixels / ratio)); };
    QMargins margins(scaled(6), scaled(30), scaled(6), scaled(6));
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    if (window->isVisible() && frame != client) {
        margins.setLeft(std::max(margins.left(), client.left() - frame.left()));
        margins.setTop(std::max(margins.top(), client.top() - frame.top()));
        margins.setRight(std::max(margins.right(), frame.right() - client.right()));
        margins.setBottom(std::max(margins.bottom(), frame.bottom() - client.bottom()));
    }
    return margins;
}

QScreen* ScreenOf(const QWidget* window)
{
    if (window != nullptr) {
        if (QScreen* screen = QGuiApplication::screenAt(window->frameGeometry().center()))
            return screen;
        if (window->screen() != nullptr)
            return window->screen();
    }
    return QGuiApplication::primaryScreen();
}

void KeepInside(QWidget* window, const QScreen* screen, const QMargins& margins)
{
    if (screen == nullptr)
        return;
    // A top-level window's pos() and move() are those of its frame.
    const QRect frame(window->pos(), window->size().grownBy(margins));
    const QRect fitted = FitInside(frame, screen->availableGeometry());
    // Only the position changes; a window too large must be shrunk by the caller first.
    if (fitted.topLeft() != frame.topLeft())
        window->move(fitted.topLeft());
}

}  // namespace tavik
