#include "widgets/Contrast.h"

#include <algorithm>
#include <cmath>

namespace Contrast {

namespace {

// Each channel moved the fraction t of the way to the target's, in the
// whole steps a screen shows: the ratio is judged on what is drawn.
QColor towards(const QColor &colour, const QColor &target, double t)
{
    auto mix = [t](int from, int to) { return qRound(from + (to - from) * t); };
    return QColor(mix(colour.red(), target.red()), mix(colour.green(), target.green()),
                  mix(colour.blue(), target.blue()));
}

bool standsApart(const QColor &colour, std::initializer_list<QColor> around, double minimum)
{
    return std::all_of(around.begin(), around.end(),
                       [&](const QColor &other) { return ratio(colour, other) >= minimum; });
}

// The least step towards the target that stands apart, or none (2) when not
// even the target does. Luminance grows steadily on the way to white and
// falls on the way to black, so the ratio to anything lighter or darker
// than the whole way changes one way only: a search by halves finds it.
double leastStep(const QColor &colour, const QColor &target, std::initializer_list<QColor> around,
                 double minimum)
{
    if (!standsApart(target, around, minimum))
        return 2;
    double low = 0, high = 1;
    for (int i = 0; i < 16; ++i) {
        const double mid = (low + high) / 2;
        (standsApart(towards(colour, target, mid), around, minimum) ? high : low) = mid;
    }
    return high;
}

} // namespace

double luminance(const QColor &colour)
{
    auto linear = [](double v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

double ratio(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor apart(const QColor &colour, std::initializer_list<QColor> around, double minimum)
{
    if (standsApart(colour, around, minimum))
        return colour;
    const QColor white(Qt::white), black(Qt::black);
    const double up = leastStep(colour, white, around, minimum);
    const double down = leastStep(colour, black, around, minimum);
    if (up > 1 && down > 1) {
        const auto worst = [&](const QColor &c) {
            double least = 21;
            for (const QColor &other : around)
                least = std::min(least, ratio(c, other));
            return least;
        };
        return worst(white) >= worst(black) ? white : black;
    }
    return up <= down ? towards(colour, white, up) : towards(colour, black, down);
}

namespace {

// Small glyphs are smoothed: their cores fall a little short of the colour
// they are drawn in.
constexpr double SmoothedText = Text * 1.3;

} // namespace

QColor readableOn(const QColor &background, std::initializer_list<QColor> preferred)
{
    for (const QColor &colour : preferred) {
        if (ratio(colour, background) >= SmoothedText)
            return colour;
    }
    const QColor white(Qt::white), black(Qt::black);
    return ratio(white, background) >= ratio(black, background) ? white : black;
}

QColor over(const QColor &colour, const QColor &background)
{
    return towards(background, QColor(colour.red(), colour.green(), colour.blue()),
                   colour.alphaF());
}

QColor readableAs(const QColor &text, const QColor &background)
{
    return apart(text, {background}, SmoothedText);
}

TintedText tintWithText(const QColor &tint, const QColor &around, const QColor &preferredText)
{
    const QColor apartTint = apart(tint, {around}, Lines);
    // A tint just apart may carry neither black nor white text with room
    // for the smoothing (a mid-tone one does not): moved on, away from what
    // surrounds it, it carries one of them.
    for (const QColor &text : {preferredText, QColor(Qt::black), QColor(Qt::white)}) {
        const QColor carrying = apart(apartTint, {text}, SmoothedText);
        if (ratio(carrying, around) >= Lines && ratio(carrying, text) >= SmoothedText)
            return {carrying, text};
    }
    return {apartTint, readableOn(apartTint, {preferredText})};
}

} // namespace Contrast
