#include "platform/contrast.h"

#include <QPalette>
#include <algorithm>
#include <cmath>

namespace tavik {

namespace {

QColor Between(const QColor& from, const QColor& to, double share)
{
    const auto mix = [share](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * share)); };
    return QColor(mix(from.red(), to.red()), mix(from.green(), to.green()), mix(from.blue(), to.blue()));
}

}  // namespace

double RelativeLuminance(const QColor& colour)
{
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

double ContrastRatio(const QColor& a, const QColor& b)
{
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool IsDarkPalette(const QPalette& palette)
{
    return RelativeLuminance(palette.color(QPalette::WindowText)) > RelativeLuminance(palette.color(QPalette::Window));
}

QColor ColourWithContrast(const QColor& background, const QColor& toward, double ratio)
{
    if (ContrastRatio(background, toward) < ratio)
        return toward.toRgb();
    // The contrast grows on the way from the background to a colour that
    // is lighter (or darker) in every channel: halve the way until the step
    // is below one channel unit.
    double low = 0.0, high = 1.0;
    for (int k = 0; k < 12; ++k) {
        const double middle = (low + high) / 2;
        if (ContrastRatio(background, Between(background, toward, middle)) >= ratio)
            high = middle;
        else
            low = middle;
    }
    return Between(background, toward, high);
}

}  // namespace tavik
